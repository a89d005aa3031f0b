/*
 * Checks a fresh BoardState, the notices setDigit sends, and what ClearBoard wipes and keeps. A
 * Recorder attached with setObserver collects the notices as strings in order of arrival, so the
 * tests can compare whole sequences. The clearing tests compare the board with copies taken
 * beforehand, since ClearBoard changes it in place.
 */
#include "model/board.h"

#include <gtest/gtest.h>

#include "model/assist.h"
#include "tests/support/board_fixtures.h"

namespace kavelt {
namespace {

using testing::LoadPuzzle;
using testing::Recorder;

TEST(BoardState, StartsEmptyInEntryMode) {
  const BoardState board;
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(board.digit(c, r), std::nullopt);
      EXPECT_TRUE(board.candidates[c][r].empty());
      EXPECT_FALSE(board.fixed[c][r]);
      EXPECT_FALSE(board.typedAnswer[c][r]);
      EXPECT_EQ(board.solution[c][r], "");
      EXPECT_EQ(board.work[c][r], "");
    }
  }
  EXPECT_FALSE(board.assistMode);
  EXPECT_FALSE(board.solutionValid);
  EXPECT_FALSE(board.memoMode);
  EXPECT_FALSE(board.calculatorLayout);
}

TEST(BoardState, EveryCellWriteRepaintsThatCellEvenWithTheSameValue) {
  BoardState board;
  Recorder rec;
  board.setObserver(&rec);
  board.setDigit(2, 7, 4);
  board.setDigit(2, 7, 4);
  // Emptying a cell that is already empty counts as a write too, hence the third event.
  board.setDigit(3, 1, std::nullopt);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"cell 2,7", "cell 2,7", "cell 3,1"}));
  EXPECT_EQ(board.digit(2, 7), 4);
  EXPECT_EQ(board.cellText(2, 7), "4");
  EXPECT_EQ(board.cellText(3, 1), "");
}

TEST(ClearBoardTest, AfterGetEmptiesTheBoardButKeepsSolutionWorkAndModes) {
  BoardState board;
  Recorder rec;
  board.setObserver(&rec);
  LoadPuzzle(board, testing::kSamplePuzzle);
  board.memoMode = true;
  board.calculatorLayout = true;
  RunAssistPass(board, rec);
  const TextBoard solution = board.solution;
  const TextBoard work = board.work;
  // Guards the comparison after the clear: two empty solutions would be equal as well and prove
  // nothing.
  ASSERT_NE(solution[0][0], "");
  ASSERT_TRUE(board.solutionValid);
  // Written directly with both flags, so that the clear meets a typed answer as well as the
  // givens.
  board.setDigit(2, 0, 4);
  board.fixed[2][0] = board.typedAnswer[2][0] = true;

  // Loading, the assist pass and the write above went through the same observer; their events must
  // go before ClearBoard's are counted.
  rec.events.clear();
  ClearBoard(board);

  EXPECT_EQ(PuzzleTextOf(board), std::string(81, '.'));
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_TRUE(board.candidates[c][r].empty());
      EXPECT_FALSE(board.fixed[c][r]);
      EXPECT_FALSE(board.typedAnswer[c][r]);
    }
  }
  EXPECT_FALSE(board.assistMode);
  EXPECT_EQ(board.solution, solution);
  // The kept solution belongs to the cleared puzzle: it judges no answer from now on.
  EXPECT_FALSE(board.solutionValid);
  EXPECT_EQ(board.work, work);
  EXPECT_TRUE(board.memoMode);
  EXPECT_TRUE(board.calculatorLayout);
  // 81 cell writes, then one whole-board request.
  ASSERT_EQ(rec.events.size(), 82u);
  EXPECT_EQ(rec.events.back(), "repaint");
}

TEST(ClearBoardTest, OnAnEmptyBoardOnlyRequestsARepaint) {
  BoardState board;
  const BoardState before = board;
  Recorder rec;
  board.setObserver(&rec);
  ClearBoard(board);
  // Uses screenEvents() because the raw list also holds the cell writes, 81 of them in the test
  // above.
  EXPECT_EQ(rec.screenEvents(), std::vector<std::string>{"repaint"});
  EXPECT_EQ(PuzzleTextOf(board), PuzzleTextOf(before));
  EXPECT_EQ(board.candidates, before.candidates);
  EXPECT_EQ(board.fixed, before.fixed);
  EXPECT_EQ(board.assistMode, before.assistMode);
}

}  // namespace
}  // namespace kavelt
