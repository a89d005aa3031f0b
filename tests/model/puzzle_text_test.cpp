/*
 * Checks ReadPuzzleText, which turns pasted text into a board or a fault, together with
 * DescribePuzzleFault, which words that fault, and PuzzleTextOf, which writes a board as one line.
 * Accepted layouts are compared by formatting the board that was read back to the one-line sample.
 * Refused texts are checked for the kind of fault, the number of cells read and the offending
 * character.
 */
#include "model/puzzle_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/board_fixtures.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using testing::LoadPuzzle;

// The same puzzle as people print it: nine lines, '0' for an empty cell, and grid lines.
constexpr const char* kAsciiGrid =
    "+-------+-------+-------+\n"
    "| 5 3 0 | 0 7 0 | 0 0 0 |\n"
    "| 6 0 0 | 1 9 5 | 0 0 0 |\n"
    "| 0 9 8 | 0 0 0 | 0 6 0 |\n"
    "+=======+=======+=======+\n"
    "| 8 0 0 | 0 6 0 | 0 0 3 |\n"
    "| 4 0 0 | 8 0 3 | 0 0 1 |\n"
    "| 7 0 0 | 0 2 0 | 0 0 6 |\n"
    "+-------+-------+-------+\n"
    "| 0 6 0 | 0 0 0 | 2 8 0 |\n"
    "| 0 0 0 | 4 1 9 | 0 0 5 |\n"
    "| 0 0 0 | 0 8 0 | 0 7 9 |\n"
    "+-------+-------+-------+\n";

// The same puzzle with '.' for empty cells, multi-byte frame characters, CRLF line ends and no
// line end after the last row, so it tests the skipping of each of these.
constexpr const char* kBoxDrawnGrid =
    "╔═══════╤═══════╤═══════╗\r\n"
    "║ 5 3 . │ . 7 . │ . . . ║\r\n"
    "║ 6 . . │ 1 9 5 │ . . . ║\r\n"
    "║ . 9 8 │ . . . │ . 6 . ║\r\n"
    "╟───────┼───────┼───────╢\r\n"
    "║ 8 . . │ . 6 . │ . . 3 ║\r\n"
    "║ 4 . . │ 8 . 3 │ . . 1 ║\r\n"
    "║ 7 . . │ . 2 . │ . . 6 ║\r\n"
    "╟───────┼───────┼───────╢\r\n"
    "║ . 6 . │ . . . │ 2 8 . ║\r\n"
    "║ . . . │ 4 1 9 │ . . 5 ║\r\n"
    "║ . . . │ . 8 . │ . 7 9 ║\r\n"
    "╚═══════╧═══════╧═══════╝";

// Every accepted layout gives the same cells, placed row by row (cell k at [k % 9][k / 9]).
TEST(PuzzleText, ReadsOneLineAndPrintedGridsAlike) {
  const std::string zeros = [] {
    std::string s(testing::kSamplePuzzle);
    for (char& ch : s) {
      ch = ch == '.' ? '0' : ch;
    }
    return s;
  }();
  // A space and a tab follow each cell, with blank lines around the whole, so cells cannot be
  // found by their offset in the text.
  const std::string spaced = [] {
    std::string s;
    for (char ch : testing::kSamplePuzzle) {
      s += std::string(1, ch) + " \t";
    }
    return "\n\n" + s + "\n";
  }();
  for (const std::string& text : {std::string(testing::kSamplePuzzle), zeros, spaced,
                                  std::string(kAsciiGrid), std::string(kBoxDrawnGrid)}) {
    SCOPED_TRACE(text);
    const PuzzleReading reading = ReadPuzzleText(text);
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading.cells, 81U);
    EXPECT_EQ(board_text::Format(reading.board), testing::kSamplePuzzle);
  }
  // Row by row: the second character is row 0, column 1.
  EXPECT_EQ(ReadPuzzleText(testing::kSamplePuzzle).board[1][0], "3");
  // Character 9 opens the second row: column 9 % 9 = 0, row 9 / 9 = 1. Swapped indices would
  // exchange this "6" with the "3" above.
  EXPECT_EQ(ReadPuzzleText(testing::kSamplePuzzle).board[0][1], "6");
}

// On a wrong count, `cells` is the full total, so counting goes on past 81: two puzzles give 162.
// On a character that is no cell, it is the number of cells before that character: the "x" at
// index 10 gives 10, and the comma in "5,3" gives 1. A text that is too long reports 0, even when
// it consists of nothing but digits.
TEST(PuzzleText, RefusesWhatIsNotExactly81Cells) {
  struct Case {
    const char* name;
    std::string text;
    PuzzleTextFault fault;
    std::size_t cells;
    // The offending character as a whole, so "ä" comes back with both its bytes; a sequence cut
    // short comes back as the bytes present. Empty for the other faults.
    std::string character;
  };
  const std::string puzzle(testing::kSamplePuzzle);
  // The padded case is one byte over the limit: kMaxPuzzleTextBytes - 80 spaces plus 81 cells. The
  // truncated sequence follows a full puzzle, which shows that 81 good cells do not excuse what
  // comes after them.
  const Case cases[] = {
      {"empty", "", PuzzleTextFault::kWrongCellCount, 0, ""},
      {"only white space and grid lines", " \n+---+|\n", PuzzleTextFault::kWrongCellCount, 0, ""},
      {"80 cells", puzzle.substr(1), PuzzleTextFault::kWrongCellCount, 80, ""},
      {"82 cells", puzzle + "1", PuzzleTextFault::kWrongCellCount, 82, ""},
      {"two puzzles", puzzle + "\n" + puzzle, PuzzleTextFault::kWrongCellCount, 162, ""},
      {"a letter", puzzle.substr(0, 10) + "x" + puzzle.substr(11), PuzzleTextFault::kNotACell, 10,
       "x"},
      {"a comma", "5,3" + puzzle.substr(2), PuzzleTextFault::kNotACell, 1, ","},
      {"a non-ASCII character", "5ä" + puzzle.substr(1), PuzzleTextFault::kNotACell, 1, "ä"},
      {"a box-drawing look-alike outside the block (U+2580)", "▀" + puzzle,
       PuzzleTextFault::kNotACell, 0, "▀"},
      {"a truncated UTF-8 sequence", puzzle + "\xE2\x94", PuzzleTextFault::kNotACell, 81,
       "\xE2\x94"},
      {"just over the length limit", std::string(kMaxPuzzleTextBytes - 81 + 1, ' ') + puzzle,
       PuzzleTextFault::kTooLong, 0, ""},
      {"10 MB", std::string(10 << 20, '1'), PuzzleTextFault::kTooLong, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PuzzleReading reading = ReadPuzzleText(c.text);
    EXPECT_FALSE(reading.ok());
    EXPECT_EQ(reading.fault, c.fault);
    EXPECT_EQ(reading.cells, c.cells);
    EXPECT_EQ(reading.character, c.character);
    // Every refusal says in words what a puzzle is.
    EXPECT_NE(DescribePuzzleFault(reading).find("81 cells"), std::string::npos);
  }
  // At the limit itself a text is still read.
  EXPECT_TRUE(ReadPuzzleText(std::string(kMaxPuzzleTextBytes - 81, ' ') + puzzle).ok());
}

TEST(PuzzleText, NoticesNameWhatWasFound) {
  // A successful reading has no notice, so the result can be shown as it is.
  EXPECT_EQ(DescribePuzzleFault(ReadPuzzleText(testing::kSamplePuzzle)), "");
  EXPECT_NE(
      DescribePuzzleFault(ReadPuzzleText(testing::kSamplePuzzle.substr(1))).find("80 cells found"),
      std::string::npos);
  // Zero cells has a wording of its own instead of a count.
  EXPECT_NE(DescribePuzzleFault(ReadPuzzleText("")).find("no cells"), std::string::npos);
  // Names the first character that is no cell; the letters after the "H" are not reported.
  EXPECT_NE(DescribePuzzleFault(ReadPuzzleText("Hello")).find("\"H\" is not a digit"),
            std::string::npos);
}

// A board written out and read back is the same board; the text is what a solver reads.
TEST(PuzzleText, BoardTextIsOneLineRowByRow) {
  BoardState board;
  EXPECT_EQ(PuzzleTextOf(board), std::string(81, '.'));
  LoadPuzzle(board, testing::kSamplePuzzle);
  board.candidates[2][0] = DigitSet("12");  // candidates are not part of the text
  const std::string text = PuzzleTextOf(board);
  EXPECT_EQ(text, testing::kSamplePuzzle);
  const PuzzleReading back = ReadPuzzleText(text);
  ASSERT_TRUE(back.ok());
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      // Both sides are indexed column first. Cell (2, 0), given candidates above, must come back
      // as "" like any other empty cell.
      EXPECT_EQ(back.board[c][r], board.cellText(c, r)) << c << "," << r;
    }
  }
}

}  // namespace
}  // namespace kavelt
