#pragma once

#include <array>
#include <cstdint>

namespace kavelt::solver_sparse {

// A board in flat order: cell 9 * i + j is bd[i][j]. kEmpty for an empty cell, 0..8 for the
// digits 1..9, kOther for an entry that fills its cell but is not a digit.
inline constexpr std::int8_t kEmpty = -1;
inline constexpr std::int8_t kOther = 9;
using Cells = std::array<std::int8_t, 81>;

enum class Outcome { kSolved, kUnsolvable, kGaveUp };

// The plain search that defines the solver's answer, on bit masks and without any reasoning:
// the first empty cell in flat order takes the least digit that no entry of its two lines and its
// box holds, with chronological backtracking. It gives up after `cap` placements. Where the board
// leaves much freedom (the empty board takes 392 placements) this is far cheaper than
// propagation. Before searching it refutes boards where an empty cell has no digit left or two
// peers have the same single digit left. On kSolved `cells` holds the completion; otherwise it is
// unchanged. `placements` receives the number of digits put into cells.
Outcome PlainSearch(Cells& cells, long cap, long& placements);

}  // namespace kavelt::solver_sparse
