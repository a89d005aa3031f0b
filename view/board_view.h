#pragma once

namespace kavelt {

// What the key handlers and the cell painter need of the widget that shows the board.
class BoardView {
 public:
  virtual ~BoardView() = default;
  // The selected (current) cell.
  virtual int Col() const = 0;
  virtual int Row() const = 0;
  virtual int ColCount() const = 0;
  virtual int RowCount() const = 0;
  // Moves the selection to another row of the same column; the select-cell handler runs first.
  virtual void setRow(int row) = 0;
  // Later key events go to the board.
  virtual void setFocus() = 0;
  // Scroll so that the first column / first row is the first one visible.
  virtual void scrollToFirstColumn() = 0;
  virtual void scrollToFirstRow() = 0;
  // In-place editing state; a view without an editor always answers false.
  virtual bool EditorMode() const = 0;
  // Height in pixels of every row.
  virtual int DefaultRowHeight() const = 0;
};

}  // namespace kavelt
