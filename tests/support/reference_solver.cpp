/*
 * Fills a board in place by recursive backtracking, bounded by either a call count or a deadline.
 * Both entry points build a limit for one shared runner, and the recursion passes it by reference,
 * so all depths draw on the same count. A false result is ambiguous until the limit's flag is
 * read.
 */
#include "tests/support/reference_solver.h"

#include <string>

namespace kavelt::reference {
namespace {

using Clock = std::chrono::steady_clock;

struct Limit {
  long nodesLeft;
  bool timed;
  Clock::time_point deadline;
  bool reached = false;

  // Counts one call; false once the limit is reached.
  bool Spend() {
    --nodesLeft;
    if (timed) {
      // Timed runs count down from 0, so the low ten bits are first zero at -1024, on the 1024th
      // call.
      if ((nodesLeft & 1023) == 0 && Clock::now() >= deadline) {
        reached = true;
      }
    } else if (nodesLeft < 0) {
      // With a cap of 5, five calls leave 4 down to 0 and the sixth stops the search.
      reached = true;
    }
    return !reached;
  }
};

// true: completed; false: no completion, or the limit was reached (limit.reached tells which).
bool Search(TextBoard& bd, Limit& limit) {
  if (!limit.Spend()) {
    return false;
  }
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      if (!bd[r][c].empty()) {
        continue;
      }
      for (int n = 1; n <= 9; ++n) {
        const std::string s(1, static_cast<char>('0' + n));
        if (Allowed(bd, r, c, s)) {
          bd[r][c] = s;
          if (Search(bd, limit)) {
            return true;
          }
          // Cleared before the limit is checked, so giving up also unwinds every placed digit.
          bd[r][c].clear();
          if (limit.reached) {
            return false;
          }
        }
      }
      // No digit works here, so an earlier cell must change; filling later cells cannot help.
      return false;
    }
  }
  return true;
}

Outcome Run(TextBoard& bd, Limit limit) {
  if (Search(bd, limit)) {
    return Outcome::kSolved;
  }
  return limit.reached ? Outcome::kGaveUp : Outcome::kUnsolvable;
}

}  // namespace

// The cell itself is compared too, so it must not already hold s.
bool Allowed(const TextBoard& bd, int r, int c, const std::string& s) {
  for (int i = 0; i < kBoardSize; ++i) {
    if (bd[r][i] == s || bd[i][c] == s) {
      return false;
    }
  }
  const int br = (r / 3) * 3;
  const int bc = (c / 3) * 3;
  for (int dr = 0; dr < 3; ++dr) {
    for (int dc = 0; dc < 3; ++dc) {
      if (bd[br + dr][bc + dc] == s) {
        return false;
      }
    }
  }
  return true;
}

Outcome Solve(TextBoard& bd, long nodeCap) {
  return Run(bd, Limit{nodeCap, false, {}});
}

Outcome SolveWithin(TextBoard& bd, std::chrono::nanoseconds limit) {
  return Run(bd, Limit{0, true, Clock::now() + limit});
}

}  // namespace kavelt::reference
