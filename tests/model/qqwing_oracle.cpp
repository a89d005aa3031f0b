/*
 * Judges a board against qqwing without using the solver under test. Both public checks first
 * reject a start that is not a plain puzzle, because the conversion to qqwing's cells relies on
 * that. Checking for the first completion then walks the cells in flat order, keeping a prefix
 * board that qqwing is asked to complete with smaller digits.
 */
#include "tests/model/qqwing_oracle.h"

#include <qqwing.hpp>

#include <array>
#include <string>

#include "tests/support/board_text.h"

namespace kavelt::oracle {
namespace {

// The cell itself is skipped, so this works for a cell that already holds s as well as for an
// empty one.
bool SamePeerDigit(const TextBoard& bd, int r, int c, const std::string& s) {
  for (int i = 0; i < kBoardSize; ++i) {
    if ((i != c && bd[r][i] == s) || (i != r && bd[i][c] == s)) {
      return true;
    }
  }
  for (int i = (r / 3) * 3; i < (r / 3) * 3 + 3; ++i) {
    for (int j = (c / 3) * 3; j < (c / 3) * 3 + 3; ++j) {
      if ((i != r || j != c) && bd[i][j] == s) {
        return true;
      }
    }
  }
  return false;
}

// Whether qqwing finds at least one completion of a plain puzzle.
bool QqwingSolvable(const TextBoard& bd) {
  std::array<int, 81> cells{};
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      // Only the first character is read, so entries must be empty or a single digit; 0 stands for
      // an empty cell.
      cells[r * 9 + c] = bd[r][c].empty() ? 0 : bd[r][c][0] - '0';
    }
  }
  qqwing::SudokuBoard board;
  return board.setPuzzle(cells.data()) && board.countSolutionsLimited() > 0;
}

}  // namespace

bool IsPlainPuzzle(const TextBoard& bd) {
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      const std::string& s = bd[r][c];
      if (s.empty()) {
        continue;
      }
      if (s.size() != 1 || s[0] < '1' || s[0] > '9' || SamePeerDigit(bd, r, c, s)) {
        return false;
      }
    }
  }
  return true;
}

::testing::AssertionResult IsFirstCompletion(const TextBoard& start, const TextBoard& result) {
  if (!IsPlainPuzzle(start)) {
    return ::testing::AssertionFailure() << "not a plain puzzle: " << board_text::Format(start);
  }
  TextBoard prefix = start;
  for (int cell = 0; cell < 81; ++cell) {
    const int r = cell / 9;
    const int c = cell % 9;
    const std::string& got = result[r][c];
    if (!start[r][c].empty()) {
      if (got != start[r][c]) {
        return ::testing::AssertionFailure() << "given at [" << r << "][" << c << "] changed";
      }
      continue;
    }
    // Peers are looked up in the full result, later cells included, so passing every cell makes it
    // a legal completion.
    if (got.size() != 1 || got[0] < '1' || got[0] > '9' || SamePeerDigit(result, r, c, got)) {
      return ::testing::AssertionFailure()
             << "[" << r << "][" << c << "] = \"" << got << "\" is not an allowed digit";
    }
    // For a 4 in the result, 1, 2 and 3 are tried; one already held by a peer needs no search.
    for (char d = '1'; d < got[0]; ++d) {
      const std::string smaller(1, d);
      if (SamePeerDigit(prefix, r, c, smaller)) {
        continue;
      }
      prefix[r][c] = smaller;
      if (QqwingSolvable(prefix)) {
        return ::testing::AssertionFailure()
               << "a completion with " << d << " at [" << r << "][" << c << "] comes first";
      }
    }
    // Replaces the last digit tried, so later cells are judged behind the result's own digits.
    prefix[r][c] = got;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasNoCompletion(const TextBoard& start) {
  if (!IsPlainPuzzle(start)) {
    return ::testing::AssertionFailure() << "not a plain puzzle: " << board_text::Format(start);
  }
  if (QqwingSolvable(start)) {
    return ::testing::AssertionFailure() << "qqwing completes " << board_text::Format(start);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kavelt::oracle
