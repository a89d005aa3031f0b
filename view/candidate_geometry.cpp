#include "view/candidate_geometry.h"

#include <cmath>
#include <limits>

// The mini-grid is laid out in the x87 80-bit extended format: every product, sum, difference and
// quotient is rounded to a 64-bit significand, margin, slotWidth and slotHeight are then kept as
// doubles, and the edges are rounded half-to-even from the extended value. Another arithmetic moves
// edges by a pixel (a 50-pixel cell puts its last x-edge at 47, plain doubles would give 46).
static_assert(std::numeric_limits<long double>::radix == 2 &&
                  std::numeric_limits<long double>::digits == 64,
              "candidate_geometry.cpp needs long double to be the 80-bit extended format "
              "(64-bit significand), as on x86 and x86-64 with GCC or Clang");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");
#if defined(__FAST_MATH__)
#error \
    "candidate_geometry.cpp must not be built with -ffast-math: the edges depend on exact rounding"
#endif

namespace kavelt {

namespace {

// The extended value nearest 0.07 (it lies about 2.7e-22 above 0.07).
constexpr long double kMarginFactor = 0.07L;

// Offset of edge k (0..3) of a grid with the given slot size. The sum is formed in extended
// precision and rounded to the nearest integer, halfway values to the even one (the default
// rounding mode, which the program never changes).
int EdgeOffset(int k, double cell, double margin) {
  const long double edge = static_cast<long double>(k) * cell + static_cast<long double>(margin);
  return static_cast<int>(std::nearbyintl(edge));
}

}  // namespace

CandidateGrid CandidateGridOf(int w, int h) {
  CandidateGrid grid;
  grid.margin = static_cast<double>(static_cast<long double>(w) * kMarginFactor);
  const long double twoMargin = 2.0L * grid.margin;
  grid.slotWidth = static_cast<double>((static_cast<long double>(w) - twoMargin) / 3.0L);
  grid.slotHeight = static_cast<double>((static_cast<long double>(h) - twoMargin) / 3.0L);
  for (int k = 0; k < 4; ++k) {
    grid.xEdges[k] = EdgeOffset(k, grid.slotWidth, grid.margin);
    grid.yEdges[k] = EdgeOffset(k, grid.slotHeight, grid.margin);
  }
  return grid;
}

Rect CandidateSlot(const Rect& cell, const CandidateGrid& grid, int digit, bool calculatorLayout) {
  const int slotCol = (digit - 1) % 3;
  const int slotRow = calculatorLayout ? 2 - (digit - 1) / 3 : (digit - 1) / 3;
  return Rect{cell.left + grid.xEdges[slotCol], cell.top + grid.yEdges[slotRow],
              cell.left + grid.xEdges[slotCol + 1], cell.top + grid.yEdges[slotRow + 1]};
}

}  // namespace kavelt
