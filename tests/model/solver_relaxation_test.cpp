// The fractional relaxation on its own: it never refutes a problem that has a completion, solved
// afresh or kept from a looser one, and it refutes at once the boards whose contradiction is a
// count over many units.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/solver.h"
#include "model/solver_relaxation.h"
#include "tests/model/adversary_list.h"
#include "tests/model/problem_of.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using solver_clauses::Problem;
using solver_problem::ProblemOf;
using solver_relaxation::Relaxation;

// Unoptimized and sanitized builds take fewer boards and states.
#ifdef KAVELT_SLOW_BUILD
constexpr int kBoardStride = 6;
#else
constexpr int kBoardStride = 1;
#endif

bool FreshlyRefuted(const Problem& problem) {
  long work = 0;
  return Relaxation(problem, work).Refuted();
}

// The problem's digits with the cells in `fixed` (flat order) keeping only their given digit.
Relaxation::Digits Fixing(const Problem& problem, const std::vector<std::pair<int, int>>& fixed) {
  Relaxation::Digits digits = problem.digits;
  for (const auto& [cell, digit] : fixed) {
    digits[cell] &= 1U << digit;
  }
  return digits;
}

Problem WithDigits(const Problem& problem, const Relaxation::Digits& digits) {
  Problem restricted = problem;
  restricted.digits = digits;
  return restricted;
}

struct Solvable {
  std::string board;
  TextBoard completion;
};

// Every listed board with a completion, and puzzles of every set with their solutions.
std::vector<Solvable> BoardsWithCompletions() {
  std::vector<Solvable> boards;
  for (const adversary_list::Listed& l : adversary_list::Read()) {
    if (l.answer != "unsolvable") {
      boards.push_back({l.board, *board_text::ParseWithOthers(l.answer)});
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(KAVELT_PUZZLE_DIR)) {
    std::ifstream in(entry.path());
    std::string line;
    for (int taken = 0; taken < 2 && std::getline(in, line);) {
      std::optional<TextBoard> bd = board_text::Parse(line.substr(0, 81));
      if (bd && SolveSudoku(*bd)) {
        boards.push_back({line.substr(0, 81), *bd});
        ++taken;
      }
    }
  }
  return boards;
}

// A completion keeps its relaxation solvable: the board's, and the board's with the completion's
// digits fixed on the first quarter, half and three quarters of its open cells in flat order, each
// kept from the one before (the dual simplex method) and solved afresh.
TEST(RelaxationTest, NeverRefutesAProblemWithACompletion) {
  const std::vector<Solvable> boards = BoardsWithCompletions();
  ASSERT_GE(boards.size(), 40U);
  for (std::size_t i = 0; i < boards.size(); i += kBoardStride) {
    SCOPED_TRACE(boards[i].board);
    const TextBoard start = *board_text::ParseWithOthers(boards[i].board);
    const Problem problem = ProblemOf(start);
    long work = 0;
    Relaxation relaxation(problem, work);
    EXPECT_FALSE(relaxation.Refuted());

    std::vector<std::pair<int, int>> completion;  // (cell, digit) of every open cell
    for (int cell = 0; cell < 81; ++cell) {
      if (problem.digits[cell] != 0) {
        completion.emplace_back(cell, boards[i].completion[cell / 9][cell % 9][0] - '1');
      }
    }
    for (int quarter = 1; quarter <= 3; ++quarter) {
      const std::vector<std::pair<int, int>> prefix(
          completion.begin(), completion.begin() + completion.size() * quarter / 4);
      const Relaxation::Digits digits = Fixing(problem, prefix);
      if (relaxation.Keep(digits, work)) {
        EXPECT_FALSE(relaxation.Refuted()) << quarter << " quarters kept";
      } else {
        relaxation = Relaxation(WithDigits(problem, digits), work);
      }
      EXPECT_FALSE(FreshlyRefuted(WithDigits(problem, digits))) << quarter << " quarters";
    }
  }
}

// Boards without a completion whose contradiction is a count: on the first, for instance, the open
// cells of three boxes are 24, and the units' digits that they can take only 23.
TEST(RelaxationTest, RefutesCountsOverManyUnits) {
  for (const char* board :
       {"......xx.x...x.x........x.7.......7...x...4.....x...74.x.11..2x....x.913...2.27.x",
        ".1......3.......9..1....9...112..99...1.2...2............2....2...3.........3...2"}) {
    SCOPED_TRACE(board);
    EXPECT_TRUE(FreshlyRefuted(ProblemOf(*board_text::ParseWithOthers(board))));
  }
}

// Down the path of the least completion in flat order, as the solver's relaxed search goes: each
// open cell fixed in turn to the completion's digit, and beside it to each lesser digit, where the
// board has no completion. A relaxation kept from the parent's (where that does not give up) comes
// to the same verdict as one solved afresh, and some of the lesser digits are refuted that way.
TEST(RelaxationTest, KeptFromTheParentAgreesWithSolvingAfresh) {
  constexpr int kSkippedCells = 30;  // near the top, no lesser digit is refuted without reasoning
  int keptRefuted = 0;
  const char* const kBoards[] = {
      "x.......x.....x...........3...6.4..3.xx...xx.3....6..3x..6.x...4...15..46...11..6",
      "........8.........6..8...8.................9..........5.......5..3..339.5.......5"};
  for (std::size_t i = 0; i < std::size(kBoards); i += kBoardStride) {
    const char* board = kBoards[i];
    SCOPED_TRACE(board);
    TextBoard least = *board_text::ParseWithOthers(board);
    const Problem problem = ProblemOf(least);
    ASSERT_TRUE(SolveSudoku(least));
    long work = 0;
    Relaxation parent(problem, work);
    std::vector<std::pair<int, int>> fixed;
    int lesserTried = 0;
    int openBefore = 0;
    for (int cell = 0; cell < 81 && lesserTried < 18; ++cell) {
      if (problem.digits[cell] == 0) {
        continue;
      }
      const int digit = least[cell / 9][cell % 9][0] - '1';
      const bool deepEnough = openBefore++ >= kSkippedCells;
      for (int lesser = 0; deepEnough && lesser < digit; ++lesser) {
        if (((problem.digits[cell] >> lesser) & 1U) == 0) {
          continue;
        }
        ++lesserTried;
        std::vector<std::pair<int, int>> sibling = fixed;
        sibling.emplace_back(cell, lesser);
        const Relaxation::Digits digits = Fixing(problem, sibling);
        Relaxation kept(parent);
        if (kept.Keep(digits, work)) {
          SCOPED_TRACE(cell);
          EXPECT_EQ(kept.Refuted(), FreshlyRefuted(WithDigits(problem, digits)));
          keptRefuted += kept.Refuted() ? 1 : 0;
        }
      }
      fixed.emplace_back(cell, digit);
      if (!parent.Keep(Fixing(problem, fixed), work)) {
        parent = Relaxation(WithDigits(problem, Fixing(problem, fixed)), work);
      }
      ASSERT_FALSE(parent.Refuted());
    }
  }
  EXPECT_GE(keptRefuted, 1);
}

}  // namespace
}  // namespace kavelt
