#include "model/board.h"

#include <utility>

namespace kavelt {

void BoardState::setCells(int ACol, int ARow, std::string text) {
  cells_[ACol][ARow] = std::move(text);
  if (observer_ != nullptr) {
    observer_->cellWritten(ACol, ARow);
  }
}

void BoardState::requestRepaint() {
  if (observer_ != nullptr) {
    observer_->repaintRequested();
  }
}

void ClearGrid(BoardState& board) {
  for (int ARow = 0; ARow < kBoardSize; ++ARow) {
    for (int ACol = 0; ACol < kBoardSize; ++ACol) {
      board.setCells(ACol, ARow, "");
      board.atai[ACol][ARow].clear();
    }
  }
  board.requestRepaint();
}

void ClearBoard(BoardState& board) {
  ClearGrid(board);
  for (auto& column : board.mon) {
    column.fill(false);
  }
  board.autoCandidate = false;
  board.solutionValid = false;
  for (auto& column : board.myAnswer) {
    column.fill(false);
  }
}

}  // namespace kavelt
