#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/board.h"

namespace kavelt {

// A puzzle as text: 81 cells, row by row (cell k is row k / 9, column k % 9), each '1'..'9' for
// a digit and '.' or '0' for an empty cell. Between the cells any white space and the separators
// of printed grids may stand: '|', '+', '-', '=' and the box-drawing characters U+2500..U+257F
// (in UTF-8). So one line of 81 characters, or nine lines of a drawn grid, both read as a puzzle.
inline constexpr std::size_t kPuzzleCells = 81;

// Longer texts are refused before they are read: a drawn grid with wide spacing and box-drawing
// characters stays well below this.
inline constexpr std::size_t kMaxPuzzleTextBytes = 8192;

enum class PuzzleTextFault {
  kNone,
  kTooLong,        // more than kMaxPuzzleTextBytes bytes
  kNotACell,       // a character that is neither a cell nor a separator
  kWrongCellCount  // fewer or more than 81 cells
};

struct PuzzleReading {
  PuzzleTextFault fault = PuzzleTextFault::kNone;
  // The cells read, until a fault stopped the reading (all of them for kWrongCellCount).
  std::size_t cells = 0;
  // kNotACell: the byte offset of the offending character and the character itself as written
  // (one UTF-8 sequence).
  std::size_t offset = 0;
  std::string character;
  // Without a fault: the puzzle's cell texts, indexed [col][row], "" for an empty cell.
  TextBoard board{};

  bool ok() const { return fault == PuzzleTextFault::kNone; }
};

PuzzleReading ReadPuzzleText(std::string_view text);

// The board's cell texts as one line of 81 characters, row by row, '.' for an empty cell.
std::string PuzzleTextOf(const BoardState& board);

// A short message in plain words for a text that is not a puzzle, saying what was expected.
std::string DescribePuzzleFault(const PuzzleReading& reading);

}  // namespace kavelt
