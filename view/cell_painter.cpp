/*
 * Paints a board cell in layers: background, then either candidates or one large digit, and box
 * lines last so that they lie on top. The digit's colour comes from a verdict that is reached
 * without touching the canvas. Canvas settings carry over between calls, so the order of the steps
 * matters.
 */
#include "view/cell_painter.h"

#include <string>

#include "model/rules.h"
#include "view/candidate_geometry.h"
#include "view/colors.h"

namespace kavelt {

namespace {

char16_t DigitCharacter(Digit digit) {
  return static_cast<char16_t>(DigitChar(digit));
}

void PaintCandidates(const BoardState& board, Canvas& canvas, const DigitSet& candidates,
                     const Rect& cellRect) {
  canvas.setFontSize(kCandidateFontPoints);
  canvas.setFontColor(kCandidateColor);
  // The grid depends on the cell's size alone, so one computation serves all its candidates. The
  // brush is still solid in the cell's background colour, which is what fills behind the glyphs.
  const CandidateGrid grid =
      CandidateGridOf(cellRect.right - cellRect.left, cellRect.bottom - cellRect.top);
  for (const Digit digit : candidates) {
    const Rect candidateRect = CandidateSlot(cellRect, grid, digit, board.calculatorLayout);
    canvas.drawText(std::u16string(1, DigitCharacter(digit)), 1, candidateRect);
  }
}

}  // namespace

// An answer in assist mode is judged against the solution only while that solution completes
// the puzzle now on the board; otherwise it is judged as before GET, by the conflict rule.
DigitVerdict JudgeDigit(const BoardState& board, int col, int row) {
  if (board.typedAnswer[col][row] && board.assistMode && board.solutionValid) {
    // Returning before the conflict test means an answer that matches the solution stays kRight
    // even if its digit repeats elsewhere.
    return board.cellText(col, row) != board.solution[col][row] ? DigitVerdict::kWrong
                                                                : DigitVerdict::kRight;
  }
  if (HasConflict(board, col, row)) {
    return DigitVerdict::kConflict;
  }
  return DigitVerdict::kGiven;
}

Color VerdictColor(DigitVerdict verdict) {
  switch (verdict) {
    case DigitVerdict::kRight:
      return kRightAnswerColor;
    case DigitVerdict::kWrong:
      return kWrongAnswerColor;
    case DigitVerdict::kConflict:
      return kConflictDigitColor;
    case DigitVerdict::kGiven:
      break;
  }
  return kGivenDigitColor;
}

bool ShowsCandidates(const BoardState& board, int col, int row) {
  // A fixed cell shows its text even when its candidate set is not empty.
  return !board.candidates[col][row].empty() && !board.fixed[col][row];
}

namespace {

void PaintValue(const BoardState& board, const BoardView& view, Canvas& canvas, int col, int row,
                const Rect& cellRect) {
  const CellDigit digit = board.digit(col, row);
  canvas.setFontSize(view.rowHeight() / 2);
  canvas.setFontColor(VerdictColor(JudgeDigit(board, col, row)));
  // Drops the solid brush so that the text leaves the background as painted; the next PaintCell
  // makes it solid again through setBrushColor.
  canvas.setBrushClear();
  // An empty cell passes a count of 0, which draws nothing.
  canvas.drawText(digit ? std::u16string(1, DigitCharacter(*digit)) : std::u16string(),
                  digit ? 1 : 0, cellRect);
}

// The outline of the board and of its nine boxes, 3 pixels wide.
void PaintBoxLines(Canvas& canvas, int col, int row, const Rect& r) {
  canvas.setPenColor(kBoxLineColor);
  // Columns 0, 3 and 6 draw their left edge, so each inner box line is drawn by one cell only. The
  // pen is centred on the edge, so part of the line falls in the neighbouring cell.
  if (col % 3 == 0) {
    canvas.setPenWidth(3);
    canvas.moveTo(r.left, r.top);
    canvas.lineTo(r.left, r.bottom);
  }
  if (row % 3 == 0) {
    canvas.setPenWidth(3);
    canvas.moveTo(r.left, r.top);
    canvas.lineTo(r.right, r.top);
  }
  // The last column has no neighbour to draw its right edge, so it closes the outline itself.
  if (col == 8) {
    canvas.setPenWidth(3);
    canvas.moveTo(r.right, r.top);
    canvas.lineTo(r.right, r.bottom);
  }
  if (row == 8) {
    canvas.setPenWidth(3);
    canvas.moveTo(r.left, r.bottom);
    canvas.lineTo(r.right, r.bottom);
  }
}

}  // namespace

void PaintCell(const BoardState& board, const BoardView& view, Canvas& canvas, int col, int row,
               const Rect& cellRect, bool selected) {
  const Rect r = cellRect;
  canvas.setBrushColor(selected ? kSelectedBackgroundColor : kCellBackgroundColor);
  canvas.fillRect(r);

  if (ShowsCandidates(board, col, row)) {
    PaintCandidates(board, canvas, board.candidates[col][row], r);
  } else {
    PaintValue(board, view, canvas, col, row, r);
  }

  PaintBoxLines(canvas, col, row, r);
}

}  // namespace kavelt
