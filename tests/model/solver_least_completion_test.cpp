// SolveSudoku against a least-completion search of the tests' own (least_completion.h), on hard
// boards with several completions: the hardest puzzles with a given removed or changed. On these
// neither branch and bound (which hands over after its second completion) nor a flat-order search
// within its budget settles the board, so the solver has to walk from the best completion it found
// towards the least one, cell by cell.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/solver.h"
#include "tests/model/least_completion.h"
#include "tests/support/adversarial_boards.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

struct Case {
  const char* what;
  const char* cells;  // 81 characters, row by row as in the puzzle files ('.' empty)
};

// Puzzles of data/puzzles/forum-hardest-1106.txt (numbered from 1 among its puzzle lines); "cell
// k" is character k of the line.
constexpr Case kWalkBoards[] = {
    {"hardest 1 less cell 42",
     "........8..3...4...9..2..6.....79.......61....6.5.2.7...8...5...1.....2.4.5.....3"},
    {"hardest 216 less cell 0",
     "...4...8..5...9..2..9...4.....6..8.36............41.6...2.7.5...7.......8..3...4."},
    {"hardest 224 less cell 9",
     "..3.5..8......91...8.......2...........64.2.......2.91.753...4.........79....46.."},
    {"hardest 269 less cell 45",
     "12....7....7....36....7......6.1.3...4.8..........4..8..2.6.1.....9...5......5..2"},
    {"hardest 280, cell 43 changed from 4 to 7",
     "......7....71.9...68..7......1.6.8...6.....72.....2.....6.9.1..54......3.1.3...5."},
    {"hardest 286 less cell 71",
     ".2...6.8....7..1....92..........83....5..4....4.6...7..7..6..2.5..........1...9.."},
    {"hardest 305 less cell 67",
     "1......8....18...6..9..35.......4.....4....2593....4...7..........7.......2..59.."},
    {"hardest 308, cell 80 changed from 7 to 2",
     "1.....7...5...91...89.....5......6.....26....9....1..8..234.....3.....4.8....5..2"},
    {"hardest 355 less cell 39",
     "..3......4...8..36..83..1...4..6..73..............2.....4.7..686........7.....59."},
    {"hardest 372 less cell 39",
     "1.....7....6.8.1...89.....6.....4.5.6...9...19...1...8..2.........3.....8...6...7"},
};

// The oracle itself, on boards whose least completion is known without it.
TEST(LeastCompletionOracleTest, AgreesWithTheKnownAnswers) {
  // The first completion of the empty board, by first index r, entries for c = 0..8.
  const std::string firstFull =
      "123456789456789123789123456214365897365897214897214365531642978642978531978531642";
  TextBoard full;
  for (int k = 0; k < 81; ++k) {
    full[k / 9][k % 9] = std::string(1, firstFull[k]);
  }
  EXPECT_EQ(least_completion::Find(TextBoard{}), full);

  // Two equal givens on a line do not stop the rest from being filled.
  TextBoard conflicting = full;
  conflicting[0][1] = std::string("1");
  conflicting[8][8].clear();
  TextBoard expected = conflicting;
  expected[8][8] = std::string("2");
  EXPECT_EQ(least_completion::Find(conflicting), expected);

  // A non-digit entry fills its cell and excludes nothing.
  TextBoard odd = full;
  odd[8][7] = std::string("x");
  odd[8][8].clear();
  expected = odd;
  expected[8][8] = std::string("2");
  EXPECT_EQ(least_completion::Find(odd), expected);

  // bd[0][8] sees every digit; a board whose contradiction shows only in the last cells.
  TextBoard dead;
  for (int c = 0; c < 8; ++c) {
    dead[0][c] = std::string(1, static_cast<char>('1' + c));
  }
  dead[1][8] = std::string("9");
  EXPECT_FALSE(least_completion::Find(dead).has_value());
  for (const adversarial::Board& board : adversarial::kBoards) {
    if (!board.solvable) {
      EXPECT_FALSE(least_completion::HasCompletion(*board_text::Parse(board.cells))) << board.name;
    }
  }
}

TEST(SolveSudokuLeastCompletionTest, HardBoardsWithSeveralCompletionsGetTheLeastOne) {
  std::vector<Case> cases(std::begin(kWalkBoards), std::end(kWalkBoards));
  for (const adversarial::Board& board : adversarial::kSeveralCompletions) {
    cases.push_back({board.name, board.cells});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TextBoard> start = board_text::Parse(c.cells);
    ASSERT_TRUE(start.has_value());
    const std::optional<TextBoard> least = least_completion::Find(*start);
    ASSERT_TRUE(least.has_value());
    TextBoard bd = *start;
    ASSERT_TRUE(SolveSudoku(bd));
    EXPECT_EQ(board_text::Format(bd), board_text::Format(*least));
  }
}

}  // namespace
}  // namespace kavelt
