#pragma once

#include <string>

#include "model/board.h"

namespace kavelt {

// True when no entry of line r, of line c in the other index, or of the box of [r][c] equals s
// (exact text comparison).
bool IsValid(const TBoard& bd, int r, int c, const std::string& s);

// Completes bd in place with the first completion in search order (cells in flat order, digits
// ascending; every placed digit must pass IsValid) and returns true, or returns false and leaves
// bd exactly as it was. A full board is accepted unchanged; given digits are never checked
// against each other.
bool SolveSudoku(TBoard& bd);

// How much work one solve took: the number of search states it tried (each one a digit put into
// a cell, followed by the reasoning that settles its consequences).
struct SolveCost {
  long nodes = 0;
};

// SolveSudoku that also reports its cost, for the benchmarks and the adversarial search.
bool SolveSudokuWithCost(TBoard& bd, SolveCost& cost);

}  // namespace kavelt
