/*
 * Draws the board, turns mouse and key input into selection moves, and passes changes on to the
 * accessibility code. Cell geometry rests on one pitch, the cell extent plus one grid pixel,
 * shared by painting, hit testing and partial updates. A key goes to the input handler first and
 * moves the selection only if not consumed, while changes to the board state come back through
 * cellWritten and repaintRequested, which schedule painting and an accessibility report.
 */
#include "app/board_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "app/board_accessibility.h"
#include "app/fonts.h"
#include "app/key_mapping.h"
#include "app/qt_canvas.h"
#include "view/cell_painter.h"
#include "view/colors.h"

namespace kavelt {

// The board state is held by reference and must outlive the widget.
BoardWidget::BoardWidget(BoardState& board, QWidget* parent) : QFrame(parent), board_(board) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setFont(TahomaFont(32));
  // Qt no longer clears the background before painting, so paintEvent has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  AttachBoardAccessibility(*this);
}

// Defined here, where QtCanvas is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
BoardWidget::~BoardWidget() = default;

void BoardWidget::setColWidth(int width) {
  // Keeping the extent at 0 or more also keeps the pitch at 1 or more, so cellAt never divides by
  // zero.
  colWidth_ = std::max(width, 0);
}

void BoardWidget::setRowHeight(int height) {
  rowHeight_ = std::max(height, 0);
}

QRect BoardWidget::cellRect(int col, int row) const {
  const int left = col * (colWidth_ + 1);
  const int top = row * (rowHeight_ + 1);
  // The two-point QRect includes its last point. With a width of 40, column 2 runs from 82 to 122,
  // where 122 is its grid line, and column 3 starts at 123.
  return QRect(QPoint(left, top), QPoint(left + colWidth_, top + rowHeight_));
}

QRect BoardWidget::cellArea(int col, int row) const {
  // With its grid lines: one pixel column to the right, one pixel row below.
  return cellRect(col, row).translated(contentsRect().topLeft());
}

bool BoardWidget::cellAt(const QPoint& pos, int& col, int& row) const {
  const QPoint client = pos - contentsRect().topLeft();
  // Tested before dividing because integer division rounds toward zero: with a pitch of 41, -3 /
  // 41 is 0 and a click on the frame would hit column 0.
  if (client.x() < 0 || client.y() < 0) {
    return false;
  }
  // A grid line counts as part of the cell before it: with a pitch of 41, x = 40 gives column 0
  // and x = 41 gives column 1.
  const int c = client.x() / (colWidth_ + 1);
  const int r = client.y() / (rowHeight_ + 1);
  if (c >= kBoardSize || r >= kBoardSize) {
    return false;
  }
  col = c;
  row = r;
  return true;
}

// The indices are not range-checked, so callers must pass 0 to 8. Selecting the current cell again
// neither repaints nor announces anything.
void BoardWidget::selectCell(int col, int row) {
  if (col == col_ && row == row_) {
    return;
  }
  updateCell(col_, row_);
  // The old position is kept for the announcement, which must come after both members hold the new
  // one.
  const int fromCol = std::exchange(col_, col);
  const int fromRow = std::exchange(row_, row);
  updateCell(col_, row_);
  AnnounceSelectionMoved(*this, fromCol, fromRow);
}

void BoardWidget::selectCol(int col) {
  selectCell(col, row_);
}

void BoardWidget::selectRow(int row) {
  selectCell(col_, row);
}

void BoardWidget::takeFocus() {
  QWidget::setFocus(Qt::OtherFocusReason);
}

void BoardWidget::updateCell(int col, int row) {
  const QRect r = cellRect(col, row);
  // Leaves out the grid lines, which look the same whether or not the cell is selected.
  update(QRect(r.left(), r.top(), colWidth_, rowHeight_).translated(contentsRect().topLeft()));
}

void BoardWidget::cellWritten(int col, int row) {
  updateCell(col, row);
  AnnounceContentChanged(*this);
}

void BoardWidget::repaintRequested() {
  update();
  AnnounceContentChanged(*this);
}

bool BoardWidget::event(QEvent* event) {
  // Tab and Shift+Tab reach the key handlers like every other key; the focus moves on only when
  // they let the key through.
  if (event->type() == QEvent::KeyPress) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
      // QWidget's own event handling would use Tab to move the focus, so the key is handed over
      // directly and the event ends here.
      keyPressEvent(keyEvent);
      return true;
    }
  }
  return QFrame::event(event);
}

void BoardWidget::keyPressEvent(QKeyEvent* event) {
  const KeyPress press = MapQtKey(event->key(), event->modifiers(), event->text());
  const bool consumed = input_ != nullptr && input_->keyDown(press.key);
  // The characters are typed even when the key-down was consumed.
  if (input_ != nullptr) {
    for (const char16_t unit : press.characters) {
      input_->characterTyped(unit);
    }
  }
  if (!consumed) {
    navigate(press.key, event->modifiers());
  }
  // Accepted even when nothing used the key, so it does not travel on to the parent widget.
  event->accept();
}

void BoardWidget::navigate(BoardKey key, Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  switch (key) {
    case BoardKey::kLeft:
      if (col_ > 0) {
        selectCol(col_ - 1);
      }
      break;
    case BoardKey::kRight:
      if (col_ + 1 < kBoardSize) {
        selectCol(col_ + 1);
      }
      break;
    case BoardKey::kUp:
      if (row_ > 0) {
        selectRow(row_ - 1);
      }
      break;
    case BoardKey::kDown:
      if (row_ + 1 < kBoardSize) {
        selectRow(row_ + 1);
      }
      break;
    case BoardKey::kHome:  // first column, with Ctrl the first cell
      selectCell(0, control ? 0 : row_);
      break;
    case BoardKey::kEnd:  // last column, with Ctrl the last cell
      selectCell(kBoardSize - 1, control ? kBoardSize - 1 : row_);
      break;
    case BoardKey::kPageUp:  // the whole board is one page
      selectRow(0);
      break;
    case BoardKey::kPageDown:
      selectRow(kBoardSize - 1);
      break;
    case BoardKey::kTab:
      // True moves the focus to the next widget, false (with Shift) to the previous one.
      focusNextPrevChild(!modifiers.testFlag(Qt::ShiftModifier));
      break;
    case BoardKey::kEnter:
    case BoardKey::kDelete:
    case BoardKey::kOther:
      break;
  }
}

void BoardWidget::mousePressEvent(QMouseEvent* event) {
  int c = 0;
  int r = 0;
  if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), c, r)) {
    selectCell(c, r);
  }
  QFrame::mousePressEvent(event);
}

void BoardWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  drawFrame(&painter);

  const QRect client = contentsRect();
  // Set after the frame is drawn, since the clip leaves out the frame; from here on cells cannot
  // paint over it.
  painter.setClipRegion(event->region().intersected(client));
  painter.translate(client.topLeft());

  // The view's own part: background beyond the cells, then a line after every column and row.
  painter.fillRect(QRect(QPoint(0, 0), client.size()), palette().color(QPalette::Base));
  const int boardWidth = kBoardSize * (colWidth_ + 1);
  const int boardHeight = kBoardSize * (rowHeight_ + 1);
  const QColor gridLine = ToQColor(kGridLineColor);
  for (int i = 0; i < kBoardSize; ++i) {
    painter.fillRect(QRect(i * (colWidth_ + 1) + colWidth_, 0, 1, boardHeight), gridLine);
    painter.fillRect(QRect(0, i * (rowHeight_ + 1) + rowHeight_, boardWidth, 1), gridLine);
  }

  // Every cell in the repainted area, row after row, each row from left to right, all on the
  // view's canvas.
  if (canvas_ == nullptr) {
    canvas_ = std::make_unique<QtCanvas>(painter, logicalDpiY());
  } else {
    canvas_->setPainter(painter);
  }
  for (int row = 0; row < kBoardSize; ++row) {
    for (int col = 0; col < kBoardSize; ++col) {
      // The event's region is in widget coordinates, hence cellArea here, while the translated
      // painter below takes cellRect.
      if (!event->region().intersects(cellArea(col, row))) {
        continue;
      }
      const QRect r = cellRect(col, row);
      // The right and bottom edges are the grid line's own coordinates: 0 to 40 for a first column
      // 40 pixels wide.
      const Rect rect{r.left(), r.top(), r.left() + colWidth_, r.top() + rowHeight_};
      PaintCell(board_, *this, *canvas_, col, row, rect, col == col_ && row == row_);
    }
  }
}

}  // namespace kavelt
