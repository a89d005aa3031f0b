// The fractional relaxation on its own: it never refutes a problem that has a completion, and it
// refutes at once the boards whose contradiction is a count over many units, and many of the
// states without completion that the solver's relaxed search meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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
using solver_relaxation::Proof;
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
// digits fixed on the first quarter, half and three quarters of its open cells in flat order,
// solved afresh and from the board's solution.
TEST(RelaxationTest, NeverRefutesAProblemWithACompletion) {
  const std::vector<Solvable> boards = BoardsWithCompletions();
  ASSERT_GE(boards.size(), 40U);
  for (std::size_t i = 0; i < boards.size(); i += kBoardStride) {
    SCOPED_TRACE(boards[i].board);
    const TextBoard start = *board_text::ParseWithOthers(boards[i].board);
    const Problem problem = ProblemOf(start);
    long work = 0;
    const Relaxation whole(problem, work);
    EXPECT_FALSE(whole.Refuted());

    std::vector<std::pair<int, int>> completion;  // (cell, digit) of every open cell
    for (int cell = 0; cell < 81; ++cell) {
      if (problem.digits[cell] != 0) {
        completion.emplace_back(cell, boards[i].completion[cell / 9][cell % 9][0] - '1');
      }
    }
    for (int quarter = 1; quarter <= 3; ++quarter) {
      const std::vector<std::pair<int, int>> prefix(
          completion.begin(), completion.begin() + completion.size() * quarter / 4);
      EXPECT_FALSE(FreshlyRefuted(WithDigits(problem, Fixing(problem, prefix))))
          << quarter << " quarters";
      EXPECT_FALSE(Relaxation(whole, Fixing(problem, prefix), work).Refuted())
          << quarter << " quarters, from the board's solution";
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

// A solve allowed fewer simplex steps than it needs gives up within them and refutes nothing; one
// allowed exactly as many as it needs refutes, the part of the cells alone as the whole.
TEST(RelaxationTest, TakesNoMoreStepsThanAllowed) {
  const std::optional<TextBoard> bd = board_text::ParseWithOthers(
      "......xx.x...x.x........x.7.......7...x...4.....x...74.x.11..2x....x.913...2.27.x");
  ASSERT_TRUE(bd.has_value());
  const Problem problem = ProblemOf(*bd);
  long needed = 0;
  ASSERT_TRUE(Relaxation(problem, needed).Refuted());
  ASSERT_GT(needed, 2);
  for (const long allowed : {needed / 2, needed - 1}) {
    long work = 0;
    EXPECT_FALSE(Relaxation(problem, work, allowed).Refuted()) << allowed;
    EXPECT_LE(work, allowed);
  }
  long work = 0;
  EXPECT_TRUE(Relaxation(problem, work, needed).Refuted());
  EXPECT_EQ(work, needed);

  std::array<bool, 81> all{};
  all.fill(true);
  std::optional<Proof> proof;
  work = 0;
  EXPECT_FALSE(solver_relaxation::RefutedOnCells(problem, all, work, proof, needed - 1));
  EXPECT_LE(work, needed - 1);
  work = 0;
  EXPECT_TRUE(solver_relaxation::RefutedOnCells(problem, all, work, proof, needed));
  EXPECT_EQ(work, needed);
}

// Counts that rest on a unit whose cells for a digit hold another unit's, so that one of the two
// rows can go, and on one whose cells lie in no other unit's: cells 0 and 1 lie in line 0 and in
// box 0, which also holds cell 11; cells 0, 27 and 54 in the column of cell 0, and cells 0 and 3
// in line 0 but in two boxes.
TEST(RelaxationTest, KeepsTheRowOfTheUnitThatHoldsTheOthersCells) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, unsigned>> cells;  // open cells and their digits
  };
  const Case kCases[] = {
      {"two cells that need digit 1, in a line and a box", {{0, 0x1}, {1, 0x1}}},
      {"the box's cells for 1 hold the line's, and only the box's count falls short",
       {{0, 0x1}, {1, 0x3}, {11, 0x1}}},
      {"a line whose cells for 1 lie in two boxes, beside a column with more cells for it",
       {{0, 0x1}, {3, 0x1}, {27, 0x3}, {54, 0x5}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Problem problem;
    for (const auto& [cell, digits] : c.cells) {
      problem.digits[cell] = digits;
    }
    EXPECT_TRUE(FreshlyRefuted(problem));
  }
}

// Proofs made by hand on small problems (cells 0 and 1 lie in line 0, unit 0; cell 80 in line 8,
// unit 8): a proof refutes only where every digit of every open cell weighs enough, and the weights
// of the open cells and of the units' digits that they reach come to less than the open cells.
TEST(RelaxationTest, AProofRefutesOnlyWhereItsWeightsFallShort) {
  struct Weight {
    bool unit;  // else a cell
    int index;  // the cell, or the unit
    int digit;  // of a unit: 0..8 for 1..9
    std::int64_t weight;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int, unsigned>> cells;  // open cells and their digits
    std::int64_t whole;
    std::vector<Weight> weights;
    bool refutes;
  };
  const Case kCases[] = {
      {"two cells of a line that both need digit 1",
       {{0, 0x1}, {1, 0x1}},
       1,
       {{true, 0, 0, 1}},
       true},
      {"the same at scale 2", {{0, 0x1}, {1, 0x1}}, 2, {{true, 0, 0, 2}}, true},
      {"two cells of a line with digits 1 and 2",
       {{0, 0x1}, {1, 0x2}},
       1,
       {{true, 0, 0, 1}, {true, 0, 1, 1}},
       false},
      {"a digit left without weight", {{0, 0x1}, {1, 0x3}}, 1, {{true, 0, 0, 1}}, false},
      {"weight on a digit that no open cell of its unit may take counts for nothing",
       {{0, 0x1}, {1, 0x1}},
       1,
       {{true, 0, 0, 1}, {true, 0, 8, 1}, {true, 8, 8, 1}},
       true},
      {"a reached unit's digit counts",
       {{0, 0x1}, {80, 0x100}},
       1,
       {{true, 0, 0, 1}, {true, 8, 8, 1}},
       false},
      {"a cell's own weight", {{0, 0x3}}, 1, {{false, 0, 0, 1}}, false},
      {"a count stays short beside an open cell that weighs a whole",
       {{0, 0x1}, {1, 0x1}, {80, 0x1FF}},
       2,
       {{true, 0, 0, 2}, {false, 80, 0, 2}},
       true},
      {"a negative weight proves nothing",
       {{0, 0x3}},
       1,
       {{false, 0, 0, 2}, {true, 0, 0, -1}, {true, 0, 1, -1}},
       false},
      {"a weight too large proves nothing",
       {{0, 0x1}, {1, 0x1}},
       1,
       {{true, 0, 0, 1}, {false, 80, 0, Proof::kLargestWeight + 1}},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Problem problem;
    for (const auto& [cell, digits] : c.cells) {
      problem.digits[cell] = digits;
    }
    Proof proof(c.whole);
    for (const Weight& w : c.weights) {
      if (w.unit) {
        proof.SetUnitWeight(w.index, w.digit, w.weight);
      } else {
        proof.SetCellWeight(w.index, w.weight);
      }
    }
    EXPECT_EQ(proof.Refutes(problem), c.refutes);
  }
}

// Boards whose least completion has many lesser digits beside its path that the relaxation refutes.
constexpr const char* kPathBoards[] = {
    "x.......x.....x...........3...6.4..3.xx...xx.3....6..3x..6.x...4...15..46...11..6",
    "........8.........6..8...8.................9..........5.......5..3..339.5.......5"};

// Goes down the path of the least completion in flat order, as the solver's relaxed search goes:
// each open cell fixed in turn to the completion's digit, and beside it to each lesser digit that
// no peer holds. Such a sibling has no completion (one would come before the least). Calls
// sibling(digits) for each sibling, then onPath(digits) for the state of the path, with the digits
// left in `problem`'s open cells; the walk stops where onPath returns false.
template <typename Sibling, typename OnPath>
void WalkThePath(const TextBoard& start, const Problem& problem, Sibling sibling, OnPath onPath) {
  TextBoard least = start;
  ASSERT_TRUE(SolveSudoku(least));
  std::vector<std::pair<int, int>> fixed;
  TextBoard filled = start;  // the cells of `fixed` filled in
  for (int cell = 0; cell < 81; ++cell) {
    if (problem.digits[cell] == 0) {
      continue;
    }
    SCOPED_TRACE(cell);
    const int digit = least[cell / 9][cell % 9][0] - '1';
    const unsigned free = ProblemOf(filled).digits[cell];  // held by no peer, fixed ones included
    for (int lesser = 0; lesser < digit; ++lesser) {
      if (((free >> lesser) & 1U) != 0) {
        SCOPED_TRACE(lesser + 1);
        std::vector<std::pair<int, int>> beside = fixed;
        beside.emplace_back(cell, lesser);
        sibling(Fixing(problem, beside));
      }
    }
    fixed.emplace_back(cell, digit);
    filled[cell / 9][cell % 9] = least[cell / 9][cell % 9];
    if (!onPath(Fixing(problem, fixed))) {
      return;
    }
  }
}

// Down the path: the siblings' relaxations are refuted on many of them. The proofs found are tried
// on the states that follow: they refute some later siblings too, and never a state of the path,
// which has a completion.
TEST(RelaxationTest, RefutesLesserDigitsBesideTheLeastCompletion) {
  constexpr int kSkippedCells = 30;  // near the top, no lesser digit is refuted without reasoning
  int refuted = 0;
  int refutedByEarlierProof = 0;
  for (const char* board : kPathBoards) {
    SCOPED_TRACE(board);
    const TextBoard start = *board_text::ParseWithOthers(board);
    const Problem problem = ProblemOf(start);
    std::vector<Proof> proofs;
    int lesserTried = 0;
    int onPath = 0;
    WalkThePath(
        start, problem,
        [&](const Relaxation::Digits& digits) {
          if (onPath < kSkippedCells) {
            return;
          }
          ++lesserTried;
          const Problem siblingProblem = WithDigits(problem, digits);
          refutedByEarlierProof += std::any_of(proofs.begin(), proofs.end(), [&](const Proof& p) {
            return p.Refutes(siblingProblem);
          });
          long work = 0;
          const Relaxation relaxation(siblingProblem, work);
          refuted += relaxation.Refuted() ? 1 : 0;
          if (relaxation
                  .proof()) {  // none where a unit must take a digit that none of its cells has
            proofs.push_back(*relaxation.proof());
          }
        },
        [&](const Relaxation::Digits& digits) {
          ++onPath;
          for (const Proof& proof : proofs) {
            EXPECT_FALSE(proof.Refutes(WithDigits(problem, digits)));
          }
          return lesserTried < 18;
        });
  }
  EXPECT_GE(refuted, 15);
  EXPECT_GE(refutedByEarlierProof, 2);
}

// Down the path, each state solved from its parent's solution as the relaxed search does (each
// state of the path from the one before it, each sibling from the state above it): the same
// verdicts as solving afresh, and a solution that uses no struck digit.
TEST(RelaxationTest, SolvedFromTheParentAsSolvedAfresh) {
  int refuted = 0;
  long work = 0;
  for (const char* board : kPathBoards) {
    SCOPED_TRACE(board);
    const TextBoard start = *board_text::ParseWithOthers(board);
    const Problem problem = ProblemOf(start);
    auto path = std::make_unique<Relaxation>(problem, work);
    WalkThePath(
        start, problem,
        [&](const Relaxation::Digits& digits) {
          const Relaxation afresh(WithDigits(problem, digits), work);
          const Relaxation fromParent(*path, digits, work);
          EXPECT_EQ(fromParent.Refuted(), afresh.Refuted());
          refuted += fromParent.Refuted() ? 1 : 0;
        },
        [&](const Relaxation::Digits& digits) {
          path = std::make_unique<Relaxation>(*path, digits, work);
          EXPECT_FALSE(path->Refuted());
          EXPECT_FALSE(path->Disturbs(digits));
          return true;
        });
  }
  EXPECT_GE(refuted, 15);
}

}  // namespace
}  // namespace kavelt
