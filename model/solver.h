#pragma once

#include "model/board.h"

namespace kavelt {

// Completes bd in place with the first completion in search order (cells in flat order, digits
// ascending; a digit is placed only where no entry of its two lines and its box equals it as
// text) and returns true, or returns false and leaves bd exactly as it was. A full board is
// accepted unchanged; given digits are never checked against each other.
bool SolveSudoku(TextBoard& bd);

// How much work one solve took: the number of search states it tried (each one a digit put into
// a cell, followed by the reasoning that settles its consequences), plus, on boards with few
// entries, the digits its plain search put into cells before that.
struct SolveCost {
  long nodes = 0;
};

// SolveSudoku that also reports its cost, for the benchmarks and the adversarial search.
bool SolveSudokuWithCost(TextBoard& bd, SolveCost& cost);

}  // namespace kavelt
