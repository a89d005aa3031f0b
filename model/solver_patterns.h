// Digit patterns: the ways each digit can still stand in a state. Used by model/solver.cpp only.
#pragma once

#include "model/solver_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavelt::solver_patterns {

using solver_tables::kBands;
using solver_tables::kCells;
using solver_tables::kDigits;
using solver_tables::Word;

// A digit's open cells in a completion stand at most once in every unit, none in a unit where the
// digit stands already, and exactly once in every tight unit (solver.cpp) that lacks it: they form
// one of the digit's patterns. Where every unit is tight, that is one cell in every line, column
// and box (46,656 ways on the empty board). A digit whose cells allow few patterns is constrained
// far beyond what its units show one at a time, and digits constrain one another: their patterns
// must be disjoint. On sparse boards the givens' few digits often have a few dozen patterns each,
// no three of which fit together; the other rules see that only by searching every way of placing
// those digits, thousands of nodes.
//
// Patterns are listed per digit up to kMaxPatterns (a digit with more is left out, since it
// constrains little), and a state's lists are kept on a stack so that a child lists its patterns
// by filtering its parent's. A child's cells for a digit are a subset of its parent's, so its
// patterns are among its parent's that it still allows. Where the child has placed the digit in a
// cell, a pattern filtered so keeps that cell, which no other digit can take; in a unit that need
// not take the digit, the list may also keep the same pattern without that cell. Neither changes
// what the lists refute or strike, on the open cells.
struct Pattern {
  std::array<Word, kBands> cells;  // per band, as the solver's words
};

inline constexpr int kMaxPatterns = 256;
inline constexpr int kUnlisted = -1;

// Per band and digit, the cells where the digit stands or may still go (the solver's State::where).
using Where = std::array<std::array<Word, kDigits>, kBands>;

// A state's lists: per digit, `count` patterns from `first` on the fitter's stack, or kUnlisted.
struct Lists {
  std::array<int, kDigits> first{};
  std::array<int, kDigits> count{};
};

struct Limits {
  long steps;      // per digit: steps of the enumeration before it counts as having too many
  long joinTests;  // work of the check that the listed digits' patterns fit together
};

class Fitter {
 public:
  Fitter();
  ~Fitter();
  Fitter(const Fitter&) = delete;
  Fitter& operator=(const Fitter&) = delete;

  // Lists the patterns of every digit of `where` on the open cells `open`, where `required`
  // holds per digit the units that must take it (bit u for unit u, as solver_tables); a digit
  // with neither open cells nor such units is left out, and the lists of `parent` are filtered
  // where it has them. Strikes from `where` the open cells of each listed digit that none of its
  // patterns uses (marks of the digit-bands struck into `struck`, as solver_tables::Mark). False
  // when the state has no completion: a digit without a pattern, or listed digits that cannot
  // take disjoint patterns. `lists` is pushed onto the stack, above everything there; PopTo(mark)
  // with the stack's size from before removes it again.
  bool Fit(Where& where, const std::array<Word, kBands>& open,
           const std::array<std::uint32_t, kDigits>& required, const Lists* parent, Lists& lists,
           const Limits& limits, std::uint32_t& struck);

  // The patterns listed for digit d in `lists`, while they are on the stack.
  const Pattern* Listed(const Lists& lists, int d) const { return stack_.data() + lists.first[d]; }

  std::size_t StackSize() const { return stack_.size(); }
  void PopTo(std::size_t size) { stack_.resize(size); }

  // Patterns tested and steps taken since the fitter was made, a measure of its work.
  long Work() const { return work_; }

 private:
  struct Index;

  int Enumerate(const std::array<Word, kBands>& cells, std::uint32_t required, long steps);
  bool Join(const Where& where, unsigned digits, const Lists& lists, long cap);

  std::vector<Pattern> stack_;
  std::unique_ptr<Index> index_;  // scratch of Join, kept from call to call
  long work_ = 0;
};

}  // namespace kavelt::solver_patterns
