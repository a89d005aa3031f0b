#pragma once

namespace kavelt {

// What the key handlers and the cell painter need of the widget that shows the board.
class BoardView {
 public:
  virtual ~BoardView() = default;
  // The selected (current) cell.
  virtual int selectedCol() const = 0;
  virtual int selectedRow() const = 0;
  // Moves the selection to another row of the same column.
  virtual void selectRow(int row) = 0;
  // Later key events go to the board.
  virtual void takeFocus() = 0;
  // Height in pixels of every row.
  virtual int rowHeight() const = 0;
};

}  // namespace kavelt
