#pragma once

#include <QString>

#include "model/board.h"

namespace kavelt {

class BoardWidget;

// The board as assistive technology (a screen reader, through AT-SPI on Linux) sees it: a table
// of 9 rows and 9 columns whose cells say what they show and what their colour means. Nothing
// here changes what the board paints or how it handles keys.

// What a cell shows, as read out: its digit ("5"), its pencilled candidates in ascending order
// ("candidates 1, 2, 8, 9", "candidate 4") or "empty".
QString AccessibleCellName(const BoardState& board, int col, int row);

// What the colour of the cell's large digit says: "given" (black), "conflict" (red, repeated in
// its column, row or box), "right" (blue) or "wrong" (red against the solution). Empty for a cell
// that shows no large digit.
QString AccessibleCellState(const BoardState& board, int col, int row);

// Registers the table with Qt's accessibility (once per process) and lets the grid tell
// assistive technology when the keyboard focus comes to the board. Called by every board grid.
void AttachBoardAccessibility(BoardWidget& boardWidget);

// The selection moved from (fromCol, fromRow) to the grid's current cell: the old cell is no
// longer selected, the new one is, and it has the focus while the board has.
void AnnounceSelectionMoved(BoardWidget& boardWidget, int fromCol, int fromRow);

// The board's content may have changed. Once the running event handler has returned, every cell
// whose name or state word differs from what was last reported sends a name or description
// change, so a screen reader reads a typed digit's verdict and the candidates as they are kept.
void AnnounceContentChanged(BoardWidget& boardWidget);

}  // namespace kavelt
