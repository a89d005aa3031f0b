#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string_view>

#include "app/board_widget.h"
#include "app/main_window.h"

namespace kavelt::testing {

// A shown, active main window whose keys go through the window's focus like real key presses.
class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
  }

  BoardState& board() { return mainWindow->board(); }
  BoardWidget& boardWidget() { return *mainWindow->boardWidget(); }

  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(mainWindow->windowHandle(), key, modifiers);
  }
  void type(char c) { QTest::keyClick(mainWindow->windowHandle(), c); }
  void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // The cell's inside in the board widget's coordinates.
  QRect cellInside(int col, int row) {
    const QRect r = boardWidget().cellRect(col, row);
    return QRect(r.topLeft(), QSize(boardWidget().colWidth(), boardWidget().rowHeight()))
        .translated(boardWidget().contentsRect().topLeft());
  }
  void clickCell(int col, int row) {
    QTest::mouseClick(&boardWidget(), Qt::LeftButton, Qt::NoModifier,
                      cellInside(col, row).center());
  }

  // Types the puzzle's digits (row by row, anything else is an empty cell) into the board through
  // clicks and digit keys.
  void typePuzzle(std::string_view puzzle) {
    ASSERT_EQ(puzzle.size(), 81u);
    for (int k = 0; k < 81; ++k) {
      if (puzzle[k] >= '1' && puzzle[k] <= '9') {
        clickCell(k % 9, k / 9);
        type(puzzle[k]);
      }
    }
  }

  // Number of pixels of exactly this colour in the painted cell, its edges left out.
  int countInCell(int col, int row, QColor colour) {
    return count(cellInside(col, row).adjusted(3, 3, -3, -3), colour);
  }
  // Number of pixels of exactly this colour in a rectangle of the painted board.
  int count(const QRect& area, QColor colour) {
    const QImage image = boardWidget().grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        n += image.pixelColor(x, y) == colour ? 1 : 0;
      }
    }
    return n;
  }

  std::unique_ptr<MainWindow> mainWindow;
};

}  // namespace kavelt::testing
