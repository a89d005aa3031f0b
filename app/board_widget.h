#pragma once

#include <QFrame>
#include <QRect>
#include <memory>

#include "model/board.h"
#include "view/board_input.h"
#include "view/board_view.h"

namespace kavelt {

class QtCanvas;

// The board view: 9 x 9 cells of one column width and one row height, a 1-pixel grid line after
// every column and every row, and one selected cell. Every cell is painted by the cell painter;
// keys go to the board's key handlers first and only then to the view's own navigation (arrow
// keys, Home/End, Page Up/Down, Tab). There is no in-place editor and no scroll bar: the window
// sizes the cells so that the whole board is always visible.
class BoardWidget : public QFrame, public BoardView, public BoardObserver {
  Q_OBJECT

 public:
  BoardWidget(BoardState& board, QWidget* parent = nullptr);
  ~BoardWidget() override;

  const BoardState& board() const { return board_; }

  // The key and check-box handlers; set once by the window before any event.
  void setInput(BoardInput* input) { input_ = input; }

  // Extents in pixels; a negative extent is taken as 0.
  void setColWidth(int width);
  void setRowHeight(int height);
  int colWidth() const { return colWidth_; }

  // Moves the selection to another column of the same row.
  void selectCol(int col);
  // Moves the selection to (col, row).
  void selectCell(int col, int row);
  // The cell's rectangle in the view's client coordinates: the first pixel column and row of the
  // cell, and the first ones after it, where its grid lines lie.
  QRect cellRect(int col, int row) const;
  // The cell under a point in widget coordinates; false beyond the last cells.
  bool cellAt(const QPoint& pos, int& col, int& row) const;

  // BoardView
  int selectedCol() const override { return col_; }
  int selectedRow() const override { return row_; }
  void selectRow(int row) override;
  void takeFocus() override;
  int rowHeight() const override { return rowHeight_; }

  // BoardObserver
  void cellWritten(int col, int row) override;
  void repaintRequested() override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Moves the selection (or the focus, for Tab) for a key that the handlers let through.
  void navigate(BoardKey key, Qt::KeyboardModifiers modifiers);
  // The cell's area in widget coordinates, with its grid lines.
  QRect cellArea(int col, int row) const;
  void updateCell(int col, int row);

  BoardState& board_;
  BoardInput* input_ = nullptr;
  int col_ = 0;
  int row_ = 0;
  int colWidth_ = 0;
  int rowHeight_ = 0;
  // The view's one canvas: its settings carry over from cell to cell and from one repaint to
  // the next. Made at the first repaint.
  std::unique_ptr<QtCanvas> canvas_;
};

}  // namespace kavelt
