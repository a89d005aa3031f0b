#include "app/qt_canvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/board.h"
#include "tests/support/painter_fakes.h"
#include "view/board_view.h"
#include "view/candidate_geometry.h"
#include "view/cell_painter.h"
#include "view/colors.h"

namespace kavelt {
namespace {

int g_argc = 1;
char g_arg0[] = "canvas_tests";
char* g_argv[] = {g_arg0, nullptr};

// The application object exists only while tests run, not while they are being listed.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(g_argc, g_argv); }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const g_qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A board view whose rows are one test cell high.
struct View : testing::FakeBoardView {
  static constexpr int kCell = 48;
  View() { height = kCell; }
};

constexpr int kDpi = 96;
constexpr int kOrigin = 5;  // the board's first cell starts here, so the outline is all visible
constexpr int kStep = View::kCell + 1;
constexpr int kBoardPixels = 2 * kOrigin + 9 * kStep;
const QRgb kGridGrey = qRgb(192, 192, 192);

// The colours as they must come out on screen, written independently of the conversion.
QRgb Rgb(Color c) {
  if (c == kSelectedBackgroundColor) {
    return qRgb(176, 224, 255);
  }
  if (c == kCellBackgroundColor) {
    return qRgb(255, 255, 255);
  }
  if (c == kGivenDigitColor || c == kCandidateColor || c == kBoxLineColor) {
    return qRgb(0, 0, 0);
  }
  if (c == kConflictDigitColor || c == kWrongAnswerColor) {
    return qRgb(255, 0, 0);
  }
  if (c == kRightAnswerColor) {
    return qRgb(0, 0, 255);
  }
  ADD_FAILURE() << "no screen colour for " << std::hex << c;
  return 0;
}

// The cell (col, row) of a board with 48-pixel cells and 1-pixel grid lines between them.
Rect CellRect(int col, int row) {
  const int left = kOrigin + col * kStep;
  const int top = kOrigin + row * kStep;
  return Rect{left, top, left + View::kCell, top + View::kCell};
}

QImage BlankImage(int w = kBoardPixels, int h = kBoardPixels) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// What the board view itself draws before the cells: its 1-pixel grid lines.
void DrawGridLines(QImage& image) {
  QPainter p(&image);
  for (int k = 0; k < 9; ++k) {
    const Rect r = CellRect(k, k);
    p.fillRect(QRect(r.right, kOrigin, 1, 9 * kStep), QColor(kGridGrey));
    p.fillRect(QRect(kOrigin, r.bottom, 9 * kStep, 1), QColor(kGridGrey));
  }
}

struct Cell {
  int col, row;
  bool selected = false;
};

// Paints the given cells, in order, through one canvas.
void PaintCells(QImage& image, const BoardState& board, const View& view,
                const std::vector<Cell>& cells) {
  QPainter painter(&image);
  QtCanvas canvas(painter, kDpi);
  for (const Cell& c : cells) {
    PaintCell(board, view, canvas, c.col, c.row, CellRect(c.col, c.row), c.selected);
  }
}

std::vector<Cell> AllCells(int selectedCol = -1, int selectedRow = -1) {
  std::vector<Cell> cells;
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      cells.push_back({col, row, col == selectedCol && row == selectedRow});
    }
  }
  return cells;
}

int CountPixels(const QImage& image, const Rect& r, QRgb colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      n += image.pixel(x, y) == colour;
    }
  }
  return n;
}

// The smallest rectangle holding every pixel in r that is not `background`; empty when none.
Rect Ink(const QImage& image, const Rect& r, QRgb background) {
  Rect ink{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (image.pixel(x, y) != background) {
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
               std::max(ink.bottom, y + 1)};
      }
    }
  }
  return ink;
}

QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool IsEmpty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

TEST(QtCanvas, ColoursAreConvertedFromBlueGreenRed) {
  EXPECT_EQ(ToQColor(kSelectedBackgroundColor), QColor(176, 224, 255));
  EXPECT_EQ(ToQColor(kWrongAnswerColor), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(kConflictDigitColor), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(kRightAnswerColor), QColor(0, 0, 255));
  EXPECT_EQ(ToQColor(kCellBackgroundColor), QColor(255, 255, 255));
  EXPECT_EQ(ToQColor(kGivenDigitColor), QColor(0, 0, 0));
  EXPECT_EQ(ToQColor(kCandidateColor), QColor(0, 0, 0));
  EXPECT_EQ(ToQColor(kBoxLineColor), QColor(0, 0, 0));
  EXPECT_EQ(ToQColor(kGridLineColor), QColor(192, 192, 192));
  EXPECT_EQ(ToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
}

TEST(QtCanvas, FontSizeInPointsBecomesPixelsAtTheLogicalDpi) {
  QImage image = BlankImage(10, 10);
  QPainter painter(&image);
  for (const auto& [points, dpi, pixels] : std::vector<std::tuple<int, int, int>>{
           {15, 96, 20}, {29, 96, 39}, {24, 96, 32}, {10, 120, 17}, {9, 96, 12}, {15, 144, 30}}) {
    QtCanvas canvas(painter, dpi);
    canvas.setFontSize(points);
    EXPECT_EQ(canvas.font().pixelSize(), pixels) << points << " pt at " << dpi << " dpi";
  }
}

TEST(QtCanvas, TextIsClippedToItsRectangleAndABrushFillsOnlyBehindIt) {
  const QRgb green = qRgb(0, 255, 0);
  for (const bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid brush" : "clear brush");
    QImage image = BlankImage(100, 100);
    {
      QPainter painter(&image);
      QtCanvas canvas(painter, kDpi);
      canvas.setBrushColor(0x0000FF00);
      if (!solid) {
        canvas.setBrushClear();
      }
      canvas.setFontSize(30);  // 40 pixels
      canvas.setFontColor(kGivenDigitColor);
      canvas.drawText(u"8", 1, Rect{10, 10, 90, 90});
      canvas.drawText(u"8", 1, Rect{40, 92, 50, 98});  // far smaller than the glyph
      canvas.drawText(u"8", 0, Rect{0, 0, 9, 9});      // count 0 draws nothing
    }
    EXPECT_GT(CountPixels(image, Rect{10, 10, 90, 90}, qRgb(0, 0, 0)), 20);
    EXPECT_EQ(CountPixels(image, Rect{10, 10, 90, 90}, green) > 0, solid);
    // The corners of the rectangle are outside the text's box.
    EXPECT_EQ(image.pixel(11, 11), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(88, 88), qRgb(255, 255, 255));
    // Everything drawn stays inside its rectangle.
    EXPECT_EQ(CountPixels(image, Rect{0, 0, 100, 10}, qRgb(255, 255, 255)), 1000);
    EXPECT_EQ(CountPixels(image, Rect{0, 90, 40, 100}, qRgb(255, 255, 255)), 400);
    EXPECT_EQ(CountPixels(image, Rect{50, 90, 100, 100}, qRgb(255, 255, 255)), 500);
    EXPECT_EQ(CountPixels(image, Rect{40, 90, 50, 92}, qRgb(255, 255, 255)), 20);
    EXPECT_EQ(CountPixels(image, Rect{40, 98, 50, 100}, qRgb(255, 255, 255)), 20);
    EXPECT_FALSE(IsEmpty(Ink(image, Rect{40, 92, 50, 98}, qRgb(255, 255, 255))));
  }
}

// An empty board painted cell by cell: white cells, the selected one in the selection colour,
// grid lines untouched inside the boxes, and black 3-pixel lines exactly along the outline of the
// board and of its boxes, meeting without gaps.
TEST(QtCanvas, BoardOfEmptyCellsShowsBackgroundsAndBoxLinesExactly) {
  const BoardState board;
  const View view;
  QImage image = BlankImage();
  DrawGridLines(image);
  PaintCells(image, board, view, AllCells(4, 7));

  std::vector<int> lineX, lineY;
  for (const int k : {0, 3, 6}) {
    lineX.push_back(CellRect(k, 0).left);
    lineY.push_back(CellRect(0, k).top);
  }
  lineX.push_back(CellRect(8, 0).right);
  lineY.push_back(CellRect(0, 8).bottom);
  const int first = kOrigin - 1;
  const int last = CellRect(8, 8).right + 1;
  const auto onLine = [&](int x, int y) {
    const bool inX = x >= first && x <= last;
    const bool inY = y >= first && y <= last;
    for (const int lx : lineX) {
      if (x >= lx - 1 && x <= lx + 1 && inY)
        return true;
    }
    for (const int ly : lineY) {
      if (y >= ly - 1 && y <= ly + 1 && inX)
        return true;
    }
    return false;
  };
  const Rect selected = CellRect(4, 7);
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QRgb want = qRgb(255, 255, 255);
      if (onLine(x, y)) {
        want = qRgb(0, 0, 0);
      } else if (x >= selected.left && x < selected.right && y >= selected.top &&
                 y < selected.bottom) {
        want = Rgb(kSelectedBackgroundColor);
      } else if (x >= kOrigin && x < kOrigin + 9 * kStep && y >= kOrigin &&
                 y < kOrigin + 9 * kStep &&
                 ((x - kOrigin) % kStep == View::kCell || (y - kOrigin) % kStep == View::kCell)) {
        want = kGridGrey;
      }
      if (image.pixel(x, y) != want && ++wrong <= 10) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y)
                      << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  // Repainting single cells, as moving the selection does, leaves no trace of the line ends.
  QImage again = image;
  PaintCells(again, board, view,
             {{4, 7, false},
              {3, 3, true},
              {3, 3, false},
              {4, 7, true},
              {0, 8, false},
              {8, 0, false},
              {2, 3, false}});
  EXPECT_TRUE(again == image);
}

TEST(QtCanvas, LargeDigitsShowInTheirColourOnTheCellBackground) {
  struct Case {
    const char* name;
    bool answer;
    std::string solved;
    bool selected;
    Color colour;
  };
  const std::vector<Case> cases = {
      {"given", false, "", false, kGivenDigitColor},
      {"right answer", true, "7", true, kRightAnswerColor},
      {"wrong answer", true, "3", false, kWrongAnswerColor},
      {"wrong answer on the selection", true, "3", true, kWrongAnswerColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardState board;
    board.assistMode = true;
    board.setDigit(4, 4, 7);
    board.fixed[4][4] = true;
    board.typedAnswer[4][4] = c.answer;
    board.solution[4][4] = c.solved;
    board.solutionValid = true;
    const View view;
    QImage image = BlankImage();
    PaintCells(image, board, view, {{4, 4, c.selected}});

    const Rect cell = CellRect(4, 4);
    const QRgb background = Rgb(c.selected ? kSelectedBackgroundColor : kCellBackgroundColor);
    const Rect ink = Ink(image, cell, background);
    ASSERT_FALSE(IsEmpty(ink));
    // Pure glyph colour exists, the other text colours do not, and the corners keep the
    // background.
    EXPECT_GT(CountPixels(image, cell, Rgb(c.colour)), 15);
    for (const Color other : {kGivenDigitColor, kWrongAnswerColor, kRightAnswerColor}) {
      if (other != c.colour) {
        EXPECT_EQ(CountPixels(image, cell, Rgb(other)), 0);
      }
    }
    EXPECT_EQ(
        CountPixels(image, Rect{cell.left, cell.top, cell.left + 6, cell.top + 6}, background), 36);
    // 24 points are 32 pixels: the digit is large, and centred across the cell.
    EXPECT_GE(ink.bottom - ink.top, 18);
    const int inkCentre2 = ink.left + ink.right;
    const int cellCentre2 = cell.left + cell.right;
    EXPECT_LE(std::abs(inkCentre2 - cellCentre2), 6) << ink.left << ".." << ink.right;
    // Nothing outside the cell: this cell has no box lines.
    const int white =
        CountPixels(image, Rect{0, 0, kBoardPixels, kBoardPixels}, qRgb(255, 255, 255));
    EXPECT_EQ(white - CountPixels(image, cell, qRgb(255, 255, 255)),
              kBoardPixels * kBoardPixels - View::kCell * View::kCell);
  }
}

// Candidates "95": black digits in the slots of 5 and 9 only, on the cell's background, in both
// layouts.
TEST(QtCanvas, CandidatesFillOnlyTheirSlots) {
  for (const bool calc : {false, true}) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "calculatorLayout " << calc << ", selected " << selected);
      BoardState board;
      board.calculatorLayout = calc;
      board.candidates[4][4] = DigitSet("95");
      const View view;
      QImage image = BlankImage();
      PaintCells(image, board, view, {{4, 4, selected}});

      const Rect cell = CellRect(4, 4);
      const QRgb background = Rgb(selected ? kSelectedBackgroundColor : kCellBackgroundColor);
      const CandidateGrid grid = CandidateGridOf(View::kCell, View::kCell);
      int outside = CountPixels(image, cell, background);
      for (int d = 1; d <= 9; ++d) {
        const Rect slot = CandidateSlot(cell, grid, d, calc);
        const bool listed = d == 5 || d == 9;
        EXPECT_EQ(IsEmpty(Ink(image, slot, background)), !listed) << d;
        if (listed) {
          EXPECT_GT(CountPixels(image, slot, Rgb(kCandidateColor)), 5) << d;
        }
        outside -= CountPixels(image, slot, background);
      }
      // Every pixel outside the slots keeps the background.
      EXPECT_EQ(outside, View::kCell * View::kCell - 42 * 42);
    }
  }
}

// A cell painted right after another through the same canvas looks exactly as when painted alone
// through a fresh one.
TEST(QtCanvas, SettingsLeftByOneCellNeverChangeTheNext) {
  BoardState board;
  board.assistMode = true;
  board.setDigit(3, 3, 7);
  board.fixed[3][3] = true;
  board.typedAnswer[3][3] = true;
  board.solution[3][3] = "2";
  board.solutionValid = true;
  board.candidates[4][4] = DigitSet("1379");
  const View view;
  const std::vector<std::pair<Cell, Cell>> pairs = {
      {{3, 3, false}, {4, 4, true}},  // value cell, then candidates
      {{4, 4, true}, {3, 3, false}},  // candidates, then value cell
      {{3, 3, true}, {4, 4, false}},
  };
  for (const auto& [before, after] : pairs) {
    SCOPED_TRACE(::testing::Message() << before.col << " then " << after.col);
    QImage alone = BlankImage();
    PaintCells(alone, board, view, {after});

    // Both cells at the same place: the second covers the first completely.
    QImage both = BlankImage();
    {
      QPainter painter(&both);
      QtCanvas canvas(painter, kDpi);
      const Rect r = CellRect(after.col, after.row);
      PaintCell(board, view, canvas, before.col, before.row, r, before.selected);
      PaintCell(board, view, canvas, after.col, after.row, r, after.selected);
    }
    const Rect r = CellRect(after.col, after.row);
    EXPECT_TRUE(both.copy(ToQRect(r)) == alone.copy(ToQRect(r)));
  }
}

}  // namespace
}  // namespace kavelt
