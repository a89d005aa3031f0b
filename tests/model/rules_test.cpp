#include "model/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace kavelt {
namespace {

struct Placed {
  int col;
  int row;
  Digit digit;
};

BoardState With(std::initializer_list<Placed> cells) {
  BoardState board;
  for (const auto& p : cells) {
    board.setDigit(p.col, p.row, p.digit);
  }
  return board;
}

// A board from 81 characters, row by row.
TextBoard FromRows(std::string_view rows) {
  TextBoard b{};
  for (int k = 0; k < 81; ++k) {
    b[k % 9][k / 9] = rows[k] == '.' ? std::string() : std::string(1, rows[k]);
  }
  return b;
}

TEST(IsValidCompletionTest, OnlyAFullBoardWithoutARepeatInAnyUnitPasses) {
  const std::string solved =
      "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
  struct Case {
    const char* name;
    std::string rows;
    bool valid;
  };
  std::string swappedInRow = solved;  // two cells of one row swapped: columns then repeat
  std::swap(swappedInRow[0], swappedInRow[1]);
  std::string oneEmpty = solved;
  oneEmpty[40] = '.';
  std::string zero = solved;
  zero[80] = '0';
  std::string lastCellWrong = solved;  // the clash is found from the last cell
  lastCellWrong[80] = '8';
  // Rows and columns each hold 1..9 once, but the boxes repeat digits.
  std::string latin;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      latin += static_cast<char>('1' + (r + c) % 9);
    }
  }
  const Case cases[] = {
      {"a solution", solved, true},
      {"two cells swapped", swappedInRow, false},
      {"an empty cell", oneEmpty, false},
      {"a 0", zero, false},
      {"last cell clashes", lastCellWrong, false},
      {"boxes repeat", latin, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidCompletion(FromRows(c.rows)), c.valid) << c.name;
  }
  TextBoard twoDigits = FromRows(solved);
  twoDigits[4][4] = "55";
  EXPECT_FALSE(IsValidCompletion(twoDigits));
}

TEST(HasConflictTest, SameDigitInAPeerConflictsBothWays) {
  struct Case {
    int col, row;
    bool conflict;
  };
  // A 5 at (0,0) against a second 5 at each place.
  for (const Case& c : {Case{0, 7, true}, Case{4, 0, true}, Case{2, 2, true}, Case{4, 4, false},
                        Case{3, 3, false}, Case{8, 8, false}}) {
    const BoardState board = With({{0, 0, 5}, {c.col, c.row, 5}});
    EXPECT_EQ(HasConflict(board, 0, 0), c.conflict) << c.col << "," << c.row;
    EXPECT_EQ(HasConflict(board, c.col, c.row), c.conflict) << c.col << "," << c.row;
  }
}

TEST(HasConflictTest, EmptyCellsAndCandidateListsNeverConflict) {
  BoardState board = With({{0, 4, 5}, {4, 0, 5}});
  EXPECT_FALSE(HasConflict(board, 0, 0));  // empty, though two peers hold 5
  board.candidates[0][2] = DigitSet("5");  // a list is not a digit
  EXPECT_FALSE(HasConflict(board, 0, 4));
  EXPECT_FALSE(HasConflict(board, 4, 0));
}

TEST(CandidatesOfTest, ListsTheDigitsNoPeerHolds) {
  EXPECT_EQ(CandidatesOf(BoardState{}, 4, 4).text(), "123456789");
  EXPECT_EQ(CandidatesOf(With({{4, 0, 3}, {3, 3, 3}, {0, 4, 7}}), 4, 4).text(), "1245689");
  // Peers holding all nine digits, one of them twice.
  const BoardState full = With({{0, 1, 1},
                                {0, 5, 2},
                                {0, 8, 3},
                                {3, 0, 4},
                                {8, 0, 5},
                                {1, 1, 6},
                                {2, 2, 7},
                                {1, 2, 8},
                                {6, 0, 9},
                                {0, 3, 9}});
  EXPECT_TRUE(CandidatesOf(full, 0, 0).empty());
  // The cell's own digit counts as well.
  EXPECT_EQ(CandidatesOf(With({{4, 4, 6}}), 4, 4).text(), "12345789");
}

// A digit is struck from the candidates of exactly the cells that share a unit with it: its
// column, its row and its box, and no other cell.
TEST(CandidatesOfTest, EachUnitStrikesOnlyItsOwnCells) {
  for (const auto& [col, row] :
       {std::pair{2, 8}, std::pair{6, 4}, std::pair{0, 3}, std::pair{4, 4}}) {
    const BoardState board = With({{col, row, 1}});
    for (int c = 0; c < 9; ++c) {
      for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(CandidatesOf(board, c, r).contains(1), !InSameUnit(c, r, col, row))
            << "1 at " << col << "," << row << ", cell " << c << "," << r;
      }
    }
  }
}

// Repeats among the peers strike their digit once; the others stay.
TEST(CandidatesOfTest, ADigitHeldTwiceIsStruckOnce) {
  EXPECT_EQ(CandidatesOf(With({{0, 1, 5}, {0, 4, 5}, {3, 0, 5}}), 0, 0).text(), "12346789");
}

}  // namespace
}  // namespace kavelt
