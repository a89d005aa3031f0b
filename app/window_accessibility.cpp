#include "app/window_accessibility.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/board_grid.h"
#include "app/tform1.h"

namespace kavelt {

void DescribeControls(TForm1& form) {
  form.setAccessibleName(QStringLiteral("Kavelt"));
  form.setAccessibleDescription(QStringLiteral(
      "Sudoku assistant. Type the puzzle on the board, then press GET: from then on every digit "
      "you type is checked against the solution."));

  form.StringGrid1->setAccessibleName(QStringLiteral("Sudoku board"));
  form.StringGrid1->setAccessibleDescription(QStringLiteral(
      "9 by 9 cells. Arrow keys move; 1 to 9 enter a digit, or pencil a candidate in memo mode; "
      "Backspace clears the cell, Delete its digit; Enter moves down."));

  form.Panel2->setAccessibleName(QStringLiteral("Commands"));

  form.hojo->setAccessibleName(QStringLiteral("GET"));
  form.hojo->setAccessibleDescription(QStringLiteral(
      "Takes the digits on the board as the puzzle, fills in every empty cell's candidates and "
      "solves it. From then on a typed digit is read as right or wrong."));
  form.Button5->setAccessibleName(QStringLiteral("Clear board"));
  form.Button5->setAccessibleDescription(
      QStringLiteral("CLR: empties every cell and stops checking answers."));
  form.Button3->setAccessibleName(QStringLiteral("Move window up 200 pixels"));
  form.Button1->setAccessibleName(QStringLiteral("Move window up 100 pixels"));
  form.BitBtn22->setAccessibleName(QStringLiteral("Quit"));
  form.BitBtn22->setAccessibleDescription(QStringLiteral("END: ends Kavelt at once."));

  form.CheckBox1->setAccessibleName(QStringLiteral("Calculator layout"));
  form.CheckBox1->setAccessibleDescription(QStringLiteral(
      "Candidates are placed with 7 8 9 on the top row of a cell, as on a calculator keypad."));
  form.CheckBox2->setAccessibleName(QStringLiteral("Memo mode"));
  form.CheckBox2->setAccessibleDescription(QStringLiteral(
      "Digit keys pencil a candidate into the selected cell, or take it away, instead of entering "
      "the digit."));

  form.Panel1->setAccessibleDescription(
      QStringLiteral("Drag this strip with the mouse to move the window."));
}

}  // namespace kavelt
