#include "model/rules.h"

namespace kavelt {

namespace {

// Removes the one character at the first occurrence of the scanned cell's text in S. An empty
// text, or one that does not occur, removes nothing.
void RemoveFirstOccurrence(std::string& S, const std::string& T) {
  if (T.empty()) {
    return;
  }
  const auto iti = S.find(T);
  if (iti != std::string::npos) {
    S.erase(iti, 1);
  }
}

// First cell of the 3-cell range that holds v, or -1 outside 0..8.
int RangeStart(int v) {
  if (v >= 0 && v <= 2)
    return 0;
  if (v >= 3 && v <= 5)
    return 3;
  if (v >= 6 && v <= 8)
    return 6;
  return -1;
}

}  // namespace

bool InSameUnit(int aCol, int aRow, int bCol, int bRow) {
  return aCol == bCol || aRow == bRow || (aCol / 3 == bCol / 3 && aRow / 3 == bRow / 3);
}

bool HasConflict(const BoardState& board, int col, int row) {
  const std::string& S = board.Cells(col, row);
  if (S.size() != 1) {
    return false;
  }
  for (int i = 0; i < kBoardSize; ++i) {
    for (int j = 0; j < kBoardSize; ++j) {
      if (i == col && j == row) {
        continue;
      }
      if (board.Cells(i, j) == S && InSameUnit(i, j, col, row)) {
        return true;
      }
    }
  }
  return false;
}

bool IsValidCompletion(const TBoard& board) {
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      const std::string& S = board[col][row];
      if (S.size() != 1 || S[0] < '1' || S[0] > '9') {
        return false;
      }
      // Each pair of peers is compared once, from its later cell.
      for (int i = 0; i <= col; ++i) {
        for (int j = 0; j < kBoardSize && (i < col || j < row); ++j) {
          if (board[i][j] == S && InSameUnit(i, j, col, row)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}

std::string gyo_srh(const BoardState& board, std::string S, int gyo, int /*retu*/) {
  for (int row = 0; row < kBoardSize; ++row) {
    RemoveFirstOccurrence(S, board.Cells(gyo, row));
  }
  return S;
}

std::string retu_srh(const BoardState& board, std::string S, int /*gyo*/, int retu) {
  for (int col = 0; col < kBoardSize; ++col) {
    RemoveFirstOccurrence(S, board.Cells(col, retu));
  }
  return S;
}

std::string grp_srh(const BoardState& board, std::string S, int gyo, int retu) {
  const int colStart = RangeStart(gyo);
  const int rowStart = RangeStart(retu);
  if (colStart < 0 || rowStart < 0) {
    return S;
  }
  for (int col = colStart; col < colStart + 3; ++col) {
    for (int row = rowStart; row < rowStart + 3; ++row) {
      RemoveFirstOccurrence(S, board.Cells(col, row));
    }
  }
  return S;
}

std::string CandidatesOf(const BoardState& board, int col, int row) {
  std::string S = "123456789";
  S = gyo_srh(board, S, col, row);
  S = retu_srh(board, S, col, row);
  S = grp_srh(board, S, col, row);
  return S;
}

}  // namespace kavelt
