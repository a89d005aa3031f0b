/*
 * Turns key presses, typed characters and check-box clicks into changes to the shared board state
 * or the view's selection, with cell edits going to whichever cell the view reports as selected at
 * that moment.
 */
#include "view/board_input.h"

#include "model/board_edits.h"

namespace kavelt {

bool BoardInput::keyDown(BoardKey key) {
  switch (key) {
    case BoardKey::kEnter:
      if (view_.selectedRow() < kBoardSize - 1) {
        view_.selectRow(view_.selectedRow() + 1);
      }
      // Consumed on the last row too, where the selection stays put, so the view's own navigation
      // does not see Enter.
      return true;
    case BoardKey::kDelete:
      DeleteDigit(board_, view_.selectedCol(), view_.selectedRow());
      return true;
    case BoardKey::kRight:
      return view_.selectedCol() == kBoardSize - 1;
    case BoardKey::kDown:
      return view_.selectedRow() == kBoardSize - 1;
    default:
      return false;
  }
}

bool BoardInput::characterTyped(char16_t ch) {
  const int col = view_.selectedCol();
  const int row = view_.selectedRow();
  if (ch >= u'1' && ch <= u'9') {
    // The subtraction turns the character code into the digit's value: '7' - '0' gives 7.
    TypeDigit(board_, col, row, static_cast<Digit>(ch - u'0'));
  } else if (ch == u'\b') {
    EraseCell(board_, col, row);
  }
  return true;
}

void BoardInput::setCalculatorLayout(bool ticked) {
  board_.calculatorLayout = ticked;
  board_.requestRepaint();
}

void BoardInput::setMemoMode(bool ticked) {
  board_.memoMode = ticked;
  view_.takeFocus();
}

}  // namespace kavelt
