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

namespace kavelt {

namespace {

// Colour of the 1-pixel lines between the cells.
const QColor kGridLineColor(192, 192, 192);

}  // namespace

BoardWidget::BoardWidget(BoardState& board, QWidget* parent) : QFrame(parent), board_(board) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setFont(TahomaFont(32));
  setAttribute(Qt::WA_OpaquePaintEvent);
  AttachBoardAccessibility(*this);
}

BoardWidget::~BoardWidget() = default;

void BoardWidget::setDefaultColWidth(int width) {
  colWidth_ = std::max(width, 0);
}

void BoardWidget::setDefaultRowHeight(int height) {
  rowHeight_ = std::max(height, 0);
}

QRect BoardWidget::cellRect(int col, int row) const {
  const int left = col * (colWidth_ + 1);
  const int top = row * (rowHeight_ + 1);
  return QRect(QPoint(left, top), QPoint(left + colWidth_, top + rowHeight_));
}

QRect BoardWidget::cellArea(int col, int row) const {
  // With its grid lines: one pixel column to the right, one pixel row below.
  return cellRect(col, row).translated(contentsRect().topLeft());
}

bool BoardWidget::cellAt(const QPoint& pos, int& col, int& row) const {
  const QPoint client = pos - contentsRect().topLeft();
  if (client.x() < 0 || client.y() < 0) {
    return false;
  }
  const int c = client.x() / (colWidth_ + 1);
  const int r = client.y() / (rowHeight_ + 1);
  if (c >= kBoardSize || r >= kBoardSize) {
    return false;
  }
  col = c;
  row = r;
  return true;
}

void BoardWidget::selectCell(int col, int row) {
  bool canSelect = true;
  if (input_ != nullptr) {
    input_->selectingCell(col, row, canSelect);
  }
  if (!canSelect || (col == col_ && row == row_)) {
    return;
  }
  updateCell(col_, row_);
  const int fromCol = std::exchange(col_, col);
  const int fromRow = std::exchange(row_, row);
  updateCell(col_, row_);
  AnnounceSelectionMoved(*this, fromCol, fromRow);
}

void BoardWidget::setCol(int col) {
  selectCell(col, row_);
}

void BoardWidget::setRow(int row) {
  selectCell(col_, row);
}

void BoardWidget::setFocus() {
  QWidget::setFocus(Qt::OtherFocusReason);
}

void BoardWidget::updateCell(int col, int row) {
  const QRect r = cellRect(col, row);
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
      keyPressEvent(keyEvent);
      return true;
    }
  }
  return QFrame::event(event);
}

void BoardWidget::keyPressEvent(QKeyEvent* event) {
  const WindowsKey key = MapQtKey(event->key(), event->modifiers(), event->text());
  std::uint16_t virtualKey = key.virtualKey;
  if (input_ != nullptr && virtualKey != 0) {
    input_->keyDown(virtualKey);
  }
  // The character events follow the key-down even when it was swallowed, as on Windows.
  for (char16_t unit : key.characters) {
    if (input_ != nullptr) {
      input_->characterTyped(unit);
    }
  }
  if (virtualKey != 0) {
    navigate(virtualKey, event->modifiers());
  }
  event->accept();
}

void BoardWidget::navigate(std::uint16_t virtualKey, Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  switch (virtualKey) {
    case kVkLeft:
      if (col_ > 0) {
        setCol(col_ - 1);
      }
      break;
    case kVkRight:
      if (col_ + 1 < ColCount()) {
        setCol(col_ + 1);
      }
      break;
    case kVkUp:
      if (row_ > 0) {
        setRow(row_ - 1);
      }
      break;
    case kVkDown:
      if (row_ + 1 < RowCount()) {
        setRow(row_ + 1);
      }
      break;
    case 36:  // Home: first column, with Ctrl the first cell
      selectCell(0, control ? 0 : row_);
      break;
    case 35:  // End: last column, with Ctrl the last cell
      selectCell(ColCount() - 1, control ? RowCount() - 1 : row_);
      break;
    case 33:  // Page Up: the whole board is one page
      setRow(0);
      break;
    case 34:  // Page Down
      setRow(RowCount() - 1);
      break;
    case kVkTab:
      focusNextPrevChild(!modifiers.testFlag(Qt::ShiftModifier));
      break;
    default:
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
  painter.setClipRegion(event->region().intersected(client));
  painter.translate(client.topLeft());

  // The view's own part: background beyond the cells, then a line after every column and row.
  painter.fillRect(QRect(QPoint(0, 0), client.size()), palette().color(QPalette::Base));
  const int boardWidth = kBoardSize * (colWidth_ + 1);
  const int boardHeight = kBoardSize * (rowHeight_ + 1);
  for (int i = 0; i < kBoardSize; ++i) {
    painter.fillRect(QRect(i * (colWidth_ + 1) + colWidth_, 0, 1, boardHeight), kGridLineColor);
    painter.fillRect(QRect(0, i * (rowHeight_ + 1) + rowHeight_, boardWidth, 1), kGridLineColor);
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
      if (!event->region().intersects(cellArea(col, row))) {
        continue;
      }
      const QRect r = cellRect(col, row);
      const Rect rect{r.left(), r.top(), r.left() + colWidth_, r.top() + rowHeight_};
      paintCell(board_, *this, *canvas_, col, row, rect, col == col_ && row == row_);
    }
  }
}

}  // namespace kavelt
