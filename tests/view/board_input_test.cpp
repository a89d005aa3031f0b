#include "view/board_input.h"

#include <gtest/gtest.h>

#include <random>

#include "model/assist.h"
#include "model/board_edits.h"
#include "tests/support/board_compare.h"
#include "tests/support/board_fixtures.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using testing::BoardDifference;
using testing::BrokenInvariant;
using testing::CopyBoard;
using testing::kSamplePuzzle;
using testing::kSampleSolution;
using testing::LoadPuzzle;
using testing::Recorder;

// How many keys BoardKey tells apart, kOther included.
constexpr int kBoardKeys = static_cast<int>(BoardKey::kPageDown) + 1;

// A board view that keeps the selection and records what the handlers ask of it.
class FakeBoardView : public BoardView {
 public:
  int selectedCol() const override { return col; }
  int selectedRow() const override { return row; }
  void selectRow(int newRow) override {
    calls.push_back("row " + std::to_string(newRow));
    row = newRow;
  }
  void takeFocus() override { calls.push_back("focus"); }
  int rowHeight() const override { return 48; }

  int col = 0;
  int row = 0;
  std::vector<std::string> calls;
};

class BoardInputTest : public ::testing::Test {
 protected:
  void SetUp() override { board.setObserver(&rec); }

  void select(int c, int r) {
    view.col = c;
    view.row = r;
  }
  // A key that yields a character, as the board widget hands it on: key-down first, then the
  // character, also when the key-down was consumed.
  void type(char16_t ch, BoardKey key) {
    input.keyDown(key);
    EXPECT_TRUE(input.characterTyped(ch)) << "every character is consumed";
  }
  void typeDigit(char digit) { type(static_cast<char16_t>(digit), BoardKey::kOther); }
  void backspace() { type(u'\b', BoardKey::kOther); }
  bool keyDown(BoardKey key) { return input.keyDown(key); }
  void get() { RunAssistPass(board, rec); }

  BoardState board;
  Recorder rec;
  FakeBoardView view;
  BoardInput input{board, view};
};

// Each key applies its edit to the selected cell and does nothing else to the board: a digit is
// typed (entered, or pencilled in memo mode), backspace erases the cell, Delete deletes its digit.
TEST_F(BoardInputTest, KeysApplyTheirEditToTheSelectedCell) {
  struct Case {
    const char* name;
    BoardKey key;
    std::u16string characters;
    bool memo;
    void (*edit)(BoardState&, int, int);
  };
  const Case cases[] = {
      {"digit", BoardKey::kOther, u"7", false,
       [](BoardState& b, int c, int r) { EnterDigit(b, c, r, 7); }},
      {"digit in memo mode", BoardKey::kOther, u"7", true,
       [](BoardState& b, int c, int r) { PencilDigit(b, c, r, 7); }},
      {"backspace", BoardKey::kOther, u"\b", false, EraseCell},
      {"Delete", BoardKey::kDelete, u"", false, DeleteDigit},
  };
  // An empty cell, a given, and a cell a GET filled with its single candidate.
  for (const auto& [col, row] : {std::pair{2, 3}, std::pair{0, 0}, std::pair{4, 4}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(col) + "," + std::to_string(row));
      board = BoardState{};
      LoadPuzzle(board, testing::kSamplePuzzle);
      get();
      board.memoMode = c.memo;
      BoardState expected;
      CopyBoard(board, expected);
      c.edit(expected, col, row);

      select(col, row);
      input.keyDown(c.key);
      for (const char16_t ch : c.characters) {
        input.characterTyped(ch);
      }
      EXPECT_EQ(BoardDifference(board, expected), "");
    }
  }
}

TEST_F(BoardInputTest, MemoModeTogglesDigits) {
  input.setMemoMode(true);
  EXPECT_EQ(view.calls, std::vector<std::string>{"focus"});
  EXPECT_TRUE(rec.events.empty()) << "the memo check box asks for no repaint";
  select(4, 4);
  board.candidates[4][4] = DigitSet("53");
  typeDigit('5');
  EXPECT_EQ(board.candidates[4][4].text(), "3");
  typeDigit('5');
  EXPECT_EQ(board.candidates[4][4].text(), "35");
  EXPECT_FALSE(board.fixed[4][4]);
  EXPECT_EQ(board.cellText(4, 4), "");
}

TEST_F(BoardInputTest, EnterMovesDownExceptInTheLastRow) {
  select(3, 4);
  EXPECT_TRUE(keyDown(BoardKey::kEnter));
  EXPECT_EQ(view.row, 5);
  EXPECT_EQ(view.col, 3);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"row 5"}));

  select(3, 8);
  view.calls.clear();
  type(u'\r', BoardKey::kEnter);
  EXPECT_EQ(view.row, 8);
  EXPECT_EQ(view.col, 3);
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(BoardInputTest, ArrowsAtTheBoardsEdgeAreConsumedOthersPassOn) {
  struct Case {
    int col, row;
    BoardKey key;
    bool consumed;
  };
  for (const Case& c : {Case{8, 4, BoardKey::kRight, true}, Case{7, 4, BoardKey::kRight, false},
                        Case{4, 8, BoardKey::kDown, true}, Case{4, 7, BoardKey::kDown, false},
                        Case{0, 4, BoardKey::kLeft, false}, Case{4, 0, BoardKey::kUp, false},
                        Case{4, 4, BoardKey::kTab, false}, Case{4, 4, BoardKey::kHome, false},
                        Case{4, 4, BoardKey::kOther, false}}) {
    select(c.col, c.row);
    EXPECT_EQ(keyDown(c.key), c.consumed)
        << static_cast<int>(c.key) << " at " << c.col << "," << c.row;
  }
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(BoardInputTest, OtherCharactersAreSwallowedAndChangeNothing) {
  LoadPuzzle(board, testing::kSamplePuzzle);
  get();
  select(2, 0);
  board.memoMode = false;
  const std::string cells = PuzzleTextOf(board);
  const auto lists = board.candidates;
  const auto given = board.fixed;
  for (char16_t ch : {u'0', u'a', u' ', u'\r', u'\x7f', u'\x1b', u'５', u':', u'/', u'\0'}) {
    EXPECT_TRUE(input.characterTyped(ch));
  }
  EXPECT_EQ(PuzzleTextOf(board), cells);
  EXPECT_EQ(board.candidates, lists);
  EXPECT_EQ(board.fixed, given);
}

TEST_F(BoardInputTest, CalculatorLayoutBoxFollowsItsStateAndRepaints) {
  input.setCalculatorLayout(true);
  EXPECT_TRUE(board.calculatorLayout);
  input.setCalculatorLayout(false);
  EXPECT_FALSE(board.calculatorLayout);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"repaint", "repaint"}));
  EXPECT_TRUE(view.calls.empty());
}

// Thousands of random key presses, check-box clicks, GETs and CLRs keep every invariant of the
// board state. Under the sanitizers this also shows that nothing reads or writes outside the board.
TEST_F(BoardInputTest, RandomOperationsKeepTheInvariants) {
  std::mt19937 rng(20261215);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  LoadPuzzle(board, testing::kSamplePuzzle);
  for (int step = 0; step < 5000; ++step) {
    select(pick(9), pick(9));
    const int op = pick(100);
    if (op < 45) {
      // Mostly right answers, so that the board keeps filling and GET stays quick.
      const int k = view.row * 9 + view.col;
      typeDigit(pick(3) == 0 ? static_cast<char>('1' + pick(9)) : testing::kSampleSolution[k]);
    } else if (op < 60) {
      backspace();
    } else if (op < 70) {
      keyDown(BoardKey::kDelete);
    } else if (op < 75) {
      keyDown(BoardKey::kEnter);
    } else if (op < 85) {
      input.setMemoMode(pick(2) == 0);
    } else if (op < 88) {
      input.setCalculatorLayout(pick(2) == 0);
    } else if (op < 95) {
      type(static_cast<char16_t>(pick(0x80)), static_cast<BoardKey>(pick(kBoardKeys)));
    } else if (op < 99) {
      get();
    } else {
      ClearBoard(board);
      LoadPuzzle(board, testing::kSamplePuzzle);
    }
    ASSERT_EQ(BrokenInvariant(board), "") << "after step " << step << ", operation " << op;
  }
}

// A whole puzzle entered in one step gives the board that CLR and entering each digit into its
// cell give, from every kind of board it may meet: conflicts stay (they are painted red), and memo
// mode and the calculator layout are kept while the digits go in as digits, not as pencil marks.
TEST(EnterPuzzleTest, EnteringAPuzzleEqualsClrAndTypingEachDigit) {
  // Two 5s in row 0 and two 7s in row 1.
  constexpr std::string_view kClash =
      "5...5....7.......7...............................................................";
  struct Start {
    const char* name;
    void (*prepare)(BoardState&);
  };
  const Start starts[] = {
      {"empty board", [](BoardState&) {}},
      {"assist mode with answers and pencil marks",
       [](BoardState& b) {
         LoadPuzzle(b, std::string(kSampleSolution.substr(0, 40)) + std::string(41, '.'));
         Recorder ui;
         RunAssistPass(b, ui);
         b.setDigit(8, 8, 3);
         b.fixed[8][8] = b.typedAnswer[8][8] = true;
         b.candidates[7][8] = DigitSet("12");
       }},
      {"memo mode and calculator layout on",
       [](BoardState& b) {
         LoadPuzzle(b, kSamplePuzzle);
         b.candidates[2][0] = DigitSet("49");
         b.memoMode = true;
         b.calculatorLayout = true;
       }},
  };
  for (const Start& start : starts) {
    for (const std::string_view puzzle : {kSamplePuzzle, kClash, kSampleSolution}) {
      SCOPED_TRACE(std::string(start.name) + ", puzzle " + std::string(puzzle));
      // CLR, then every digit typed into its cell with memo mode unticked, and the box ticked again
      // as it was.
      BoardState typed;
      start.prepare(typed);
      FakeBoardView typedView;
      BoardInput typing(typed, typedView);
      ClearBoard(typed);
      const bool memo = typed.memoMode;
      typing.setMemoMode(false);
      for (int k = 0; k < 81; ++k) {
        if (puzzle[k] != '.') {
          typedView.col = k % 9;
          typedView.row = k / 9;
          typing.keyDown(BoardKey::kOther);
          typing.characterTyped(static_cast<char16_t>(puzzle[k]));
        }
      }
      typed.memoMode = memo;

      BoardState pasted;
      start.prepare(pasted);
      const TextBoard cells = *board_text::Parse(puzzle);
      Recorder repaints;
      pasted.setObserver(&repaints);
      EnterPuzzle(pasted, cells);

      EXPECT_EQ(BoardDifference(pasted, typed), "");
      EXPECT_FALSE(pasted.assistMode);
      EXPECT_EQ(BrokenInvariant(pasted), "");
      ASSERT_FALSE(repaints.events.empty());
      EXPECT_EQ(repaints.events.back(), "repaint");
    }
  }
}

}  // namespace
}  // namespace kavelt
