#pragma once

#include "model/board.h"
#include "model/solver.h"

namespace kavelt::baseline {

// SolveSudoku as of commit 540e811: the same answers, for comparing speed.
bool SolveSudokuWithCost(TextBoard& bd, SolveCost& cost);

}  // namespace kavelt::baseline
