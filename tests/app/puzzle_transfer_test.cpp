// Copy, paste and drop of whole puzzles in the main window.

#include "app/puzzle_transfer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <initializer_list>
#include <string>
#include <utility>

#include "model/puzzle_text.h"
#include "tests/app/shown_window.h"
#include "tests/support/board_compare.h"
#include "tests/support/board_fixtures.h"

namespace kavelt {
namespace {

using testing::BoardDifference;
using testing::CopyBoard;

// The same puzzle as a printed grid: nine lines, '0' for an empty cell, and grid lines.
constexpr const char* kPrintedGrid =
    "+-------+-------+-------+\n"
    "| 0 6 0 | 0 3 0 | 5 0 0 |\n"
    "| 0 0 9 | 0 0 4 | 0 0 0 |\n"
    "| 0 0 4 | 0 5 0 | 8 0 6 |\n"
    "+=======+=======+=======+\n"
    "| 0 5 0 | 0 0 0 | 0 3 0 |\n"
    "| 0 0 7 | 1 0 0 | 0 0 0 |\n"
    "| 3 9 0 | 0 0 0 | 0 0 0 |\n"
    "+-------+-------+-------+\n"
    "| 4 0 0 | 0 8 0 | 0 1 0 |\n"
    "| 9 0 0 | 7 0 0 | 0 8 0 |\n"
    "| 0 7 8 | 0 4 0 | 0 0 3 |\n"
    "+-------+-------+-------+\n";

// Two 5s in row 0 (columns 1 and 7) and two 2s in the middle box, at (3, 3) and (4, 4).
constexpr std::string_view kClash =
    ".5.....5......................2.........2........................................";

const QColor kPureRed(255, 0, 0);

// A board text with the given digits at the given cells (row * 9 + column), the rest empty.
std::string Givens(std::initializer_list<std::pair<int, char>> digits) {
  std::string text(81, '.');
  for (const auto& [k, digit] : digits) {
    text[k] = digit;
  }
  return text;
}

PuzzleTransfer& TransferOf(MainWindow& mainWindow) {
  auto* transfer = mainWindow.findChild<PuzzleTransfer*>();
  EXPECT_NE(transfer, nullptr);
  return *transfer;
}

// The puzzle's singles: the text with each empty cell that admits one digit only filled in, as
// one assist pass writes them. Worked out here from the givens alone.
std::string WithSingles(std::string_view puzzle) {
  std::string out(puzzle);
  for (int k = 0; k < 81; ++k) {
    if (puzzle[k] != '.') {
      continue;
    }
    const int row = k / 9;
    const int col = k % 9;
    std::string left = "123456789";
    for (int j = 0; j < 81; ++j) {
      const int r = j / 9;
      const int c = j % 9;
      if (puzzle[j] != '.' && (r == row || c == col || (r / 3 == row / 3 && c / 3 == col / 3))) {
        const auto at = left.find(puzzle[j]);
        if (at != std::string::npos) {
          left.erase(at, 1);
        }
      }
    }
    if (left.size() == 1) {
      out[k] = left[0];
    }
  }
  return out;
}

class PuzzleTransferTest : public testing::ShownWindowTest {
 protected:
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
  static void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

  QLabel& notice() { return *TransferOf(*mainWindow).notice(); }

  // Sends a drag over the board and its drop; returns whether the board took the drag.
  bool drop(QMimeData* data) {
    const QPoint at = cellInside(4, 4).center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&boardWidget(), &enter);
    if (!enter.isAccepted()) {
      return false;
    }
    QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&boardWidget(), &dropEvent);
    return dropEvent.isAccepted();
  }
};

TEST_F(PuzzleTransferTest, CopyPutsTheBoardOnTheClipboardAsOneLine) {
  typePuzzle(testing::kExpertPuzzle);
  // Pencil marks are not part of the text.
  clickCell(0, 0);
  click(mainWindow->memoModeBox());
  type('7');
  click(mainWindow->memoModeBox());
  ASSERT_EQ(board().candidates[0][0].text(), "7");
  boardWidget().setFocus();

  struct Keys {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Keys keys :
       {Keys{Qt::Key_C, Qt::ControlModifier}, Keys{Qt::Key_Insert, Qt::ControlModifier}}) {
    setClipboard(QStringLiteral("old"));
    press(keys.key, keys.modifiers);
    EXPECT_EQ(clipboardText().toStdString(), testing::kExpertPuzzle) << keys.key;
  }
  // The keys copy wherever the focus is in the window, and change nothing on the board.
  mainWindow->getButton()->setFocus();
  setClipboard(QString());
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboardText().toStdString(), testing::kExpertPuzzle);
  EXPECT_EQ(board().cellText(1, 0), "6");

  // After GET the singles it wrote are cell texts, and they are copied too.
  click(mainWindow->clearButton());
  typePuzzle(testing::kSamplePuzzle);
  click(mainWindow->getButton());
  ASSERT_TRUE(board().assistMode);
  const std::string withSingles = WithSingles(testing::kSamplePuzzle);
  ASSERT_NE(withSingles, testing::kSamplePuzzle) << "the puzzle has no single to check with";
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboardText().toStdString(), withSingles);
}

// Paste gives the board that CLR and typing each digit give, keeps the selection, the two mode
// boxes and the solved board, and a clash is red before GET.
TEST_F(PuzzleTransferTest, PasteGivesTheBoardThatTypingGives) {
  struct Case {
    const char* name;
    QString clipboard;
    std::string_view puzzle;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool modesOn;  // memo mode and calculator layout ticked
  };
  const Case cases[] = {
      {"one line", QString::fromUtf8(testing::kExpertPuzzle.data(), testing::kExpertPuzzle.size()),
       testing::kExpertPuzzle, Qt::Key_V, Qt::ControlModifier, false},
      {"printed grid, Shift+Insert", QString::fromUtf8(kPrintedGrid), testing::kExpertPuzzle,
       Qt::Key_Insert, Qt::ShiftModifier, false},
      {"one line with memo mode and calculator layout on",
       QString::fromUtf8(testing::kExpertPuzzle.data(), testing::kExpertPuzzle.size()),
       testing::kExpertPuzzle, Qt::Key_V, Qt::ControlModifier, true},
      {"a clash", QString::fromUtf8(kClash.data(), kClash.size()), kClash, Qt::Key_V,
       Qt::ControlModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Something on the board already: an assist pass, an answer and pencil marks.
    click(mainWindow->clearButton());
    typePuzzle(Givens({{0, '1'}, {8, '2'}}));
    click(mainWindow->getButton());
    clickCell(4, 0);
    type('3');
    if (c.modesOn) {
      click(mainWindow->calculatorLayoutBox());
      click(mainWindow->memoModeBox());
    }
    clickCell(6, 2);
    setClipboard(c.clipboard);

    press(c.key, c.modifiers);

    EXPECT_EQ(boardWidget().selectedCol(), 6);
    EXPECT_EQ(boardWidget().selectedRow(), 2);
    EXPECT_EQ(mainWindow->calculatorLayoutBox()->isChecked(), c.modesOn);
    EXPECT_EQ(mainWindow->memoModeBox()->isChecked(), c.modesOn);
    EXPECT_FALSE(notice().isVisible());
    EXPECT_EQ(clipboardText(), c.clipboard) << "paste leaves the clipboard as it was";
    if (c.puzzle == kClash) {
      EXPECT_GT(countInCell(1, 0, kPureRed), 0);
      EXPECT_GT(countInCell(7, 0, kPureRed), 0);
      EXPECT_GT(countInCell(3, 3, kPureRed), 0);
      EXPECT_GT(countInCell(4, 4, kPureRed), 0);
    }
    BoardState pasted;
    CopyBoard(board(), pasted);

    // The same puzzle typed in after CLR, with memo mode off while typing.
    click(mainWindow->clearButton());
    if (c.modesOn) {
      click(mainWindow->memoModeBox());
    }
    typePuzzle(c.puzzle);
    if (c.modesOn) {
      click(mainWindow->memoModeBox());
    }
    EXPECT_EQ(BoardDifference(pasted, board()), "");
    if (c.modesOn) {
      click(mainWindow->calculatorLayoutBox());
      click(mainWindow->memoModeBox());
    }
  }
}

// Texts that hold no puzzle change nothing on the board and show a notice that says what a
// puzzle is; the notice leaves the keyboard focus on the board.
TEST_F(PuzzleTransferTest, MalformedTextLeavesTheBoardAndShowsTheNotice) {
  const std::string puzzle(testing::kExpertPuzzle);
  struct Case {
    const char* name;
    QString clipboard;
    const char* says;
  };
  const Case cases[] = {
      {"80 cells", QString::fromStdString(puzzle.substr(1)), "80 cells found"},
      {"82 cells", QString::fromStdString(puzzle + "5"), "82 cells found"},
      {"letters", QString::fromStdString("ab" + puzzle.substr(2)), "\"a\" is not a digit"},
      {"empty", QString(), "no cells"},
      {"10 MB", QString(10 << 20, QLatin1Char('1')), "too long"},
  };
  typePuzzle(Givens({{2, '3'}, {9, '5'}}));
  click(mainWindow->getButton());
  clickCell(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notice().hide();
    BoardState before;
    CopyBoard(board(), before);
    setClipboard(c.clipboard);

    press(Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(BoardDifference(board(), before), "");
    EXPECT_TRUE(notice().isVisible());
    EXPECT_TRUE(notice().text().contains(QLatin1String(c.says))) << notice().text().toStdString();
    EXPECT_TRUE(notice().text().contains(QLatin1String("81 cells")));
    EXPECT_EQ(QApplication::focusWidget(), &boardWidget());
    EXPECT_EQ(boardWidget().selectedCol(), 2);
    EXPECT_EQ(boardWidget().selectedRow(), 2);
  }
  // The notice stands beside the board, within the window, and a puzzle pasted next takes it away.
  EXPECT_TRUE(mainWindow->rect().contains(notice().geometry()));
  EXPECT_TRUE(boardWidget().geometry().intersects(notice().geometry()));
  setClipboard(QString::fromUtf8(testing::kExpertPuzzle.data(), testing::kExpertPuzzle.size()));
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(notice().isVisible());
  EXPECT_EQ(PuzzleTextOf(board()), testing::kExpertPuzzle);
}

TEST_F(PuzzleTransferTest, DroppedTextOrFileIsPastedAndOtherDropsShowTheNotice) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto writeFile = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
  };
  const QByteArray grid = QByteArray("\xEF\xBB\xBF") + kPrintedGrid;  // with a byte-order mark
  const QUrl gridFile = writeFile(QStringLiteral("grid.txt"), grid);
  const QUrl bigFile = writeFile(QStringLiteral("big.txt"),
                                 QByteArray(1 << 20, '1') + testing::kExpertPuzzle.data());

  struct Case {
    const char* name;
    QString text;
    QList<QUrl> urls;
    std::string_view puzzle;  // empty: refused, the board stays
  };
  const Case cases[] = {
      {"text", QString::fromUtf8(kClash.data(), kClash.size()), {}, kClash},
      // A file manager offers the file's path as text too: the file's content counts.
      {"file", gridFile.toLocalFile(), {gridFile}, testing::kExpertPuzzle},
      {"text that is no puzzle", QStringLiteral("Sudoku!"), {}, {}},
      {"file too large", bigFile.toLocalFile(), {bigFile}, {}},
      {"missing file", QString(), {QUrl::fromLocalFile(dir.filePath("gone.txt"))}, {}},
      {"folder", QString(), {QUrl::fromLocalFile(dir.path())}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(mainWindow->clearButton());
    typePuzzle(Givens({{40, '4'}}));
    notice().hide();
    BoardState before;
    CopyBoard(board(), before);
    QMimeData data;
    if (!c.text.isEmpty()) {
      data.setText(c.text);
    }
    if (!c.urls.isEmpty()) {
      data.setUrls(c.urls);
    }

    // Only a drop that put a puzzle on the board is accepted.
    EXPECT_EQ(drop(&data), !c.puzzle.empty());

    if (c.puzzle.empty()) {
      EXPECT_EQ(BoardDifference(board(), before), "");
      EXPECT_TRUE(notice().isVisible());
      EXPECT_TRUE(notice().text().contains(QLatin1String("Expected")))
          << notice().text().toStdString();
    } else {
      EXPECT_FALSE(notice().isVisible());
      EXPECT_EQ(PuzzleTextOf(board()), c.puzzle);
      EXPECT_FALSE(board().assistMode);
      for (int k = 0; k < 81; ++k) {
        EXPECT_EQ(board().fixed[k % 9][k / 9], c.puzzle[k] != '.') << k;
        EXPECT_EQ(board().typedAnswer[k % 9][k / 9], c.puzzle[k] != '.') << k;
      }
    }
  }
  // A drag with neither text nor files is not taken.
  QMimeData image;
  image.setImageData(QImage(4, 4, QImage::Format_RGB32));
  EXPECT_FALSE(drop(&image));
}

}  // namespace
}  // namespace kavelt
