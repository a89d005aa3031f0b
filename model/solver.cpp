#include "model/solver.h"

namespace kavelt {

bool IsValid(const TBoard& bd, int r, int c, const std::string& s) {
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

// Plain depth-first search: the first empty cell in flat order, digits ascending.
bool SolveSudoku(TBoard& bd) {
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      if (!bd[r][c].empty()) {
        continue;
      }
      for (int n = 1; n <= 9; ++n) {
        const std::string s(1, static_cast<char>('0' + n));
        if (IsValid(bd, r, c, s)) {
          bd[r][c] = s;
          if (SolveSudoku(bd)) {
            return true;
          }
          bd[r][c].clear();
        }
      }
      return false;
    }
  }
  return true;
}

}  // namespace kavelt
