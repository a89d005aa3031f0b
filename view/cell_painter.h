#pragma once

#include "model/board.h"
#include "view/board_view.h"
#include "view/canvas.h"

namespace kavelt {

// Paints one cell from the board state: background, candidate mini-grid or large digit, and the
// thick box lines. Reads the state only.
void StringGrid1DrawCell(const BoardState& board, const BoardView& view, Canvas& canvas, int ACol,
                         int ARow, const Rect& cellRect, bool selected);

}  // namespace kavelt
