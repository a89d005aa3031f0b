/*
 * Applies a user's edits to a cell's digit, flags and candidates, and in assist mode carries the
 * effect over to other cells' candidates. A whole puzzle is entered as a clear followed by typed
 * digits.
 */
#include "model/board_edits.h"

#include "model/rules.h"

namespace kavelt {

void RecomputeCandidates(BoardState& board) {
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      if (!board.digit(col, row)) {
        board.candidates[col][row] = CandidatesOf(board, col, row);
      }
    }
  }
}

void EnterDigit(BoardState& board, int col, int row, Digit digit) {
  board.setDigit(col, row, digit);
  board.fixed[col][row] = true;
  board.typedAnswer[col][row] = true;
  board.candidates[col][row].clear();
  if (board.assistMode) {
    for (int c = 0; c < kBoardSize; ++c) {
      for (int r = 0; r < kBoardSize; ++r) {
        // Typing 5 in (0, 0) strikes 5 from an empty (0, 8) or (2, 2), not from (3, 3). A cell
        // emptied by DeleteDigit is still fixed, so it is passed over.
        if (!board.digit(c, r) && !board.fixed[c][r] && !(c == col && r == row) &&
            InSameUnit(c, r, col, row)) {
          board.candidates[c][r].erase(digit);
        }
      }
    }
  }
  board.requestRepaint();
}

void PencilDigit(BoardState& board, int col, int row, Digit digit) {
  if (board.fixed[col][row]) {
    return;
  }
  // An unfixed cell may hold a digit written as its single candidate: pencilling 3 over such a 5
  // leaves 3 and 5.
  board.candidates[col][row].toggle(digit);
  board.setDigit(col, row, std::nullopt);
  board.requestRepaint();
}

void TypeDigit(BoardState& board, int col, int row, Digit digit) {
  if (board.memoMode) {
    PencilDigit(board, col, row, digit);
  } else {
    EnterDigit(board, col, row, digit);
  }
}

void EraseCell(BoardState& board, int col, int row) {
  board.setDigit(col, row, std::nullopt);
  board.fixed[col][row] = false;
  board.typedAnswer[col][row] = false;
  board.candidates[col][row].clear();
  if (board.assistMode) {
    // Runs after the digit is gone, or the peers would not regain it. Pencilled candidates in
    // empty cells are overwritten.
    RecomputeCandidates(board);
  }
  board.requestRepaint();
}

void DeleteDigit(BoardState& board, int col, int row) {
  board.setDigit(col, row, std::nullopt);
  board.requestRepaint();
}

void EnterPuzzle(BoardState& board, const TextBoard& puzzle) {
  ClearBoard(board);
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      if (const CellDigit digit = DigitOfText(puzzle[col][row])) {
        EnterDigit(board, col, row, *digit);
      }
    }
  }
}

}  // namespace kavelt
