#include "model/board_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/assist.h"
#include "model/rules.h"
#include "tests/support/board_compare.h"
#include "tests/support/board_fixtures.h"

namespace kavelt {
namespace {

using testing::BoardDifference;
using testing::BrokenInvariant;
using testing::kSamplePuzzle;
using testing::kSampleSolution;
using testing::LoadPuzzle;
using testing::Recorder;

// The edits applied to one selected cell, as the keys apply them.
class BoardEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { board.setObserver(&rec); }

  void select(int c, int r) {
    col = c;
    row = r;
  }
  void typeDigit(char digit) { TypeDigit(board, col, row, digit - '0'); }
  void backspace() { EraseCell(board, col, row); }
  void deleteDigit() { DeleteDigit(board, col, row); }
  void get() { RunAssistPass(board, rec); }

  BoardState board;
  Recorder rec;
  int col = 0;
  int row = 0;
};

TEST_F(BoardEditsTest, TypedDigitInAssistModeIsAnAnswerAndLeavesItsPeersLists) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  ASSERT_EQ(board.cellText(2, 3), "");
  const auto before = board.candidates;
  select(2, 3);
  rec.events.clear();

  typeDigit('5');

  EXPECT_EQ(board.cellText(2, 3), "5");
  EXPECT_TRUE(board.fixed[2][3]);
  EXPECT_TRUE(board.typedAnswer[2][3]);
  EXPECT_EQ(board.candidates[2][3].text(), "");
  int trimmed = 0;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      if (i == 2 && j == 3)
        continue;
      const bool peer = i == 2 || j == 3 || (i / 3 == 0 && j / 3 == 1);
      DigitSet expected = before[i][j];
      if (peer && !board.digit(i, j) && !board.fixed[i][j] && expected.contains(5)) {
        expected.erase(5);
        ++trimmed;
      }
      EXPECT_EQ(board.candidates[i][j], expected) << i << "," << j;
    }
  }
  EXPECT_GT(trimmed, 0);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"cell 2,3", "repaint"}));
}

TEST_F(BoardEditsTest, SinglesWrittenByGetKeepTheirListWhenAPeerIsTyped) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  // Find an unfixed single and type its digit into an empty peer in the same column.
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      if (board.candidates[c][r].size() != 1 || board.fixed[c][r])
        continue;
      for (int j = 0; j < 9; ++j) {
        if (!board.digit(c, j) && !board.fixed[c][j]) {
          const DigitSet single = board.candidates[c][r];
          select(c, j);
          typeDigit(single.text()[0]);
          EXPECT_EQ(board.candidates[c][r], single);
          EXPECT_EQ(board.cellText(c, r), single.text());
          return;
        }
      }
    }
  }
  FAIL() << "the puzzle gave no unfixed single with an empty peer";
}

TEST_F(BoardEditsTest, MemoModeOnAGetSingleEmptiesTheTextAndToggles) {
  board.memoMode = true;
  for (auto [typed, list] : {std::pair{'7', ""}, std::pair{'2', "27"}}) {
    board.setDigit(1, 1, 7);
    board.candidates[1][1] = DigitSet("7");
    select(1, 1);
    typeDigit(typed);
    EXPECT_EQ(board.cellText(1, 1), "");
    EXPECT_EQ(board.candidates[1][1].text(), list);
  }
}

TEST_F(BoardEditsTest, MemoModeOnAFixedCellChangesNothing) {
  board.memoMode = true;
  struct Fixed {
    const char* text;
    bool answer;
  };
  // A given, a typed digit, and a typed digit emptied by Delete.
  for (const Fixed& f : {Fixed{"4", false}, Fixed{"4", true}, Fixed{"", true}}) {
    board.setDigit(6, 2, DigitOfText(f.text));
    board.fixed[6][2] = true;
    board.typedAnswer[6][2] = f.answer;
    board.candidates[6][2].clear();
    select(6, 2);
    rec.events.clear();
    typeDigit('3');
    EXPECT_EQ(board.cellText(6, 2), f.text);
    EXPECT_EQ(board.candidates[6][2].text(), "");
    EXPECT_TRUE(rec.events.empty());
  }
}

TEST_F(BoardEditsTest, TypingOverAGivenMakesItAnAnswer) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  ASSERT_TRUE(board.fixed[0][0]);
  ASSERT_FALSE(board.typedAnswer[0][0]);
  select(0, 0);
  typeDigit('2');
  EXPECT_EQ(board.cellText(0, 0), "2");
  EXPECT_TRUE(board.typedAnswer[0][0]);
}

TEST_F(BoardEditsTest, DeleteKeepsTheFlagsWhileBackspaceClearsAndRecomputes) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  select(2, 0);  // solution digit 4
  typeDigit('4');
  ASSERT_FALSE(board.candidates[2][1].contains(4));  // (2,1) is an empty peer

  deleteDigit();
  EXPECT_EQ(board.cellText(2, 0), "");
  EXPECT_TRUE(board.fixed[2][0]);
  EXPECT_TRUE(board.typedAnswer[2][0]);
  EXPECT_EQ(board.candidates[2][0].text(), "");
  EXPECT_FALSE(board.candidates[2][1].contains(4)) << "Delete gives nothing back";

  board.memoMode = true;
  typeDigit('1');
  EXPECT_EQ(board.candidates[2][0].text(), "") << "still fixed: memo typing is refused";
  board.memoMode = false;

  board.candidates[2][8] =
      DigitSet("9");  // a hand-pencilled list on an empty cell is recomputed too
  backspace();
  EXPECT_FALSE(board.fixed[2][0]);
  EXPECT_FALSE(board.typedAnswer[2][0]);
  EXPECT_TRUE(board.candidates[2][0].contains(4));
  EXPECT_TRUE(board.candidates[2][1].contains(4));
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      if (!board.digit(i, j)) {
        EXPECT_EQ(board.candidates[i][j], CandidatesOf(board, i, j)) << i << "," << j;
      }
    }
  }
}

// Delete empties the cell and nothing else, whatever the cell held: a single written by GET
// keeps its list, a fixed cell its flags, and no peer gets a digit back.
TEST_F(BoardEditsTest, DeleteEmptiesOnlyTheText) {
  const std::string_view rows = testing::kOnlyNineFitsTheOrigin;
  struct Case {
    const char* what;
    int gets;             // GET presses before Delete
    bool typedAfterGets;  // 9 typed into (0, 0) after them
    const char* list;     // the cell's list before and after Delete
    bool fixed;
    bool answer;
  } cases[] = {
      {"single written by GET", 1, false, "9", false, false},
      {"single taken into the puzzle by a second GET", 2, false, "9", true, false},
      {"typed answer", 1, true, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoard(board);
    LoadPuzzle(board, rows);
    for (int i = 0; i < c.gets; ++i) {
      get();
    }
    select(0, 0);
    if (c.typedAfterGets) {
      typeDigit('9');
    }
    ASSERT_EQ(board.cellText(0, 0), "9");
    ASSERT_EQ(board.candidates[0][0].text(), c.list);
    const auto lists = board.candidates;
    rec.events.clear();

    deleteDigit();

    EXPECT_EQ(board.cellText(0, 0), "");
    EXPECT_EQ(board.candidates, lists) << "Delete changes no candidate list";
    EXPECT_EQ(board.fixed[0][0], c.fixed);
    EXPECT_EQ(board.typedAnswer[0][0], c.answer);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"cell 0,0", "repaint"}));
  }
}

// In assist mode a typed digit leaves the lists of its empty, unfixed peers, and only theirs.
TEST_F(BoardEditsTest, TypedDigitIsTrimmedOnlyFromEmptyUnfixedPeers) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  // (2, 1) typed, deleted and then given its list by a second GET: an empty peer of (2, 3) that
  // is still fixed.
  select(2, 1);
  typeDigit('9');
  deleteDigit();
  get();
  struct Cell {
    const char* what;
    int c, r;
    const char* list;  // before and after 2 is typed into (2, 3)
    const char* after;
  } cells[] = {
      {"empty fixed peer", 2, 1, "247", "247"},
      {"empty unfixed peer", 1, 3, "125", "15"},
      {"single of GET, a peer", 1, 4, "2", "2"},
      {"empty cell that is no peer", 7, 0, "1249", "1249"},
  };
  for (const Cell& cell : cells) {
    ASSERT_EQ(board.candidates[cell.c][cell.r].text(), cell.list) << cell.what;
  }
  ASSERT_TRUE(board.fixed[2][1]);
  ASSERT_FALSE(board.fixed[1][4]);
  ASSERT_EQ(board.cellText(1, 4), "2");

  select(2, 3);
  typeDigit('2');
  for (const Cell& cell : cells) {
    EXPECT_EQ(board.candidates[cell.c][cell.r].text(), cell.after) << cell.what;
  }
}

// Backspace in assist mode gives every empty cell its computed list, also a cell that Delete
// emptied and that is still fixed.
TEST_F(BoardEditsTest, BackspaceRecomputesTheListsOfEmptyFixedCellsToo) {
  LoadPuzzle(board, kSamplePuzzle);
  get();
  select(2, 1);
  typeDigit('9');
  deleteDigit();
  ASSERT_TRUE(board.fixed[2][1]);
  ASSERT_EQ(board.candidates[2][1].text(), "");
  select(7, 0);
  typeDigit('1');
  backspace();
  EXPECT_TRUE(board.fixed[2][1]) << "Backspace elsewhere leaves the flags alone";
  EXPECT_EQ(board.candidates[2][1], CandidatesOf(board, 2, 1));
  EXPECT_FALSE(board.candidates[2][1].empty());
}

TEST_F(BoardEditsTest, BeforeGetTypingChangesNoOtherList) {
  board.candidates[0][5] = DigitSet("123");
  select(0, 0);
  typeDigit('1');
  backspace();
  EXPECT_EQ(board.candidates[0][5].text(), "123");
  EXPECT_EQ(board.candidates[0][0].text(), "");
}

}  // namespace
}  // namespace kavelt
