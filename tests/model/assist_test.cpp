#include "model/assist.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/rules.h"
#include "tests/support/board_fixtures.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using testing::LoadPuzzle;
using testing::Recorder;

// The first completion of the empty board in search order: one line per column (col), its
// cells from the top row down.
constexpr std::string_view kEmptyBoardFirstCompletionByColumn =
    "123456789"
    "456789123"
    "789123456"
    "214365897"
    "365897214"
    "897214365"
    "531642978"
    "642978531"
    "978531642";

class AssistPassTest : public ::testing::Test {
 protected:
  void SetUp() override { board.setObserver(&rec); }
  BoardState board;
  Recorder rec;
};

TEST_F(AssistPassTest, SolvablePuzzleFixesDigitsListsCandidatesAndKeepsTheSolution) {
  LoadPuzzle(board, testing::kSamplePuzzle);
  board.setDigit(2, 0, 4);  // a typed answer becomes a given
  board.fixed[2][0] = board.typedAnswer[2][0] = true;
  board.candidates[3][0] = DigitSet("12");  // a pencilled list is replaced
  rec.events.clear();

  EXPECT_TRUE(RunAssistPass(board, rec));

  EXPECT_EQ(rec.screenEvents(), (std::vector<std::string>{"solve", "repaint"}));
  EXPECT_TRUE(board.assistMode);
  EXPECT_EQ(board_text::Format(board.solution), testing::kSampleSolution);
  EXPECT_EQ(board.work, board.solution);
  EXPECT_TRUE(board.solutionValid);
  EXPECT_TRUE(board.fixed[2][0]);
  EXPECT_FALSE(board.typedAnswer[2][0]);
  EXPECT_TRUE(board.fixed[0][0]);
  // (3, 0) sees 5 3 4 7 in its row, 1 9 8 in its column, 1 9 5 in its box: 2 and 6 remain.
  EXPECT_EQ(board.candidates[3][0].text(), "26");
  EXPECT_EQ(board.cellText(3, 0), "");
  EXPECT_FALSE(board.fixed[3][0]);
}

TEST_F(AssistPassTest, SinglesAreWrittenOncePerPassAndFilledWaveByWave) {
  LoadPuzzle(board, testing::kSamplePuzzle);
  RunAssistPass(board, rec);

  // After one pass every written single is its cell's only candidate, unfixed.
  int singles = 0;
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      if (board.candidates[c][r].size() == 1) {
        ++singles;
        EXPECT_EQ(board.cellText(c, r), board.candidates[c][r].text());
        EXPECT_FALSE(board.fixed[c][r]);
      } else if (!board.candidates[c][r].empty()) {
        EXPECT_EQ(board.cellText(c, r), "");
      }
    }
  }
  ASSERT_GT(singles, 0);

  // Each further pass fixes the previous wave and writes the next, until the board is full.
  std::string before = PuzzleTextOf(board);
  for (int pass = 0; pass < 20 && before.find('.') != std::string::npos; ++pass) {
    RunAssistPass(board, rec);
    const std::string after = PuzzleTextOf(board);
    ASSERT_NE(after, before) << "a pass that wrote no single";
    for (int k = 0; k < 81; ++k) {
      if (before[k] != '.') {
        EXPECT_EQ(after[k], before[k]);
        EXPECT_TRUE(board.fixed[k % 9][k / 9]);
      }
    }
    before = after;
  }
  EXPECT_EQ(before, testing::kSampleSolution);
}

// Every list of a pass is computed before any single is written: a single that would leave a
// peer with one candidate does not make that peer a single in the same pass, only in the next.
TEST_F(AssistPassTest, ASingleDoesNotCascadeWithinOnePass) {
  // Row 0 holds 1..7, so (0, 0) and (1, 0) may take 8 or 9; column 0 also holds 9 (at row 3), so
  // (0, 0) has the single 8, and (1, 0) would be left with 9 once that is written.
  LoadPuzzle(board,
             "..1234567"
             "........."
             "........."
             "9........"
             "........."
             "........."
             "........."
             "........."
             ".........");
  RunAssistPass(board, rec);
  EXPECT_EQ(board.cellText(0, 0), "8");
  EXPECT_EQ(board.candidates[0][0].text(), "8");
  EXPECT_EQ(board.cellText(1, 0), "");
  EXPECT_EQ(board.candidates[1][0].text(), "89");

  RunAssistPass(board, rec);
  EXPECT_TRUE(board.fixed[0][0]);
  EXPECT_EQ(board.candidates[1][0].text(), "9");
  EXPECT_EQ(board.cellText(1, 0), "9");
}

// A cell emptied by Delete keeps its fixed flag (and answer flag) through GET, which still gives
// it its list and, where that list is one digit, writes it.
TEST_F(AssistPassTest, EmptyFixedCellsGetTheirListAndTheirSingle) {
  const std::string_view column = testing::kOnlyNineFitsTheOrigin;
  struct Case {
    const char* what;
    std::string_view rows;
    bool answer;  // a deleted answer, or a deleted given
    const char* list;
    const char* text;
  } cases[] = {
      {"deleted answer, several candidates", "", true, "123456789", ""},
      {"deleted given, several candidates", "", false, "123456789", ""},
      {"deleted answer, one candidate", column, true, "9", "9"},
      {"deleted given, one candidate", column, false, "9", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoard(board);
    if (!c.rows.empty()) {
      LoadPuzzle(board, c.rows);
    }
    board.fixed[0][0] = true;  // typed (or given) and then deleted
    board.typedAnswer[0][0] = c.answer;

    RunAssistPass(board, rec);

    EXPECT_TRUE(board.fixed[0][0]);
    EXPECT_EQ(board.typedAnswer[0][0], c.answer);
    EXPECT_EQ(board.candidates[0][0].text(), c.list);
    EXPECT_EQ(board.cellText(0, 0), c.text);
  }
}

TEST_F(AssistPassTest, EmptyBoardGetsFullListsAndTheFirstCompletion) {
  EXPECT_TRUE(RunAssistPass(board, rec));
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(board.candidates[c][r].text(), "123456789");
      EXPECT_EQ(board.cellText(c, r), "");
      EXPECT_FALSE(board.fixed[c][r]);
    }
  }
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(board.solution[c][r],
                std::string(1, kEmptyBoardFirstCompletionByColumn[c * 9 + r]));
    }
  }
}

TEST_F(AssistPassTest, FullBoardIsTakenAsItStandsConflictsAndAll) {
  std::string rows(testing::kSampleSolution);
  rows[1] = '5';  // two 5s in the top row
  LoadPuzzle(board, rows);
  EXPECT_TRUE(RunAssistPass(board, rec));
  EXPECT_EQ(board_text::Format(board.solution), rows);
  EXPECT_EQ(PuzzleTextOf(board), rows);
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      EXPECT_TRUE(board.fixed[c][r]);
      EXPECT_EQ(board.candidates[c][r].text(), "");
    }
  }
}

TEST_F(AssistPassTest, UnsolvableBoardFailsKeepsTheOldSolutionAndStillAssists) {
  LoadPuzzle(board, testing::kSamplePuzzle);
  RunAssistPass(board, rec);
  const TextBoard oldSolution = board.solution;
  ClearBoard(board);

  // (0, 0) is empty, and its column and row hold all nine digits between them.
  LoadPuzzle(board, testing::kOriginHasNoCandidate);
  rec.events.clear();
  EXPECT_FALSE(RunAssistPass(board, rec));

  EXPECT_EQ(rec.screenEvents(), (std::vector<std::string>{"solve", "repaint"}));
  EXPECT_EQ(board.candidates[0][0].text(), "");
  EXPECT_EQ(board.cellText(0, 0), "");
  EXPECT_EQ(board.solution, oldSolution);
  EXPECT_EQ(board_text::Format(board.work), PuzzleTextOf(board));
  EXPECT_TRUE(board.assistMode);
}

// Answers may be judged against the solution only while it completes the puzzle on the board.
TEST_F(AssistPassTest, OnlyACompletionOfTheBoardOnItJudgesAnswers) {
  std::string clashingFull(testing::kSampleSolution);
  clashingFull[1] = '5';  // two 5s in the top row; the solver takes a full board as it stands
  enum Step { kSolvable, kUnsolvableBoard, kClashingFull, kClr };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool valid;
  };
  const Case cases[] = {
      {"a solved puzzle", {kSolvable}, true},
      {"no solve ever succeeded", {kUnsolvableBoard}, false},
      {"a failed solve after a successful one", {kSolvable, kUnsolvableBoard}, false},
      {"CLR after a successful solve", {kSolvable, kClr}, false},
      {"a failed solve after CLR", {kSolvable, kClr, kUnsolvableBoard}, false},
      {"a full board that breaks the rules", {kSolvable, kClashingFull}, false},
      {"a successful solve after a failed one", {kUnsolvableBoard, kSolvable}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardState b;
    SolveStepRunner runner;
    // The flag as painting would see it while the user is told of a failed solve.
    std::vector<bool> validAtMessage;
    for (const Step step : c.steps) {
      if (step == kClr) {
        ClearBoard(b);
        continue;
      }
      // A new puzzle typed over the old one, without CLR: the flag stays as the last pass left it.
      for (auto& column : b.candidates) {
        column.fill(DigitSet());
      }
      LoadPuzzle(b, step == kSolvable ? testing::kSamplePuzzle
                                      : (step == kClashingFull ? std::string_view(clashingFull)
                                                               : testing::kOriginHasNoCandidate));
      if (!FixCandidatesAndSolve(b, runner)) {
        validAtMessage.push_back(b.solutionValid);
      }
      TurnOnAssistMode(b);
      EXPECT_TRUE(b.assistMode);
    }
    EXPECT_EQ(b.solutionValid, c.valid);
    for (const bool atMessage : validAtMessage) {
      EXPECT_FALSE(atMessage);
    }
  }
  // The rule-breaking full board is still kept as the solution: the solve succeeds.
  BoardState b;
  LoadPuzzle(b, clashingFull);
  EXPECT_TRUE(RunAssistPass(b, rec));
  EXPECT_EQ(board_text::Format(b.solution), clashingFull);
}

TEST_F(AssistPassTest, TwoPeersWithTheSameOnlyCandidateBothGetIt) {
  // (0, 0) and (1, 0) both have 9 as their only candidate.
  LoadPuzzle(board, testing::kTwoCellsOnlyNine);
  // The solver cannot complete around two 9s in one row.
  EXPECT_FALSE(RunAssistPass(board, rec));
  EXPECT_EQ(board.cellText(0, 0), "9");
  EXPECT_EQ(board.cellText(1, 0), "9");
  EXPECT_TRUE(HasConflict(board, 0, 0));
}

// A screen that runs the solve step on a thread of its own, and notes how the board stands then.
class ThreadedSolveUi : public Recorder {
 public:
  void runSolveStep(const std::function<void()>& step) override {
    events.push_back("solve step");
    assistModeDuringStep = board->assistMode;
    cellsDuringStep = PuzzleTextOf(*board);
    workDuringStep = board_text::Format(board->work);
    inStep = true;
    std::thread(step).join();
    inStep = false;
  }

  const BoardState* board = nullptr;
  bool inStep = false;
  bool assistModeDuringStep = true;
  std::string cellsDuringStep;
  std::string workDuringStep;
};

// The solve runs inside the runner's solve step only, after the digits are fixed, the candidates
// listed, the singles written and the board copied, and before assist mode goes on and the
// repaint; on another thread it gives what it gives inline.
TEST(AssistPassSolveStep, TheSolverRunsInsideTheStepBetweenTheCopyAndTheMessage) {
  struct Case {
    std::string_view puzzle;
    bool solvable;
  };
  const Case cases[] = {
      {testing::kSamplePuzzle, true},
      {testing::kTwoCellsOnlyNine, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.puzzle);
    BoardState reference;
    LoadPuzzle(reference, c.puzzle);
    Recorder plain;
    RunAssistPass(reference, plain);

    BoardState board;
    LoadPuzzle(board, c.puzzle);
    ThreadedSolveUi ui;
    ui.board = &board;
    board.setObserver(&ui);
    int solves = 0;
    bool solvedInStep = false;
    const bool solved = RunAssistPass(board, ui, [&](TextBoard& work) {
      ++solves;
      solvedInStep = ui.inStep;
      return SolveSudoku(work);
    });

    EXPECT_EQ(solves, 1);
    EXPECT_TRUE(solvedInStep);
    EXPECT_FALSE(ui.assistModeDuringStep);
    EXPECT_EQ(ui.cellsDuringStep, PuzzleTextOf(reference));  // singles written before the solve
    EXPECT_EQ(ui.workDuringStep, ui.cellsDuringStep);
    EXPECT_EQ(solved, c.solvable);
    EXPECT_EQ(ui.screenEvents(), (std::vector<std::string>{"solve step", "repaint"}));
    EXPECT_EQ(board.work, reference.work);
    EXPECT_EQ(board.solution, reference.solution);
    EXPECT_TRUE(board.assistMode);
  }
}

}  // namespace
}  // namespace kavelt
