/*
 * Backtracking search that fills the first empty cell in row order with the smallest allowed digit
 * and recurses, so the first completion reached is the least in flat order. Each call of the
 * search spends one node of the cap. Givens are not checked against each other, only placed digits
 * against their peers.
 */
#include "tests/model/reference_solver.h"

#include <string>

namespace kavelt::reference {
namespace {

bool Allowed(const TBoard& bd, int r, int c, const std::string& s) {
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

// true: completed; false: no completion or out of nodes (nodesLeft < 0 tells which).
bool Search(TBoard& bd, long& nodesLeft) {
  if (--nodesLeft < 0) {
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
          if (Search(bd, nodesLeft)) {
            return true;
          }
          // Undone before the budget check, so the board is back to its givens after giving up
          // too.
          bd[r][c].clear();
          if (nodesLeft < 0) {
            return false;
          }
        }
      }
      return false;
    }
  }
  return true;
}

}  // namespace

Outcome Solve(TBoard& bd, long nodeCap) {
  long nodesLeft = nodeCap;
  if (Search(bd, nodesLeft)) {
    return Outcome::kSolved;
  }
  // Exactly 0 left means the search ended within its cap.
  return nodesLeft < 0 ? Outcome::kGaveUp : Outcome::kUnsolvable;
}

}  // namespace kavelt::reference
