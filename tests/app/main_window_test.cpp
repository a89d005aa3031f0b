#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtMath>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <semaphore>
#include <string>

#include "app/board_widget.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "model/rules.h"
#include "model/solver.h"
#include "tests/app/shown_window.h"
#include "tests/support/board_fixtures.h"
#include "view/cell_painter.h"

namespace kavelt {
namespace {

// The shown window of the shared fixture, with the pixel counts that the painting tests need.
class WindowTest : public kavelt::testing::ShownWindowTest {
 protected:
  // Dark pixels (glyphs of black candidate digits) inside a rectangle.
  int darkPixels(const QRect& area) {
    const QImage image = boardWidget().grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += (c.red() < 100 && c.green() < 100 && c.blue() < 100) ? 1 : 0;
      }
    }
    return n;
  }
};

const QColor kPureRed(255, 0, 0);
const QColor kPureBlue(0, 0, 255);

// Right after start: an empty board in entry mode, both modes off, candidates at 15 points.
TEST_F(WindowTest, StartsWithAnEmptyBoardInEntryMode) {
  const BoardState& state = board();
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(state.cellText(c, r), "");
      EXPECT_EQ(state.candidates[c][r].text(), "");
      EXPECT_FALSE(state.fixed[c][r]);
      EXPECT_FALSE(state.typedAnswer[c][r]);
      EXPECT_EQ(state.solution[c][r], "");
    }
  }
  EXPECT_FALSE(state.assistMode);
  EXPECT_FALSE(state.memoMode);
  EXPECT_FALSE(state.calculatorLayout);
}

TEST_F(WindowTest, WindowIsStayOnTopWithMinimizeButNoMaximize) {
  EXPECT_EQ(mainWindow->windowTitle(), "Kavelt");
  const Qt::WindowFlags flags = mainWindow->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  // The left column reads GET, CLR, up-up, up, END, then the two check boxes, top to bottom.
  const QWidget* column[] = {mainWindow->getButton(),     mainWindow->clearButton(),
                             mainWindow->upTwiceButton(), mainWindow->upButton(),
                             mainWindow->endButton(),     mainWindow->calculatorLayoutBox(),
                             mainWindow->memoModeBox()};
  for (std::size_t i = 1; i < std::size(column); ++i) {
    EXPECT_LT(column[i - 1]->geometry().bottom(), column[i]->geometry().top()) << i;
  }
  // A window manager that offers maximizing anyway gets the state undone; the size stays within
  // the largest window.
  mainWindow->setWindowState(Qt::WindowMaximized);
  QTest::qWait(50);
  EXPECT_FALSE(mainWindow->isMaximized());
  EXPECT_LE(mainWindow->outerWidth(), 1200);
  EXPECT_LE(mainWindow->outerHeight(), 1000);
}

// Captions, places, sizes (96-dpi design pixels at device pixel ratio 1) and fonts of the controls.
TEST_F(WindowTest, ControlsHaveTheirCaptionsPlacesAndFonts) {
  struct Control {
    QAbstractButton* button;
    const char* caption;
    QRect geometry;
    int fontPixels;
  };
  const Control controls[] = {
      {mainWindow->getButton(), "GET", {12, 2, 116, 40}, 11},
      {mainWindow->endButton(), "END", {28, 324, 74, 36}, 11},
      {mainWindow->upButton(), "↑", {41, 229, 48, 46}, 11},
      {mainWindow->upTwiceButton(), "↑↑", {41, 149, 48, 46}, 11},
      {mainWindow->clearButton(), "CLR", {9, 81, 116, 40}, 11},
      {mainWindow->calculatorLayoutBox(), "Calculator layout", {9, 383, 116, 17}, 13},
      {mainWindow->memoModeBox(), "memoMode(ﾒﾓ)", {9, 406, 114, 17}, 13},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(c.button->parentWidget(), mainWindow->commandColumn());
    EXPECT_EQ(c.button->geometry(), c.geometry);
    EXPECT_EQ(c.button->font().pixelSize(), c.fontPixels);
    EXPECT_FALSE(c.button->isChecked());
  }
  // The left column down to the strip, the strip across the bottom, the board in the rest.
  const QSize client = mainWindow->size();
  EXPECT_EQ(mainWindow->commandColumn()->geometry(), QRect(0, 0, 134, client.height() - 24));
  EXPECT_EQ(mainWindow->dragStrip()->geometry(),
            QRect(0, client.height() - 24, client.width(), 24));
  EXPECT_EQ(mainWindow->boardWidget()->geometry(),
            QRect(134, 0, client.width() - 134, client.height() - 24));
  EXPECT_EQ(mainWindow->font().pixelSize(), 11);
  EXPECT_EQ(mainWindow->boardWidget()->font().pixelSize(), 32);
  EXPECT_EQ(mainWindow->dragStrip()->font().pixelSize(), 11);
  EXPECT_TRUE(mainWindow->dragStrip()->font().italic());
  EXPECT_FALSE(mainWindow->dragStrip()->text().isEmpty());
  // The strip's text is centred until the window is first shown, then left-justified.
  EXPECT_EQ(mainWindow->dragStrip()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  const MainWindow hidden;
  EXPECT_EQ(hidden.dragStrip()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(hidden.size(), QSize(579, 470));
}

TEST_F(WindowTest, TabVisitsTheControlsInOrderAndWraps) {
  ASSERT_EQ(QApplication::focusWidget(), mainWindow->boardWidget());
  const QWidget* order[] = {
      mainWindow->getButton(),     mainWindow->endButton(),   mainWindow->upButton(),
      mainWindow->upTwiceButton(), mainWindow->clearButton(), mainWindow->calculatorLayoutBox(),
      mainWindow->memoModeBox(),   mainWindow->boardWidget(), mainWindow->getButton()};
  for (const QWidget* next : order) {
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), mainWindow->boardWidget());
  EXPECT_EQ(mainWindow->dragStrip()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(mainWindow->commandColumn()->focusPolicy(), Qt::NoFocus);
  // Tab typed on the board changes no cell.
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(board().cellText(c, r), "");
    }
  }
}

TEST_F(WindowTest, DigitsEnterOrPencilAtTheSelectedCell) {
  clickCell(2, 3);
  type('5');
  EXPECT_EQ(board().cellText(2, 3), "5");
  EXPECT_TRUE(board().fixed[2][3]);
  EXPECT_TRUE(board().typedAnswer[2][3]);
  clickCell(4, 4);
  type('0');
  type('a');
  press(Qt::Key_Space);
  EXPECT_EQ(board().cellText(4, 4), "");
  // A digit held with Ctrl or Alt is a shortcut and enters nothing.
  for (const Qt::KeyboardModifiers held :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
        Qt::ControlModifier | Qt::KeypadModifier}) {
    QTest::keyClick(mainWindow->windowHandle(), Qt::Key_6, held);
    EXPECT_EQ(board().cellText(4, 4), "") << held.toInt();
    EXPECT_FALSE(board().fixed[4][4]) << held.toInt();
  }
  // Keypad digits act as the digit keys.
  QTest::keyClick(mainWindow->windowHandle(), Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(board().cellText(4, 4), "7");

  // Ticking memo mode hands the focus back to the board, so typing goes on at (4, 5).
  clickCell(4, 5);
  click(mainWindow->memoModeBox());
  ASSERT_TRUE(board().memoMode);
  EXPECT_EQ(QApplication::focusWidget(), mainWindow->boardWidget());
  type('3');
  type('7');
  EXPECT_EQ(board().candidates[4][5].text(), "37");
  type('3');
  EXPECT_EQ(board().candidates[4][5].text(), "7");
  EXPECT_EQ(board().cellText(4, 5), "");
}

TEST_F(WindowTest, ArrowsAndEnterMoveTheSelectionWithinTheBoard) {
  EXPECT_EQ(boardWidget().selectedCol(), 0);
  EXPECT_EQ(boardWidget().selectedRow(), 0);
  press(Qt::Key_Left);
  press(Qt::Key_Up);
  EXPECT_EQ(boardWidget().selectedCol(), 0);
  EXPECT_EQ(boardWidget().selectedRow(), 0);
  press(Qt::Key_Right);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(boardWidget().selectedCol(), 1);
  EXPECT_EQ(boardWidget().selectedRow(), 2);

  clickCell(8, 7);
  press(Qt::Key_Return);
  EXPECT_EQ(boardWidget().selectedCol(), 8);
  EXPECT_EQ(boardWidget().selectedRow(), 8);
  // In the last row Enter moves nothing and does not wrap; Right and Down stay at the edge.
  press(Qt::Key_Return);
  press(Qt::Key_Enter, Qt::KeypadModifier);
  press(Qt::Key_Right);
  press(Qt::Key_Down);
  EXPECT_EQ(boardWidget().selectedCol(), 8);
  EXPECT_EQ(boardWidget().selectedRow(), 8);
  EXPECT_EQ(board().cellText(8, 8), "");
}

TEST_F(WindowTest, DeleteEmptiesTheTextWhileBackspaceClearsTheCell) {
  // Column 0 holds 1..8 below (0, 0): GET writes 9, its only candidate, there with the list "9".
  for (int r = 1; r <= 8; ++r) {
    clickCell(0, r);
    type(static_cast<char>('0' + r));
  }
  click(mainWindow->getButton());
  ASSERT_TRUE(board().assistMode);
  ASSERT_EQ(board().cellText(0, 0), "9");
  ASSERT_EQ(board().candidates[0][0].text(), "9");
  clickCell(0, 0);
  press(Qt::Key_Delete);
  EXPECT_EQ(board().cellText(0, 0), "");
  EXPECT_EQ(board().candidates[0][0].text(), "9") << "Delete keeps the candidate list";
  EXPECT_FALSE(board().fixed[0][0]);

  // A typed answer keeps its flags, and its peers get nothing back. Row r holds its digit r in
  // column 0, so (4, 3) lacks 3 and, once 5 is typed into (4, 4), 5.
  clickCell(4, 4);
  type('5');
  ASSERT_EQ(board().candidates[4][3].text(), "1246789");
  press(Qt::Key_Delete);
  EXPECT_EQ(board().cellText(4, 4), "");
  EXPECT_TRUE(board().fixed[4][4]);
  EXPECT_TRUE(board().typedAnswer[4][4]);
  EXPECT_EQ(board().candidates[4][3].text(), "1246789");  // no candidate upkeep on Delete

  press(Qt::Key_Backspace);
  EXPECT_FALSE(board().fixed[4][4]);
  EXPECT_FALSE(board().typedAnswer[4][4]);
  EXPECT_EQ(board().candidates[4][4].text(), "12356789");
  EXPECT_EQ(board().candidates[4][3].text(), "12456789");
}

TEST_F(WindowTest, ClrEmptiesTheBoardAndEndsAssistMode) {
  typePuzzle(testing::kExpertPuzzle);
  click(mainWindow->getButton());
  ASSERT_TRUE(board().assistMode);
  click(mainWindow->clearButton());
  EXPECT_FALSE(board().assistMode);
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(board().cellText(c, r), "");
      EXPECT_EQ(board().candidates[c][r].text(), "");
      EXPECT_FALSE(board().fixed[c][r]);
    }
  }
}

TEST_F(WindowTest, UnsolvableBoardShowsAPlainBoxInFrontUnderTheBusyCursor) {
  // Column 0 holds 1..8 below (0, 0) and row 0 holds 9: (0, 0) has no candidate left.
  for (int r = 1; r <= 8; ++r) {
    clickCell(0, r);
    type(static_cast<char>('0' + r));
  }
  clickCell(1, 0);
  type('9');

  // Looks for the box from every turn of an event loop until it is open.
  bool seen = false;
  QTimer boxWatch;
  QObject::connect(&boxWatch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    boxWatch.stop();
    seen = true;
    EXPECT_EQ(box->windowTitle(), "Kavelt");
    EXPECT_EQ(box->text(), QString::fromUtf8(kUnsolvableMessage));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    box->button(QMessageBox::Ok)->click();
  });
  boxWatch.start(0);
  click(mainWindow->getButton());
  EXPECT_TRUE(seen);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(board().assistMode);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// A GET whose solve lasts long: meanwhile the board is painted again and the busy cursor shows,
// while a click and a key that the window system delivers stay queued. They run once the pass has
// ended, in the order they came: the click selects a cell and the key types an answer there.
TEST_F(WindowTest, ASlowSolveKeepsPaintingAndHoldsInputUntilThePassEnds) {
  clickCell(0, 0);
  type('5');

  // The solve waits until the test lets it go (or for half a minute, should the test never do so).
  std::counting_semaphore<> letGo(0);
  std::atomic<bool> solving = false;
  mainWindow->setSolver([&](TextBoard& work) {
    solving = true;
    (void)letGo.try_acquire_for(std::chrono::seconds(30));
    return SolveSudoku(work);
  });

  QWindow* window = mainWindow->windowHandle();
  const QPoint target = boardWidget().mapTo(mainWindow.get(), cellInside(4, 4).center());
  PaintCounter counter(&boardWidget());
  struct Seen {
    bool inputSent = false;
    int paintsAtInput = 0;
    int turnsSinceInput = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool assistMode = true;
    int col = -1, row = -1;
    std::string cell = "?";
    bool dropAccepted = true;
    std::string cellAfterCommands = "?";
  } seen;
  // Every turn of an event loop during the pass: the input goes in once the solve is under way,
  // and the solve is let go once the board has been painted again and the input has had turns
  // enough to run.
  QTimer duringPass;
  QObject::connect(&duringPass, &QTimer::timeout, [&] {
    if (!solving) {
      return;
    }
    if (!seen.inputSent) {
      seen.inputSent = true;
      seen.paintsAtInput = counter.paints;
      boardWidget().update();  // as when the window is uncovered
      const QPointF global = mainWindow->mapToGlobal(QPointF(target));
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QPointF(target), global, Qt::LeftButton, Qt::LeftButton,
          QEvent::MouseButtonPress);
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QPointF(target), global, Qt::NoButton, Qt::LeftButton,
          QEvent::MouseButtonRelease);
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, type, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
      }
      // What reaches the window by other ways than user input is refused: a dropped puzzle, and
      // CLR and GET pressed by an assistive technology.
      QMimeData dropped;
      dropped.setText(QStringLiteral("9") + QString(80, u'.'));
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton,
                            Qt::NoModifier);
      QCoreApplication::sendEvent(&boardWidget(), &enter);
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&boardWidget(), &drop);
      seen.dropAccepted = enter.isAccepted() || drop.isAccepted();
      mainWindow->clearButton()->click();
      mainWindow->getButton()->click();
      seen.cellAfterCommands = board().cellText(0, 0);
      return;
    }
    if (++seen.turnsSinceInput < 5 || counter.paints == seen.paintsAtInput) {
      return;
    }
    duringPass.stop();
    const QCursor* cursor = QGuiApplication::overrideCursor();
    seen.cursor = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    seen.assistMode = board().assistMode;
    seen.col = boardWidget().selectedCol();
    seen.row = boardWidget().selectedRow();
    seen.cell = board().cellText(4, 4);
    letGo.release();
  });
  duringPass.start(0);
  click(mainWindow->getButton());
  duringPass.stop();
  letGo.release();

  ASSERT_TRUE(seen.inputSent) << "no event loop turned during the solve";
  EXPECT_GT(counter.paints, seen.paintsAtInput);
  EXPECT_EQ(seen.cursor, Qt::WaitCursor);
  EXPECT_FALSE(seen.assistMode);
  EXPECT_EQ(seen.col, 0);
  EXPECT_EQ(seen.row, 0);
  EXPECT_EQ(seen.cell, "");
  EXPECT_FALSE(seen.dropAccepted);
  EXPECT_EQ(seen.cellAfterCommands, "5");

  // The pass has ended, the input has not run yet.
  EXPECT_TRUE(board().assistMode);
  EXPECT_TRUE(board().fixed[0][0]);
  EXPECT_EQ(board().solution[0][0], "5");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(board().cellText(4, 4), "");

  EXPECT_TRUE(QTest::qWaitFor([&] { return !board().cellText(4, 4).empty(); }, 10000));
  EXPECT_EQ(boardWidget().selectedCol(), 4);
  EXPECT_EQ(boardWidget().selectedRow(), 4);
  EXPECT_EQ(board().cellText(4, 4), "7");
  EXPECT_TRUE(board().typedAnswer[4][4]);  // typed after the pass: an answer, not a given
  EXPECT_EQ(board().candidates[4][3].text().find('7'), std::string::npos);
}

TEST_F(WindowTest, UpButtonsMoveTheWindowUpWithoutLimit) {
  ASSERT_EQ(mainWindow->outerTop(), 0);
  const QSize size = mainWindow->size();
  click(mainWindow->upButton());
  EXPECT_EQ(mainWindow->outerTop(), -100);
  click(mainWindow->upTwiceButton());
  click(mainWindow->upTwiceButton());
  EXPECT_EQ(mainWindow->outerTop(), -500);
  EXPECT_EQ(mainWindow->outerLeft(), 0);
  EXPECT_EQ(mainWindow->size(), size);
  // Dragging by the strip needs a window manager: the end-to-end test drag_strip holds it, for
  // the left button and the right one.
}

TEST_F(WindowTest, CellsFitTheBoardClientArea) {
  struct Case {
    int client;
    int cell;
    int free;
  };
  for (const Case c : {Case{451, 49, 1}, Case{459, 49, 9}, Case{460, 50, 1}}) {
    const QRect now = boardWidget().contentsRect();
    mainWindow->resize(mainWindow->width() + c.client - now.width(),
                       mainWindow->height() + c.client - now.height());
    ASSERT_EQ(boardWidget().contentsRect().width(), c.client);
    ASSERT_EQ(boardWidget().contentsRect().height(), c.client);
    EXPECT_EQ(boardWidget().colWidth(), c.cell) << c.client;
    EXPECT_EQ(boardWidget().rowHeight(), c.cell) << c.client;
    EXPECT_EQ(c.client - (boardWidget().cellRect(8, 8).right() + 1), c.free) << c.client;
  }
}

// The window gets no smaller than its design size, where every control of the left column and
// every cell stays whole.
TEST_F(WindowTest, ShrinkingStopsAtTheDesignSize) {
  const std::pair<QSize, QSize> askedAndGot[] = {{{578, 469}, {579, 470}},
                                                 {{300, 600}, {579, 600}},
                                                 {{700, 200}, {700, 470}},
                                                 {{0, 0}, {579, 470}}};
  for (const auto& [asked, got] : askedAndGot) {
    mainWindow->resize(asked);
    EXPECT_EQ(mainWindow->size(), got) << asked.width() << "x" << asked.height();
  }
  mainWindow->setOuterHeight(100);
  mainWindow->setOuterWidth(100);
  ASSERT_EQ(mainWindow->size(), QSize(579, 470));
  for (QWidget* control : mainWindow->commandColumn()->findChildren<QWidget*>()) {
    EXPECT_TRUE(mainWindow->commandColumn()->contentsRect().contains(control->geometry()))
        << control->metaObject()->className();
  }
  const QRect client = boardWidget().contentsRect();
  EXPECT_EQ(boardWidget().colWidth(), (client.width() - 10) / 9);
  EXPECT_EQ(boardWidget().rowHeight(), (client.height() - 10) / 9);
  EXPECT_LT(boardWidget().cellRect(8, 8).right(), client.width());
  EXPECT_LT(boardWidget().cellRect(8, 8).bottom(), client.height());
  // The 15-point candidates still fit their slots: a slot is a third of the cell, less margins.
  EXPECT_GE(boardWidget().colWidth(), 47);
  EXPECT_GE(boardWidget().rowHeight(), 47);
}

TEST_F(WindowTest, OnlyTooTallOrTooWideWindowsAreBroughtBack) {
  struct Case {
    int width, height, wantWidth, wantHeight;
  };
  const Case cases[] = {
      {700, 1001, 700, 1000}, {700, 1400, 700, 1000},   {1201, 600, 1200, 600},
      {1500, 600, 1200, 600}, {1300, 1100, 1200, 1000}, {1200, 1000, 1200, 1000},
      {1199, 999, 1199, 999}, {580, 471, 580, 471},
  };
  for (const Case& c : cases) {
    mainWindow->resize(c.width, c.height);
    EXPECT_EQ(mainWindow->outerWidth(), c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(mainWindow->outerHeight(), c.wantHeight) << c.width << "x" << c.height;
    // The nested resize fitted the cells to the final size.
    EXPECT_EQ(boardWidget().colWidth(), (boardWidget().contentsRect().width() - 10) / 9);
    EXPECT_EQ(boardWidget().rowHeight(), (boardWidget().contentsRect().height() - 10) / 9);
  }
}

TEST_F(WindowTest, ConflictBeforeGetIsRedOtherDigitsBlack) {
  clickCell(0, 0);
  type('5');
  clickCell(3, 0);
  type('5');
  clickCell(5, 5);
  type('4');
  clickCell(8, 8);  // leave the digits on white
  EXPECT_GT(countInCell(3, 0, kPureRed), 0);
  EXPECT_GT(countInCell(0, 0, kPureRed), 0);
  EXPECT_EQ(countInCell(5, 5, kPureRed), 0);
  EXPECT_GT(countInCell(5, 5, Qt::black), 0);
  EXPECT_EQ(countInCell(3, 0, kPureBlue), 0);
}

TEST_F(WindowTest, TheSelectedCellStaysMarkedWhenTheBoardLosesTheFocus) {
  const QColor selection(176, 224, 255);
  clickCell(6, 2);
  click(mainWindow->clearButton());
  ASSERT_NE(QApplication::focusWidget(), mainWindow->boardWidget());
  EXPECT_GT(countInCell(6, 2, selection), 0);
  EXPECT_EQ(countInCell(0, 0, selection), 0);
  // The arrows still move it once the board has the focus again.
  clickCell(6, 2);
  press(Qt::Key_Left);
  EXPECT_GT(countInCell(5, 2, selection), 0);
  EXPECT_EQ(countInCell(6, 2, selection), 0);
}

TEST_F(WindowTest, AfterGetARightAnswerIsBlueAndAWrongOneRed) {
  const std::string_view puzzle = testing::kExpertPuzzle;
  typePuzzle(puzzle);
  click(mainWindow->getButton());
  ASSERT_TRUE(board().assistMode);

  // Two cells that are still empty after the pass.
  int found = 0;
  int cols[2] = {};
  int rows[2] = {};
  for (int k = 0; k < 81 && found < 2; ++k) {
    if (board().cellText(k % 9, k / 9).empty()) {
      cols[found] = k % 9;
      rows[found] = k / 9;
      ++found;
    }
  }
  ASSERT_EQ(found, 2);
  const std::string right = board().solution[cols[0]][rows[0]];
  const char wrong = board().solution[cols[1]][rows[1]] == "1" ? '2' : '1';
  clickCell(cols[0], rows[0]);
  type(right[0]);
  clickCell(cols[1], rows[1]);
  type(wrong);
  clickCell(cols[0] == 8 ? 7 : 8, 8);  // the selection elsewhere
  clickCell(cols[0] == 0 && rows[0] == 0 ? 1 : 0, 0);

  EXPECT_GT(countInCell(cols[0], rows[0], kPureBlue), 0);
  EXPECT_EQ(countInCell(cols[0], rows[0], kPureRed), 0);
  EXPECT_GT(countInCell(cols[1], rows[1], kPureRed), 0);
  EXPECT_EQ(countInCell(cols[1], rows[1], kPureBlue), 0);
}

// After a GET whose solve fails, answers are painted as before GET: red on a repeat in their
// column, row or box, black otherwise; never by the solution of an earlier puzzle.
TEST_F(WindowTest, AfterAFailedGetAnswersAreJudgedOnlyByConflicts) {
  for (const bool earlierSuccess : {false, true}) {
    SCOPED_TRACE(earlierSuccess ? "after a solved puzzle and CLR" : "no solve ever succeeded");
    click(mainWindow->clearButton());
    if (earlierSuccess) {
      typePuzzle(testing::kExpertPuzzle);
      click(mainWindow->getButton());
      ASSERT_NE(board().solution[6][6], "");
      click(mainWindow->clearButton());
    }
    // Column 0 holds 1..8 below (0, 0) and row 0 holds 9: (0, 0) has no candidate left.
    for (int r = 1; r <= 8; ++r) {
      clickCell(0, r);
      type(static_cast<char>('0' + r));
    }
    clickCell(1, 0);
    type('9');
    bool messageShown = false;
    QTimer::singleShot(0, mainWindow.get(), [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      messageShown = true;
      box->button(QMessageBox::Ok)->click();
    });
    click(mainWindow->getButton());
    ASSERT_TRUE(messageShown);
    ASSERT_TRUE(board().assistMode);

    // (5, 5) repeats the 5 of (0, 5); (6, 6) gets a digit that clashes with nothing and that
    // the earlier puzzle's solution, if any, has not there.
    ASSERT_EQ(board().cellText(5, 5), "");
    ASSERT_EQ(board().cellText(6, 6), "");
    clickCell(5, 5);
    type('5');
    const char quiet = board().solution[6][6] == "1" ? '2' : '1';
    clickCell(6, 6);
    type(quiet);
    clickCell(8, 0);
    ASSERT_FALSE(HasConflict(board(), 6, 6));
    EXPECT_GT(countInCell(5, 5, kPureRed), 0);
    EXPECT_EQ(countInCell(5, 5, kPureBlue), 0);
    EXPECT_GT(countInCell(6, 6, Qt::black), 0);
    EXPECT_EQ(countInCell(6, 6, kPureRed), 0);
    EXPECT_EQ(countInCell(6, 6, kPureBlue), 0);
  }
}

TEST_F(WindowTest, CandidatesSitInTheirSlotsInBothLayouts) {
  clickCell(4, 4);
  click(mainWindow->memoModeBox());
  type('1');
  type('9');
  clickCell(0, 0);
  ASSERT_EQ(board().candidates[4][4].text(), "19");

  // The mini-grid's slots, a few pixels inside their edges (the exact edges are the painter's).
  const QRect cell = cellInside(4, 4);
  const double margin = cell.width() * 0.07;
  const double slotW = (cell.width() - 2 * margin) / 3;
  const double slotH = (cell.height() - 2 * margin) / 3;
  auto slot = [&](int gcol, int grow) {
    return QRect(cell.left() + qRound(margin + gcol * slotW) + 2,
                 cell.top() + qRound(margin + grow * slotH) + 2, qRound(slotW) - 4,
                 qRound(slotH) - 4);
  };
  EXPECT_GT(darkPixels(slot(0, 0)), 0);  // 1 top left
  EXPECT_GT(darkPixels(slot(2, 2)), 0);  // 9 bottom right
  EXPECT_EQ(darkPixels(slot(0, 2)), 0);
  EXPECT_EQ(darkPixels(slot(2, 0)), 0);
  EXPECT_EQ(darkPixels(slot(1, 1)), 0);

  click(mainWindow->calculatorLayoutBox());  // calculator layout: 7 8 9 on top
  ASSERT_TRUE(board().calculatorLayout);
  EXPECT_GT(darkPixels(slot(0, 2)), 0);  // 1 bottom left
  EXPECT_GT(darkPixels(slot(2, 0)), 0);  // 9 top right
  EXPECT_EQ(darkPixels(slot(0, 0)), 0);
  EXPECT_EQ(darkPixels(slot(2, 2)), 0);
}

TEST(WindowEnd, EndLeavesTheEventLoopWithStatusZero) {
  MainWindow mainWindow;
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  mainWindow.board().setDigit(0, 0, 5);
  QTimer::singleShot(0, &mainWindow,
                     [&] { QTest::mouseClick(mainWindow.endButton(), Qt::LeftButton); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  watchdog.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The start size for each screen layout that the test runs under (KAVELT_TEST_LAYOUT).
TEST(StartSize, FollowsTheVirtualScreenHeight) {
  struct Layout {
    const char* name;
    int virtualHeight;
    double startScale;
    int height;
    int width;
  };
  const Layout layouts[] = {
      {"h1000", 1000, 1.0, 600, 700},
      {"h1001", 1001, 1.3, 780, 910},
      {"h1200", 1200, 1.3, 780, 910},
      {"h1201", 1201, 1.5, 900, 1050},
      {"side-by-side-1080", 1080, 1.3, 780, 910},
      {"stacked-1080", 2160, 1.5, 900, 1050},
      // Window sizes are device pixels: 1080, 1200 and 1260 device pixels high at fractional
      // ratios. 910 is no whole number of logical pixels at 1.5: the width is the one set, the
      // window covers 909 device pixels (see DisplayScale).
      {"dpr125-1080", 1080, 1.3, 780, 910},
      {"dpr150-1200", 1200, 1.3, 780, 910},
      {"dpr175-1260", 1260, 1.5, 900, 1050},
      // 800 logical, 1600 device pixels high. The design size doubled, 1158 x 940, is larger than
      // the start size; the start size holds all the same.
      {"dpr2-1600", 1600, 1.5, 900, 1050},
      // Two screens of 600 device pixels one above the other, scaled by 2 as Qt scales on X11
      // (QT_SCALE_FACTOR): each screen's top-left corner stays in device pixels and only its size
      // is scaled, so the logical rectangles alone would give 900 and their doubled union 1800.
      {"stacked-600-scaled", 1200, 1.3, 780, 910},
  };
  const char* name = std::getenv("KAVELT_TEST_LAYOUT");
  if (name == nullptr) {
    GTEST_SKIP() << "needs KAVELT_TEST_LAYOUT and its offscreen layout (see CMakeLists.txt)";
  }
  const Layout* layout = nullptr;
  for (const Layout& l : layouts) {
    if (std::string(l.name) == name) {
      layout = &l;
    }
  }
  ASSERT_NE(layout, nullptr) << name;
  ASSERT_EQ(VirtualScreenHeight(), layout->virtualHeight);

  MainWindow mainWindow;
  EXPECT_EQ(mainWindow.startScale(), 0);
  mainWindow.move(300, 200);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  EXPECT_EQ(mainWindow.startScale(), layout->startScale);
  EXPECT_EQ(mainWindow.outerHeight(), layout->height);
  EXPECT_EQ(mainWindow.outerWidth(), layout->width);
  EXPECT_EQ(mainWindow.outerLeft(), 0);
  EXPECT_EQ(mainWindow.outerTop(), 0);
  // The cells were fitted to the final size.
  EXPECT_EQ(mainWindow.boardWidget()->colWidth(),
            (mainWindow.boardWidget()->contentsRect().width() - 10) / 9);
  EXPECT_EQ(mainWindow.boardWidget()->rowHeight(),
            (mainWindow.boardWidget()->contentsRect().height() - 10) / 9);
}

// Where a device-pixel measure is a whole number of logical pixels the window covers exactly that
// many device pixels; elsewhere a position lies within half a logical pixel of it and a size
// within one logical pixel below it. Ratios are multiples of 1/4.
void ExpectCovers(double actual, int wanted, qreal ratio, bool isSize, const char* what) {
  const long quarters = std::lround(ratio * 4);
  if ((static_cast<long>(wanted) * 4) % quarters == 0) {
    EXPECT_EQ(actual, wanted) << what;
  } else if (isSize) {
    EXPECT_LT(actual, wanted) << what;
    EXPECT_GT(actual, wanted - ratio) << what;
  } else {
    EXPECT_LE(std::abs(actual - wanted), ratio / 2) << what;
  }
}

// Start size, the up buttons and the caps at the layout's device pixel ratio: every measure the
// code sets is read back exactly, and the window covers it as closely as whole logical pixels
// allow, without drifting over repeated clicks.
TEST(DisplayScale, WindowMeasuresAreExactInDevicePixels) {
  if (std::getenv("KAVELT_TEST_LAYOUT") == nullptr) {
    GTEST_SKIP() << "needs KAVELT_TEST_LAYOUT and its offscreen layout (see CMakeLists.txt)";
  }
  MainWindow mainWindow;
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  const qreal ratio = mainWindow.devicePixelRatioF();
  const auto covered = [&] {
    const QRect outer = mainWindow.frameGeometry();
    return std::array<double, 4>{outer.left() * ratio, outer.top() * ratio, outer.width() * ratio,
                                 outer.height() * ratio};
  };
  const int startWidth = static_cast<int>(mainWindow.startScale() * 700);
  const int startHeight = static_cast<int>(mainWindow.startScale() * 600);
  ASSERT_EQ(mainWindow.outerWidth(), startWidth);
  ASSERT_EQ(mainWindow.outerHeight(), startHeight);
  ExpectCovers(covered()[2], startWidth, ratio, true, "start width");
  ExpectCovers(covered()[3], startHeight, ratio, true, "start height");

  QTest::mouseClick(mainWindow.upButton(), Qt::LeftButton);
  EXPECT_EQ(mainWindow.outerTop(), -100);
  ExpectCovers(covered()[1], -100, ratio, false, "after up");
  QTest::mouseClick(mainWindow.upTwiceButton(), Qt::LeftButton);
  QTest::mouseClick(mainWindow.upTwiceButton(), Qt::LeftButton);
  EXPECT_EQ(mainWindow.outerTop(), -500);
  ExpectCovers(covered()[1], -500, ratio, false, "after up-up twice");
  for (int i = 0; i < 10; ++i) {
    QTest::mouseClick(mainWindow.upButton(), Qt::LeftButton);
  }
  EXPECT_EQ(mainWindow.outerTop(), -1500);
  ExpectCovers(covered()[1], -1500, ratio, false, "after ten more clicks on up");
  EXPECT_EQ(mainWindow.outerLeft(), 0);
  EXPECT_EQ(covered()[0], 0);

  // Dragged past both caps: the window comes back to 1200 x 1000 device pixels.
  mainWindow.resize(qCeil(1300 / ratio), qCeil(1100 / ratio));
  EXPECT_EQ(mainWindow.outerWidth(), 1200);
  EXPECT_EQ(mainWindow.outerHeight(), 1000);
  ExpectCovers(covered()[2], 1200, ratio, true, "capped width");
  ExpectCovers(covered()[3], 1000, ratio, true, "capped height");
  EXPECT_EQ(mainWindow.boardWidget()->colWidth(),
            (mainWindow.boardWidget()->contentsRect().width() - 10) / 9);
}

// Bounding box of the dark pixels in a device-pixel rectangle of an image (empty when none).
QRect InkBox(const QImage& image, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 110 && c.green() < 110 && c.blue() < 110) {
        box |= QRect(x, y, 1, 1);
      }
    }
  }
  return box;
}

// Ink of one digit drawn in the window's face at a pixel size, on its own.
QSize ReferenceInk(const QString& digit, int pixelSize) {
  QImage image(4 * pixelSize, 4 * pixelSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(TahomaFamily());
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, digit);
  painter.end();
  return InkBox(image, image.rect()).size();
}

// The board is laid out in the window's 96-dpi pixels, like every control, and the platform scales
// it by the device pixel ratio: cells of (client - 10) div 9, a line after every cell, 3-pixel box
// lines, the mini-grid from the cell's extent and fonts by points at 96 dpi, each times the ratio
// on the screen. Checked on the painted image, in device pixels.
TEST(BoardScale, GeometryFollowsTheDevicePixelRatio) {
  if (std::getenv("KAVELT_TEST_LAYOUT") == nullptr) {
    GTEST_SKIP() << "needs KAVELT_TEST_LAYOUT and its offscreen layout (see CMakeLists.txt)";
  }
  MainWindow mainWindow;
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  BoardWidget& grid = *mainWindow.boardWidget();
  const qreal r = grid.devicePixelRatioF();
  ASSERT_GT(r, 1);
  mainWindow.board().candidates[4][4] =
      DigitSet("123456789");  // candidates, away from every box line
  mainWindow.board().candidates[4][1] = DigitSet("8");
  mainWindow.board().setDigit(1, 4, 8);  // a given in large type
  mainWindow.board().fixed[1][4] = true;
  const QImage image = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), (QSizeF(grid.size()) * r).toSize());

  const QRect client = grid.contentsRect();
  const int cw = (client.width() - 10) / 9;
  const int rh = (client.height() - 10) / 9;
  EXPECT_EQ(grid.colWidth(), cw);
  EXPECT_EQ(grid.rowHeight(), rh);
  // A logical edge on the device grid: the platform rounds halves up.
  const auto dev = [r](double logical) { return static_cast<int>(std::floor(logical * r + 0.5)); };
  const auto colLeft = [&](int c) { return client.left() + c * (cw + 1); };
  const auto rowTop = [&](int row) { return client.top() + row * (rh + 1); };
  const QColor gridLine(192, 192, 192);
  const QColor white(255, 255, 255);

  // The 1-pixel lines after the columns and rows that no box line covers.
  const int midRow = dev(rowTop(4) + rh / 2.0);
  const int midCol = dev(colLeft(5) + cw / 2.0);
  for (const int k : {0, 1, 3, 4, 6, 7}) {
    SCOPED_TRACE(k);
    const int x = colLeft(k) + cw;
    for (int dx = dev(x); dx < dev(x + 1); ++dx) {
      EXPECT_EQ(image.pixelColor(dx, midRow), gridLine) << dx;
    }
    EXPECT_EQ(image.pixelColor(dev(x) - 1, midRow), white);
    EXPECT_EQ(image.pixelColor(dev(x + 1), midRow), white);
    const int y = rowTop(k) + rh;
    for (int dy = dev(y); dy < dev(y + 1); ++dy) {
      EXPECT_EQ(image.pixelColor(midCol, dy), gridLine) << dy;
    }
    EXPECT_EQ(image.pixelColor(midCol, dev(y) - 1), white);
    EXPECT_EQ(image.pixelColor(midCol, dev(y + 1)), white);
  }
  // The box lines at the left of columns 3 and 6: 3 pixels wide, centred on the cell's edge.
  for (const int k : {3, 6}) {
    SCOPED_TRACE(k);
    const double centre = colLeft(k) * r;
    for (int dx = static_cast<int>(std::ceil(centre - 1.5 * r + 1));
         dx <= static_cast<int>(std::floor(centre + 1.5 * r - 1)); ++dx) {
      EXPECT_EQ(image.pixelColor(dx, midRow), QColor(Qt::black)) << dx;
    }
    EXPECT_EQ(image.pixelColor(static_cast<int>(centre - 1.5 * r - 2), midRow), white);
    EXPECT_EQ(image.pixelColor(static_cast<int>(centre + 1.5 * r + 2), midRow), white);
  }

  // The mini-grid of (4, 4): every slot holds its digit, the margin around the slots stays empty.
  const double margin = cw * 0.07;
  const double slotW = (cw - 2 * margin) / 3;
  const double slotH = (rh - 2 * margin) / 3;
  const QRect cell(dev(colLeft(4)), dev(rowTop(4)), dev(colLeft(4) + cw) - dev(colLeft(4)),
                   dev(rowTop(4) + rh) - dev(rowTop(4)));
  for (int d = 0; d < 9; ++d) {
    const int gc = d % 3;
    const int gr = d / 3;
    const QRect slot(QPoint(dev(colLeft(4) + std::round(margin + gc * slotW)) + 1,
                            dev(rowTop(4) + std::round(margin + gr * slotH)) + 1),
                     QPoint(dev(colLeft(4) + std::round(margin + (gc + 1) * slotW)) - 2,
                            dev(rowTop(4) + std::round(margin + (gr + 1) * slotH)) - 2));
    EXPECT_FALSE(InkBox(image, slot).isEmpty()) << "digit " << d + 1;
  }
  const int band = static_cast<int>(std::floor(margin * r)) - 1;
  EXPECT_TRUE(InkBox(image, QRect(cell.left(), cell.top(), cell.width(), band)).isEmpty());
  EXPECT_TRUE(
      InkBox(image, QRect(cell.left(), cell.bottom() - band + 1, cell.width(), band)).isEmpty());

  // Font sizes: 15 points for candidates and row height div 2 points for digits, at 96 dpi, in
  // device pixels times the ratio. The ink of an "8" is compared with one drawn at that size: its
  // width for the candidate, which its slot clips at the top and bottom, its height for the digit.
  const auto ink = [&](int col, int row) {
    return InkBox(image, QRect(QPoint(dev(colLeft(col)) + 2, dev(rowTop(row)) + 2),
                               QPoint(dev(colLeft(col) + cw) - 3, dev(rowTop(row) + rh) - 3)))
        .size();
  };
  EXPECT_NEAR(ink(4, 1).width(), ReferenceInk("8", qRound(20 * r)).width(), 1);
  EXPECT_NEAR(ink(1, 4).height(),
              ReferenceInk("8", qRound(qRound(rh / 2 * 96 / 72.0) * r)).height(), 1);
}

}  // namespace
}  // namespace kavelt
