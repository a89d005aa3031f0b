#pragma once

#include "model/board.h"
#include "view/board_view.h"

namespace kavelt {

// The keys whose key-down the board tells apart; every other key is kOther.
enum class BoardKey {
  kOther,
  kEnter,
  kDelete,
  kTab,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
};

// Maps the board's keys and mode check boxes onto the operations of the board state.
class BoardInput {
 public:
  BoardInput(BoardState& board, BoardView& view) : board_(board), view_(view) {}

  // Enter moves down one row, Delete empties the selected cell, Right/Down at the board's edge
  // do nothing. Returns true when the key was consumed; any other key is left to the view's own
  // navigation.
  bool keyDown(BoardKey key);
  // "1".."9" type a digit into the selected cell (memo mode says how); backspace erases it. Every
  // character is consumed: returns true.
  bool characterTyped(char16_t ch);
  // "Calculator layout" and "memoMode" check boxes; ticked is the state after the click.
  void setCalculatorLayout(bool ticked);
  void setMemoMode(bool ticked);

 private:
  BoardState& board_;
  BoardView& view_;
};

}  // namespace kavelt
