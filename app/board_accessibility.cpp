/*
 * Presents the sudoku board to assistive technology as a Qt accessible table with one child per
 * cell. Qt asks BoardFactory for the table when an interface for the board is first wanted, and
 * the table makes its cell interfaces on demand and deletes them with itself. Texts are computed
 * from the live BoardState at each query, while the table keeps a copy of what it last reported so
 * that only differences are sent. Selection moves are announced at once; content changes and
 * focus-in go through zero-length timers, so they are read after the current event is done.
 */
#include "app/board_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <array>

#include "app/board_widget.h"
#include "view/cell_painter.h"

namespace kavelt {

// The candidates test comes first, so a cell that shows its pencil marks is never read as "empty"
// although it may hold no digit.
QString AccessibleCellName(const BoardState& board, int col, int row) {
  if (ShowsCandidates(board, col, row)) {
    // Every candidate has its own slot in the mini-grid, so the order it was pencilled in does not
    // show: the digits are read in ascending order.
    QStringList parts;
    for (const Digit digit : board.candidates[col][row]) {
      parts << QString::number(digit);
    }
    // The plural depends on the count alone: a lone 4 reads "candidate 4", while 1 and 2 read
    // "candidates 1, 2".
    return (parts.size() == 1 ? QStringLiteral("candidate ") : QStringLiteral("candidates ")) +
           parts.join(QStringLiteral(", "));
  }
  const CellDigit digit = board.digit(col, row);
  return digit ? QString::number(*digit) : QStringLiteral("empty");
}

// The state word is delivered as the cell's description, apart from its name, so a verdict can
// change and be reported while the digit stays the same.
QString AccessibleCellState(const BoardState& board, int col, int row) {
  if (ShowsCandidates(board, col, row) || !board.digit(col, row)) {
    return {};
  }
  switch (JudgeDigit(board, col, row)) {
    case DigitVerdict::kGiven:
      return QStringLiteral("given");
    case DigitVerdict::kConflict:
      return QStringLiteral("conflict");
    case DigitVerdict::kRight:
      return QStringLiteral("right");
    case DigitVerdict::kWrong:
      return QStringLiteral("wrong");
  }
  // Reached only if the verdict is none of the enumerators above. The switch has no default, which
  // lets a compiler warn when a new verdict is added without a word for it.
  return {};
}

namespace {

constexpr int kCellCount = kBoardSize * kBoardSize;

// Children of the table are numbered row by row, as assistive technology numbers table cells.
int ChildIndex(int col, int row) {
  // With 9 columns, column 3 of row 2 gets 2 * 9 + 3 = 21. The table's child() undoes this with 21
  // % 9 = 3 and 21 / 9 = 2, so the two must change together.
  return row * kBoardSize + col;
}

class BoardTableAccessible;

// One cell of the board. Cells are not objects of their own: each interface is made when first
// asked for, registered with Qt so that it has an identity on the accessibility bus, and deleted
// with the table.
class BoardCellAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
 public:
  BoardCellAccessible(BoardWidget* boardWidget, int col, int row)
      : boardWidget_(boardWidget), col_(col), row_(row) {}

  // The guarded pointer turns null when the widget is destroyed, so an interface that a client
  // still holds reports itself invalid instead of reaching into a dead widget.
  bool isValid() const override { return !boardWidget_.isNull(); }
  // There is no QObject behind a cell, which is why events about cells are sent on the board
  // widget with a child index.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    // The native window belongs to the top-level widget, not to the board; the handle is null
    // until that window has been created.
    return boardWidget_ ? boardWidget_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!boardWidget_) {
      return {};
    }
    switch (t) {
      case QAccessible::Name:
        return AccessibleCellName(boardWidget_->board(), col_, row_);
      case QAccessible::Description:
        return AccessibleCellState(boardWidget_->board(), col_, row_);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!boardWidget_) {
      return {};
    }
    // cellRect counts from inside the frame, so the contents offset is added before mapping to the
    // screen. With 40-pixel columns and a 2-pixel frame, column 1 starts at 41 + 2 = 43 in the
    // widget. The size comes from the column width and row height because r itself is one pixel
    // larger each way, for the grid lines.
    const QRect r = boardWidget_->cellRect(col_, row_);
    const QPoint topLeft =
        boardWidget_->mapToGlobal(r.topLeft() + boardWidget_->contentsRect().topLeft());
    return QRect(topLeft, QSize(boardWidget_->colWidth(), boardWidget_->rowHeight()));
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!boardWidget_) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.selectable = true;
    // The selected cell carries the focus only while the board widget has it; the selection itself
    // remains when the focus is elsewhere.
    if (isSelected()) {
      s.selected = true;
      s.focused = boardWidget_->hasFocus();
    }
    s.invisible = !boardWidget_->isVisible();
    return s;
  }

  // Qt finds the table cell and action sides of the object through this call. The casts matter:
  // with several base classes each side lies at its own address, and a bare this returned as void*
  // would be read as the wrong type.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface) {
      return static_cast<QAccessibleTableCellInterface*>(this);
    }
    if (t == QAccessible::ActionInterface) {
      return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override {
    return boardWidget_ && boardWidget_->selectedCol() == col_ &&
           boardWidget_->selectedRow() == row_;
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override {
    // Qt caches the interface of a widget, so repeated calls give the same table object.
    // indexOfChild relies on that when it compares this result with itself.
    return boardWidget_ ? QAccessible::queryAccessibleInterface(boardWidget_.data()) : nullptr;
  }

  // QAccessibleActionInterface: focusing a cell selects it, as a click does.
  QStringList actionNames() const override { return {setFocusAction()}; }
  void doAction(const QString& actionName) override {
    if (boardWidget_ && actionName == setFocusAction()) {
      // The cell is selected before the focus is requested, so whatever reacts to the focus change
      // already finds this cell as the current one. Other action names are ignored.
      boardWidget_->selectCell(col_, row_);
      boardWidget_->setFocus();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<BoardWidget> boardWidget_;
  int col_;
  int row_;
};

class BoardTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit BoardTableAccessible(BoardWidget* boardWidget)
      : QAccessibleWidget(boardWidget, QAccessible::Table) {
    // Zero marks a cell whose interface has not been made yet; the destructor skips those.
    ids_.fill(0);
    // The texts at construction are the baseline for later comparisons, so nothing is reported for
    // the content the table starts with.
    rememberTexts();
  }

  // Registered interfaces belong to Qt's cache, which would keep them after the table is gone.
  // Deleting by id both removes the entry and destroys the cell object.
  ~BoardTableAccessible() override {
    for (QAccessible::Id id : ids_) {
      if (id != 0) {
        QAccessible::deleteAccessibleInterface(id);
      }
    }
  }

  // The cast needs no check because BoardFactory builds this table only for an object that it has
  // found to be a BoardWidget.
  BoardWidget* boardWidget() const { return static_cast<BoardWidget*>(widget()); }

  QAccessibleInterface* cell(int col, int row) const {
    if (col < 0 || col >= kBoardSize || row < 0 || row >= kBoardSize) {
      return nullptr;
    }
    // A reference into the id array, so that registering below fills the slot and the next call
    // returns the same interface. Clients can then recognise a cell by its identity.
    QAccessible::Id& id = ids_[ChildIndex(col, row)];
    if (id == 0) {
      id = QAccessible::registerAccessibleInterface(
          new BoardCellAccessible(boardWidget(), col, row));
    }
    return QAccessible::accessibleInterface(id);
  }

  // QAccessibleInterface
  int childCount() const override { return kCellCount; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= kCellCount) {
      return nullptr;
    }
    return cell(index % kBoardSize, index / kBoardSize);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The cast is needed only because tableCellInterface() is not a const method; the child is not
    // modified.
    auto* iface = const_cast<QAccessibleInterface*>(child);
    QAccessibleTableCellInterface* c = iface != nullptr ? iface->tableCellInterface() : nullptr;
    // Refuses a null child, an interface that is no table cell, and a cell that belongs to another
    // board's table.
    if (c == nullptr || c->table() != this) {
      return -1;
    }
    return ChildIndex(c->columnIndex(), c->rowIndex());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    int c = 0;
    int r = 0;
    // The point arrives in screen coordinates. A point on the frame or past the last cells has no
    // child.
    if (!boardWidget()->cellAt(boardWidget()->mapFromGlobal(QPoint(x, y)), c, r)) {
      return nullptr;
    }
    return cell(c, r);
  }
  QAccessibleInterface* focusChild() const override {
    return boardWidget()->hasFocus()
               ? cell(boardWidget()->selectedCol(), boardWidget()->selectedRow())
               : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) {
      return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }

  // QAccessibleTableInterface. One cell, the current one, is selected at a time; rows and
  // columns are never selected as a whole.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Qt passes the row first, whereas cell() takes the column first.
  QAccessibleInterface* cellAt(int row, int column) const override { return cell(column, row); }
  // The board has a current cell at all times, so the count is fixed and selectedCells() returns
  // exactly that one.
  int selectedCellCount() const override { return 1; }
  QList<QAccessibleInterface*> selectedCells() const override {
    return {cell(boardWidget()->selectedCol(), boardWidget()->selectedRow())};
  }
  QString columnDescription(int column) const override {
    return QStringLiteral("column %1").arg(column + 1);
  }
  QString rowDescription(int row) const override { return QStringLiteral("row %1").arg(row + 1); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return kBoardSize; }
  int rowCount() const override { return kBoardSize; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // Returning false tells the client that the request was not carried out; the selection moves by
  // way of a cell's focus action instead.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // Sends a name change for every cell whose name differs from the one last reported, and a
  // description change for every changed state word.
  void reportChangedCells() {
    const BoardState& board = boardWidget()->board();
    // The whole board is compared because one digit can alter the verdict of others: a second 5 in
    // a row can turn the first one into a conflict as well.
    for (int row = 0; row < kBoardSize; ++row) {
      for (int col = 0; col < kBoardSize; ++col) {
        const int index = ChildIndex(col, row);
        const QString name = AccessibleCellName(board, col, row);
        const QString state = AccessibleCellState(board, col, row);
        if (name != names_[index]) {
          // The stored text is updated before the event goes out, so a nested report during
          // delivery would not send the same change again.
          names_[index] = name;
          send(QAccessible::NameChanged, index);
        }
        if (state != states_[index]) {
          states_[index] = state;
          send(QAccessible::DescriptionChanged, index);
        }
      }
    }
  }

  void send(QAccessible::Event type, int index) {
    QAccessibleEvent event(boardWidget(), type);
    // Qt resolves the index through child(), which makes the cell's interface if nobody has asked
    // for it before.
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
  }

  // True from the moment a report is scheduled until its timer runs; further content changes in
  // between join that report.
  bool reportPending = false;

 private:
  void rememberTexts() {
    for (int row = 0; row < kBoardSize; ++row) {
      for (int col = 0; col < kBoardSize; ++col) {
        names_[ChildIndex(col, row)] = AccessibleCellName(boardWidget()->board(), col, row);
        states_[ChildIndex(col, row)] = AccessibleCellState(boardWidget()->board(), col, row);
      }
    }
  }

  // Mutable because the const lookup in cell() registers interfaces on first use.
  mutable std::array<QAccessible::Id, kCellCount> ids_;
  std::array<QString, kCellCount> names_;
  std::array<QString, kCellCount> states_;
};

// Qt calls this for objects of every class, so other objects must yield null to let it try
// elsewhere. Qt takes ownership of the returned table.
QAccessibleInterface* BoardFactory(const QString& /*key*/, QObject* object) {
  if (auto* boardWidget = qobject_cast<BoardWidget*>(object)) {
    return new BoardTableAccessible(boardWidget);
  }
  return nullptr;
}

// The board's table, when assistive technology is listening.
BoardTableAccessible* ActiveTable(BoardWidget& boardWidget) {
  // Checked first because the query below would otherwise build a table, and compute its 81 pairs
  // of texts, with nobody listening.
  if (!QAccessible::isActive()) {
    return nullptr;
  }
  return dynamic_cast<BoardTableAccessible*>(QAccessible::queryAccessibleInterface(&boardWidget));
}

void AnnounceFocusedCell(BoardWidget& boardWidget) {
  // Without the focus test, a selection moved from elsewhere would pull the screen reader away
  // from the widget that really has the keyboard.
  if (BoardTableAccessible* table = ActiveTable(boardWidget);
      table != nullptr && boardWidget.hasFocus()) {
    table->send(QAccessible::Focus,
                ChildIndex(boardWidget.selectedCol(), boardWidget.selectedRow()));
  }
}

// When the board gets the keyboard focus, Qt reports the focus on the board as a whole after the
// focus-in event; the selected cell's focus is reported once that is done, so that a screen
// reader lands on the cell.
class FocusWatcher : public QObject {
 public:
  // The board is the parent, so the watcher lives exactly as long as the reference it holds stays
  // valid.
  explicit FocusWatcher(BoardWidget& boardWidget)
      : QObject(&boardWidget), boardWidget_(boardWidget) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &boardWidget_ && event->type() == QEvent::FocusIn) {
      // Passing the board as the timer's context drops the call if the board is destroyed before
      // it fires, which keeps the captured pointer valid.
      QTimer::singleShot(0, &boardWidget_,
                         [boardWidget = &boardWidget_] { AnnounceFocusedCell(*boardWidget); });
    }
    // The event is only observed; returning true would keep the focus-in from the board.
    return false;
  }

 private:
  BoardWidget& boardWidget_;
};

}  // namespace

void AttachBoardAccessibility(BoardWidget& boardWidget) {
  // A function-local static runs its initialiser once, however many boards are made, while the
  // filter below is installed for each board.
  static const bool installed = [] {
    QAccessible::installFactory(&BoardFactory);
    return true;
  }();
  (void)installed;
  boardWidget.installEventFilter(new FocusWatcher(boardWidget));
}

// Must be called after the grid has stored its new selection, since the new cell is read from the
// grid and only the old one is passed in.
void AnnounceSelectionMoved(BoardWidget& boardWidget, int fromCol, int fromRow) {
  BoardTableAccessible* table = ActiveTable(boardWidget);
  if (table == nullptr) {
    return;
  }
  table->send(QAccessible::SelectionRemove, ChildIndex(fromCol, fromRow));
  table->send(QAccessible::SelectionAdd,
              ChildIndex(boardWidget.selectedCol(), boardWidget.selectedRow()));
  AnnounceFocusedCell(boardWidget);
}

void AnnounceContentChanged(BoardWidget& boardWidget) {
  BoardTableAccessible* table = ActiveTable(boardWidget);
  // Filling many cells in one handler calls this once per cell, but only the first call starts a
  // timer and a single comparison covers them all.
  if (table == nullptr || table->reportPending) {
    return;
  }
  table->reportPending = true;
  QTimer::singleShot(0, &boardWidget, [target = &boardWidget] {
    // The table is looked up again instead of being captured, because it could have been deleted
    // since the timer was started.
    auto* t = dynamic_cast<BoardTableAccessible*>(QAccessible::queryAccessibleInterface(target));
    if (t != nullptr) {
      // Cleared even when nobody listens any more; otherwise the flag would stay set and block
      // each later report.
      t->reportPending = false;
      if (QAccessible::isActive()) {
        t->reportChangedCells();
      }
    }
  });
}

}  // namespace kavelt
