#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/assist.h"
#include "model/board.h"
#include "model/puzzle_text.h"

namespace kavelt::testing {

// A uniquely solvable puzzle, row by row, '.' for an empty cell, and its solution.
inline constexpr std::string_view kSamplePuzzle =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
inline constexpr std::string_view kSampleSolution =
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179";

// A harder uniquely solvable puzzle (the first of the qqwing expert set in data/puzzles).
inline constexpr std::string_view kExpertPuzzle =
    ".6..3.5....9..4.....4.5.8.6.5.....3...71.....39.......4...8..1.9..7...8..78.4...3";

// Column 0 holds 1..8 below (0, 0), whose only candidate is then 9; every other cell is empty.
inline constexpr std::string_view kOnlyNineFitsTheOrigin =
    "........."
    "1........"
    "2........"
    "3........"
    "4........"
    "5........"
    "6........"
    "7........"
    "8........";

// (0, 0) is empty, and its column and row hold all nine digits between them: no completion.
inline constexpr std::string_view kOriginHasNoCandidate =
    ".1234...."
    "5........"
    "6........"
    "7........"
    "8........"
    "9........"
    "........."
    "........."
    ".........";

// (0, 0) and (1, 0) both have 9 as their only candidate, so the board has no completion.
inline constexpr std::string_view kTwoCellsOnlyNine =
    "..1234567"
    "8........"
    ".8......."
    "........."
    "........."
    "........."
    "........."
    "........."
    ".........";

// Writes a puzzle text (as ReadPuzzleText reads it) into the cells' digits, cell by cell, with no
// flag or candidate touched.
inline void LoadPuzzle(BoardState& board, std::string_view rows) {
  const PuzzleReading reading = ReadPuzzleText(rows);
  if (!reading.ok()) {
    throw std::invalid_argument("not a puzzle: " + std::string(rows));
  }
  for (int k = 0; k < 81; ++k) {
    board.setDigit(k % 9, k / 9, DigitOfText(reading.board[k % 9][k / 9]));
  }
}

// Records every repaint request and every screen call of the assist pass, in order.
class Recorder : public BoardObserver, public SolveStepRunner {
 public:
  void cellWritten(int col, int row) override {
    events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
  }
  void repaintRequested() override { events.push_back("repaint"); }
  void runSolveStep(const std::function<void()>& step) override {
    events.push_back("solve");
    step();
  }

  // Events other than single-cell repaints.
  std::vector<std::string> screenEvents() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind("cell ", 0) != 0) {
        out.push_back(e);
      }
    }
    return out;
  }

  std::vector<std::string> events;
};

// Returns a description of the first broken invariant of the board state, or "" when all hold.
inline std::string BrokenInvariant(const BoardState& board) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      const std::string where = " at (" + std::to_string(c) + "," + std::to_string(r) + ")";
      if (board.typedAnswer[c][r] && !board.fixed[c][r]) {
        return "answer flag without fixed flag" + where;
      }
      const CellDigit digit = board.digit(c, r);
      const DigitSet& list = board.candidates[c][r];
      if (digit && !(list.empty() || list == DigitSet(TextOf(digit)))) {
        return "list '" + list.text() + "' beside digit " + TextOf(digit) + where;
      }
    }
  }
  return "";
}

}  // namespace kavelt::testing
