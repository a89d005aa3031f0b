// The window as assistive technology sees it, offscreen: the board as a table of cells with names
// and state words, the events a screen reader follows, the controls' names and the message boxes.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/board_accessibility.h"
#include "app/board_widget.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "model/assist.h"
#include "model/rules.h"
#include "tests/app/shown_window.h"
#include "tests/support/board_fixtures.h"

namespace kavelt {
namespace {

// One event as a screen reader would have received it, with the texts of its object then.
struct Recorded {
  QAccessible::Event type;
  QObject* object;
  int child;
  QAccessible::Role role;
  QString name;
  QString description;
};

std::vector<Recorded>& Events() {
  static std::vector<Recorded> events;
  return events;
}

void RecordEvent(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  Events().push_back({event->type(), event->object(), event->child(),
                      iface != nullptr ? iface->role() : QAccessible::NoRole,
                      iface != nullptr ? iface->text(QAccessible::Name) : QString(),
                      iface != nullptr ? iface->text(QAccessible::Description) : QString()});
}

std::vector<Recorded> EventsOf(QAccessible::Event type) {
  std::vector<Recorded> out;
  std::copy_if(Events().begin(), Events().end(), std::back_inserter(out),
               [type](const Recorded& e) { return e.type == type; });
  return out;
}

int Child(int col, int row) {
  return row * 9 + col;
}

class AccessibilityTest : public testing::ShownWindowTest {
 protected:
  void SetUp() override {
    // As when a screen reader listens. Offscreen there is no accessibility bridge, so the
    // platform's accessibility is switched on directly, as Qt's own tests do.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    QAccessible::installUpdateHandler(&RecordEvent);
    ShownWindowTest::SetUp();
    table = QAccessible::queryAccessibleInterface(mainWindow->boardWidget());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    Settle();
  }

  void TearDown() override {
    mainWindow.reset();
    QAccessible::installUpdateHandler(nullptr);
    Events().clear();
  }

  // Serves what the last handler left queued, then forgets the events so far.
  void Settle() {
    QCoreApplication::processEvents();
    Events().clear();
  }

  QAccessibleInterface* cell(int col, int row) { return table->tableInterface()->cellAt(row, col); }
  QString name(int col, int row) { return cell(col, row)->text(QAccessible::Name); }
  QString state(int col, int row) { return cell(col, row)->text(QAccessible::Description); }

  void typeAt(int col, int row, char c) {
    boardWidget().selectCell(col, row);
    type(c);
  }
  // Clicks GET, which takes the keyboard focus, and gives the focus back to the board.
  void getAndBackToTheBoard() {
    click(mainWindow->getButton());
    ASSERT_TRUE(board().assistMode);
    boardWidget().setFocus();
  }

  QAccessibleInterface* table = nullptr;
};

TEST_F(AccessibilityTest, BoardIsANineByNineTableOfCellsThatKnowTheirPlace) {
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), "Sudoku board");
  EXPECT_FALSE(table->text(QAccessible::Description).isEmpty());
  QAccessibleTableInterface* t = table->tableInterface();
  EXPECT_EQ(t->rowCount(), 9);
  EXPECT_EQ(t->columnCount(), 9);
  ASSERT_EQ(table->childCount(), 81);
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      SCOPED_TRACE(::testing::Message() << col << ", " << row);
      QAccessibleInterface* c = t->cellAt(row, col);
      ASSERT_NE(c, nullptr);
      ASSERT_NE(c->tableCellInterface(), nullptr);
      EXPECT_EQ(c->role(), QAccessible::Cell);
      EXPECT_EQ(c->tableCellInterface()->rowIndex(), row);
      EXPECT_EQ(c->tableCellInterface()->columnIndex(), col);
      EXPECT_EQ(c->parent(), table);
      EXPECT_EQ(table->child(Child(col, row)), c);
      EXPECT_EQ(table->indexOfChild(c), Child(col, row));
      // The cell's place on the screen is the painted cell's; a point inside finds it again.
      const QRect r = c->rect();
      const QRect painted = boardWidget().cellRect(col, row);
      EXPECT_EQ(r.topLeft(), boardWidget().mapToGlobal(painted.topLeft() +
                                                       boardWidget().contentsRect().topLeft()));
      EXPECT_EQ(r.size(), QSize(boardWidget().colWidth(), boardWidget().rowHeight()));
      EXPECT_EQ(table->childAt(r.center().x(), r.center().y()), c);
    }
  }
  EXPECT_EQ(t->cellAt(9, 0), nullptr);
  EXPECT_EQ(table->child(81), nullptr);
}

TEST_F(AccessibilityTest, CellsSayWhatTheyShowAndWhatTheirColourMeans) {
  typePuzzle(testing::kExpertPuzzle);
  // Before GET a typed digit is part of the puzzle, and red only where it repeats.
  EXPECT_EQ(name(1, 0), "6");
  EXPECT_EQ(state(1, 0), "given");
  EXPECT_EQ(name(0, 0), "empty");
  EXPECT_EQ(state(0, 0), "");
  typeAt(0, 0, '6');
  EXPECT_EQ(name(0, 0), "6");
  EXPECT_EQ(state(0, 0), "conflict");
  EXPECT_EQ(state(1, 0), "conflict");
  press(Qt::Key_Backspace);
  EXPECT_EQ(name(0, 0), "empty");
  EXPECT_EQ(state(1, 0), "given");

  // Pencilled candidates are read in ascending order, whatever order they were typed in.
  mainWindow->memoModeBox()->setChecked(true);
  typeAt(2, 0, '8');
  for (char d : {'2', '9', '1'}) {
    type(d);
  }
  EXPECT_EQ(name(2, 0), "candidates 1, 2, 8, 9");
  EXPECT_EQ(state(2, 0), "");
  type('2');
  type('8');
  type('9');
  EXPECT_EQ(name(2, 0), "candidate 1");
  mainWindow->memoModeBox()->setChecked(false);

  getAndBackToTheBoard();
  // After GET the puzzle's digits stay given, empty cells show their computed candidates, and a
  // typed answer is right or wrong against the solution.
  EXPECT_EQ(state(1, 0), "given");
  const std::string list = CandidatesOf(board(), 0, 0).text();
  ASSERT_GE(list.size(), 2u);
  QString expected = QStringLiteral("candidates ");
  for (std::size_t i = 0; i < list.size(); ++i) {
    expected += (i > 0 ? ", " : "") + QString(QChar(list[i]));
  }
  EXPECT_EQ(name(0, 0), expected);

  const char right = board().solution[0][0][0];
  typeAt(0, 0, right);
  EXPECT_EQ(name(0, 0), QString(QChar(right)));
  EXPECT_EQ(state(0, 0), "right");
  const char solved = board().solution[8][0][0];
  const char wrong = solved == '9' ? '1' : static_cast<char>(solved + 1);
  typeAt(8, 0, wrong);
  ASSERT_NE(board().solution[8][0], std::string(1, wrong));
  EXPECT_EQ(name(8, 0), QString(QChar(wrong)));
  EXPECT_EQ(state(8, 0), "wrong");
  // Delete empties the digit: nothing large is shown, so nothing is judged.
  press(Qt::Key_Delete);
  EXPECT_EQ(name(8, 0), "empty");
  EXPECT_EQ(state(8, 0), "");
}

// The state word follows the painter's colour rule: with no solution of the puzzle on the board,
// answers after GET are judged as before it, by repetition only.
TEST_F(AccessibilityTest, AfterAFailedGetAnswersReadAsTheirColourShows) {
  // Column 0 holds 1..8 below (0, 0) and row 0 holds 9: (0, 0) has no candidate left.
  for (int r = 1; r <= 8; ++r) {
    typeAt(0, r, static_cast<char>('0' + r));
  }
  typeAt(1, 0, '9');
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->button(QMessageBox::Ok)->click();
    }
  });
  getAndBackToTheBoard();
  ASSERT_FALSE(board().solutionValid);
  typeAt(4, 4, '5');
  EXPECT_EQ(state(4, 4), "given");
  typeAt(4, 5, '5');
  EXPECT_EQ(state(4, 5), "conflict");
  EXPECT_EQ(state(4, 4), "conflict");
}

TEST_F(AccessibilityTest, FocusedCellFollowsTheArrowKeys) {
  ASSERT_EQ(QApplication::focusWidget(), mainWindow->boardWidget());
  ASSERT_NE(table->focusChild(), nullptr);
  EXPECT_EQ(table->focusChild(), cell(0, 0));
  EXPECT_TRUE(cell(0, 0)->state().focused);
  EXPECT_TRUE(cell(0, 0)->state().selected);

  press(Qt::Key_Right);
  press(Qt::Key_Down);
  EXPECT_EQ(table->focusChild(), cell(1, 1));
  EXPECT_TRUE(cell(1, 1)->state().focused);
  EXPECT_TRUE(cell(1, 1)->state().selected);
  EXPECT_FALSE(cell(0, 0)->state().selected);
  EXPECT_FALSE(cell(1, 0)->state().focused);
  EXPECT_EQ(table->tableInterface()->selectedCells(), QList<QAccessibleInterface*>{cell(1, 1)});

  // Each move: the old cell loses the selection, the new one gets it and the focus.
  struct Step {
    QAccessible::Event type;
    int child;
  };
  const Step steps[] = {
      {QAccessible::SelectionRemove, Child(0, 0)}, {QAccessible::SelectionAdd, Child(1, 0)},
      {QAccessible::Focus, Child(1, 0)},           {QAccessible::SelectionRemove, Child(1, 0)},
      {QAccessible::SelectionAdd, Child(1, 1)},    {QAccessible::Focus, Child(1, 1)}};
  ASSERT_EQ(Events().size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Events()[i].type, steps[i].type);
    EXPECT_EQ(Events()[i].object, mainWindow->boardWidget());
    EXPECT_EQ(Events()[i].child, steps[i].child);
    EXPECT_EQ(Events()[i].role, QAccessible::Cell);
  }

  // Away from the board the cell stays selected but has no focus; coming back, the focus lands
  // on the selected cell after the board's own.
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), mainWindow->getButton());
  EXPECT_EQ(table->focusChild(), nullptr);
  EXPECT_FALSE(cell(1, 1)->state().focused);
  EXPECT_TRUE(cell(1, 1)->state().selected);
  Settle();
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), mainWindow->boardWidget());
  QCoreApplication::processEvents();
  const std::vector<Recorded> focus = EventsOf(QAccessible::Focus);
  ASSERT_FALSE(focus.empty());
  EXPECT_EQ(focus.back().object, mainWindow->boardWidget());
  EXPECT_EQ(focus.back().child, Child(1, 1));
}

TEST_F(AccessibilityTest, TypingReportsTheCellsVerdictAndThePeersNewCandidates) {
  typePuzzle(testing::kExpertPuzzle);
  getAndBackToTheBoard();
  boardWidget().selectCell(0, 0);
  Settle();

  const char digit = board().solution[0][0][0];
  // The peers whose candidate lists lose the digit, and so their names.
  std::set<int> renamed = {Child(0, 0)};
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      if (!(c == 0 && r == 0) && InSameUnit(0, 0, c, r) && !board().digit(c, r) &&
          !board().fixed[c][r] && board().candidates[c][r].contains(digit - '0')) {
        renamed.insert(Child(c, r));
      }
    }
  }
  ASSERT_GT(renamed.size(), 1u);
  type(digit);
  QCoreApplication::processEvents();

  std::set<int> named;
  for (const Recorded& e : EventsOf(QAccessible::NameChanged)) {
    EXPECT_EQ(e.object, mainWindow->boardWidget());
    EXPECT_TRUE(named.insert(e.child).second) << "reported twice: " << e.child;
  }
  EXPECT_EQ(named, renamed);
  // The typed cell's verdict is reported once, with the final word: the board had settled.
  const std::vector<Recorded> described = EventsOf(QAccessible::DescriptionChanged);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].child, Child(0, 0));
  EXPECT_EQ(described[0].name, QString(QChar(digit)));
  EXPECT_EQ(described[0].description, "right");

  // Nothing changed, nothing reported: Enter in the last row moves and writes nothing.
  boardWidget().selectCell(4, 8);
  Settle();
  press(Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Events().empty());

  // CLR empties the board: every cell that showed something is renamed.
  Settle();
  click(mainWindow->clearButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(EventsOf(QAccessible::NameChanged).size(), 81u);
  for (int k = 0; k < 81; ++k) {
    EXPECT_EQ(name(k % 9, k / 9), "empty");
  }
}

TEST_F(AccessibilityTest, ControlsHaveSpokenNamesAndKeepTheirCaptions) {
  struct Control {
    QWidget* widget;
    QString caption;
    const char* name;
    bool described;
  };
  const Control controls[] = {
      {mainWindow->getButton(), "GET", "GET", true},
      {mainWindow->clearButton(), "CLR", "Clear board", true},
      {mainWindow->upTwiceButton(), "↑↑", "Move window up 200 pixels", false},
      {mainWindow->upButton(), "↑", "Move window up 100 pixels", false},
      {mainWindow->endButton(), "END", "Quit", true},
      {mainWindow->calculatorLayoutBox(), "Calculator layout", "Calculator layout", true},
      {mainWindow->memoModeBox(), "memoMode(ﾒﾓ)", "Memo mode", true},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(!iface->text(QAccessible::Description).isEmpty(), c.described);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(c.widget)->text(), c.caption);
  }
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(mainWindow.get());
  EXPECT_EQ(window->text(QAccessible::Name), "Kavelt");
  EXPECT_FALSE(window->text(QAccessible::Description).isEmpty());
  EXPECT_EQ(mainWindow->windowTitle(), "Kavelt");
}

// Opens a box through show, and checks from inside its event loop that it is an alert that
// carries its text, announced as such; then closes it.
void ExpectAlert(const std::function<void()>& show, const QString& text) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    seen = true;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
    const QString spoken = iface->text(QAccessible::Name) + "\n" +
                           iface->text(QAccessible::Description) + "\n" +
                           iface->text(QAccessible::Value);
    EXPECT_TRUE(spoken.contains(text)) << spoken.toStdString();
    const std::vector<Recorded> alerts = EventsOf(QAccessible::Alert);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(!alerts.empty() && alerts[0].object == box);
    box->button(QMessageBox::Ok)->click();
  });
  show();
  EXPECT_TRUE(seen);
}

TEST_F(AccessibilityTest, BothMessagesAreAnnouncedAsAlerts) {
  // Column 0 holds 1..8 below (0, 0) and row 0 holds 9: (0, 0) has no candidate left.
  for (int r = 1; r <= 8; ++r) {
    typeAt(0, r, static_cast<char>('0' + r));
  }
  typeAt(1, 0, '9');
  Settle();
  ExpectAlert([&] { click(mainWindow->getButton()); }, QString::fromUtf8(kUnsolvableMessage));
  Settle();
  ExpectAlert([] { ShowAlreadyRunning(); }, QStringLiteral("Already Running."));
}

}  // namespace
}  // namespace kavelt
