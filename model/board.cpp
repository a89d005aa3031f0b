#include "model/board.h"

#include <utility>

namespace kavelt {

void BoardState::setCells(int col, int row, std::string text) {
  cells_[col][row] = std::move(text);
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
      board.setCells(col, row, "");
      board.candidates[col][row].clear();
    }
  }
  board.requestRepaint();
}

void ClearBoard(BoardState& board) {
  ClearGrid(board);
  for (auto& column : board.given) {
    column.fill(false);
  }
  board.assistMode = false;
  board.solutionValid = false;
  for (auto& column : board.typedAnswer) {
    column.fill(false);
  }
}

}  // namespace kavelt
