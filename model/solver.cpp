#include "model/solver.h"

#include "model/digits.h"
#include "model/solver_clauses.h"
#include "model/solver_patterns.h"
#include "model/solver_relaxation.h"
#include "model/solver_sparse.h"
#include "model/solver_tables.h"
#include "model/target_clones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kavelt {

// What SolveSudoku computes
// -------------------------
// The result is the completion that a plain depth-first search finds first: cells in flat order
// (bd[0][0], bd[0][1], ..., bd[8][8]), digits ascending, a digit placed when no entry of its two
// lines and its box equals it. A placement stays for good once that search succeeds, so a
// completion is simply a digit for every empty cell that differs from every peer's given digit and
// from every peer's placed digit, and the first one found is the least in flat order, digit by
// digit. Givens are never validated: two equal givens in a unit are allowed, and an entry that is
// neither "" nor "1".."9" fills its cell but excludes no digit.
//
// Pruning that never cuts a completion
// ------------------------------------
// Every state keeps, per digit, the cells where it stands (given or placed) or may still go. A
// digit is struck from a cell only when no completion of the state puts it there:
//  - peer elimination: a digit that stands in a cell is struck from the cell's peers (the rule);
//  - naked single: an open cell left with one digit takes it; one left with none ends the branch;
//  - everything else only in "tight" units: a line or box whose filled cells hold distinct real
//    digits. Its k empty cells take k distinct digits, none of those it holds, and exactly k are
//    missing: by pigeonhole every digit ends up exactly once in a tight unit. So a digit with one
//    possible cell there takes it (hidden single) and one with none ends the branch; a tight box
//    whose digit can only go on one line takes it there, so the rest of that line loses it, and
//    likewise a tight line whose digit can only go into one box (locked candidates); where a band
//    (three lines with their three boxes) or a stack is tight throughout, its boxes take the digit
//    on its three lines in one of six orders, and segments that fit no possible order lose it.
//    A unit with a repeated given or a non-digit entry needs fewer digits than it misses, so none
//    of this holds there; such a unit only checks that its open cells can still be filled with
//    distinct digits at all.
// Placements by the search keep a tight unit tight, so tightness is decided from the givens.
//
// Finding the least completion
// ----------------------------
// Since no completion is ever cut, each state keeps exactly the completions of its board, and:
//  1. Branch and bound: a search that chooses its cells by one of two rules (reach of a choice, or
//     the cells whose digits failed most often) keeps the least completion found so far and cuts
//     every state whose completions all come after it in flat order. When the tree is exhausted,
//     the best so far is the least completion (or there is none). This is the way for hard
//     puzzles: once the answer is found, the bound cuts most of what a proof of uniqueness would
//     have to search. After a second completion it hands over, since a board with many
//     completions is usually settled sooner by:
//  2. a depth-first search in flat order with digits ascending, over pruned states: the first
//     completion it meets is the least. Quick where the board leaves freedom.
//  3. If that wanders, a walk from the best completion so far: cell by cell in flat order, ask
//     (by a search as in method 1, without bound) for a completion that agrees on the cells
//     before and has a smaller digit here; if one exists it becomes the best and the question is
//     asked again, else the cell keeps its digit. The best at the end is the least completion.
//  4. A walk like method 3, asking for the digits below the best's one at a time, answered by a
//     search that learns a clause from every conflict (solver_clauses.h). Where loose units leave
//     the rules above little to prune, the other methods prove a contradiction again under every
//     choice made above it, at times millions of nodes; this one learns it once, its clauses count
//     what loose units must take, and it looks into each chute alone first. A question that it
//     takes long over is put to the fractional relaxation of method 5 as well, which settles at
//     once those whose answer no rests on a count over many units. Each of its steps costs more, so
//     on boards whose units are all tight, which the others mostly settle, it takes the last turn
//     of each round; on boards with loose units, the turn after the flat-order search.
//  5. The flat-order search of method 2, dropping as well every state whose fractional relaxation
//     has no solution (solver_relaxation.h): counts over many units that the rules, the searches
//     and the clause learning can only prove by trying every way, at times millions of nodes. Its
//     checks cost the most of all, so it takes its turns after the other methods' (before the
//     clause learning's on boards whose units are all tight), from the first round on a board
//     with loose units (where such counts arise) and from the second on others.
//  6. The flat-order search of method 2 fitting as well, at every state, the digits' patterns
//     (solver_patterns.h): the ways a digit can stand at most once in every unit and exactly once
//     in every tight unit that lacks it, which must be disjoint between digits. On sparse boards
//     the few given digits often have so few patterns that they cannot fit together below a wrong
//     choice, which the other methods prove again under every choice above it, at times thousands
//     of nodes. Its states cost more than theirs, so it takes its turn after the walk's, and at
//     its first turn the settled state is fitted once with more work allowed, which refutes such
//     boards at once.
// The methods run in rounds on node budgets that grow fourfold, so that a board which is hard for
// one of them costs little more than the method that suits it; the rule of choice of method 1
// changes from round to round for the same reason. A board that outlasts the first rounds is
// probed: from then on the states near the top of the searches strike every digit whose placement
// the rules refute at once, which on boards with loose units finds once what the search below
// would otherwise prove again under every choice. Boards with at most a dozen entries first try
// the plain search itself, without reasoning, on a small budget (solver_sparse.h).
namespace {

using namespace solver_tables;

// Locked candidates in a band (or stack) that is not tight throughout, on segment bits as above:
// a tight box with the digit on one line only takes it there, so the line's other segments lose
// it; a tight line with the digit in one box only takes it there, so the box's other segments
// lose it. Every tight unit has every digit exactly once, which is all this relies on.
int LockedSegments(int present, unsigned tightLines, unsigned tightBoxes) {
  int allowed = present;
  for (int k = 0; k < 3; ++k) {
    const int onLines = (present >> k) & 0x49;  // segments of box k: bits 3i + k
    if (((tightBoxes >> k) & 1U) != 0 && onLines != 0 && (onLines & (onLines - 1)) == 0) {
      const int i = std::countr_zero(static_cast<unsigned>(onLines)) / 3;
      allowed &= ~(7 << (3 * i)) | (1 << (3 * i + k));
    }
  }
  for (int i = 0; i < 3; ++i) {
    const int inBoxes = (present >> (3 * i)) & 7;
    if (((tightLines >> i) & 1U) != 0 && inBoxes != 0 && (inBoxes & (inBoxes - 1)) == 0) {
      const int k = std::countr_zero(static_cast<unsigned>(inBoxes));
      allowed &= ~(0x49 << k) | (1 << (3 * i + k));
    }
  }
  return allowed;
}

// One state of the search. The cells that were empty on the board are the variables; an open
// variable has no digit yet.
struct State {
  // Per band and digit: the cells where the digit stands (given or placed) or is still possible.
  std::array<std::array<Word, kDigits>, kBands> where{};
  std::array<Word, kBands> open{};
  std::array<std::uint32_t, kDigits> solved{};  // per digit: the units where it stands
};

// Which digits (bit d for digit d + 1) are still possible in an open cell. With SSE2 the words of
// digits 1 to 8 are shifted in two vectors so that bit p becomes each word's sign, and the signs
// are gathered into a byte. Without it, the words of two digits are read as one 64-bit word, so
// that one shift and one mask take bit p of both: digit d lands on bit d, digit d + 1 on bit
// d + 32, which the last step folds onto bit d + 1.
unsigned DigitsOf(const State& s, int b, int p) {
  const std::array<Word, kDigits>& w = s.where[b];
#if defined(__SSE2__)
  const __m128i toSign = _mm_cvtsi32_si128(31 - p);
  const __m128i low =
      _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&w[0])), toSign);
  const __m128i high =
      _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&w[4])), toSign);
  const __m128i halves = _mm_packs_epi32(low, high);  // saturation keeps each sign
  const auto signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(halves, halves)));
  return (signs & 0xFFU) | ((w[8] >> p) & 1U) << 8;
#else
  constexpr std::uint64_t kBothLow = 0x100000001ULL;
  std::uint64_t x = 0;
  for (int d = 0; d + 1 < kDigits; d += 2) {
    const std::uint64_t pair = w[d] | std::uint64_t{w[d + 1]} << 32;
    x |= ((pair >> p) & kBothLow) << d;
  }
  return (static_cast<unsigned>(x | (x >> 31)) & 0xFFU) | ((w[8] >> p) & 1U) << 8;
#endif
}

// The open cells of `settled` and their digits. A unit with as many open cells as digits it lacks
// (a tight unit) must take all of those.
solver_clauses::Problem ClauseProblemOf(const State& settled) {
  solver_clauses::Problem problem;
  for (int cell = 0; cell < kCells; ++cell) {
    if ((settled.open[cell / 27] & (Word{1} << (cell % 27))) != 0) {
      problem.digits[cell] = DigitsOf(settled, cell / 27, cell % 27);
    }
  }
  for (int u = 0; u < 27; ++u) {
    unsigned lacking = 0;
    for (int d = 0; d < kDigits; ++d) {
      lacking |= ((settled.solved[d] >> u) & 1U) == 0 ? 1U << d : 0U;
    }
    const int open = std::popcount(settled.open[0] & kUnitCells[u][0]) +
                     std::popcount(settled.open[1] & kUnitCells[u][1]) +
                     std::popcount(settled.open[2] & kUnitCells[u][2]);
    problem.mustTake[u] = open == std::popcount(lacking) ? lacking : 0U;
  }
  return problem;
}

class Search {
 public:
  Search(std::uint32_t tightUnits, const std::array<Word, kBands>& variables)
      : tight_(tightUnits),
        allTight_(tightUnits == kAllUnits),
        looseUnits_(~tightUnits & kAllUnits),
        variables_(variables) {
    for (int b = 0; b < kBands; ++b) {
      const std::uint32_t units = (7U << LineUnit(3 * b)) | (7U << BoxUnit(b, 0));
      bandTight_[b] = (tight_ & units) == units;
    }
    tightCrossLines_ = (tight_ >> CrossUnit(0)) & kLineField;
    for (int t = 0; t < 3; ++t) {
      tightStackLines_[t] = (tight_ >> CrossUnit(3 * t)) & 7U;
      for (int b = 0; b < kBands; ++b) {
        tightStackBoxes_[t] |= ((tight_ >> BoxUnit(b, t)) & 1U) << b;
      }
      stackTight_[t] = tightStackLines_[t] == 7U && tightStackBoxes_[t] == 7U;
    }
    allStacksTight_ = stackTight_[0] && stackTight_[1] && stackTight_[2];
    for (std::uint32_t todo = looseUnits_; todo != 0; todo &= todo - 1) {
      for (int b = 0; b < kBands; ++b) {
        looseCells_[b] |= kUnitCells[std::countr_zero(todo)][b];
      }
    }
    singleCrossLines_ = tightCrossLines_;
    for (int t = 0; t < 3; ++t) {
      if (stackTight_[t]) {
        singleCrossLines_ &= ~(Word{7} << (3 * t));
      }
    }
  }

  // Settles every consequence of the rules described above, starting from the digit-bands in
  // `changed`. False: the state has no completion.
  bool Propagate(State& s, std::uint32_t changed) const {
    return allTight_ ? Settle<true>(s, changed) : Settle<false>(s, changed);
  }

  // Keeps only the digits in `digits` (bit d for digit d + 1) for a cell, then settles. The cell is
  // open, or placed with its digit among `digits` (then the state stays as it is).
  bool Restrict(State& s, int cell, unsigned digits) const {
    const int b = cell / 27;
    const Word bit = Word{1} << (cell % 27);
    const unsigned had = DigitsOf(s, b, cell % 27);
    std::uint32_t changed = 0;
    const unsigned kept = had & digits;
    if (kept != 0 && AtMostOne(kept)) {  // std::has_single_bit would call a popcount function
      Place(s, std::countr_zero(kept), b, bit, changed);
      return Propagate(s, changed);
    }
    const unsigned dropped = had & ~digits;
    for (int d = 0; d < kDigits; ++d) {
      s.where[b][d] &= ((dropped >> d) & 1U) != 0 ? ~bit : ~Word{0};
    }
    return Propagate(s, Marks(dropped, b));
  }

  static unsigned DigitsOfCell(const State& s, int cell) {
    return DigitsOf(s, cell / 27, cell % 27);
  }

  static int FirstOpen(const State& s) {
    for (int b = 0; b < kBands; ++b) {
      if (s.open[b] != 0) {
        return 27 * b + std::countr_zero(s.open[b]);
      }
    }
    return -1;
  }

  // Every search below spends one node of this budget per state it tries and gives up when none
  // is left.
  void SetBudget(long nodes) {
    spent_ += budgetGiven_ - budget_;
    budget_ = nodes;
    budgetGiven_ = nodes;
  }
  bool OutOfBudget() const { return budget_ < 0; }
  // Spends a node of the budget; false when none was left.
  bool SpendNode() { return --budget_ >= 0; }
  // From now on the matchings cover tight units too: they cut more, but cost about as much as
  // all other rules together, which pays only on boards that take many nodes.
  void BeThorough() { thorough_ = true; }
  // How branch and bound and the walk choose their cells; see the comments of the methods below.
  // Searches that prove that no completion exists can take very different numbers of nodes from one
  // rule to the next on the same board, so the rounds of LeastCompletion take turns. (Choosing the
  // cell with the fewest digits as a rule of its own took some boards with repeated givens
  // millions of nodes where these two took thousands; it only serves reach where no open cell has
  // two digits.)
  enum class Choice { kReachThenConflicts, kConflicts };
  void SetChoice(Choice choice) { choice_ = choice; }
  // The states tried so far, over all budgets, and the work of other methods charged to them.
  long Spent() const { return spent_ + budgetGiven_ - budget_; }
  void Charge(long nodes) { spent_ += nodes; }

  // Depth-first in flat order, digits ascending. 1: found (s holds it), 0: none, -1: out of
  // budget. The last digit of a cell is tried on s itself, so s is used up unless found.
  int FirstInOrder(State& s) {
    const int cell = FirstOpen(s);
    if (cell < 0) {
      return 1;
    }
    for (unsigned todo = DigitsOfCell(s, cell); todo != 0; todo &= todo - 1) {
      if (--budget_ < 0) {
        return -1;
      }
      const unsigned digit = todo & -todo;
      if (todo == digit) {  // the last digit: s is not read again
        return Restrict(s, cell, digit) ? FirstInOrder(s) : 0;
      }
      State next = s;
      if (Restrict(next, cell, digit)) {
        const int found = FirstInOrder(next);
        if (found != 0) {
          if (found > 0) {
            s = next;
          }
          return found;
        }
      }
    }
    return 0;
  }

  // Charges the work of other methods to the budget as well.
  void Spend(long nodes) { budget_ -= nodes; }

  // FindCompletion on at most `nodes` of the budget, and without striking refuted digits near the
  // top, which alone would cost that many nodes; the rest of the budget is left as it was. Without
  // the strikes the search tries every digit of every cell it chooses, so where it ends within its
  // nodes without a completion, the state it was given has none.
  enum class Found { kCompletion, kNone, kUnknown };  // kUnknown: the nodes ran out first
  Found FindCompletionWithin(State& s, long nodes) {
    const long limit = std::min(nodes, budget_);
    const long rest = budget_ - limit;
    const int probed = probedFindLevels_;
    probedFindLevels_ = 0;
    budget_ = limit;
    const bool found = FindCompletion(s);
    const bool ranOut = OutOfBudget();
    probedFindLevels_ = probed;
    budget_ += rest;
    return found ? Found::kCompletion : ranOut ? Found::kUnknown : Found::kNone;
  }

  // Branch and bound: depth-first from cells chosen by the rule of choice, keeping the least
  // completion found so far (best) and cutting every state that cannot hold a lesser one (see
  // Bound). `s` has been propagated and bounded, `level` choices below where the search started;
  // the last digit of a cell is tried on s itself, so s is used up. It stops when the budget runs
  // out or when the completions found, over all calls, reach kCompletionsBeforeHandOver; see
  // HandedOver.
  void BranchAndBound(State& s, int level = 0) {
    const int cell = ChooseCell(s);
    if (cell < 0) {
      SetBest(s);
      return;
    }
    for (unsigned todo = DigitsOfCell(s, cell); todo != 0;) {
      const unsigned digit = todo & -todo;
      todo ^= digit;
      if (--budget_ < 0) {
        return;
      }
      if (todo == 0) {
        BranchOn(s, cell, digit, level);  // the last digit: s is not read again
        return;
      }
      const long bestBefore = completionsFound_;
      State next = s;
      BranchOn(next, cell, digit, level);
      if (OutOfBudget() || HandedOver()) {
        return;
      }
      if (completionsFound_ != bestBefore) {
        // A lesser completion was found below: what is left here must be less than that one.
        if (!Bound(s)) {
          return;
        }
        todo &= DigitsOfCell(s, cell);
      }
    }
  }

  // Branch and bound below `s` with `digit` in `cell`; s is used up.
  void BranchOn(State& s, int cell, unsigned digit, int level) {
    if (!Restrict(s, cell, digit) || (HaveBest() && !Bound(s)) ||
        (level < probedBoundLevels_ && !StrikeRefutedDigits(s, false))) {
      NoteFailure(cell);
      return;
    }
    BranchAndBound(s, level + 1);
  }

  // Branch and bound has found so many completions that the board likely has many, where the
  // flat-order search and the walk usually settle it sooner.
  static constexpr long kCompletionsBeforeHandOver = 2;
  bool HandedOver() const { return completionsFound_ >= kCompletionsBeforeHandOver; }

  bool HaveBest() const { return completionsFound_ > 0; }
  bool HasLooseUnits() const { return looseUnits_ != 0; }
  std::uint32_t TightUnits() const { return tight_; }
  const State& Best() const { return best_; }

  // Keeps only the completions of s that are less than the best so far in flat order, and
  // settles the consequences. False when none can be. The completions less than best are those
  // that agree with it on the variables before some variable, the decisive one, and have a lesser
  // digit there. No variable before the first one where s still allows a digit below best's can
  // be decisive, so every lesser completion gives those variables best's digits, and neither they
  // nor that first one may take a digit above best's.
  bool Bound(State& s) const {
    for (;;) {
      // Band by band up to the decisive variable's: the bands after it do not matter.
      int decisiveBand = 0;
      Word below = 0;
      for (; decisiveBand < kBands; ++decisiveBand) {
        const int b = decisiveBand;
        Word equal = 0;
        for (int d = 0; d < kDigits; ++d) {
          below |= s.where[b][d] & belowBest_[b][d];
          equal |= s.where[b][d] & bestAt_[b][d];
        }
        const Word before = variables_[b] & ((below & -below) - 1);  // all of them if below is 0
        if ((before & ~equal) != 0) {
          return false;  // a variable before the decisive one cannot keep best's digit
        }
        if (below != 0) {
          break;
        }
      }
      if (decisiveBand == kBands) {
        return false;  // every completion of s is best or greater
      }
      std::uint32_t changed = 0;
      for (int b = 0; b <= decisiveBand; ++b) {
        const Word bounded =
            b < decisiveBand ? variables_[b] : variables_[b] & ((below & -below) * 2 - 1);
        for (int d = 0; d < kDigits; ++d) {
          const Word drop = s.where[b][d] & aboveBest_[b][d] & bounded;
          s.where[b][d] &= ~drop;
          changed |= drop != 0 ? Mark(d, b) : 0U;
        }
      }
      if (changed == 0) {
        return true;
      }
      if (!Propagate(s, changed)) {
        return false;
      }
    }
  }

  // Strikes from s every digit of an open cell whose placement the rules refute at once: one pass
  // over the open cells, or with `untilNoneLeft` passes until one strikes nothing. False: s has no
  // completion. Costs a node per digit tried, so it is kept for boards that have already
  // outlasted a round.
  bool StrikeRefutedDigits(State& s, bool untilNoneLeft) {
    for (bool again = true; again;) {
      bool struck = false;
      for (int b = 0; b < kBands; ++b) {
        for (Word m = s.open[b]; m != 0; m &= m - 1) {
          const int p = std::countr_zero(m);
          const Word bit = m & -m;
          for (unsigned todo = DigitsOf(s, b, p); todo != 0 && (s.open[b] & bit) != 0;
               todo &= todo - 1) {
            --budget_;
            State trial = s;
            const int d = std::countr_zero(todo);
            if (Restrict(trial, 27 * b + p, 1U << d)) {
              continue;
            }
            NoteFailure(27 * b + p);  // for the choice by conflicts, as any other failed digit
            s.where[b][d] &= ~bit;
            if (!Propagate(s, Mark(d, b))) {
              return false;
            }
            struck = true;
          }
        }
      }
      again = struck && untilNoneLeft;
    }
    return true;
  }

  // From now on, the states of the first `boundLevels` levels of choices of branch and bound, and
  // of the first `findLevels` of FindCompletion, strike their refuted digits in one pass (see
  // StrikeRefutedDigits). Where loose units give the rules little to work with, a contradiction
  // that shows only one placement further is then found once near the top of the search, instead
  // of again under every choice made below: on the adversary's worst boards this took the search
  // from millions of nodes to thousands. It costs about a node per digit of every open cell at
  // those levels, so it is kept for boards that have outlasted a round.
  void ProbeNearTheTop(int boundLevels, int findLevels) {
    probedBoundLevels_ = boundLevels;
    probedFindLevels_ = findLevels;
  }
  bool Probes() const { return probedFindLevels_ > 0; }

  // Failures count for less as rounds go by, so that the choice by conflicts follows where the
  // search fails now rather than where it failed long ago.
  void AgeFailures() {
    for (long& n : failuresAt_) {
      n /= 2;
    }
    failures_ /= 2;
  }

  // Any completion of s, searched from cells chosen by the rule of choice; s holds it when found,
  // and is used up otherwise (the last digit of a cell is tried on s itself). `level` choices
  // below where the search started. Check OutOfBudget afterwards.
  bool FindCompletion(State& s, int level = 0) {
    const int cell = ChooseCell(s);
    if (cell < 0) {
      return true;
    }
    for (unsigned todo = DigitsOfCell(s, cell); todo != 0; todo &= todo - 1) {
      if (--budget_ < 0) {
        return false;
      }
      const unsigned digit = todo & -todo;
      if (todo == digit) {
        return FindCompletionWith(s, cell, digit, level);  // the last digit: s is not read again
      }
      State next = s;
      if (FindCompletionWith(next, cell, digit, level)) {
        s = next;
        return true;
      }
    }
    return false;
  }

  // FindCompletion below `s` with `digit` in `cell`: s holds the completion when one is found,
  // and is used up otherwise.
  bool FindCompletionWith(State& s, int cell, unsigned digit, int level) {
    if (!Restrict(s, cell, digit) ||
        (level < probedFindLevels_ && !StrikeRefutedDigits(s, false))) {
      NoteFailure(cell);
      return false;
    }
    return FindCompletion(s, level + 1);
  }

  // A completion lesser than the best so far becomes the best.
  void SetBest(const State& s) {
    best_ = s;
    ++completionsFound_;
    for (int b = 0; b < kBands; ++b) {
      Word lower = 0;  // variables whose best digit is below d
      for (int d = 0; d < kDigits; ++d) {
        bestAt_[b][d] = s.where[b][d] & variables_[b];
        aboveBest_[b][d] = lower;
        lower |= bestAt_[b][d];
      }
      belowBest_[b][kDigits - 1] = 0;
      for (int d = kDigits - 1; d > 0; --d) {
        belowBest_[b][d - 1] = belowBest_[b][d] | bestAt_[b][d];
      }
    }
  }

  // Puts digit d into open cells of band b where it is possible, and strikes it from their peers.
  // Several cells must lie in distinct lines and boxes, as the single cells of a tight band's
  // boxes do.
  static void Place(State& s, int d, int b, Word cells, std::uint32_t& changed) {
    unsigned digits = 0;
    for (Word m = cells; m != 0; m &= m - 1) {
      digits |= DigitsOf(s, b, std::countr_zero(m));
    }
    changed |= Marks(digits, b);
    for (Word& w : s.where[b]) {
      w &= ~cells;
    }
    for (Word m = cells; m != 0; m &= m - 1) {
      PlaceAlone(s, d, b, m & -m, changed);
    }
  }

  // Place for a cell where no other digit is possible.
  static void PlaceAlone(State& s, int d, int b, Word bit, std::uint32_t& changed) {
    const int p = std::countr_zero(bit);
    s.open[b] &= ~bit;
    s.solved[d] |= kUnitsOfCell[27 * b + p];
    // The line bd[*][c] in every band; written without branches, which the processor would often
    // mispredict here. In band b those cells lie in the cell's box, cleared below anyway.
    const Word column = kPlaceMasks[p].column;
    for (int other = 0; other < kBands; ++other) {
      const Word before = s.where[other][d];
      const Word after = before & ~column;
      s.where[other][d] = after;
      changed |= after != before ? Mark(d, other) : 0U;
    }
    s.where[b][d] = (s.where[b][d] & ~kPlaceMasks[p].lineAndBox) | bit;
    changed |= Mark(d, b);
  }

 private:
  // Propagate, compiled apart for boards whose units are all tight (the puzzles of every set),
  // where no band, stack or unit needs the checks for loose ones.
  template <bool allTight>
  bool Settle(State& s, std::uint32_t changed) const {
    for (;;) {
      unsigned crossDue = 0;  // digits to look at across the bands
      while (changed != 0) {
        std::uint32_t touched = 0;  // every mark seen since the last naked-single check
        while (changed != 0) {
          touched |= changed;
          const int mark = std::countr_zero(changed);
          changed &= changed - 1;
          // The band and digit of the mark: two comparisons cost less than a division by kDigits.
          const int b = (mark >= kDigits ? 1 : 0) + (mark >= 2 * kDigits ? 1 : 0);
          const int d = mark - kDigits * b;
          if (!(allTight || bandTight_[b] ? AnalyseTightBand(s, d, b, changed)
                                          : AnalyseBand(s, d, b, changed))) {
            return false;
          }
        }
        // Naked singles before the lines across the bands: on a branch that fails, an open cell
        // left without digits often shows it sooner.
        for (int b = 0; b < kBands; ++b) {
          if ((touched & Marks(kAllDigits, b)) != 0 && !NakedSingles(s, b, changed)) {
            return false;
          }
        }
        crossDue |= DigitsOfMarks(touched);
        for (; crossDue != 0 && changed == 0; crossDue &= crossDue - 1) {
          const int d = std::countr_zero(crossDue);
          if (!(allTight || allStacksTight_ ? CrossLines<true>(s, d, changed)
                                            : CrossLines<false>(s, d, changed))) {
            return false;
          }
        }
      }
      if (!allTight && looseUnits_ != 0 && !CountAcrossUnits(s, changed)) {
        return false;
      }
      if (changed == 0) {
        if (!UnitsMatchable(s, changed)) {
          return false;
        }
        if (changed == 0) {
          return true;
        }
      }
    }
  }

  // Open cells left with one digit take it; an open cell with none ends the branch.
  static bool NakedSingles(State& s, int b, std::uint32_t& changed) {
    const std::array<Word, kDigits>& where = s.where[b];
    Word any = 0;    // open cells with a digit
    Word twice = 0;  // open cells with two or more
    int next = 0;    // the first digit that the vectors leave
#if defined(__SSE2__)
    // Digits 1 to 8 in the lanes of two vectors, folded in two steps of lane pairs.
    const __m128i open = _mm_set1_epi32(static_cast<int>(s.open[b]));
    const __m128i low =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&where[0])), open);
    const __m128i high =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&where[4])), open);
    __m128i anyLanes = _mm_or_si128(low, high);
    __m128i twiceLanes = _mm_and_si128(low, high);
    __m128i swapped = _mm_shuffle_epi32(anyLanes, 0x4E);  // lanes 2 3 0 1
    twiceLanes = _mm_or_si128(_mm_or_si128(twiceLanes, _mm_shuffle_epi32(twiceLanes, 0x4E)),
                              _mm_and_si128(anyLanes, swapped));
    anyLanes = _mm_or_si128(anyLanes, swapped);
    swapped = _mm_shuffle_epi32(anyLanes, 0xB1);  // lanes 1 0 3 2
    twiceLanes = _mm_or_si128(_mm_or_si128(twiceLanes, _mm_shuffle_epi32(twiceLanes, 0xB1)),
                              _mm_and_si128(anyLanes, swapped));
    anyLanes = _mm_or_si128(anyLanes, swapped);
    any = static_cast<Word>(_mm_cvtsi128_si32(anyLanes));
    twice = static_cast<Word>(_mm_cvtsi128_si32(twiceLanes));
    next = 8;
#endif
    for (int d = next; d < kDigits; ++d) {
      const Word w = where[d] & s.open[b];
      twice |= any & w;
      any |= w;
    }
    if ((s.open[b] & ~any) != 0) {
      return false;
    }
    // Each single is placed under its digit; one whose digit a peer took meanwhile (the peer had
    // the same single) ends the branch. Only placements of d take d away, so that is all to check.
    const Word singles = s.open[b] & ~twice;
    for (int d = 0; d < kDigits && singles != 0; ++d) {
      for (Word m = singles & s.where[b][d]; m != 0; m &= m - 1) {
        const Word bit = m & -m;
        if ((s.where[b][d] & bit) == 0) {
          return false;
        }
        PlaceAlone(s, d, b, bit, changed);
      }
    }
    return true;
  }

  // Digit d in a tight band b. Every line and every box of the band holds d once, so its boxes
  // take d on the three lines in one of six orders: segments that fit no order lose it, and a box
  // left with one cell for it takes it there (so does a line left with one cell: the orders leave
  // that cell's box no other line). Those placements take d only from cells that the orders have
  // taken it from already, so where[b][d] is left as it is and its mark can be cleared. A cell
  // where d stands is the only one of its line and of its box, so it fits every order, and a box
  // that holds d has no open cell for it.
  static bool AnalyseTightBand(State& s, int d, int b, std::uint32_t& changed) {
    Word w = s.where[b][d];
    const int present = kBand.boxesOfLine[w & kLineField] |
                        kBand.boxesOfLine[(w >> 9) & kLineField] << 3 |
                        kBand.boxesOfLine[w >> 18] << 6;
    const Word allowedCells = kBand.cellsAllowed[present];
    if (allowedCells == 0) {
      return false;
    }
    w &= allowedCells;
    Word singles = 0;
    for (int k = 0; k < 3; ++k) {
      const Word cells = w & (kBoxInBand << (3 * k));
      singles |= AtMostOne(cells) ? cells : 0U;
    }
    singles &= s.open[b];
    if (singles != 0) {
      Place(s, d, b, singles, changed);
    }
    // Stored only now. Place works on the word as it was, and the placements leave w as it is,
    // since the box orders have taken d from their lines and boxes already. Stored first, it
    // would lie under Place's reads of the band's digits, eight at a time, and such a read waits
    // until a store just made is done.
    s.where[b][d] = w;
    changed &= ~Mark(d, b);
    return true;
  }

  // Digit d in a band that is not tight throughout: locked candidates, then the single cells of
  // its tight lines and boxes.
  bool AnalyseBand(State& s, int d, int b, std::uint32_t& changed) const {
    // Repeats until nothing changes, so that the mark of (d, b) can be cleared at the end: only
    // this function and its own placements change where[b][d] meanwhile.
    const unsigned tightLines = (tight_ >> LineUnit(3 * b)) & 7U;
    const unsigned tightBoxes = (tight_ >> BoxUnit(b, 0)) & 7U;
    for (;;) {
      // Tight lines and boxes of the band that still lack d; their cells for d are all open.
      const std::uint32_t lines = (tight_ & ~s.solved[d]) >> LineUnit(3 * b) & 7U;
      const std::uint32_t boxes = (tight_ & ~s.solved[d]) >> BoxUnit(b, 0) & 7U;
      if ((lines | boxes) == 0) {
        break;
      }
      Word w = s.where[b][d];
      const int present = kBand.boxesOfLine[w & kLineField] |
                          kBand.boxesOfLine[(w >> 9) & kLineField] << 3 |
                          kBand.boxesOfLine[w >> 18] << 6;
      // Only open cells lose the digit: a given stays, even one repeated in a loose unit.
      w &= kBand.cellsOf[LockedSegments(present, tightLines, tightBoxes)] | ~s.open[b];
      s.where[b][d] = w;
      Word single = 0;
      for (std::uint32_t todo = lines; todo != 0; todo &= todo - 1) {
        const Word cells = w & (kLineField << (9 * std::countr_zero(todo)));
        if (cells == 0) {
          return false;
        }
        single = AtMostOne(cells) ? cells : single;
      }
      for (std::uint32_t todo = boxes; todo != 0; todo &= todo - 1) {
        const Word cells = w & (kBoxInBand << (3 * std::countr_zero(todo)));
        if (cells == 0) {
          return false;
        }
        single = AtMostOne(cells) ? cells : single;
      }
      if (single == 0) {
        break;
      }
      Place(s, d, b, single, changed);
    }
    changed &= ~Mark(d, b);
    return true;
  }

  // Digit d across the bands: the box orders of each tight stack (three lines bd[*][c] with
  // their three boxes, the same reasoning as in a band), then the tight lines bd[*][c]: none
  // left ends the branch, one left is placed. Compiled apart for boards whose stacks are all
  // tight, where the box orders alone cover the lines bd[*][c].
  template <bool allStacksTight>
  bool CrossLines(State& s, int d, std::uint32_t& changed) const {
    const Word done = (s.solved[d] >> CrossUnit(0)) & kLineField;  // lines bd[*][c] holding d
    if (done == kLineField) {
      return true;
    }
    std::array<Word, kBands> w{s.where[0][d], s.where[1][d], s.where[2][d]};
    std::array<Word, kBands> lines{};  // per band: the lines bd[*][c] that hold d there
    Word once = 0;
    Word twice = 0;
    for (int b = 0; b < kBands; ++b) {
      const Word x = w[b] & kLineField;
      const Word y = (w[b] >> 9) & kLineField;
      const Word z = w[b] >> 18;
      lines[b] = x | y | z;
      twice |= (x & y) | (z & (x | y)) | (once & lines[b]);
      once |= lines[b];
    }
    if (((allStacksTight ? kLineField : tightCrossLines_) & ~once) != 0) {
      return false;
    }

    const Word segments =
        kStackSegments[lines[0]] | kStackSegments[lines[1]] << 1 | kStackSegments[lines[2]] << 2;
    bool dropped = false;
    for (int t = 0; t < 3; ++t) {
      const int present = static_cast<int>((segments >> (9 * t)) & kLineField);
      const bool stackTight = allStacksTight || stackTight_[t];
      const int allowed = stackTight
                              ? kBand.allowed[present]
                              : LockedSegments(present, tightStackLines_[t], tightStackBoxes_[t]);
      if (allowed == present) {
        continue;
      }
      if (allowed == 0 && stackTight) {
        return false;
      }
      dropped |= DropOutsideAllowed(s, d, lines, t, allowed, changed);
    }
    if (dropped || allStacksTight) {
      return true;  // examined again through the marks; or no line bd[*][c] outside tight stacks
    }

    // In a tight stack the box orders and the boxes' single cells cover the lines bd[*][c], as in
    // a band.
    for (Word singles = singleCrossLines_ & once & ~twice & ~done; singles != 0;
         singles &= singles - 1) {
      const int c = std::countr_zero(singles);
      for (int b = 0; b < kBands; ++b) {
        const Word cells = s.where[b][d] & (kColumnInBand << c);
        if (cells != 0) {
          Place(s, d, b, cells, changed);
          break;
        }
      }
    }
    return true;
  }

  // Takes d out of the open cells of stack t whose segments (the lines bd[*][c] of each band)
  // the allowed box orders exclude. True when a cell lost d.
  static bool DropOutsideAllowed(State& s, int d, const std::array<Word, kBands>& lines, int t,
                                 int allowed, std::uint32_t& changed) {
    bool dropped = false;
    for (int b = 0; b < kBands; ++b) {
      const Word drop = ((lines[b] >> (3 * t)) & 7U) & ~Gather3(allowed >> b);
      const Word cells = kColumnInBand * (drop << (3 * t)) & s.open[b] & s.where[b][d];
      if (cells != 0) {
        s.where[b][d] &= ~cells;
        changed |= Mark(d, b);
        dropped = true;
      }
    }
    return dropped;
  }

  // Where some units are not tight, counting decides more. Every cell lies in one line
  // bd[r][*], one line bd[*][c] and one box, so each of the three kinds of unit receives digit d
  // as often as the board does. A tight unit that lacks d receives it exactly once, one that
  // holds it never again, and a loose unit that lacks d once or not at all. So the placements of
  // d to come lie in [tight, tight + loose] for each kind, and the three ranges must meet. Where
  // the common range ends at one kind's lower bound, its loose units lack d for good; where it
  // starts at its upper bound, each of its loose units must take d, at once if it has one cell
  // for it.
  bool CountAcrossUnits(State& s, std::uint32_t& changed) const {
    std::array<unsigned, 27> required{};  // per loose unit: the digits it must take
    for (int d = 0; d < kDigits; ++d) {
      const std::uint32_t lacking = ~s.solved[d] & kAllUnits;
      std::array<int, 3> tight{};
      std::array<std::uint32_t, 3> loose{};  // loose units lacking d with a cell for it
      int lo = 0;
      int hi = kDigits;
      const std::uint32_t reached = UnitsWithCellsFor(s, d);
      for (int kind = 0; kind < 3; ++kind) {
        const std::uint32_t units = lacking & (kLineField << (9 * kind));
        tight[kind] = CountBits(units & tight_);
        loose[kind] = units & looseUnits_ & reached;
        lo = std::max(lo, tight[kind]);
        hi = std::min(hi, tight[kind] + CountBits(loose[kind]));
      }
      if (lo > hi) {
        return false;
      }
      for (int kind = 0; kind < 3; ++kind) {
        if (loose[kind] == 0) {
          continue;
        }
        const bool none = tight[kind] == hi;
        const bool all = tight[kind] + CountBits(loose[kind]) == lo;
        for (std::uint32_t todo = loose[kind]; todo != 0 && (none || all); todo &= todo - 1) {
          const int u = std::countr_zero(todo);
          Word cells[kBands];
          int count = 0;
          for (int b = 0; b < kBands; ++b) {
            cells[b] = s.where[b][d] & s.open[b] & kUnitCells[u][b];
            count += CountBits(cells[b]);
          }
          if (!none) {
            required[u] |= 1U << d;
            if (count == 1) {
              for (int b = 0; b < kBands; ++b) {
                if (cells[b] != 0) {
                  Place(s, d, b, cells[b], changed);
                }
              }
              return true;  // the rest is counted again after this placement settles
            }
            continue;
          }
          for (int b = 0; b < kBands; ++b) {
            if (cells[b] != 0) {
              s.where[b][d] &= ~cells[b];
              changed |= Mark(d, b);
            }
          }
        }
      }
    }
    // A loose unit that must take some digits needs a matching that gives its open cells
    // distinct digits and those digits a cell each.
    for (std::uint32_t todo = looseUnits_; todo != 0 && changed == 0; todo &= todo - 1) {
      const int u = std::countr_zero(todo);
      if (required[u] != 0 && !MatchableWith(s, u, required[u])) {
        return false;
      }
    }
    return true;
  }

  // The units with an open cell for digit d, bit u for unit u: a band's three lines from its
  // three nine-bit fields, the columns and the band's boxes from those fields folded together.
  static std::uint32_t UnitsWithCellsFor(const State& s, int d) {
    std::uint32_t units = 0;
    Word columns = 0;
    for (int b = 0; b < kBands; ++b) {
      const Word cells = s.where[b][d] & s.open[b];
      const Word folded = (cells | (cells >> 9) | (cells >> 18)) & kLineField;
      columns |= folded;
      for (int line = 0; line < 3; ++line) {
        units |= ((cells >> (9 * line)) & kLineField) != 0 ? 1U << LineUnit(3 * b + line) : 0U;
      }
      units |= std::uint32_t{kBand.boxesOfLine[folded]} << BoxUnit(b, 0);
    }
    return units | static_cast<std::uint32_t>(columns) << CrossUnit(0);
  }

  // Whether the open cells of unit u can take distinct possible digits such that every digit of
  // `required` is among them: a matching of the cells first, then for each required digit left
  // out a chain of moves that ends by dropping a digit that is not required.
  static bool MatchableWith(const State& s, int u, unsigned required) {
    std::array<unsigned, kDigits> digits{};
    int n = 0;
    for (int b = 0; b < kBands; ++b) {
      for (Word m = s.open[b] & kUnitCells[u][b]; m != 0; m &= m - 1) {
        digits[n++] = DigitsOf(s, b, std::countr_zero(m));
      }
    }
    std::array<int, kDigits> owner;
    if (!MatchCells(digits, n, owner)) {
      return false;
    }
    std::array<int, kDigits> held;  // per cell: its digit in the matching
    held.fill(-1);
    for (int d = 0; d < kDigits; ++d) {
      if (owner[d] >= 0) {
        held[owner[d]] = d;
      }
    }
    for (unsigned todo = required; todo != 0; todo &= todo - 1) {
      const int r = std::countr_zero(todo);
      unsigned seenCells = 0;
      if (owner[r] < 0 && !Cover(digits, r, required, owner, held, seenCells, n)) {
        return false;
      }
    }
    return true;
  }

  // Gives digit r a cell: one that holds a digit that is not required gives it up, or one that
  // holds a required digit passes that on in turn.
  static bool Cover(const std::array<unsigned, kDigits>& digits, int r, unsigned required,
                    std::array<int, kDigits>& owner, std::array<int, kDigits>& held,
                    unsigned& seenCells, int n) {
    for (int k = 0; k < n; ++k) {
      if (((digits[k] >> r) & 1U) == 0 || ((seenCells >> k) & 1U) != 0) {
        continue;
      }
      seenCells |= 1U << k;
      const int m = held[k];
      if (((required >> m) & 1U) == 0 || Cover(digits, m, required, owner, held, seenCells, n)) {
        owner[m] = owner[m] == k ? -1 : owner[m];
        owner[r] = k;
        held[k] = r;
        return true;
      }
    }
    return false;
  }

  // The open cells of every unit take distinct digits, none of those the unit holds (their
  // peers hold them). In a unit that is not tight a count of the digits still possible is not
  // enough, and even a tight one can hide the same fault from the single-cell rules: three cells
  // left with the same two digits are a contradiction all the same. So the open cells of each
  // unit need a matching to distinct possible digits (Hall's theorem: it exists exactly when
  // every k of the cells have at least k digits between them). In the units that are not tight,
  // a digit is also struck from an open cell when no such matching gives it that
  // digit (naked pairs, triples and larger sets, all at once).
  // In a tight unit, where the open cells are as many as the missing digits, a failed matching
  // with at most three open cells always shows as a cell without digits or a digit without
  // cells, which the other rules catch; those units are skipped. The digits of every open cell
  // are read once for all units.
  bool UnitsMatchable(State& s, std::uint32_t& changed) const {
    const std::uint32_t units = thorough_ ? kAllUnits : looseUnits_;
    if (units == 0) {
      return true;
    }
    std::array<unsigned, kCells> digitsAt;
    for (int b = 0; b < kBands; ++b) {
      for (Word m = s.open[b] & (thorough_ ? ~Word{0} : looseCells_[b]); m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        digitsAt[27 * b + p] = DigitsOf(s, b, p);
      }
    }
    for (std::uint32_t todo = units; todo != 0; todo &= todo - 1) {
      const int u = std::countr_zero(todo);
      std::array<unsigned, kDigits> digits{};  // per open cell of the unit
      std::array<int, kDigits> cellOf{};
      const bool looseUnit = ((looseUnits_ >> u) & 1U) != 0;
      std::array<int, kDigits + 1> withSize{};  // loose units: open cells per number of digits
      int n = 0;
      unsigned greedy = 0;  // digits taken by giving each cell its lowest digit still free
      bool greedyFits = true;
      for (int b = 0; b < kBands; ++b) {
        for (Word m = s.open[b] & kUnitCells[u][b]; m != 0; m &= m - 1) {
          const int cell = 27 * b + std::countr_zero(m);
          cellOf[n] = cell;
          digits[n] = digitsAt[cell];
          withSize[looseUnit ? kDigitCount[digits[n]] : 0] += looseUnit ? 1 : 0;
          const unsigned left = digits[n++] & ~greedy;
          greedyFits = greedyFits && left != 0;
          greedy |= left & -left;
        }
      }
      if (looseUnit ? !MayHoldHallSet(withSize, n)
                    : greedyFits || (((tight_ >> u) & 1U) != 0 && n <= 3)) {
        continue;
      }
      // A matching depends on the digits of the open cells alone, so a unit whose cells hold the
      // same digits as when it last passed untouched passes again.
      UnitDigits& clean = cleanUnits_[u];
      if (clean.n == n && clean.digits == digits) {
        continue;
      }
      // The unit's own marks, so that a mark which `changed` holds already cannot make a unit
      // that struck digits look clean.
      std::uint32_t struck = 0;
      if (!UnitMatchable(s, digits, cellOf, n, looseUnit, struck)) {
        return false;
      }
      if (struck == 0) {
        clean = {n, digits};
      }
      changed |= struck;
    }
    return true;
  }

  // Both the failure and the pruning of a matching come from a Hall set: k open cells with at
  // most k digits between them. Each of its cells has at most k digits, so where fewer than k
  // cells have at most k digits, for every k, the matching exists and strikes nothing. Loose
  // units with many digits per cell are common on boards with repeated givens, and their
  // matchings took most of the time there.
  static bool MayHoldHallSet(const std::array<int, kDigits + 1>& withSize, int n) {
    int atMost = withSize[0];
    for (int k = 1; k <= n; ++k) {
      atMost += withSize[k];
      if (atMost >= k) {
        return true;
      }
    }
    return false;
  }

  static bool UnitMatchable(State& s, const std::array<unsigned, kDigits>& digits,
                            const std::array<int, kDigits>& cellOf, int n, bool pruned,
                            std::uint32_t& changed) {
    if (n == 0) {
      return true;
    }
    std::array<int, kDigits> owner;
    if (!MatchCells(digits, n, owner)) {
      return false;
    }
    if (!pruned) {
      return true;
    }
    // Cell k may take digit d in some matching when d is free, or when the cell holding d can
    // move on, along a chain of such moves, to a free digit or to the digit k gives up.
    // moves[d]: the digits one move away from d.
    std::array<unsigned, kDigits> moves{};
    std::array<unsigned, kDigits> held{};  // per cell: the digit it holds in the matching
    unsigned free = 0;
    for (int d = 0; d < kDigits; ++d) {
      if (owner[d] < 0) {
        free |= 1U << d;
      } else {
        moves[d] = digits[owner[d]] & ~(1U << d);
        held[owner[d]] = 1U << d;
      }
    }
    // The held digits from which a chain reaches a free digit can go to any cell that has them.
    // Usually that is all of them and nothing is struck.
    const unsigned heldDigits = ~free & ((1U << kDigits) - 1);
    unsigned reach = 0;
    for (bool grew = true; grew;) {
      grew = false;
      for (unsigned ds = heldDigits & ~reach; ds != 0; ds &= ds - 1) {
        const int d = std::countr_zero(ds);
        if ((moves[d] & (free | reach)) != 0) {
          reach |= 1U << d;
          grew = true;
        }
      }
    }
    const unsigned stuck = heldDigits & ~reach;
    if (stuck == 0) {
      return true;
    }
    // The others move only among themselves: close their moves transitively (Warshall on bit
    // sets); such a digit fits cell k only on a chain back to the digit k gives up.
    for (unsigned vias = stuck; vias != 0; vias &= vias - 1) {
      const int via = std::countr_zero(vias);
      for (unsigned ds = stuck; ds != 0; ds &= ds - 1) {
        const int d = std::countr_zero(ds);
        moves[d] |= ((moves[d] >> via) & 1U) != 0 ? moves[via] : 0U;
      }
    }
    for (int k = 0; k < n; ++k) {
      unsigned drop = 0;
      for (unsigned m = digits[k] & ~held[k] & stuck; m != 0; m &= m - 1) {
        const int d = std::countr_zero(m);
        drop |= (moves[d] & held[k]) == 0 ? 1U << d : 0U;
      }
      if (drop != 0) {
        const int b = cellOf[k] / 27;
        const Word bit = Word{1} << (cellOf[k] % 27);
        for (unsigned m = drop; m != 0; m &= m - 1) {
          s.where[b][std::countr_zero(m)] &= ~bit;
        }
        changed |= Marks(drop, b);
      }
    }
    return true;
  }

  // Gives each of the n cells its own digit among `digits` (Kuhn's augmenting paths, one cell
  // after another); owner[d] is the cell holding d, or -1. False when no such matching exists.
  static bool MatchCells(const std::array<unsigned, kDigits>& digits, int n,
                         std::array<int, kDigits>& owner) {
    owner.fill(-1);
    for (int k = 0; k < n; ++k) {
      unsigned visited = 0;
      if (!Augment(digits, k, owner, visited)) {
        return false;
      }
    }
    return true;
  }

  static bool Augment(const std::array<unsigned, kDigits>& digits, int k,
                      std::array<int, kDigits>& owner, unsigned& visited) {
    for (unsigned m = digits[k] & ~visited; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      visited |= 1U << d;
      if (owner[d] < 0 || Augment(digits, owner[d], owner, visited)) {
        owner[d] = k;
        return true;
      }
    }
    return false;
  }

  void NoteFailure(int cell) {
    ++failuresAt_[cell];
    ++failures_;
  }

  int ChooseCell(const State& s) const {
    switch (choice_) {
      case Choice::kConflicts:
        return ConflictBranchCell(s);
      case Choice::kReachThenConflicts:
        break;
    }
    const long after = looseUnits_ != 0 ? kConflictBranchingAfter : kTightConflictBranchingAfter;
    return failures_ >= after ? ConflictBranchCell(s) : BranchCell(s);
  }

  // Where units are loose (repeated givens, non-digit entries) the rules prune little, and
  // choosing by reach keeps picking cells away from the part of the board that cannot be
  // completed: the search then proves the same contradiction again under every choice made
  // elsewhere (one board without completion took about a million nodes). So once digits have
  // failed often on such a board, the search chooses by conflicts instead: the open cell with the
  // fewest digits per failure of a digit put into it (one more than the failures, so that a cell
  // without any still counts). Its search then stays where the contradiction lies. Where every
  // unit is tight, the rules prune more and reach serves longer: switching as early there made the
  // slowest hard puzzles of the benchmark take about 40 % longer.
  static constexpr long kConflictBranchingAfter = 32;
  static constexpr long kTightConflictBranchingAfter = 64;

  int ConflictBranchCell(const State& s) const {
    int cell = -1;
    long digits = 1;  // of the best cell so far, compared as digits / weight
    long weight = 0;
    for (int b = 0; b < kBands; ++b) {
      for (Word m = s.open[b]; m != 0; m &= m - 1) {
        const int at = 27 * b + std::countr_zero(m);
        const long n = kDigitCount[DigitsOf(s, b, at % 27)];
        const long w = 1 + failuresAt_[at];
        if (n * weight < digits * w) {
          digits = n;
          weight = w;
          cell = at;
        }
      }
    }
    return cell;
  }

  // An open cell with two digits whose choice reaches furthest, else one with the fewest digits;
  // -1 when none is open. Compiled for POPCNT as well, which counts bits in one instruction (see
  // CountBits).
  KAVELT_CLONED_FOR("popcnt") static int BranchCell(const State& s) {
    std::array<Word, kBands> pairs{};                        // open cells with two digits
    std::array<std::array<Word, kDigits>, kBands> openWith;  // per digit: open cells with it
    for (int b = 0; b < kBands; ++b) {
      Word one = 0;
      Word two = 0;
      Word three = 0;
      for (int d = 0; d < kDigits; ++d) {
        const Word w = s.where[b][d] & s.open[b];
        openWith[b][d] = w;
        three |= two & w;
        two |= one & w;
        one |= w;
      }
      pairs[b] = two & ~three & s.open[b];
    }
    int cell = -1;
    int most = -1;
    for (int b = 0; b < kBands; ++b) {
      for (Word todo = pairs[b]; todo != 0; todo &= todo - 1) {
        const int at = 27 * b + std::countr_zero(todo);
        const unsigned digits = DigitsOf(s, b, at % 27);
        const int d1 = std::countr_zero(digits);
        const int d2 = std::countr_zero(digits & (digits - 1));
        // Open peers that lose a digit either way, twice over those left with one digit then.
        int n = 0;
        for (int pb = 0; pb < kBands; ++pb) {
          const Word hit = kPeers[at][pb] & (openWith[pb][d1] | openWith[pb][d2]);
          n += CountBits(hit) + 2 * CountBits(hit & pairs[pb]);
        }
        if (n > most) {
          most = n;
          cell = at;
        }
      }
    }
    return cell >= 0 ? cell : FewestDigitsCell(s);
  }

  // The first open cell in flat order with the fewest digits; -1 when none is open.
  static int FewestDigitsCell(const State& s) {
    int cell = -1;
    int fewest = kDigits + 1;
    for (int b = 0; b < kBands; ++b) {
      for (Word m = s.open[b]; m != 0; m &= m - 1) {
        const int n = kDigitCount[DigitsOf(s, b, std::countr_zero(m))];
        if (n < fewest) {
          fewest = n;
          cell = 27 * b + std::countr_zero(m);
        }
      }
    }
    return cell;
  }

  std::uint32_t tight_;
  bool allTight_;                          // every unit is tight (see Settle)
  std::uint32_t looseUnits_;               // their matchings also strike digits
  std::array<Word, kBands> looseCells_{};  // the cells of loose units
  bool allStacksTight_ = false;
  Choice choice_ = Choice::kReachThenConflicts;
  bool thorough_ = false;      // tight units are matched as well
  int probedBoundLevels_ = 0;  // see ProbeNearTheTop
  int probedFindLevels_ = 0;
  struct UnitDigits {
    int n = -1;
    std::array<unsigned, kDigits> digits{};
  };
  // Per unit: the digits of its open cells when its matching last passed without striking any.
  mutable std::array<UnitDigits, 27> cleanUnits_{};
  std::array<Word, kBands> variables_;  // the cells that were empty on the board
  // The least completion found so far, and per band and digit d: the variables where best has d,
  // those where d is below best's digit, and those where d is above it.
  State best_;
  long completionsFound_ = 0;  // none: best_ holds nothing yet
  std::array<std::array<Word, kDigits>, kBands> bestAt_{};
  std::array<std::array<Word, kDigits>, kBands> belowBest_{};
  std::array<std::array<Word, kDigits>, kBands> aboveBest_{};
  // Per cell: digits put into it that failed at once, by the rules or by the bound, or that a
  // probe struck.
  std::array<long, kCells> failuresAt_{};
  long failures_ = 0;  // all of those
  long budget_ = 0;
  long budgetGiven_ = 0;
  long spent_ = 0;
  std::array<bool, kBands> bandTight_{};
  std::array<bool, 3> stackTight_{};
  std::array<unsigned, 3> tightStackLines_{};  // per stack: its tight lines bd[*][c], 3 bits
  std::array<unsigned, 3> tightStackBoxes_{};  // per stack: its tight boxes, bit b for band b
  Word tightCrossLines_ = 0;
  Word singleCrossLines_ = 0;  // tight lines bd[*][c] outside tight stacks
};

enum class Outcome { kFound, kOutOfBudget };

// The walk (method 3 above): from the best completion so far, the least one. `settled` agrees with
// the best on every cell before `cell`, and on each of those cells the least completion has the
// best's digit; it keeps every completion of the root that agrees there, the least one included. A
// best found later lies between the least completion and the present best, so it agrees on those
// cells too: a walk that ran out of budget goes on from where it stopped, and every method can
// start from `settled`. Once the search probes near the top (Search::ProbeNearTheTop), each
// question first strikes its refuted digits as well, in one pass; that often settles at once a
// question that a search would answer only after a long proof.
Outcome Walk(Search& search, State& settled, int& cell) {
  for (; cell < kCells; ++cell) {
    if ((settled.open[cell / 27] & (Word{1} << (cell % 27))) == 0) {
      continue;
    }
    for (;;) {
      const unsigned bestDigit = Search::DigitsOfCell(search.Best(), cell);
      const unsigned smaller = Search::DigitsOfCell(settled, cell) & (bestDigit - 1);
      if (smaller == 0) {
        break;
      }
      State trial = settled;
      if (!search.Restrict(trial, cell, smaller) ||
          (search.Probes() && !search.StrikeRefutedDigits(trial, false))) {
        break;
      }
      const bool found = search.FindCompletion(trial);
      if (search.OutOfBudget()) {
        return Outcome::kOutOfBudget;
      }
      if (!found) {
        break;
      }
      search.SetBest(trial);
    }
    // The best is a completion of settled, so fixing its digit keeps a completion.
    search.Restrict(settled, cell, Search::DigitsOfCell(search.Best(), cell));
  }
  return Outcome::kFound;
}

// Node budgets of the first round; each further round has four times as many. Branch and bound
// settles boards with few completions, hard puzzles included; the flat-order search then settles
// most boards with many, within few nodes; the walk takes the rest. On boards with loose units
// the clause learning, which comes next but one, settles the hard boards sooner, so branch and
// bound's turns there are an eighth as long: of first budgets of 128 (the smallest tried) to 1,024,
// 128 took the adversary's boards the least time, and boards derived from theirs by a few changes
// no more than the others. The flat-order search's turns there are a quarter as long: of first
// budgets of 16 to 256, 32 and 64 took the adversary's boards the least time (medians 26 to 31 %
// lower than with 256), and 64 the boards derived from theirs (a mean 14 % lower, against 7 % with
// 32; 16 took those half as long again at the median). The walk's turns there are a quarter as
// long as elsewhere too: on the slowest of the adversary's boards it spent its whole turn after
// the clause learning's in vain; of first budgets of 64 to 512, 256 took the file's boards the
// least time (its p99 from 26.1 to 20.4 ms, the slowest from 30.5 to 24.0 ms), changing only the
// six boards whose first walk ran out, and 5 of 23,000 boards derived from the file's, each to
// fewer nodes.
constexpr long kFirstBoundBudget = 1024;
constexpr long kFirstLooseBoundBudget = 128;
constexpr long kFirstFlatBudget = 256;
constexpr long kFirstLooseFlatBudget = 64;
constexpr long kFirstWalkBudget = 1024;
constexpr long kFirstLooseWalkBudget = 256;
// The round from which tight units are matched too (see Search::BeThorough).
constexpr long kThoroughRound = 16;
// The round before which the settled state loses every digit that the rules refute at once (see
// Search::StrikeRefutedDigits). Its nodes are counted but not limited: a pass tries at most 729
// digits, and another pass follows only one that struck a digit.
constexpr long kStrikeRound = 4;
constexpr long kStrikeBudget = 1L << 40;
// From the same round, how many levels of choices near the top of branch and bound and of the
// walk's searches strike their refuted digits (see Search::ProbeNearTheTop). Deeper probing cost
// more nodes than it saved on the adversary's boards, and so did probing from the first round.
constexpr int kProbedBoundLevels = 4;
constexpr int kProbedFindLevels = 2;

// The round from which the relaxed search (RelaxedSearch) takes a turn on boards whose units are
// all tight (on the others it starts in the first), and its budget in the first round; it grows
// fourfold as the others'. A step of its simplex method counts as a node, and so does a node of
// its searches for a completion, which take at most kRelaxedProbeNodes each (of 32 to 256, 64
// settled the adversary's worst boards soonest; a first budget of 4096 took the worst of them
// about half the time of 2048).
constexpr long kRelaxationRound = 4;
constexpr long kFirstRelaxedBudget = 4096;
constexpr long kRelaxedProbeNodes = 64;

// The walk by clause learning (solver_clauses.h) takes a turn in every round, on budgets of
// decisions and conflicts that grow fourfold from this many: the last turn on boards whose units
// are all tight, and on boards with loose units the turn after the flat-order search, which
// settles most boards with few nodes. Its steps cost more than the nodes of the other methods. On
// boards whose units are all tight, of the budgets tried (1,024 to 16,384, from the first round or
// the fourth, first or last in the round) this one, last, settled the adversary's boards soonest;
// on boards with loose units, of first budgets of 1,024 to 8,192, first in the round, after the
// flat-order search, before the relaxed search or last, from the first round or the second, this
// one after the flat-order search from the first round. Boards that the methods before it settle
// in their first turns never set it up: on boards with loose units, branch and bound and the
// flat-order search; on the others, every other method, which settles the puzzles of every set.
constexpr long kFirstClauseBudget = 4096;

// The simplex steps that the walk's refuter may take on one question, the part of the cells and the
// whole relaxation together. A step costs about the square of the relaxation's rows, several times
// a step of the clause learning on the adversary's boards and far more on sparse ones. On the
// file's boards every question that the refuter refuted took it at most 615 steps, and most a few
// hundred, so this leaves them all as they were; on a board of six repeated givens (75 empty cells)
// the refuter failed on the first question, whether there is any completion (there is), after
// 1,298 steps, most of the solver's time. A question that would need more is left to the search.
constexpr long kRefuterSteps = 640;

// The flat-order search by patterns (PatternSearch) takes a turn in every round, after the walk, on
// a budget that grows fourfold from kFirstPatternBudget nodes on boards whose units are all tight
// and from kFirstLoosePatternBudget on others, whose digits seldom have few patterns: there, on 128
// nodes, it settled one of the adversary's slowest boards with repeated digits sooner (116 ms to 35
// ms) but cost the others a little, and a smaller budget costs them less. Each of its states also
// lists and joins patterns, charged as one more node per whole kPatternWorkPerNode units of that
// state's work (solver_patterns::Fitter::Work); the rest of a state's work is not charged. A state
// may take at most kPatternLimits; the first state of a turn, where every digit is listed afresh,
// and the settled state, fitted once at the first turn, may work longer, since a board that the
// patterns refute is mostly refuted there. Of the settings tried in a scratch copy (first budgets
// of 8 to 1,024, charges of 256 to 16,384, lists of 128 to 2,048 patterns, joins of 64,000 to
// 1,000,000 tests) these took the adversary's boards the least time in all.
constexpr long kFirstPatternBudget = 128;
constexpr long kFirstLoosePatternBudget = 16;
constexpr long kPatternWorkPerNode = 4096;
constexpr solver_patterns::Limits kPatternLimits{1000, 200000};
constexpr solver_patterns::Limits kFirstPatternLimits{100000, 200000};
constexpr solver_patterns::Limits kSettledPatternLimits{100000, 1000000};

// The digits of a completion (a state whose cells all hold one digit) on the problem's open cells.
solver_clauses::Completion CompletionOf(const solver_clauses::Problem& problem,
                                        const State& completion) {
  solver_clauses::Completion digits;
  digits.fill(-1);
  for (int cell = 0; cell < kCells; ++cell) {
    if (problem.digits[cell] != 0) {
      digits[cell] =
          static_cast<std::int8_t>(std::countr_zero(Search::DigitsOfCell(completion, cell)));
    }
  }
  return digits;
}

// `settled` with the digits of a completion of its problem in its open cells. Only the cells'
// digits (`where`) are set, which is all that is read from a completion.
State StateOf(const State& settled, const solver_clauses::Completion& completion) {
  State result = settled;
  for (int cell = 0; cell < kCells; ++cell) {
    if (completion[cell] >= 0) {
      const Word bit = Word{1} << (cell % 27);
      for (Word& w : result.where[cell / 27]) {
        w &= ~bit;
      }
      result.where[cell / 27][completion[cell]] |= bit;
    }
  }
  return result;
}

// Proofs that refuted relaxations, the latest kKept of them, tried on later problems before a
// relaxation is solved: problems refuted near one another are often refuted by the same count,
// which this finds for the cost of a pass over the open cells instead of a relaxation solved
// afresh. The walk by clause learning and the relaxed search keep theirs together, since their
// problems are states of the same board.
class KeptProofs {
 public:
  using Proof = solver_relaxation::Proof;

  bool Refute(const solver_clauses::Problem& problem) const {
    return std::any_of(proofs_.begin(), proofs_.end(),
                       [&problem](const Proof& proof) { return proof.Refutes(problem); });
  }

  // Keeps `proof`, in place of the oldest one once kKept are kept.
  void Keep(const Proof& proof) {
    if (proofs_.size() < kKept) {
      proofs_.push_back(proof);
    } else {
      proofs_[nextReplaced_] = proof;
      nextReplaced_ = (nextReplaced_ + 1) % kKept;
    }
  }

 private:
  static constexpr std::size_t kKept = 16;

  std::vector<Proof> proofs_;
  std::size_t nextReplaced_ = 0;
};

// The walk by clause learning, in turns between the other methods, which share their bests with it
// both ways. Its problem is `settled` as it is at its first turn. `settled` changes later only by
// losing digits that no completion has and completions that disagree with the least one (see
// Walk), so the others' completions are completions of that problem; and a completion of it that
// is lesser than their best agrees with the cells that `settled` has fixed since, so it is a
// completion of `settled` as well.
class ClauseTurns {
 public:
  explicit ClauseTurns(KeptProofs& proofs) : proofs_(proofs) {}
  ClauseTurns(const ClauseTurns&) = delete;  // the walk's refuter refers to this
  ClauseTurns& operator=(const ClauseTurns&) = delete;

  // One turn of at most `budget` steps of the clause learning and its refuter (see
  // LeastCompletionWalk::Advance). kFound: the walk has ended, and `least` holds the least
  // completion, or none when there is none.
  Outcome Take(Search& search, const State& settled, long budget, std::optional<State>& least) {
    if (!walk_) {
      walk_.emplace(ClauseProblemOf(settled),
                    [this](const solver_clauses::Problem& question, std::span<const int> involved,
                           long& work) { return RelaxationRefutes(question, involved, work); });
    }
    std::optional<solver_clauses::Completion> theirs;
    if (search.HaveBest()) {
      theirs = CompletionOf(walk_->problem(), search.Best());
      walk_->Offer(*theirs);
    }
    const long before = walk_->Work();
    const bool ended = walk_->Advance(budget);
    search.Charge(walk_->Work() - before);
    const std::optional<solver_clauses::Completion>& found = walk_->Best();
    if (ended) {
      least = found ? std::optional<State>(StateOf(settled, *found)) : std::nullopt;
      return Outcome::kFound;
    }
    if (found && (!theirs || solver_clauses::Lesser(*found, *theirs))) {
      search.SetBest(StateOf(settled, *found));
    }
    return Outcome::kOutOfBudget;
  }

 private:
  // The walk's refuter: the fractional relaxation of a question that the clause learning takes
  // long over, solved afresh, after the proofs kept so far and the relaxation of the two thirds of
  // its open cells that the search found most involved, both together in at most kRefuterSteps
  // simplex steps. On the file's boards the refuter was asked 58 times and refuted 50 questions,
  // 33 of them by that part alone (in at most 160 steps, each cheaper than the whole's).
  bool RelaxationRefutes(const solver_clauses::Problem& question, std::span<const int> involved,
                         long& work) {
    if (proofs_.Refute(question)) {
      return true;
    }
    std::array<bool, kCells> most{};
    for (const int cell : involved.first(2 * involved.size() / 3)) {
      most[cell] = true;
    }
    const long before = work;
    std::optional<solver_relaxation::Proof> proof;
    if (solver_relaxation::RefutedOnCells(question, most, work, proof, kRefuterSteps)) {
      if (proof) {
        proofs_.Keep(*proof);
      }
      return true;
    }
    const long left = kRefuterSteps - (work - before);
    if (left <= 0) {
      return false;
    }
    const solver_relaxation::Relaxation relaxation(question, work, left);
    if (relaxation.proof()) {
      proofs_.Keep(*relaxation.proof());
    }
    return relaxation.Refuted();
  }

  std::optional<solver_clauses::LeastCompletionWalk> walk_;
  KeptProofs& proofs_;
};

// The flat-order search (FirstInOrder) with one more cut: every state whose fractional relaxation
// has no solution is dropped (solver_relaxation.h). Where loose units leave the rules little to
// prune, the other methods wander for millions of nodes under contradictions that only a count
// over many units shows; this search, on the adversary's worst boards, hardly ever backtracks.
// A relaxation takes hundreds of simplex steps to solve afresh (a child's, solved from where its
// parent's ended, mostly a few dozen), each of which costs more than a node of the other searches
// and is charged as one, so this search takes its turn after theirs in a round (but before the
// clause learning's on boards whose units are all tight), from the first round on boards with
// loose units and from the second on others (see LeastCompletion); it goes on where its budget
// ran out, its path kept on a stack.
//
// Most states that need their relaxation solved have a completion, and then the relaxation cuts
// nothing: such a state first asks for any completion on a few nodes (FindCompletion), each far
// cheaper than a simplex step, and a completion found stands in for the relaxation's solution
// until a child strikes one of its digits. What is left to solve is mostly refuted.
class RelaxedSearch {
 public:
  explicit RelaxedSearch(KeptProofs& proofs) : proofs_(proofs) {}

  // One turn on the search's present budget. Its root is `root` as it is at the first turn (a
  // later root differs only by what cannot hold the least completion, see Walk). kFound: the
  // search has ended, and `least` holds the least completion, or none when there is none.
  Outcome Take(Search& search, const State& root, std::optional<State>& least) {
    if (!started_) {
      started_ = true;
      for (int cell = 0; cell < kCells; ++cell) {
        const bool open = (root.open[cell / 27] & (Word{1} << (cell % 27))) != 0;
        rootDigits_[cell] = open ? Search::DigitsOfCell(root, cell) : 0U;
      }
      // A completion found by the other methods is one of the root's (it keeps the least one).
      if (search.HaveBest() && Fits(search.Best(), root)) {
        Push(root, nullptr, std::make_shared<const State>(search.Best()));
      } else {
        PushUnlessRefuted(search, root);
      }
    }
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.cell < 0) {
        least = frame.state;
        return Outcome::kFound;
      }
      if (frame.todo == 0) {
        stack_.pop_back();
        continue;
      }
      if (!search.SpendNode()) {
        return Outcome::kOutOfBudget;
      }
      const unsigned digit = frame.todo & -frame.todo;
      frame.todo ^= digit;
      State next = frame.state;
      if (!search.Restrict(next, frame.cell, digit) || (search.HaveBest() && !search.Bound(next))) {
        continue;
      }
      // A child keeps its parent's completion or relaxation where it strikes none of the
      // completion's digits, or none that the relaxation's solution uses.
      if (frame.completion ? Fits(*frame.completion, next)
                           : !frame.relaxation->Disturbs(DigitsOf(next))) {
        Push(next, frame.relaxation, frame.completion);
      } else {
        PushUnlessRefuted(search, next, frame.relaxation.get());
      }
    }
    least = search.HaveBest() ? std::optional<State>(search.Best()) : std::nullopt;
    return Outcome::kFound;
  }

 private:
  using Relaxation = solver_relaxation::Relaxation;
  using Proof = solver_relaxation::Proof;

  void Push(const State& s, std::shared_ptr<const Relaxation> relaxation,
            std::shared_ptr<const State> completion) {
    const int cell = Search::FirstOpen(s);
    const unsigned digits = cell < 0 ? 0U : Search::DigitsOfCell(s, cell);
    stack_.push_back({s, cell, digits, std::move(relaxation), std::move(completion)});
  }

  // Pushes `s` with what shows that its relaxation has a solution: a completion found on a few
  // nodes, else the relaxation solved, from where the parent's ended if the parent has one.
  // Nothing where a proof kept, the search on those nodes, the relaxation of the cells that the
  // latest proof counted or the whole relaxation shows that it has no completion.
  void PushUnlessRefuted(Search& search, const State& s, const Relaxation* parent = nullptr) {
    const solver_clauses::Problem problem = ClauseProblemOf(s);
    if (proofs_.Refute(problem)) {
      return;
    }
    State trial = s;
    switch (search.FindCompletionWithin(trial, kRelaxedProbeNodes)) {
      case Search::Found::kCompletion:
        Push(s, nullptr, std::make_shared<const State>(trial));
        return;
      case Search::Found::kNone:
        return;
      case Search::Found::kUnknown:
        break;
    }
    if (RefutedOnCountedCells(search, problem)) {
      return;
    }
    long work = 0;
    auto relaxation = parent != nullptr
                          ? std::make_shared<const Relaxation>(*parent, DigitsOf(s), work)
                          : std::make_shared<const Relaxation>(problem, work);
    search.Spend(work);
    if (relaxation->Refuted()) {
      if (relaxation->proof()) {
        KeepProof(*relaxation->proof(), problem);
      }
      return;
    }
    Push(s, std::move(relaxation), nullptr);
  }

  // Whether the relaxation of the cells that the latest proof counted, alone, refutes `problem`.
  // A count that refutes one state mostly comes back in the states after it with other digits,
  // where the proofs kept no longer hold: on one of the adversary's boards ten relaxations in a
  // row were refuted by counts over the same two rows and two columns. It is tried where those
  // cells are at most two thirds of the open cells, so that one that refutes nothing takes at most
  // about a third of the time of all of them solved afresh.
  bool RefutedOnCountedCells(Search& search, const solver_clauses::Problem& problem) {
    int countedOpen = 0;
    int open = 0;
    for (int cell = 0; cell < kCells; ++cell) {
      countedOpen += counted_[cell] && problem.digits[cell] != 0 ? 1 : 0;
      open += problem.digits[cell] != 0 ? 1 : 0;
    }
    if (countedOpen == 0 || 3 * countedOpen > 2 * open) {
      return false;
    }
    long work = 0;
    std::optional<Proof> proof;
    const bool refuted = solver_relaxation::RefutedOnCells(problem, counted_, work, proof);
    search.Spend(work);
    if (proof) {
      KeepProof(*proof, problem);
    }
    return refuted;
  }

  // The digits of the root's open cells left in `s`, as the relaxation reads them.
  Relaxation::Digits DigitsOf(const State& s) const {
    Relaxation::Digits digits{};
    for (int cell = 0; cell < kCells; ++cell) {
      digits[cell] = Search::DigitsOfCell(s, cell) & rootDigits_[cell];
    }
    return digits;
  }

  // Whether every digit of `completion` is still possible in `s`, which then has it as a
  // completion too.
  static bool Fits(const State& completion, const State& s) {
    for (int b = 0; b < kBands; ++b) {
      for (int d = 0; d < kDigits; ++d) {
        if ((completion.where[b][d] & ~s.where[b][d]) != 0) {
          return false;
        }
      }
    }
    return true;
  }

  // Each state has one of the two, either showing that its relaxation has a solution.
  struct Frame {
    State state;
    int cell;                                      // its first open cell, -1 for a completion
    unsigned todo;                                 // the digits of that cell still to try
    std::shared_ptr<const Relaxation> relaxation;  // solved for the state, not refuted
    std::shared_ptr<const State> completion;       // a completion of the state
  };

  // Keeps a proof of `problem` for the states to come, and notes the cells that it counts for
  // RefutedOnCountedCells: the open cells that it gives no weight of their own.
  void KeepProof(const Proof& proof, const solver_clauses::Problem& problem) {
    for (int cell = 0; cell < kCells; ++cell) {
      counted_[cell] = problem.digits[cell] != 0 && proof.CellWeight(cell) == 0;
    }
    proofs_.Keep(proof);
  }

  bool started_ = false;
  std::vector<Frame> stack_;
  std::array<unsigned, kCells> rootDigits_{};  // the root's open cells and their digits
  KeptProofs& proofs_;                         // of the states and questions refuted so far
  std::array<bool, kCells> counted_{};         // the cells that the latest proof kept counts
};

// The flat-order search (FirstInOrder) with the digits' patterns fitted at every state
// (solver_patterns.h). On sparse boards with few given digits the other methods prove again and
// again, under every choice in the cells before, that those digits' patterns do not fit together;
// here each state sees it at once. A child lists its patterns by filtering its parent's, kept on
// the fitter's stack along the path.
class PatternSearch {
 public:
  // Strikes from `settled` what the patterns rule out; false: the board has no completion.
  bool FitSettled(Search& search, State& settled) {
    solver_patterns::Lists lists;
    const std::size_t mark = fitter_.StackSize();
    const bool fits = Fit(search, settled, nullptr, lists, kSettledPatternLimits);
    fitter_.PopTo(mark);
    return fits;
  }

  // One turn on the search's present budget, from `s` (settled and bounded), as FirstInOrder.
  int Take(Search& search, State& s) {
    solver_patterns::Lists lists;
    const std::size_t mark = fitter_.StackSize();
    const int found =
        Fit(search, s, nullptr, lists, kFirstPatternLimits) ? Descend(search, s, lists) : 0;
    fitter_.PopTo(mark);
    return found;
  }

 private:
  int Descend(Search& search, State& s, const solver_patterns::Lists& lists) {
    const int cell = Search::FirstOpen(s);
    if (cell < 0) {
      return 1;
    }
    for (unsigned todo = Search::DigitsOfCell(s, cell); todo != 0; todo &= todo - 1) {
      if (!search.SpendNode()) {
        return -1;
      }
      const unsigned digit = todo & -todo;
      State next = s;
      solver_patterns::Lists childLists;
      const std::size_t mark = fitter_.StackSize();
      int found = 0;
      if (search.Restrict(next, cell, digit) &&
          Fit(search, next, &lists, childLists, kPatternLimits)) {
        found = Descend(search, next, childLists);
      }
      fitter_.PopTo(mark);
      if (found != 0) {
        if (found > 0) {
          s = next;
        }
        return found;
      }
    }
    return 0;
  }

  bool Fit(Search& search, State& s, const solver_patterns::Lists* parent,
           solver_patterns::Lists& lists, const solver_patterns::Limits& limits) {
    std::array<std::uint32_t, kDigits> required;
    for (int d = 0; d < kDigits; ++d) {
      required[d] = search.TightUnits() & ~s.solved[d];
    }
    const long work = fitter_.Work();
    std::uint32_t struck = 0;
    const bool fits = fitter_.Fit(s.where, s.open, required, parent, lists, limits, struck) &&
                      (struck == 0 || search.Propagate(s, struck));
    search.Spend((fitter_.Work() - work) / kPatternWorkPerNode);
    return fits;
  }

  solver_patterns::Fitter fitter_;
};

// `root` has been propagated.
std::optional<State> LeastCompletion(Search& search, const State& root) {
  // Every method is complete; the rounds let whichever suits the board finish first, so that a
  // board that is hard for one of them is not left to it alone.
  constexpr Search::Choice kChoices[] = {Search::Choice::kReachThenConflicts,
                                         Search::Choice::kConflicts};
  const auto result = [&search]() {
    return search.HaveBest() ? std::optional<State>(search.Best()) : std::nullopt;
  };
  // The root less what cannot hold the least completion: digits refuted at once, and on the cells
  // the walk has settled, every digit but the least completion's (see Walk). Every method starts
  // from it.
  State settled = root;
  int walkCell = 0;  // the cell where the walk goes on
  int turn = 0;
  KeptProofs proofs;
  ClauseTurns clauses(proofs);
  RelaxedSearch relaxed(proofs);
  std::optional<PatternSearch> patterns;  // set up at its first turn
  const bool looseUnits = search.HasLooseUnits();
  for (long round = 1;; round *= 4, turn = (turn + 1) % 2) {
    if (round == kThoroughRound) {
      search.BeThorough();
    }
    if (round == kStrikeRound) {
      search.SetBudget(kStrikeBudget);
      if (!search.StrikeRefutedDigits(settled, true)) {
        return std::nullopt;
      }
      search.ProbeNearTheTop(kProbedBoundLevels, kProbedFindLevels);
    }
    if (round > 1) {
      search.AgeFailures();
    }
    search.SetChoice(kChoices[turn]);
    if (!search.HandedOver()) {
      // Each round starts again, bounded by the best completion of earlier rounds.
      State bounded = settled;
      if (search.HaveBest() && !search.Bound(bounded)) {
        return search.Best();
      }
      search.SetBudget((looseUnits ? kFirstLooseBoundBudget : kFirstBoundBudget) * round);
      search.BranchAndBound(bounded);
      if (!search.OutOfBudget() && !search.HandedOver()) {
        return result();
      }
    }

    // Bounded by the best so far, which branch and bound may just have improved.
    State flat = settled;
    if (search.HaveBest() && !search.Bound(flat)) {
      return search.Best();
    }
    search.SetBudget((looseUnits ? kFirstLooseFlatBudget : kFirstFlatBudget) * round);
    const int quick = search.FirstInOrder(flat);
    if (quick >= 0) {
      return quick == 1 ? std::optional<State>(flat) : result();
    }

    // On boards with loose units the walk by clause learning comes next (see kFirstClauseBudget).
    if (looseUnits) {
      std::optional<State> least;
      if (clauses.Take(search, settled, kFirstClauseBudget * round, least) == Outcome::kFound) {
        return least;
      }
    }

    if (search.HaveBest()) {
      search.SetBudget((looseUnits ? kFirstLooseWalkBudget : kFirstWalkBudget) * round);
      if (Walk(search, settled, walkCell) == Outcome::kFound) {
        return search.Best();
      }
    }

    // The search by patterns; its first turn fits the settled state once.
    if (!patterns) {
      patterns.emplace();
      if (!patterns->FitSettled(search, settled)) {
        return result();
      }
    }
    State patterned = settled;
    if (search.HaveBest() && !search.Bound(patterned)) {
      return search.Best();
    }
    search.SetBudget((looseUnits ? kFirstLoosePatternBudget : kFirstPatternBudget) * round);
    const int byPatterns = patterns->Take(search, patterned);
    if (byPatterns >= 0) {
      return byPatterns == 1 ? std::optional<State>(patterned) : result();
    }

    std::optional<State> least;
    if (round >= kRelaxationRound || looseUnits) {
      search.SetBudget(kFirstRelaxedBudget * round);
      if (relaxed.Take(search, settled, least) == Outcome::kFound) {
        return least;
      }
    }
    if (!looseUnits &&
        clauses.Take(search, settled, kFirstClauseBudget * round, least) == Outcome::kFound) {
      return least;
    }
  }
}

// Boards with at most this many entries try the plain search first, for at most this many
// placements (a few microseconds).
constexpr int kSparseEntries = 12;
constexpr long kSparsePlacements = 500;

}  // namespace

bool SolveSudoku(TextBoard& bd) {
  SolveCost cost;
  return SolveSudokuWithCost(bd, cost);
}

bool SolveSudokuWithCost(TextBoard& bd, SolveCost& cost) {
  cost.nodes = 0;
  // One pass over the entries sets up the root state: every empty cell starts with the digits
  // that no peer holds, and a unit is tight when its filled cells hold distinct real digits.
  State root;
  std::array<std::array<Word, kBands>, kDigits> seen{};  // per digit: the peers of its givens
  std::uint32_t loose = 0;
  solver_sparse::Cells cells;
  int filled = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const std::string& entry = bd[cell / 9][cell % 9];
    const int b = cell / 27;
    const Word bit = Word{1} << (cell % 27);
    if (entry.empty()) {
      root.open[b] |= bit;
      cells[cell] = solver_sparse::kEmpty;
      continue;
    }
    ++filled;
    const std::uint32_t units = kUnitsOfCell[cell];
    if (const CellDigit digit = DigitOfText(entry)) {
      const int d = *digit - 1;
      root.where[b][d] |= bit;
      loose |= root.solved[d] & units;  // a repeated digit
      root.solved[d] |= units;
      for (int pb = 0; pb < kBands; ++pb) {
        seen[d][pb] |= kPeers[cell][pb];
      }
      cells[cell] = static_cast<std::int8_t>(d);
    } else {
      loose |= units;
      cells[cell] = solver_sparse::kOther;
    }
  }
  if (filled == kCells) {
    return true;  // a full board is accepted as it stands
  }
  const std::array<Word, kBands> empty = root.open;

  // A board with few entries: the plain search itself, on a small budget, usually settles it
  // before propagation would have set up.
  if (filled <= kSparseEntries) {
    long placements = 0;
    const solver_sparse::Outcome plain =
        solver_sparse::PlainSearch(cells, kSparsePlacements, placements);
    cost.nodes = placements;
    if (plain == solver_sparse::Outcome::kUnsolvable) {
      return false;
    }
    if (plain == solver_sparse::Outcome::kSolved) {
      for (int cell = 0; cell < kCells; ++cell) {
        if (bd[cell / 9][cell % 9].empty()) {
          bd[cell / 9][cell % 9] = std::string(1, DigitChar(cells[cell] + 1));
        }
      }
      return true;
    }
  }

  for (int d = 0; d < kDigits; ++d) {
    for (int b = 0; b < kBands; ++b) {
      root.where[b][d] |= empty[b] & ~seen[d][b];
    }
  }
  Search search(~loose & kAllUnits, empty);
  if (!search.Propagate(root, kAllMarks)) {
    return false;
  }
  const std::optional<State> result = LeastCompletion(search, root);
  cost.nodes += search.Spent();
  if (!result) {
    return false;
  }
  for (int d = 0; d < kDigits; ++d) {
    for (int b = 0; b < kBands; ++b) {
      for (Word m = result->where[b][d] & empty[b]; m != 0; m &= m - 1) {
        const int cell = 27 * b + std::countr_zero(m);
        bd[cell / 9][cell % 9].push_back(DigitChar(d + 1));  // the cell was empty
      }
    }
  }
  return true;
}

}  // namespace kavelt
