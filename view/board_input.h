#pragma once

#include <cstdint>
#include <string>

#include "model/board.h"
#include "view/board_view.h"

namespace kavelt {

// Virtual-key codes the key-down handler knows about, as a Windows keyboard reports them.
inline constexpr std::uint16_t kVkBack = 8;
inline constexpr std::uint16_t kVkTab = 9;
inline constexpr std::uint16_t kVkReturn = 13;
inline constexpr std::uint16_t kVkLeft = 37;
inline constexpr std::uint16_t kVkUp = 38;
inline constexpr std::uint16_t kVkRight = 39;
inline constexpr std::uint16_t kVkDown = 40;
inline constexpr std::uint16_t kVkDelete = 46;

// Puts a whole puzzle on the board in one step (cell texts indexed [col][row], "" for an empty
// cell), exactly as CLR followed by typing each digit into its cell with memo mode off: the
// digits carry the fixed and answer flags, every other cell is empty, and assist mode is off.
// Memo mode, the calculator layout, the solved board and the selection stay.
void EnterPuzzle(BoardState& board, const TBoard& puzzle);

// Keyboard, selection and mode check-box handling of the board. A handler swallows a key by
// setting it to 0.
class BoardInput {
 public:
  BoardInput(BoardState& board, BoardView& view) : board_(board), view_(view) {}

  // Enter moves down one row, Delete empties the cell text, Right/Down at the board's edge
  // are swallowed; anything else passes on to the view's own navigation.
  void keyDown(std::uint16_t& Key);
  // "1".."9" enter (or, in memo mode, pencil) a digit; backspace clears the cell. Every
  // character is swallowed.
  void characterTyped(char16_t& Key);
  // Runs before the selection moves to (col, row).
  void selectingCell(int col, int row, bool& CanSelect);
  void ResetGridScroll();
  void setEditText(int col, int row, const std::string& Value);
  // "Calculator layout" and "memoMode" check boxes; ticked is the state after the click.
  void setCalculatorLayout(bool ticked);
  void setMemoMode(bool ticked);

 private:
  BoardState& board_;
  BoardView& view_;
};

}  // namespace kavelt
