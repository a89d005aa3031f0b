/*
 * Sets fixed English accessible names and descriptions on the main window and the controls its
 * accessors return, in one straight pass that reads no state and leaves captions alone. Each
 * accessor's result is dereferenced unchecked, so the controls must exist before the call.
 */
#include "app/window_accessibility.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/board_widget.h"
#include "app/main_window.h"

namespace kavelt {

void DescribeControls(MainWindow& mainWindow) {
  mainWindow.setAccessibleName(QStringLiteral("Kavelt"));
  mainWindow.setAccessibleDescription(QStringLiteral(
      "Sudoku assistant. Type the puzzle on the board, then press GET: from then on every digit "
      "you type is checked against the solution."));

  // These strings describe the board widget as a whole, not the contents of a single cell. The key
  // list is plain text, so a change to the key handling has to be repeated here by hand.
  mainWindow.boardWidget()->setAccessibleName(QStringLiteral("Sudoku board"));
  mainWindow.boardWidget()->setAccessibleDescription(QStringLiteral(
      "9 by 9 cells. Arrow keys move; 1 to 9 enter a digit, or pencil a candidate in memo mode; "
      "Backspace clears the cell, Delete its digit; Enter moves down."));

  mainWindow.commandColumn()->setAccessibleName(QStringLiteral("Commands"));

  mainWindow.getButton()->setAccessibleName(QStringLiteral("GET"));
  mainWindow.getButton()->setAccessibleDescription(QStringLiteral(
      "Takes the digits on the board as the puzzle, fills in every empty cell's candidates and "
      "solves it. From then on a typed digit is read as right or wrong."));
  mainWindow.clearButton()->setAccessibleName(QStringLiteral("Clear board"));
  mainWindow.clearButton()->setAccessibleDescription(
      QStringLiteral("CLR: empties every cell and stops checking answers."));
  // The distances are written into the names, so they must change together with the distances the
  // buttons really move.
  mainWindow.upTwiceButton()->setAccessibleName(QStringLiteral("Move window up 200 pixels"));
  mainWindow.upButton()->setAccessibleName(QStringLiteral("Move window up 100 pixels"));
  mainWindow.endButton()->setAccessibleName(QStringLiteral("Quit"));
  // The name replaces the caption END when read aloud; repeating it here lets a listener match the
  // button to the screen.
  mainWindow.endButton()->setAccessibleDescription(QStringLiteral("END: ends Kavelt at once."));

  mainWindow.calculatorLayoutBox()->setAccessibleName(QStringLiteral("Calculator layout"));
  mainWindow.calculatorLayoutBox()->setAccessibleDescription(QStringLiteral(
      "Candidates are placed with 7 8 9 on the top row of a cell, as on a calculator keypad."));
  // Both check box descriptions tell what the ticked state does; the text stays the same when the
  // box is toggled.
  mainWindow.memoModeBox()->setAccessibleName(QStringLiteral("Memo mode"));
  mainWindow.memoModeBox()->setAccessibleDescription(QStringLiteral(
      "Digit keys pencil a candidate into the selected cell, or take it away, instead of entering "
      "the digit."));

  mainWindow.dragStrip()->setAccessibleDescription(
      QStringLiteral("Drag this strip with the mouse to move the window."));
}

}  // namespace kavelt
