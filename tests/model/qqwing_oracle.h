#pragma once

#include <gtest/gtest.h>

#include "model/board.h"

// An independent judge of SolveSudoku's results, built on qqwing's solver, for boards of plain
// puzzles: every entry is "" or a digit and no two peers hold the same digit. Slow (one qqwing
// search per smaller digit tried), so meant for a handful of boards.
namespace kavelt::oracle {

// True when every entry is "" or "1".."9" and no digit repeats among peers.
bool IsPlainPuzzle(const TextBoard& bd);

// Succeeds when `result` completes `start` (givens kept, every placed digit differs from all its
// peers) and no completion is less in flat order: for every empty cell of `start`, taken in
// order with the cells before it as in `result`, qqwing finds no completion with a smaller digit.
::testing::AssertionResult IsFirstCompletion(const TextBoard& start, const TextBoard& result);

// Succeeds when qqwing finds no completion of `start`.
::testing::AssertionResult HasNoCompletion(const TextBoard& start);

}  // namespace kavelt::oracle
