#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/board.h"
#include "model/puzzle_text.h"

namespace kavelt::board_text {

// A puzzle read as the program reads one (ReadPuzzleText): 81 cells row by row as in the puzzle
// files, cell k is bd[k % 9][k / 9], a digit 1..9 or '.' / '0' for an empty cell. Anything that
// is not a puzzle gives no board.
inline std::optional<TextBoard> Parse(std::string_view text) {
  PuzzleReading reading = ReadPuzzleText(text);
  if (!reading.ok()) {
    return std::nullopt;
  }
  return std::move(reading.board);
}

// Parse, and 'x' for an entry that is filled but not a digit (the text "x"): the solver's API
// accepts such entries although the window never makes one.
inline std::optional<TextBoard> ParseWithOthers(std::string_view text) {
  std::string digitsOnly(text);
  for (char& ch : digitsOnly) {
    ch = ch == 'x' ? '.' : ch;
  }
  std::optional<TextBoard> bd = Parse(digitsOnly);
  if (bd) {
    for (int k = 0; k < 81; ++k) {
      if (text[k] == 'x') {
        (*bd)[k % 9][k / 9].assign(1, 'x');
      }
    }
  }
  return bd;
}

// The same layout back; an entry that is not one character shows as '?'.
inline std::string Format(const TextBoard& bd) {
  std::string text;
  for (int k = 0; k < 81; ++k) {
    const std::string& entry = bd[k % 9][k / 9];
    text += entry.empty() ? '.' : entry.size() == 1 ? entry[0] : '?';
  }
  return text;
}

}  // namespace kavelt::board_text
