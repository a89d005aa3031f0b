#include "model/rules.h"

namespace kavelt {

namespace {

// The digits held in column col.
DigitSet DigitsInColumn(const BoardState& board, int col) {
  DigitSet seen;
  for (int row = 0; row < kBoardSize; ++row) {
    if (const CellDigit d = board.digit(col, row)) {
      seen.insert(*d);
    }
  }
  return seen;
}

// The digits held in row row.
DigitSet DigitsInRow(const BoardState& board, int row) {
  DigitSet seen;
  for (int col = 0; col < kBoardSize; ++col) {
    if (const CellDigit d = board.digit(col, row)) {
      seen.insert(*d);
    }
  }
  return seen;
}

// The digits held in the 3x3 box of the cell (col, row).
DigitSet DigitsInBox(const BoardState& board, int col, int row) {
  const int colStart = col - col % 3;
  const int rowStart = row - row % 3;
  DigitSet seen;
  for (int c = colStart; c < colStart + 3; ++c) {
    for (int r = rowStart; r < rowStart + 3; ++r) {
      if (const CellDigit d = board.digit(c, r)) {
        seen.insert(*d);
      }
    }
  }
  return seen;
}

}  // namespace

bool InSameUnit(int aCol, int aRow, int bCol, int bRow) {
  return aCol == bCol || aRow == bRow || (aCol / 3 == bCol / 3 && aRow / 3 == bRow / 3);
}

bool HasConflict(const BoardState& board, int col, int row) {
  const CellDigit digit = board.digit(col, row);
  if (!digit) {
    return false;
  }
  for (int i = 0; i < kBoardSize; ++i) {
    for (int j = 0; j < kBoardSize; ++j) {
      if (i == col && j == row) {
        continue;
      }
      if (board.digit(i, j) == digit && InSameUnit(i, j, col, row)) {
        return true;
      }
    }
  }
  return false;
}

bool IsValidCompletion(const TBoard& board) {
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      const std::string& entry = board[col][row];
      if (entry.size() != 1 || entry[0] < '1' || entry[0] > '9') {
        return false;
      }
      // Each pair of peers is compared once, from its later cell.
      for (int i = 0; i <= col; ++i) {
        for (int j = 0; j < kBoardSize && (i < col || j < row); ++j) {
          if (board[i][j] == entry && InSameUnit(i, j, col, row)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}

DigitSet CandidatesOf(const BoardState& board, int col, int row) {
  DigitSet candidates = DigitSet::All();
  for (const DigitSet& held :
       {DigitsInColumn(board, col), DigitsInRow(board, row), DigitsInBox(board, col, row)}) {
    for (const Digit d : held) {
      candidates.erase(d);
    }
  }
  return candidates;
}

}  // namespace kavelt
