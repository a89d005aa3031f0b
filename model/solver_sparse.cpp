#include "model/solver_sparse.h"

#include <bit>

namespace kavelt::solver_sparse {

Outcome PlainSearch(Cells& cells, long cap, long& placements) {
  // Per line bd[i][*], line bd[*][j] and box: the digits it holds (bit d for digit d + 1).
  std::array<unsigned, 9> across{};
  std::array<unsigned, 9> down{};
  std::array<unsigned, 9> box{};
  std::array<std::int8_t, 81> open{};  // the empty cells, in flat order
  int openCount = 0;
  for (int cell = 0; cell < 81; ++cell) {
    const int v = cells[cell];
    if (v == kEmpty) {
      open[openCount++] = static_cast<std::int8_t>(cell);
    } else if (v != kOther) {
      const int i = cell / 9;
      const int j = cell % 9;
      across[i] |= 1U << v;
      down[j] |= 1U << v;
      box[(i / 3) * 3 + j / 3] |= 1U << v;
    }
  }
  // A cell that no digit fits, or two peers that one digit alone fits, end it at once: such
  // boards would otherwise use up the whole budget.
  std::array<unsigned, 81> only{};  // per empty cell: its digit when just one fits
  for (int k = 0; k < openCount; ++k) {
    const int cell = open[k];
    const int i = cell / 9;
    const int j = cell % 9;
    const unsigned fits = 0x1FFU & ~(across[i] | down[j] | box[(i / 3) * 3 + j / 3]);
    if (fits == 0) {
      return Outcome::kUnsolvable;
    }
    if ((fits & (fits - 1)) != 0) {
      continue;
    }
    only[cell] = fits;
    for (int e = 0; e < k; ++e) {
      const int other = open[e];
      const bool peer =
          other / 9 == i || other % 9 == j || (other / 27 == cell / 27 && (other % 9) / 3 == j / 3);
      if (peer && only[other] == fits) {
        return Outcome::kUnsolvable;
      }
    }
  }
  // digit[k]: the digit of the k-th empty cell, -1 while it has none. A digit is put only where
  // no peer holds it, so taking it back clears bits that no other entry set.
  std::array<int, 81> digit;
  digit.fill(-1);
  placements = 0;
  int k = 0;
  while (k < openCount) {
    const int cell = open[k];
    const int i = cell / 9;
    const int j = cell % 9;
    const int b = (i / 3) * 3 + j / 3;
    const int had = digit[k];
    if (had >= 0) {
      across[i] &= ~(1U << had);
      down[j] &= ~(1U << had);
      box[b] &= ~(1U << had);
    }
    const unsigned later = had < 0 ? 0x1FFU : 0x1FFU & ~((2U << had) - 1);  // above `had`
    const unsigned left = later & ~(across[i] | down[j] | box[b]);
    if (left == 0) {
      digit[k] = -1;
      if (k == 0) {
        return Outcome::kUnsolvable;
      }
      --k;
      continue;
    }
    if (++placements > cap) {
      return Outcome::kGaveUp;
    }
    const int d = std::countr_zero(left);
    digit[k] = d;
    across[i] |= 1U << d;
    down[j] |= 1U << d;
    box[b] |= 1U << d;
    ++k;
  }
  for (int n = 0; n < openCount; ++n) {
    cells[open[n]] = static_cast<std::int8_t>(digit[n]);
  }
  return Outcome::kSolved;
}

}  // namespace kavelt::solver_sparse
