#include "view/cell_painter.h"

#include <string>

#include "model/rules.h"
#include "view/candidate_geometry.h"

namespace kavelt {

namespace {

// Cell texts and candidate digits are ASCII, so each byte is one UTF-16 code unit.
std::u16string ToUtf16(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

void PaintCandidates(const BoardState& board, Canvas& canvas, const std::string& list,
                     const Rect& cellRect) {
  canvas.setFontSize(board.candidateFontSize);
  canvas.setFontColor(kBlack);
  const CandidateGrid grid =
      CandidateGridOf(cellRect.Right - cellRect.Left, cellRect.Bottom - cellRect.Top);
  for (int Num = 1; Num <= 9; ++Num) {
    const char digit = static_cast<char>('0' + Num);
    if (list.find(digit) == std::string::npos) {
      continue;
    }
    const Rect candRect = CandidateSlot(cellRect, grid, Num, board.calculatorLayout);
    canvas.DrawText(std::u16string(1, static_cast<char16_t>(digit)), 1, candRect);
  }
}

}  // namespace

// An answer in assist mode is judged against the solution only while that solution completes
// the puzzle now on the board; otherwise it is judged as before GET, by the conflict rule.
DigitVerdict JudgeDigit(const BoardState& board, int col, int row) {
  const std::string& S = board.Cells(col, row);
  if (board.typedAnswer[col][row] && board.assistMode && board.solutionValid) {
    return S != board.solution[col][row] ? DigitVerdict::kWrong : DigitVerdict::kRight;
  }
  if (HasConflict(board, col, row)) {
    return DigitVerdict::kConflict;
  }
  return DigitVerdict::kGiven;
}

Color VerdictColor(DigitVerdict verdict) {
  switch (verdict) {
    case DigitVerdict::kRight:
      return kBlue;
    case DigitVerdict::kWrong:
    case DigitVerdict::kConflict:
      return kRed;
    case DigitVerdict::kGiven:
      break;
  }
  return kBlack;
}

bool ShowsCandidates(const BoardState& board, int col, int row) {
  return !board.candidates[col][row].empty() && !board.given[col][row];
}

namespace {

void PaintValue(const BoardState& board, const BoardView& view, Canvas& canvas, int col, int row,
                const Rect& cellRect) {
  const std::string& S = board.Cells(col, row);
  canvas.setFontSize(view.DefaultRowHeight() / 2);
  canvas.setFontColor(VerdictColor(JudgeDigit(board, col, row)));
  canvas.setBrushClear();
  canvas.DrawText(ToUtf16(S), static_cast<int>(S.size()), cellRect);
}

// The outline of the board and of its nine boxes, 3 pixels wide.
void PaintBoxLines(Canvas& canvas, int col, int row, const Rect& r) {
  canvas.setPenColor(kBlack);
  if (col % 3 == 0) {
    canvas.setPenWidth(3);
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Left, r.Bottom);
  }
  if (row % 3 == 0) {
    canvas.setPenWidth(3);
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
  }
  if (col == 8) {
    canvas.setPenWidth(3);
    canvas.MoveTo(r.Right, r.Top);
    canvas.LineTo(r.Right, r.Bottom);
  }
  if (row == 8) {
    canvas.setPenWidth(3);
    canvas.MoveTo(r.Left, r.Bottom);
    canvas.LineTo(r.Right, r.Bottom);
  }
}

}  // namespace

void paintCell(const BoardState& board, const BoardView& view, Canvas& canvas, int col, int row,
               const Rect& cellRect, bool selected) {
  if (view.EditorMode()) {
    return;
  }
  const Rect r = cellRect;
  canvas.setBrushColor(selected ? kSelectionColor : kWhite);
  canvas.FillRect(r);

  if (ShowsCandidates(board, col, row)) {
    PaintCandidates(board, canvas, board.candidates[col][row], r);
  } else {
    PaintValue(board, view, canvas, col, row, r);
  }

  PaintBoxLines(canvas, col, row, r);
}

}  // namespace kavelt
