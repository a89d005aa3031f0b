#pragma once

#include "view/canvas.h"

namespace kavelt {

// Every colour the board is painted in, by what it shows.

// Cell backgrounds.
inline constexpr Color kCellBackgroundColor = 0x00FFFFFF;      // white
inline constexpr Color kSelectedBackgroundColor = 0x00FFE0B0;  // light blue

// The large digit, by its verdict (DigitVerdict).
inline constexpr Color kGivenDigitColor = 0x00000000;     // black
inline constexpr Color kConflictDigitColor = 0x000000FF;  // red
inline constexpr Color kRightAnswerColor = 0x00FF0000;    // blue
inline constexpr Color kWrongAnswerColor = 0x000000FF;    // red, as a conflict

// The candidates in a cell's mini-grid.
inline constexpr Color kCandidateColor = 0x00000000;  // black

// Lines: the 1-pixel line after every column and row, and the 3-pixel outline of the board and
// its boxes.
inline constexpr Color kGridLineColor = 0x00C0C0C0;  // silver
inline constexpr Color kBoxLineColor = 0x00000000;   // black

}  // namespace kavelt
