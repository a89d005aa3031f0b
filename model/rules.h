#pragma once

#include "model/board.h"

namespace kavelt {

// True when the two cells share a column, a row or a box. The peers of a cell are the other cells
// for which this holds.
bool InSameUnit(int aCol, int aRow, int bCol, int bRow);

// True when the cell holds a digit that a peer (same column, row or box) holds too. Reads the
// cells' digits only.
bool HasConflict(const BoardState& board, int col, int row);

// True when every cell holds one of "1".."9" and no digit repeats in a column, row or box.
bool IsValidCompletion(const TextBoard& board);

// The digits that neither the cell nor any peer holds.
DigitSet CandidatesOf(const BoardState& board, int col, int row);

}  // namespace kavelt
