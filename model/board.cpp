/*
 * Passes digit writes and repaint requests on to an observer, if one is set, and clears the board
 * through those same two calls.
 */
#include "model/board.h"

namespace kavelt {

void BoardState::setDigit(int col, int row, CellDigit digit) {
  // Stored before the observer is told, so that a callback reading the cell gets the new digit.
  digits_[col][row] = digit;
  if (observer_ != nullptr) {
    observer_->cellWritten(col, row);
  }
}

void BoardState::requestRepaint() {
  if (observer_ != nullptr) {
    observer_->repaintRequested();
  }
}

void ClearGrid(BoardState& board) {
  for (int row = 0; row < kBoardSize; ++row) {
    for (int col = 0; col < kBoardSize; ++col) {
      board.setDigit(col, row, std::nullopt);
      board.candidates[col][row].clear();
    }
  }
  board.requestRepaint();
}

void ClearBoard(BoardState& board) {
  ClearGrid(board);
  for (auto& column : board.fixed) {
    column.fill(false);
  }
  board.assistMode = false;
  board.solutionValid = false;
  for (auto& column : board.typedAnswer) {
    column.fill(false);
  }
}

}  // namespace kavelt
