#pragma once

#include <chrono>

#include "model/board.h"

namespace kavelt::reference {

enum class Outcome { kSolved, kUnsolvable, kGaveUp };

// The plain depth-first search that defines SolveSudoku's result: the first empty cell in flat
// order (bd[0][0], bd[0][1], ..., bd[8][8]), digits "1".."9" ascending, a digit placed when no
// entry of its two lines and its box equals it as text, chronological backtracking. It gives up
// after nodeCap calls and then leaves bd as it was, like a failed search.
Outcome Solve(TBoard& bd, long nodeCap);

// The same, giving up once `limit` has passed (the clock is read every 1024 calls).
Outcome SolveWithin(TBoard& bd, std::chrono::nanoseconds limit);

}  // namespace kavelt::reference
