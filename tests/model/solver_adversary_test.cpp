// The boards that the adversarial search (bench/solver_adversary) found hardest, and the
// independent oracle that judges them (tests/support/completion_oracle.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/solver.h"
#include "tests/model/adversary_list.h"
#include "tests/support/board_text.h"
#include "tests/support/completion_oracle.h"
#include "tests/support/reference_solver.h"

namespace kavelt {
namespace {

// Bound on the states one solve may try on a board with repeated digits or non-digit entries,
// steps of its clause learning and its refuter's simplex steps included: the hardest such board
// needs 6,123; without the refuter of the walk's long questions one needs 6,252, without the
// clauses that count what loose units must take 14,788, without the relaxation of the cells that
// the latest proof counted 6,545, with branch and bound's turns as long as on the others 6,616,
// with the walk's 6,865. A solver that lost its walk by clause learning runs into millions of nodes
// (tens of seconds) on these boards.
constexpr long kNodeBound = 6200;
// On boards of distinct digits, where those methods matter less, the hardest needs 6,933.
constexpr long kPlainNodeBound = 7000;
// And on the states of all boards, a bound per board: the file's boards take 1,827 on average;
// without the refuter 2,053, with branch and bound's turns as long as on the others 2,120,
// without the counting clauses 2,629.
constexpr long kMeanNodeBound = 1900;

using adversary_list::Listed;

std::string Answer(bool solved, const TextBoard& bd) {
  return solved ? board_text::Format(bd) : "unsolvable";
}

// Every placed digit differs from every digit among its peers.
bool PlacementsLegal(const TextBoard& start, const TextBoard& done) {
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      if (!start[r][c].empty()) {
        continue;
      }
      for (int pr = 0; pr < 9; ++pr) {
        for (int pc = 0; pc < 9; ++pc) {
          const bool peer =
              (pr == r || pc == c || (pr / 3 == r / 3 && pc / 3 == c / 3)) && !(pr == r && pc == c);
          if (peer && done[pr][pc] == done[r][c]) {
            return false;
          }
        }
      }
    }
  }
  return true;
}

TEST(AdversaryBoardsTest, SolverGivesTheOraclesAnswerWithLittleWork) {
  const std::vector<Listed> list = adversary_list::Read();
  ASSERT_GE(list.size(), 15U) << "missing " << KAVELT_ADVERSARY_BOARDS;
  int live = 0;
  int solvedHere = 0;
  long nodes = 0;
  for (const Listed& l : list) {
    if (l.unbounded) {
      continue;
    }
    ++solvedHere;
    SCOPED_TRACE(l.board + " " + l.kind);
    const std::optional<TextBoard> start = board_text::ParseWithOthers(l.board);
    ASSERT_TRUE(start.has_value());
    TextBoard bd = *start;
    SolveCost cost;
    const bool solved = SolveSudokuWithCost(bd, cost);
    EXPECT_EQ(Answer(solved, bd), l.answer);
    EXPECT_LE(cost.nodes, l.kind.starts_with("plain") ? kPlainNodeBound : kNodeBound);
    nodes += cost.nodes;
    if (solved) {
      EXPECT_TRUE(PlacementsLegal(*start, bd));
    } else {
      EXPECT_EQ(bd, *start);
    }
    if (l.judgeLive) {
      ++live;
      const std::optional<TextBoard> judged = oracle::LeastCompletion(*start);
      EXPECT_EQ(Answer(judged.has_value(), judged.value_or(*start)), l.answer);
    }
  }
  EXPECT_GE(live, 9);
  EXPECT_GE(solvedHere, 25);
  EXPECT_LE(nodes, kMeanNodeBound * solvedHere);
}

// Two of those boards, on which a refuter's cost shows, each with a bound on the states the solver
// may take on it:
//  - seed 255's, on which the relaxed search tries the cells that the latest proof counted alone
//    first: 5,619 states, or 6,545 where it does not (on it ten relaxations in a row are refuted by
//    counts over the same two rows and two columns);
//  - seed 343's (six repeated givens, 75 empty cells), on which the walk's refuter fails on the
//    first question, whether there is any completion: 3,678 states, or 4,336 where the refuter may
//    take as many simplex steps as its relaxations need instead of 640 (1,298 of them the
//    refuter's, most of the solver's time).
TEST(AdversaryBoardsTest, RefutersSpendLittleInVain) {
  struct Case {
    const char* board;
    long bound;
  };
  const Case cases[] = {
      {"9..52....x.......6....5.1..x...2..63...2...2.1..5..621xx.68.7x4......x...........", 6200},
      {"...99...6........6......................................39.......................", 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    const std::optional<TextBoard> start = board_text::ParseWithOthers(c.board);
    ASSERT_TRUE(start.has_value());
    TextBoard bd = *start;
    SolveCost cost;
    EXPECT_TRUE(SolveSudokuWithCost(bd, cost));
    EXPECT_LE(cost.nodes, c.bound);
  }
}

// The oracle against the definition itself, the plain flat-order search, on boards of every kind
// that the plain search finishes: derived from valid grids, with givens removed, changed into
// repeats, and replaced by non-digit entries.
TEST(CompletionOracleTest, AgreesWithThePlainSearch) {
  std::mt19937 rnd(7);
  auto below = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  int compared = 0;
  int unsolvable = 0;
  for (int i = 0; i < 400; ++i) {
    // A valid grid from a fixed pattern with relabelled digits.
    std::array<int, 9> relabel{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(relabel.begin(), relabel.end(), rnd);
    TextBoard bd;
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        bd[r][c] = std::to_string(relabel[(r * 3 + r / 3 + c) % 9]);
      }
    }
    for (int n = 20 + below(40); n > 0; --n) {
      bd[below(9)][below(9)].clear();
    }
    for (int n = below(3); n > 0; --n) {
      bd[below(9)][below(9)] = std::to_string(1 + below(9));
    }
    if (below(3) == 0) {
      bd[below(9)][below(9)].assign(1, 'x');
    }
    TextBoard plain = bd;
    const reference::Outcome outcome = reference::Solve(plain, 200000);
    if (outcome == reference::Outcome::kGaveUp) {
      continue;
    }
    ++compared;
    const std::optional<TextBoard> judged = oracle::LeastCompletion(bd);
    ASSERT_EQ(judged.has_value(), outcome == reference::Outcome::kSolved) << board_text::Format(bd);
    if (judged) {
      ASSERT_EQ(*judged, plain) << board_text::Format(bd);
    } else {
      ++unsolvable;
    }
  }
  EXPECT_GE(compared, 200);
  EXPECT_GE(unsolvable, 20);
}

}  // namespace
}  // namespace kavelt
