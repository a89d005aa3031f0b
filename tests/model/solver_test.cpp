#include "model/solver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/model/qqwing_oracle.h"
#include "tests/support/adversarial_boards.h"
#include "tests/support/board_text.h"
#include "tests/support/reference_solver.h"

namespace kavelt {
namespace {

// Entries are assigned as std::string(...) rather than from bare literals: GCC 12 at -O3 reports
// a false -Wrestrict on the latter.

// Nine strings, one per first index r, each giving the entries for c = 0..8 ('.' empty).
TextBoard FromLines(std::initializer_list<const char*> lines) {
  TextBoard bd;
  int r = 0;
  for (const char* line : lines) {
    for (int c = 0; c < kBoardSize; ++c) {
      if (line[c] != '.') {
        bd[r][c] = std::string(1, line[c]);
      }
    }
    ++r;
  }
  return bd;
}

// The first completion of the empty board in search order.
TextBoard FirstFullBoard() {
  return FromLines({"123456789", "456789123", "789123456", "214365897", "365897214", "897214365",
                    "531642978", "642978531", "978531642"});
}

TEST(PlainRuleTest, ComparesWholeTextsOnBothLinesAndTheBox) {
  TextBoard bd;
  bd[2][5] = std::string("7");
  bd[4][4] = std::string("x");
  struct Case {
    int r;
    int c;
    const char* s;
    bool valid;
  };
  const Case cases[] = {
      {2, 0, "7", false},  // line bd[2][*]
      {0, 5, "7", false},  // line bd[*][5]
      {1, 3, "7", false},  // box of bd[2][5]
      {5, 0, "7", true},   // no peer of bd[2][5]
      {3, 5, "7", false},  // line bd[*][5] again, from the next box
      {4, 0, "x", false},  // any text is compared, not only digits
      {4, 0, "X", true},  {4, 0, "x ", true},
      {2, 5, "7", false},  // the cell itself is among the compared entries
  };
  for (const Case& t : cases) {
    EXPECT_EQ(reference::Allowed(bd, t.r, t.c, t.s), t.valid)
        << "[" << t.r << "][" << t.c << "] " << t.s;
  }
}

TEST(SolveSudokuTest, EmptyBoardGetsTheFirstCompletionInSearchOrder) {
  TextBoard bd;
  EXPECT_TRUE(SolveSudoku(bd));
  EXPECT_EQ(bd, FirstFullBoard());
}

// Boards with few entries, where cells are left a single digit or none by the givens alone: the
// answer is the plain search's, found quickly (the plain search settles these at once).
TEST(SolveSudokuTest, SparseBoardsWithForcedCellsGetThePlainSearchsAnswer) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> lines;
    bool solvable;
  };
  const Case cases[] = {
      // bd[0][0] is left 9 and its peer bd[0][1] is left 8.
      {"two peers left different single digits",
       {"..1234567", ".........", ".........", "89.......", ".........", ".........", ".........",
        ".........", "........."},
       true},
      // Both are left 9.
      {"two peers left the same single digit",
       {"..1234567", ".........", ".........", "88.......", ".........", ".........", ".........",
        ".........", "........."},
       false},
      // bd[0][0] sees 1..7 on its line and 8, 9 below it.
      {"a cell left no digit",
       {".12345678", ".........", ".........", "9........", ".........", ".........", ".........",
        ".........", "........."},
       false},
      {"one given",
       {".........", "....5....", ".........", ".........", ".........", ".........", ".........",
        ".........", "........."},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextBoard start = FromLines(c.lines);
    TextBoard plain = start;
    const reference::Outcome outcome = reference::Solve(plain, 1000000);
    ASSERT_NE(outcome, reference::Outcome::kGaveUp);
    ASSERT_EQ(outcome == reference::Outcome::kSolved, c.solvable);
    TextBoard bd = start;
    EXPECT_EQ(SolveSudoku(bd), c.solvable);
    EXPECT_EQ(bd, plain);
  }
}

TEST(SolveSudokuTest, FullBoardIsAcceptedUnchangedEvenWithConflicts) {
  TextBoard valid = FirstFullBoard();
  TextBoard conflicting = FirstFullBoard();
  conflicting[0][0] = std::string("9");
  conflicting[4][4] = std::string("9");
  TextBoard odd = FirstFullBoard();
  odd[3][3] = std::string("x");
  odd[7][2] = std::string("12");
  for (const TextBoard& start : {valid, conflicting, odd}) {
    TextBoard bd = start;
    EXPECT_TRUE(SolveSudoku(bd));
    EXPECT_EQ(bd, start);
  }
}

TEST(SolveSudokuTest, FailureLeavesTheBoardAsItWas) {
  // The first empty cell, bd[0][8], admits no digit.
  TextBoard firstCellDead;
  for (int c = 0; c < 8; ++c) {
    firstCellDead[0][c] = std::string(1, static_cast<char>('1' + c));
  }
  firstCellDead[1][8] = std::string("9");
  // bd[0][0] admits only 1, which leaves no digit for bd[8][8].
  TextBoard deeperFailure = FirstFullBoard();
  deeperFailure[0][0].clear();
  deeperFailure[8][8].clear();
  deeperFailure[8][0] = std::string("2");
  for (const TextBoard& start : {firstCellDead, deeperFailure}) {
    TextBoard bd = start;
    EXPECT_FALSE(SolveSudoku(bd));
    EXPECT_EQ(bd, start);
  }
}

TEST(SolveSudokuTest, ConflictingGivensAreKeptAndConstrainNothingExtra) {
  TextBoard start = FirstFullBoard();
  start[0][1] = std::string("1");  // line bd[0][*] now holds 1 twice
  start[8][8].clear();
  TextBoard bd = start;
  ASSERT_TRUE(SolveSudoku(bd));
  TextBoard expected = start;
  expected[8][8] = std::string("2");
  EXPECT_EQ(bd, expected);
}

TEST(SolveSudokuTest, NonDigitEntriesCountAsFilledAndExcludeNothing) {
  struct Case {
    const char* what;
    int r;
    int c;
    const char* text;
  };
  // In the first full board bd[8][8] needs 2; each text replaces a peer's digit.
  const Case cases[] = {
      {"look-alike of the needed digit", 8, 7, "2 "},
      {"letter", 8, 7, "x"},
      {"two digits", 8, 0, "24"},
      {"zero", 0, 8, "0"},
      {"non-digit at the start of the search order", 0, 0, "x"},
  };
  for (const Case& t : cases) {
    TextBoard start = FirstFullBoard();
    start[t.r][t.c] = std::string(t.text);
    start[8][8].clear();
    TextBoard bd = start;
    ASSERT_TRUE(SolveSudoku(bd)) << t.what;
    TextBoard expected = start;
    expected[8][8] = std::string("2");
    EXPECT_EQ(bd, expected) << t.what;
  }
  // The non-digit cell itself is never filled.
  TextBoard bd;
  bd[0][0] = std::string("x");
  ASSERT_TRUE(SolveSudoku(bd));
  EXPECT_EQ(bd[0][0], "x");
  EXPECT_EQ(bd[0][1], "1");
}

// Boards that keep the plain search busy for hours, and hard boards with several completions;
// the answers are judged by qqwing.
TEST(SolveSudokuTest, AdversarialBoardsGetTheFirstCompletion) {
  std::vector<adversarial::Board> boards(std::begin(adversarial::kBoards),
                                         std::end(adversarial::kBoards));
  boards.insert(boards.end(), std::begin(adversarial::kSeveralCompletions),
                std::end(adversarial::kSeveralCompletions));
  for (const adversarial::Board& board : boards) {
    SCOPED_TRACE(board.name);
    const std::optional<TextBoard> start = board_text::Parse(board.cells);
    ASSERT_TRUE(start.has_value());
    TextBoard bd = *start;
    ASSERT_EQ(SolveSudoku(bd), board.solvable);
    if (board.solvable) {
      EXPECT_TRUE(oracle::IsFirstCompletion(*start, bd));
    } else {
      EXPECT_EQ(bd, *start);
      if (oracle::IsPlainPuzzle(*start)) {
        EXPECT_TRUE(oracle::HasNoCompletion(*start));
      }
    }
  }
}

}  // namespace
}  // namespace kavelt
