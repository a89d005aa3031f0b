#pragma once

#include "model/board.h"
#include "view/board_view.h"
#include "view/canvas.h"

namespace kavelt {

// Candidates are drawn in this size, in points, whatever the size of the cells.
inline constexpr int kCandidateFontPoints = 15;

// What the colour of a cell's large digit says. Black: a digit of the puzzle (before the first
// GET every typed digit counts as one). Red: a digit that repeats in its column, row or box.
// In assist mode, while the last GET's solution completes the puzzle on the board, a typed answer
// is blue when it agrees with the cell's solution and red when it does not.
enum class DigitVerdict { kGiven, kConflict, kRight, kWrong };

// The verdict on the cell's text, and so the colour its large digit is painted in. Decided here
// only, for the painter and for everything else that tells the user what the colours say.
DigitVerdict JudgeDigit(const BoardState& board, int col, int row);
Color VerdictColor(DigitVerdict verdict);

// True when the cell shows its candidate list in the mini-grid, false when it shows its text in
// large type.
bool ShowsCandidates(const BoardState& board, int col, int row);

// Paints one cell from the board state: background, candidate mini-grid or large digit, and the
// thick box lines. Reads the state only; the large digit is half the view's row height high.
void PaintCell(const BoardState& board, const BoardView& view, Canvas& canvas, int col, int row,
               const Rect& cellRect, bool selected);

}  // namespace kavelt
