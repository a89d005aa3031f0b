#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/board.h"

namespace kavelt::board_text {

// 81 characters, row by row as in the puzzle files: character k is bd[k % 9][k / 9], a digit
// 1..9 or '.' / '0' for an empty cell. Anything else gives no board.
inline std::optional<TBoard> Parse(std::string_view text) {
  if (text.size() != 81) {
    return std::nullopt;
  }
  TBoard bd;
  for (int k = 0; k < 81; ++k) {
    const char ch = text[k];
    if (ch >= '1' && ch <= '9') {
      bd[k % 9][k / 9] = std::string(1, ch);
    } else if (ch != '.' && ch != '0') {
      return std::nullopt;
    }
  }
  return bd;
}

// Parse, and 'x' for an entry that is filled but not a digit (the text "x"): the solver's API
// accepts such entries although the window never makes one.
inline std::optional<TBoard> ParseWithOthers(std::string_view text) {
  std::string digitsOnly(text);
  for (char& ch : digitsOnly) {
    ch = ch == 'x' ? '.' : ch;
  }
  std::optional<TBoard> bd = Parse(digitsOnly);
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
inline std::string Format(const TBoard& bd) {
  std::string text;
  for (int k = 0; k < 81; ++k) {
    const std::string& entry = bd[k % 9][k / 9];
    text += entry.empty() ? '.' : entry.size() == 1 ? entry[0] : '?';
  }
  return text;
}

}  // namespace kavelt::board_text
