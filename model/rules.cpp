/*
 * Answers questions about the puzzle's rules without changing a board. The conflict and completion
 * checks compare pairs of cells through InSameUnit, while the candidates come from collecting the
 * digits held in a cell's column, row and box.
 */
#include "model/rules.h"

namespace kavelt {

namespace {

// The digits held in the cells of columns [colBegin, colEnd) and rows [rowBegin, rowEnd).
DigitSet DigitsIn(const BoardState& board, int colBegin, int colEnd, int rowBegin, int rowEnd) {
  DigitSet seen;
  for (int col = colBegin; col < colEnd; ++col) {
    for (int row = rowBegin; row < rowEnd; ++row) {
      if (const CellDigit d = board.digit(col, row)) {
        seen.insert(*d);
      }
    }
  }
  return seen;
}

DigitSet DigitsInColumn(const BoardState& board, int col) {
  return DigitsIn(board, col, col + 1, 0, kBoardSize);
}

DigitSet DigitsInRow(const BoardState& board, int row) {
  return DigitsIn(board, 0, kBoardSize, row, row + 1);
}

// The 3x3 box of the cell (col, row).
DigitSet DigitsInBox(const BoardState& board, int col, int row) {
  // Rounds down to the first column of the box: column 7 gives 6, so columns 6 to 8 are read.
  const int colStart = col - col % 3;
  const int rowStart = row - row % 3;
  return DigitsIn(board, colStart, colStart + 3, rowStart, rowStart + 3);
}

}  // namespace

bool InSameUnit(int aCol, int aRow, int bCol, int bRow) {
  // Division by 3 numbers the boxes, so (4, 1) and (5, 2) share box (1, 0). A cell shares a unit
  // with itself, which is why callers leave that pair out.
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

bool IsValidCompletion(const TextBoard& board) {
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      const std::string& entry = board[col][row];
      // The length is tested first so that entry[0] is a real character. Cells compared below have
      // passed this test already, so equal texts mean equal digits.
      if (entry.size() != 1 || entry[0] < '1' || entry[0] > '9') {
        return false;
      }
      // Each pair of peers is compared once, from its later cell.
      for (int i = 0; i <= col; ++i) {
        // For cell (2, 3) this covers columns 0 and 1 in full, then rows 0 to 2 of column 2.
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
    // With 1 2 3 in the column, 3 4 in the row and 5 in the box, 6 7 8 9 remain; erasing 3 twice
    // does no harm. The result may be empty.
    for (const Digit d : held) {
      candidates.erase(d);
    }
  }
  return candidates;
}

}  // namespace kavelt
