#pragma once

#include <chrono>
#include <string>

#include "model/board.h"

namespace kavelt::reference {

// The plain rule: true when no entry of line r, of line c in the other index, or of the box of
// [r][c] equals s (exact text comparison).
bool Allowed(const TextBoard& bd, int r, int c, const std::string& s);

enum class Outcome { kSolved, kUnsolvable, kGaveUp };

// The plain depth-first search that defines SolveSudoku's result: the first empty cell in flat
// order (bd[0][0], bd[0][1], ..., bd[8][8]), digits "1".."9" ascending, a digit placed when no
// entry of its two lines and its box equals it as text, chronological backtracking. It gives up
// after nodeCap calls and then leaves bd as it was, like a failed search.
Outcome Solve(TextBoard& bd, long nodeCap);

// The same, giving up once `limit` has passed (the clock is read every 1024 calls).
Outcome SolveWithin(TextBoard& bd, std::chrono::nanoseconds limit);

}  // namespace kavelt::reference
