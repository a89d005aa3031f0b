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

bool HasConflict(const BoardState& board, int ACol, int ARow) {
  const std::string& S = board.Cells(ACol, ARow);
  if (S.size() != 1) {
    return false;
  }
  for (int i = 0; i < kBoardSize; ++i) {
    for (int j = 0; j < kBoardSize; ++j) {
      if (i == ACol && j == ARow) {
        continue;
      }
      if (board.Cells(i, j) == S && InSameUnit(i, j, ACol, ARow)) {
        return true;
      }
    }
  }
  return false;
}

bool IsValidCompletion(const TBoard& board) {
  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    for (int ARow = 0; ARow < kBoardSize; ++ARow) {
      const std::string& S = board[ACol][ARow];
      if (S.size() != 1 || S[0] < '1' || S[0] > '9') {
        return false;
      }
      // Each pair of peers is compared once, from its later cell.
      for (int i = 0; i <= ACol; ++i) {
        for (int j = 0; j < kBoardSize && (i < ACol || j < ARow); ++j) {
          if (board[i][j] == S && InSameUnit(i, j, ACol, ARow)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}

std::string gyo_srh(const BoardState& board, std::string S, int gyo, int /*retu*/) {
  for (int ARow = 0; ARow < kBoardSize; ++ARow) {
    RemoveFirstOccurrence(S, board.Cells(gyo, ARow));
  }
  return S;
}

std::string retu_srh(const BoardState& board, std::string S, int /*gyo*/, int retu) {
  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    RemoveFirstOccurrence(S, board.Cells(ACol, retu));
  }
  return S;
}

std::string grp_srh(const BoardState& board, std::string S, int gyo, int retu) {
  const int colStart = RangeStart(gyo);
  const int rowStart = RangeStart(retu);
  if (colStart < 0 || rowStart < 0) {
    return S;
  }
  for (int ACol = colStart; ACol < colStart + 3; ++ACol) {
    for (int ARow = rowStart; ARow < rowStart + 3; ++ARow) {
      RemoveFirstOccurrence(S, board.Cells(ACol, ARow));
    }
  }
  return S;
}

std::string CandidatesOf(const BoardState& board, int ACol, int ARow) {
  std::string S = "123456789";
  S = gyo_srh(board, S, ACol, ARow);
  S = retu_srh(board, S, ACol, ARow);
  S = grp_srh(board, S, ACol, ARow);
  return S;
}

}  // namespace kavelt
