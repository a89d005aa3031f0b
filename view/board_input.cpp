#include "view/board_input.h"

#include "model/rules.h"

namespace kavelt {

namespace {

// Enters the digit into the selected cell; in assist mode it leaves the candidate lists of the
// empty, unfixed peers.
void EnterDigit(BoardState& board, int c, int r, char digit) {
  board.setCells(c, r, std::string(1, digit));
  board.given[c][r] = true;
  board.typedAnswer[c][r] = true;
  board.candidates[c][r].clear();
  if (board.assistMode) {
    for (int i = 0; i < kBoardSize; ++i) {
      for (int j = 0; j < kBoardSize; ++j) {
        if (board.Cells(i, j).empty() && !board.given[i][j] && !(i == c && j == r) &&
            InSameUnit(i, j, c, r)) {
          std::string& list = board.candidates[i][j];
          const auto iti = list.find(digit);
          if (iti != std::string::npos) {
            list.erase(iti, 1);
          }
        }
      }
    }
  }
  board.requestRepaint();
}

// Memo mode: toggles the digit in the candidate list of an unfixed cell.
void PencilDigit(BoardState& board, int c, int r, char digit) {
  std::string list = board.candidates[c][r];
  const auto iti = list.find(digit);
  if (iti == std::string::npos) {
    list.push_back(digit);
  } else {
    list.erase(iti, 1);
  }
  board.candidates[c][r] = list;
  board.setCells(c, r, "");
  board.requestRepaint();
}

// Backspace: clears the cell completely; in assist mode every empty cell gets its candidates.
void ClearCell(BoardState& board, int c, int r) {
  board.setCells(c, r, "");
  board.given[c][r] = false;
  board.typedAnswer[c][r] = false;
  board.candidates[c][r].clear();
  if (board.assistMode) {
    for (int i = 0; i < kBoardSize; ++i) {
      for (int j = 0; j < kBoardSize; ++j) {
        if (board.Cells(i, j).empty()) {
          board.candidates[i][j] = CandidatesOf(board, i, j);
        }
      }
    }
  }
  board.requestRepaint();
}

}  // namespace

void EnterPuzzle(BoardState& board, const TBoard& puzzle) {
  ClearBoard(board);
  for (int c = 0; c < kBoardSize; ++c) {
    for (int r = 0; r < kBoardSize; ++r) {
      const std::string& cell = puzzle[c][r];
      if (cell.size() == 1 && cell[0] >= '1' && cell[0] <= '9') {
        EnterDigit(board, c, r, cell[0]);
      }
    }
  }
}

void BoardInput::keyDown(std::uint16_t& Key) {
  if (Key == kVkReturn) {
    if (view_.Row() < 8) {
      view_.setRow(view_.Row() + 1);
    }
    Key = 0;
  }
  if (Key == kVkDelete) {
    board_.setCells(view_.Col(), view_.Row(), "");
    board_.requestRepaint();
    Key = 0;
  }
  if (Key == kVkRight && view_.Col() + 1 == view_.ColCount()) {
    Key = 0;
  }
  if (Key == kVkDown && view_.Row() + 1 == view_.RowCount()) {
    Key = 0;
  }
}

void BoardInput::characterTyped(char16_t& Key) {
  const int c = view_.Col();
  const int r = view_.Row();
  if (static_cast<std::uint16_t>(Key - u'1') < 9) {
    const char digit = static_cast<char>(Key);
    if (board_.memoMode) {
      if (board_.given[c][r]) {
        Key = 0;
        return;
      }
      PencilDigit(board_, c, r, digit);
    } else {
      EnterDigit(board_, c, r, digit);
    }
  }
  if (Key == u'\b') {
    ClearCell(board_, c, r);
  }
  Key = 0;
}

void BoardInput::selectingCell(int col, int row, bool& /*CanSelect*/) {
  if (col < 8 || row < 8) {
    ResetGridScroll();
  }
}

void BoardInput::ResetGridScroll() {
  view_.scrollToFirstColumn();
  view_.scrollToFirstRow();
}

void BoardInput::setEditText(int col, int row, const std::string& Value) {
  board_.setCells(col, row, Value);
}

void BoardInput::setCalculatorLayout(bool ticked) {
  board_.calculatorLayout = ticked;
  board_.requestRepaint();
}

void BoardInput::setMemoMode(bool ticked) {
  board_.memoMode = ticked;
  view_.setFocus();
}

}  // namespace kavelt
