#include "model/solver_patterns.h"

#include "model/target_clones.h"

#include <algorithm>
#include <bit>

namespace kavelt::solver_patterns {

using solver_tables::kLineField;
using solver_tables::Mark;

namespace {

constexpr int kSetWords = kMaxPatterns / 64;
using PatternSet = std::array<std::uint64_t, kSetWords>;  // bit t: a digit's pattern t

// The enumeration of a digit's patterns, line by line: in each line bd[r][*] an open cell for the
// digit in a column not taken yet and in a box not taken yet, or none where the line need not
// take the digit; every unit that must take the digit takes it.
struct Enumeration {
  std::array<unsigned, 9> columns;  // per line bd[r][*]: its open cells for the digit
  std::array<unsigned, 10> below;   // per line: the columns open in it or a later line
  unsigned requiredLines;           // bit r: line bd[r][*] must take the digit
  unsigned requiredColumns;         // bit c: line bd[*][c] must
  unsigned requiredBoxes;           // bit 3 * band + k: box k of the band must
  Pattern pattern;                  // the one being built
  Pattern* out;
  int found;
  long stepsLeft;
};

// The columns of a band's boxes (bit k: box k).
constexpr std::array<unsigned, 8> kColumnsOfBoxes{0, 007, 070, 077, 0700, 0707, 0770, 0777};

// False when the enumeration gave up: too many patterns, or too many steps.
bool Extend(Enumeration& e, int r, unsigned taken, unsigned boxes) {
  const int b = r / 3;
  if (r % 3 == 0 && r > 0 &&
      ((e.requiredBoxes >> (3 * (b - 1))) & 7U & ~(boxes >> (3 * (b - 1)))) != 0) {
    return true;  // a box of the band above that must take the digit has none
  }
  if (r == 9) {
    if ((e.requiredColumns & ~taken) != 0) {
      return true;
    }
    if (e.found == kMaxPatterns) {
      return false;
    }
    e.out[e.found++] = e.pattern;
    return true;
  }
  if ((e.requiredColumns & ~(e.below[r] | taken)) != 0) {
    return true;  // a column that must take the digit has no open cell left for it
  }
  const int line = r % 3;
  const unsigned free = e.columns[r] & ~taken & ~kColumnsOfBoxes[(boxes >> (3 * b)) & 7U];
  for (unsigned m = free; m != 0; m &= m - 1) {
    if (--e.stepsLeft < 0) {
      return false;
    }
    const int c = std::countr_zero(m);
    const Word bit = Word{1} << (9 * line + c);
    e.pattern.cells[b] |= bit;
    const bool more = Extend(e, r + 1, taken | 1U << c, boxes | 1U << (3 * b + c / 3));
    e.pattern.cells[b] &= ~bit;
    if (!more) {
      return false;
    }
  }
  if (((e.requiredLines >> r) & 1U) == 0) {
    if (--e.stepsLeft < 0) {
      return false;
    }
    return Extend(e, r + 1, taken, boxes);
  }
  return true;
}

}  // namespace

// Per listed digit: its patterns, and per cell the set of those that use it.
struct Fitter::Index {
  std::array<const Pattern*, kDigits> patterns;
  std::array<std::array<PatternSet, kCells>, kDigits> uses;
};

Fitter::Fitter() : index_(std::make_unique_for_overwrite<Index>()) {}
Fitter::~Fitter() = default;

// Lists at the stack's top; kUnlisted where it gives up.
int Fitter::Enumerate(const std::array<Word, kBands>& cells, std::uint32_t required, long steps) {
  Enumeration e;
  e.below[9] = 0;
  for (int r = 8; r >= 0; --r) {
    e.columns[r] = (cells[r / 3] >> (9 * (r % 3))) & kLineField;
    e.below[r] = e.below[r + 1] | e.columns[r];
  }
  e.requiredLines = required & kLineField;
  e.requiredColumns = (required >> 9) & kLineField;
  e.requiredBoxes = (required >> 18) & kLineField;
  e.pattern = Pattern{};
  const std::size_t first = stack_.size();
  stack_.resize(first + kMaxPatterns);
  e.out = stack_.data() + first;
  e.found = 0;
  e.stepsLeft = steps;
  const bool complete = Extend(e, 0, 0, 0);
  work_ += steps - std::max(e.stepsLeft, 0L);
  stack_.resize(first + (complete ? e.found : 0));
  return complete ? e.found : kUnlisted;
}

bool Fitter::Fit(Where& where, const std::array<Word, kBands>& open,
                 const std::array<std::uint32_t, kDigits>& required, const Lists* parent,
                 Lists& lists, const Limits& limits, std::uint32_t& struck) {
  const std::size_t top = stack_.size();
  unsigned listed = 0;
  for (int d = 0; d < kDigits; ++d) {
    const std::array<Word, kBands> cells{where[0][d] & open[0], where[1][d] & open[1],
                                         where[2][d] & open[2]};
    const auto first = static_cast<int>(stack_.size());
    lists.first[d] = first;
    lists.count[d] = kUnlisted;
    if (required[d] == 0 && (cells[0] | cells[1] | cells[2]) == 0) {
      continue;  // no open cell for it, and no unit that must take it
    }
    int n = 0;
    if (parent != nullptr && parent->count[d] != kUnlisted) {
      // The parent's patterns that still fit, written above the parent's lists.
      stack_.resize(first + parent->count[d]);
      for (int t = 0; t < parent->count[d]; ++t) {
        const Pattern& p = stack_[parent->first[d] + t];
        stack_[first + n] = p;
        n += ((p.cells[0] & ~where[0][d]) | (p.cells[1] & ~where[1][d]) |
              (p.cells[2] & ~where[2][d])) == 0;
      }
      work_ += parent->count[d];
      stack_.resize(first + n);
    } else {
      n = Enumerate(cells, required[d], limits.steps);
    }
    if (n == 0) {
      stack_.resize(top);
      return false;
    }
    if (n == kUnlisted) {
      continue;
    }
    lists.count[d] = n;
    listed |= 1U << d;
    Pattern used{};
    for (int t = 0; t < n; ++t) {
      for (int b = 0; b < kBands; ++b) {
        used.cells[b] |= stack_[first + t].cells[b];
      }
    }
    for (int b = 0; b < kBands; ++b) {
      const Word unused = cells[b] & ~used.cells[b];
      if (unused != 0) {
        where[b][d] &= ~unused;
        struck |= Mark(d, b);
      }
    }
  }
  if (!solver_tables::AtMostOne(listed) && !Join(where, listed, lists, limits.joinTests)) {
    stack_.resize(top);
    return false;
  }
  return true;
}

namespace {

// Whether the digits of `digits` can take disjoint patterns among `alive`. Forward checking: the
// digit with the fewest patterns left goes first, and each of its patterns strikes from the other
// digits the patterns that share a cell with it (read from `uses`, the patterns per cell). True
// as well when `cap` runs out.
KAVELT_CLONED_FOR("popcnt")
bool JoinFrom(const std::array<const Pattern*, kDigits>& patterns,
              const std::array<std::array<PatternSet, kCells>, kDigits>& uses, const Where& where,
              const std::array<PatternSet, kDigits>& alive, unsigned digits, long& cap) {
  int next = -1;
  int fewest = kMaxPatterns + 1;
  for (unsigned ds = digits; ds != 0; ds &= ds - 1) {
    const int d = std::countr_zero(ds);
    int n = 0;
    for (const std::uint64_t w : alive[d]) {
      n += std::popcount(w);
    }
    if (n < fewest) {
      fewest = n;
      next = d;
    }
  }
  if (fewest == 0) {
    return false;
  }
  const unsigned rest = digits & ~(1U << next);
  if (rest == 0) {
    return true;
  }
  std::array<PatternSet, kDigits> left;
  for (int w = 0; w < kSetWords; ++w) {
    for (std::uint64_t m = alive[next][w]; m != 0; m &= m - 1) {
      if (cap < 0) {
        return true;
      }
      const Pattern& p = patterns[next][64 * w + std::countr_zero(m)];
      for (unsigned ds = rest; ds != 0; ds &= ds - 1) {
        const int e = std::countr_zero(ds);
        PatternSet clash{};
        for (int b = 0; b < kBands; ++b) {
          for (Word cells = p.cells[b] & where[b][e]; cells != 0; cells &= cells - 1) {
            const PatternSet& u = uses[e][27 * b + std::countr_zero(cells)];
            for (int k = 0; k < kSetWords; ++k) {
              clash[k] |= u[k];
            }
            cap -= kSetWords;
          }
        }
        for (int k = 0; k < kSetWords; ++k) {
          left[e][k] = alive[e][k] & ~clash[k];
        }
      }
      if (JoinFrom(patterns, uses, where, left, rest, cap)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool Fitter::Join(const Where& where, unsigned digits, const Lists& lists, long cap) {
  const long given = cap;
  std::array<PatternSet, kDigits> alive{};
  for (unsigned ds = digits; ds != 0; ds &= ds - 1) {
    const int d = std::countr_zero(ds);
    const Pattern* patterns = stack_.data() + lists.first[d];
    index_->patterns[d] = patterns;
    for (int b = 0; b < kBands; ++b) {
      for (Word cells = where[b][d]; cells != 0; cells &= cells - 1) {
        index_->uses[d][27 * b + std::countr_zero(cells)] = PatternSet{};
      }
    }
    for (int t = 0; t < lists.count[d]; ++t) {
      const std::uint64_t bit = std::uint64_t{1} << (t % 64);
      alive[d][t / 64] |= bit;
      for (int b = 0; b < kBands; ++b) {
        for (Word cells = patterns[t].cells[b]; cells != 0; cells &= cells - 1) {
          index_->uses[d][27 * b + std::countr_zero(cells)][t / 64] |= bit;
        }
      }
    }
    cap -= 9L * lists.count[d];
  }
  const bool fits = JoinFrom(index_->patterns, index_->uses, where, alive, digits, cap);
  work_ += given - std::max(cap, 0L);
  return fits;
}

}  // namespace kavelt::solver_patterns
