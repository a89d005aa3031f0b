/*
 * Runs PaintCell on a canvas that records instead of drawing, and compares the recorded fills,
 * texts and lines with expected values. Tests set the fields of a BoardState directly, paint one
 * cell into a given rectangle and read positions, font sizes, colours and brush state from the
 * resulting picture. The first tests pin down where candidates go, the middle ones which colour
 * and size a cell's content gets, and the later ones the box lines. The last test paints cells in
 * pairs on one canvas, because settings such as brush and font outlive a single call.
 */
#include "view/cell_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/board.h"
#include "tests/support/painter_fakes.h"
#include "view/colors.h"

namespace kavelt {
namespace {

using testing::FakeBoardView;
using testing::LineOp;
using testing::Picture;
using testing::RecordingCanvas;
using testing::TextOp;

// GoogleTest builds a new fixture for every test, so nothing carries over between tests. Within a
// test the board, view and canvas are shared by all calls, so a loop must reset whatever an
// earlier round changed.
class CellPainterTest : public ::testing::Test {
 protected:
  Picture Paint(int col, int row, const Rect& r, bool selected = false) {
    // Clearing first makes the picture hold the operations of this one call. It is returned by
    // value, so a test can keep one result and compare it with a later one.
    canvas.clearRecord();
    PaintCell(board, view, canvas, col, row, r, selected);
    return canvas.picture;
  }

  // A digit the user typed.
  void Answer(int col, int row, const std::string& digit) {
    board.setDigit(col, row, DigitOfText(digit));
    board.fixed[col][row] = true;
    // This flag is the one difference from a given: only cells that carry it are judged against
    // the solution.
    board.typedAnswer[col][row] = true;
  }

  // A digit of the puzzle.
  void Given(int col, int row, const std::string& digit) {
    board.setDigit(col, row, DigitOfText(digit));
    // typedAnswer is left as it is, so use this on a cell that is not already an answer; otherwise
    // the cell would still count as one.
    board.fixed[col][row] = true;
  }

  // The slot rectangles of the drawn candidates, as offsets from (left, top), in drawing order.
  static std::vector<Rect> SlotOffsets(const Picture& p, int left, int top) {
    // Subtracting the cell's origin makes pictures of the same cell at different places
    // comparable: a slot starting at x 248 in a cell starting at 245 gives 3. The order of the
    // texts is kept, so a comparison also checks which digit got which slot.
    std::vector<Rect> out;
    for (const TextOp& t : p.texts) {
      out.push_back({t.r.left - left, t.r.top - top, t.r.right - left, t.r.bottom - top});
    }
    return out;
  }

  BoardState board;
  FakeBoardView view;
  RecordingCanvas canvas;
};

// Cell (4, 4) draws no box lines, so only the candidates are of interest.
TEST_F(CellPainterTest, CandidatesOfThe48PixelCellFillTheirSlotsInBothLayouts) {
  board.candidates[4][4] = DigitSet("123456789");
  // Entry d is the slot of digit d + 1. The edges are 3.36 + k * 13.76 rounded: 3.36, 17.12, 30.88
  // and 44.64 give 3, 17, 31 and 45.
  const std::vector<Rect> phoneLayout = {{3, 3, 17, 17},  {17, 3, 31, 17},  {31, 3, 45, 17},
                                         {3, 17, 17, 31}, {17, 17, 31, 31}, {31, 17, 45, 31},
                                         {3, 31, 17, 45}, {17, 31, 31, 45}, {31, 31, 45, 45}};
  // The digits are still drawn from 1 to 9, but the top and bottom rows trade places: 1 comes
  // first at the bottom left, and 7 opens the top row. The middle row is the same in both layouts.
  const std::vector<Rect> calculatorLayout = {{3, 31, 17, 45}, {17, 31, 31, 45}, {31, 31, 45, 45},
                                              {3, 17, 17, 31}, {17, 17, 31, 31}, {31, 17, 45, 31},
                                              {3, 3, 17, 17},  {17, 3, 31, 17},  {31, 3, 45, 17}};
  for (const bool calc : {false, true}) {
    SCOPED_TRACE(calc ? "calculator layout" : "1 2 3 on top");
    board.calculatorLayout = calc;
    for (const Rect& cell : {Rect{0, 0, 48, 48}, Rect{245, 196, 293, 244}}) {
      const Picture p = Paint(4, 4, cell);
      // Stops the test here on a wrong count, since the loop below indexes nine texts.
      ASSERT_EQ(p.texts.size(), 9u);
      for (int d = 0; d < 9; ++d) {
        EXPECT_EQ(p.texts[d].text, std::u16string(1, static_cast<char16_t>(u'1' + d)));
        EXPECT_EQ(p.texts[d].fontSize, 15);
        EXPECT_EQ(p.texts[d].fontColor, kCandidateColor);
      }
      EXPECT_EQ(SlotOffsets(p, cell.left, cell.top), calc ? calculatorLayout : phoneLayout);
    }
  }
}

// The 50 x 40 cell puts its edges at the same offsets wherever it lies: x 4 18 32 47, y 4 14 26 36.
TEST_F(CellPainterTest, CandidatesOfThe50By40CellKeepTheirOffsetsAwayFromTheOrigin) {
  board.candidates[4][4] = DigitSet("123456789");
  // Across, 3.5 + k * 14.33 rounds to 4, 18, 32, 47. Down, the slots are 11 high, so every edge is
  // a halfway value that goes to the even integer: 3.5, 14.5, 25.5 and 36.5 give 4, 14, 26 and 36.
  // That is why the middle row is 12 high and the other two are 10.
  const std::vector<Rect> phoneLayout = {{4, 4, 18, 14},  {18, 4, 32, 14},  {32, 4, 47, 14},
                                         {4, 14, 18, 26}, {18, 14, 32, 26}, {32, 14, 47, 26},
                                         {4, 26, 18, 36}, {18, 26, 32, 36}, {32, 26, 47, 36}};
  // The odd origin shows that edges are rounded before the origin is added. Rounding the sum
  // instead would turn 41 + 14.5 = 55.5 into 56, an offset of 15 where 14 is expected.
  for (const Rect& cell : {Rect{0, 0, 50, 40}, Rect{51, 41, 101, 81}}) {
    SCOPED_TRACE(cell.left);
    board.calculatorLayout = false;
    const Picture p = Paint(4, 4, cell);
    EXPECT_EQ(SlotOffsets(p, cell.left, cell.top), phoneLayout);
    EXPECT_EQ(p.texts.front().r,
              (Rect{cell.left + 4, cell.top + 4, cell.left + 18, cell.top + 14}));
    EXPECT_EQ(p.texts.back().r,
              (Rect{cell.left + 32, cell.top + 26, cell.left + 47, cell.top + 36}));

    board.calculatorLayout = true;
    const Picture calc = Paint(4, 4, cell);
    // The first text is still digit 1, now at the bottom left; the last is 9, now at the top
    // right.
    EXPECT_EQ(calc.texts.front().r,
              (Rect{cell.left + 4, cell.top + 26, cell.left + 18, cell.top + 36}));
    EXPECT_EQ(calc.texts.back().r,
              (Rect{cell.left + 32, cell.top + 4, cell.left + 47, cell.top + 14}));
  }
  // Absolute edges at (51, 41): x 55 69 83 98, y 45 55 67 77.
  board.calculatorLayout = false;
  const Picture p = Paint(4, 4, Rect{51, 41, 101, 81});
  // Digits 1, 5 and 9 lie on the diagonal, so these three rectangles touch all four edges in each
  // direction.
  EXPECT_EQ(p.texts[0].r, (Rect{55, 45, 69, 55}));
  EXPECT_EQ(p.texts[4].r, (Rect{69, 55, 83, 67}));
  EXPECT_EQ(p.texts[8].r, (Rect{83, 67, 98, 77}));
}

TEST_F(CellPainterTest, CandidateListOrderDoesNotChangeThePicture) {
  board.candidates[4][4] = DigitSet("95");
  const Picture reversed = Paint(4, 4, Rect{0, 0, 48, 48});
  board.candidates[4][4] = DigitSet("59");
  const Picture ascending = Paint(4, 4, Rect{0, 0, 48, 48});
  EXPECT_EQ(reversed, ascending);
  ASSERT_EQ(ascending.texts.size(), 2u);
  EXPECT_EQ(ascending.texts[0].text, u"5");
  // Digit d lies in column (d - 1) % 3 and row (d - 1) / 3, so 5 takes the middle slot and 9 the
  // bottom right one. Digits that are absent leave their slots empty; the others do not move up.
  EXPECT_EQ(ascending.texts[0].r, (Rect{17, 17, 31, 31}));
  EXPECT_EQ(ascending.texts[1].text, u"9");
  EXPECT_EQ(ascending.texts[1].r, (Rect{31, 31, 45, 45}));
}

TEST_F(CellPainterTest, BackgroundIsTheSelectionColourOrWhiteOverTheWholeCell) {
  const Rect cell{10, 20, 68, 78};
  for (const bool selected : {false, true}) {
    canvas.setBrushClear();  // as a value-mode cell leaves it
    const Picture p = Paint(4, 4, cell, selected);
    ASSERT_EQ(p.fills.size(), 1u);
    EXPECT_EQ(p.fills[0].r, cell);
    EXPECT_TRUE(p.fills[0].brushSolid);
    EXPECT_EQ(p.fills[0].brushColor, selected ? kSelectedBackgroundColor : kCellBackgroundColor);
    // The brush colour has to come before the other recorded calls, so that the fill cannot use
    // the brush left from the cell before.
    EXPECT_EQ(canvas.calls.front(), "setBrushColor");
  }
}

// How each kind of cell shows; the cell is (2, 3) and the board's other cells are set per row.
TEST_F(CellPainterTest, ColourAndModeOfEachKindOfCell) {
  // kLarge is one text over the whole cell, kSmall one text in its own slot per listed digit, and
  // kNothing no text at all.
  enum class Shows { kNothing, kLarge, kSmall };
  struct Case {
    const char* name;
    std::string text, list;
    bool fixed, answer, assist;
    std::string solved;
    bool valid;
    // A peer in the same column holding peerText, as a given or as an answer.
    std::string peerText;
    bool peerIsAnswer;
    Shows shows;
    // Compared in every case, even where nothing is drawn.
    Color colour;
  };
  // solved is the cell's text in the held solution; valid says whether that solution completes
  // the puzzle now on the board.
  const std::vector<Case> cases = {
      {"right answer in assist mode", "5", "", true, true, true, "5", true, "", false,
       Shows::kLarge, kRightAnswerColor},
      {"wrong answer in assist mode", "5", "", true, true, true, "6", true, "", false,
       Shows::kLarge, kWrongAnswerColor},
      {"answer while no solve has succeeded", "5", "", true, true, true, "", false, "", false,
       Shows::kLarge, kGivenDigitColor},
      {"conflicting answer while no solve has succeeded", "5", "", true, true, true, "", false, "5",
       false, Shows::kLarge, kConflictDigitColor},
      {"answer after a failed solve, an older solution says wrong", "5", "", true, true, true, "6",
       false, "", false, Shows::kLarge, kGivenDigitColor},
      {"conflicting answer after a failed solve, an older solution says right", "5", "", true, true,
       true, "5", false, "5", true, Shows::kLarge, kConflictDigitColor},
      {"right answer beside a wrong one of the same digit", "5", "", true, true, true, "5", true,
       "5", true, Shows::kLarge, kRightAnswerColor},
      {"answer before GET", "5", "", true, true, false, "", false, "", false, Shows::kLarge,
       kGivenDigitColor},
      {"conflicting answer before GET", "5", "", true, true, false, "", false, "5", false,
       Shows::kLarge, kConflictDigitColor},
      {"answer before GET ignores an old solution", "5", "", true, true, false, "6", true, "",
       false, Shows::kLarge, kGivenDigitColor},
      {"given never judged by the solution", "5", "", true, false, true, "6", true, "", false,
       Shows::kLarge, kGivenDigitColor},
      {"given in conflict", "5", "", true, false, true, "5", true, "5", false, Shows::kLarge,
       kConflictDigitColor},
      {"given with its own digit as list", "5", "5", true, false, true, "", false, "", false,
       Shows::kLarge, kGivenDigitColor},
      {"fixed cell with a longer list shows its text", "7", "123", true, false, false, "", false,
       "", false, Shows::kLarge, kGivenDigitColor},
      {"unfixed single written by GET paints small", "5", "5", false, false, true, "5", true, "",
       false, Shows::kSmall, kCandidateColor},
      {"candidates stay black where they clash with a peer", "", "15", false, false, true, "",
       false, "5", false, Shows::kSmall, kCandidateColor},
      {"pencilled candidates before GET", "", "248", false, false, false, "", false, "", false,
       Shows::kSmall, kCandidateColor},
      {"fixed cell with empty text and a list", "", "12", true, false, true, "", false, "", false,
       Shows::kNothing, kGivenDigitColor},
      {"deleted answer in assist mode judged against its solution", "", "3", true, true, true, "4",
       true, "", false, Shows::kNothing, kWrongAnswerColor},
      {"empty cell", "", "", false, false, false, "", false, "", false, Shows::kNothing,
       kGivenDigitColor},
  };
  // An odd height shows that the halving drops the fraction: 59 / 2 gives 29 points.
  view.height = 59;
  const Rect cell{120, 180, 179, 239};
  // The colours in the table follow an order. A typed answer in assist mode with a valid solution
  // is right or wrong by that solution alone, even beside an equal digit. Otherwise a clash with a
  // peer gives the conflict colour, and without one the digit looks like a given. Candidates keep
  // their own colour throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new board, the peer or solution of an earlier case would stay and change the
    // colour of this one.
    board = BoardState{};
    board.setDigit(2, 3, DigitOfText(c.text));
    board.candidates[2][3] = DigitSet(c.list);
    board.fixed[2][3] = c.fixed;
    board.typedAnswer[2][3] = c.answer;
    board.assistMode = c.assist;
    board.solution[2][3] = c.solved;
    board.solutionValid = c.valid;
    // Cell (2, 7) shares only the column with (2, 3), not the row or the box, so the conflict has
    // to be found through the column.
    if (!c.peerText.empty()) {
      if (c.peerIsAnswer) {
        Answer(2, 7, c.peerText);
      } else {
        Given(2, 7, c.peerText);
      }
    }

    const Picture p = Paint(2, 3, cell);
    ASSERT_EQ(p.fills.size(), 1u);
    EXPECT_EQ(p.fills[0].brushColor, kCellBackgroundColor);
    switch (c.shows) {
      case Shows::kNothing:
        EXPECT_TRUE(p.texts.empty());
        // The colour is chosen all the same.
        EXPECT_EQ(canvas.lastTextColor, c.colour);
        break;
      case Shows::kLarge:
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].text, std::u16string(c.text.begin(), c.text.end()));
        EXPECT_EQ(p.texts[0].r, cell);
        EXPECT_EQ(p.texts[0].fontSize, 29);
        EXPECT_EQ(p.texts[0].fontColor, c.colour);
        EXPECT_FALSE(p.texts[0].brushSolid);
        break;
      case Shows::kSmall:
        // The lists in the table are written in ascending order, which is the drawing order, so
        // text i belongs to character i of the list.
        ASSERT_EQ(p.texts.size(), c.list.size());
        for (size_t i = 0; i < p.texts.size(); ++i) {
          EXPECT_EQ(p.texts[i].text, std::u16string(1, static_cast<char16_t>(c.list[i])));
          EXPECT_EQ(p.texts[i].fontSize, 15);
          EXPECT_EQ(p.texts[i].fontColor, c.colour);
          // A single candidate is one text, just like a large digit; the smaller font and the
          // narrower rectangle tell them apart.
          EXPECT_LT(p.texts[i].r.right - p.texts[i].r.left, cell.right - cell.left);
        }
        break;
    }
  }
}

// Complements the table case that paints the right answer of such a pair. Both 5s clash in column
// 2, yet each is judged by the solution of its own cell, here "8".
TEST_F(CellPainterTest, WrongAnswerBesideARightOneOfTheSameDigitIsRed) {
  board.assistMode = true;
  Answer(2, 3, "5");
  board.solution[2][3] = "5";
  Answer(2, 7, "5");
  board.solution[2][7] = "8";
  // Needed for the judgement: while this is false, the stored solution is ignored and the colour
  // depends on conflicts alone.
  board.solutionValid = true;
  const Picture p = Paint(2, 7, Rect{0, 0, 48, 48});
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].fontColor, kWrongAnswerColor);
}

TEST_F(CellPainterTest, LargeDigitsFollowTheRowHeightAndCandidatesStayAt15Points) {
  Given(0, 1, "4");
  board.candidates[1][1] = DigitSet("4");
  // Large digits get half the row height, rounded down: 101 gives 50. At height 20 they get 10
  // points, less than the candidates, which do not shrink with the row.
  for (const auto& [rowHeight, points] :
       {std::pair{58, 29}, std::pair{59, 29}, std::pair{20, 10}, std::pair{101, 50}}) {
    view.height = rowHeight;
    const Rect cell{0, 0, rowHeight, rowHeight};
    const Picture large = Paint(0, 1, cell);
    ASSERT_EQ(large.texts.size(), 1u);
    EXPECT_EQ(large.texts[0].fontSize, points) << rowHeight;
    const Picture small = Paint(1, 1, cell);
    ASSERT_EQ(small.texts.size(), 1u);
    EXPECT_EQ(small.texts[0].fontSize, 15) << rowHeight;
  }
}

TEST_F(CellPainterTest, BoxLinesRunAlongTheBoxAndBoardEdges) {
  struct Case {
    int col, row;
    std::vector<LineOp> lines;
  };
  const Rect r{100, 200, 150, 240};
  const auto line = [](int x0, int y0, int x1, int y1) {
    return LineOp{x0, y0, x1, y1, kBoxLineColor, 3};
  };
  // A left line is expected where the column is a multiple of 3 and a top line where the row is;
  // right and bottom lines only in column 8 and row 8. So (3, 5) has just a left line, and (8, 6)
  // a top and a right one.
  const std::vector<Case> cases = {
      {0, 0, {line(100, 200, 100, 240), line(100, 200, 150, 200)}},
      {8, 8, {line(150, 200, 150, 240), line(100, 240, 150, 240)}},
      {4, 4, {}},
      {3, 5, {line(100, 200, 100, 240)}},
      {8, 6, {line(100, 200, 150, 200), line(150, 200, 150, 240)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.col << ", " << c.row);
    // Disturbs the canvas settings first, so that the pen check below cannot pass on a colour left
    // by the case before.
    canvas.scramble();
    const Picture p = Paint(c.col, c.row, r);
    // Comparing whole vectors also fixes the drawing order, and for (4, 4) it demands that no line
    // is drawn.
    EXPECT_EQ(p.lines, c.lines);
    // The pen is made black in every call, whether or not a line follows.
    EXPECT_EQ(canvas.penColor, kBoxLineColor);
  }
}

// Each call sets everything it uses, so what a cell shows does not depend on the cell before.
TEST_F(CellPainterTest, SettingsLeftByOneCellNeverChangeTheNext) {
  Answer(3, 3, "7");                          // value mode, box lines left and top
  board.candidates[4][4] = DigitSet("1379");  // candidate mode, no box lines
  Given(4, 5, "2");                           // value mode, no box lines
  board.candidates[3][6] = DigitSet("5");     // candidate mode, box lines left and top
  struct Cell {
    int col, row;
    Rect r;
    bool selected;
    bool candidates;
  };
  const std::vector<Cell> cells = {{3, 3, {0, 0, 58, 58}, false, false},
                                   {4, 4, {59, 59, 117, 117}, true, true},
                                   {4, 5, {59, 118, 117, 176}, false, false},
                                   {3, 6, {0, 177, 58, 235}, true, true}};
  for (const Cell& before : cells) {
    // All 16 ordered pairs are run, including each cell after itself, so every change between
    // value and candidate mode occurs in both directions.
    for (const Cell& after : cells) {
      SCOPED_TRACE(::testing::Message() << "(" << before.col << ", " << before.row << ") then ("
                                        << after.col << ", " << after.row << ")");
      // The reference picture comes from a separate canvas that has never painted another cell.
      RecordingCanvas fresh;
      fresh.scramble();
      PaintCell(board, view, fresh, after.col, after.row, after.r, after.selected);

      // What this call records is dropped when Paint clears the record, so the picture below
      // belongs to the second cell alone.
      PaintCell(board, view, canvas, before.col, before.row, before.r, before.selected);
      const Picture next = Paint(after.col, after.row, after.r, after.selected);
      EXPECT_EQ(next, fresh.picture);
      // Two empty pictures would also be equal, so this makes sure that something was drawn, and
      // guards the index below.
      ASSERT_FALSE(next.texts.empty());
      // Candidates are drawn on a solid brush of the cell's own colour, large digits on none.
      EXPECT_EQ(next.texts[0].brushSolid, after.candidates);
      if (after.candidates) {
        EXPECT_EQ(next.texts[0].brushColor,
                  after.selected ? kSelectedBackgroundColor : kCellBackgroundColor);
      }
    }
  }
}

}  // namespace
}  // namespace kavelt
