#pragma once

#include <array>

#include "view/canvas.h"

namespace kavelt {

// The 3x3 mini-grid in which a cell shows its candidate digits.
struct CandidateGrid {
  // Free border between the cell's edge and the grid, taken from the width for both directions.
  double margin = 0;
  // Size of one slot.
  double slotWidth = 0;
  double slotHeight = 0;
  // Slot edges as offsets from the cell's left and top: slot column k runs from xEdges[k] to
  // xEdges[k + 1], slot row k from yEdges[k] to yEdges[k + 1]. Neighbouring slots share an edge.
  std::array<int, 4> xEdges{};
  std::array<int, 4> yEdges{};
};

// The mini-grid of a cell w pixels wide and h pixels high. It depends on the cell's size only, so
// every cell of a board lays out its candidates alike wherever it lies.
CandidateGrid CandidateGridOf(int w, int h);

// The slot of the digit (1..9) in the cell whose mini-grid is grid: 1 2 3 on the top row, or
// 7 8 9 on the top row in the calculator layout.
Rect CandidateSlot(const Rect& cell, const CandidateGrid& grid, int digit, bool calculatorLayout);

}  // namespace kavelt
