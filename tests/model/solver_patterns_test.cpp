// The digits' patterns on their own: the listing against a brute force over every way of giving
// each line bd[r][*] a column, the lists of a child filtered from its parent's, and the check that
// patterns fit together, which refutes the sparse boards without completion that took the other
// rules thousands of nodes and never refutes or strikes a completion.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/solver.h"
#include "model/solver_patterns.h"
#include "tests/model/adversary_list.h"
#include "tests/model/problem_of.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using solver_patterns::Fitter;
using solver_patterns::kMaxPatterns;
using solver_patterns::kUnlisted;
using solver_patterns::Limits;
using solver_patterns::Lists;
using solver_patterns::Pattern;
using solver_patterns::Where;
using solver_tables::Word;

constexpr Limits kUnlimited{1L << 40, 1L << 40};
constexpr unsigned kAllButDigitOne = 0x1FE;

using Cells = std::array<Word, 3>;  // a digit's cells, per band as the solver's words

bool Has(const Cells& cells, int cell) {
  return ((cells[cell / 27] >> (cell % 27)) & 1U) != 0;
}

// Every placement of one cell per line bd[r][*] in distinct columns (9! of them), kept where each
// box holds one of its cells and every cell lies in `cells`.
std::vector<Cells> BruteForcePatterns(const Cells& cells) {
  std::vector<Cells> found;
  std::array<int, 9> column;
  std::iota(column.begin(), column.end(), 0);
  do {
    bool fits = true;
    for (int r = 0; r < 9 && fits; ++r) {
      fits = Has(cells, 9 * r + column[r]);
      for (int earlier = r - r % 3; earlier < r && fits; ++earlier) {
        fits = column[earlier] / 3 != column[r] / 3;
      }
    }
    if (fits) {
      Cells pattern{};
      for (int r = 0; r < 9; ++r) {
        const int cell = 9 * r + column[r];
        pattern[cell / 27] |= Word{1} << (cell % 27);
      }
      found.push_back(pattern);
    }
  } while (std::next_permutation(column.begin(), column.end()));
  std::sort(found.begin(), found.end());
  return found;
}

Where WhereOfDigitOne(const Cells& cells) {
  Where where{};
  for (int b = 0; b < 3; ++b) {
    where[b][0] = cells[b];
  }
  return where;
}

std::vector<Cells> ListedFor(const Fitter& fitter, const Lists& lists, int d) {
  std::vector<Cells> listed;
  for (int t = 0; t < lists.count[d]; ++t) {
    listed.push_back(fitter.Listed(lists, d)[t].cells);
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

Cells RandomCells(std::mt19937& random, double share) {
  std::bernoulli_distribution in(share);
  Cells cells{};
  for (int cell = 0; cell < 81; ++cell) {
    cells[cell / 27] |= in(random) ? Word{1} << (cell % 27) : 0U;
  }
  return cells;
}

TEST(DigitPatternsTest, ListsExactlyThePatternsThatFitADigitsCellsAndStrikesTheRest) {
  std::mt19937 random(7);
  std::vector<Cells> cases{Cells{0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF}};  // every cell: 46,656
  for (const double share : {0.3, 0.4, 0.5, 0.6}) {
    for (int k = 0; k < 3; ++k) {
      cases.push_back(RandomCells(random, share));
    }
  }
  int listedCases = 0;
  for (const Cells& cells : cases) {
    const std::vector<Cells> expected = BruteForcePatterns(cells);
    Fitter fitter;
    Where where = WhereOfDigitOne(cells);
    Lists lists;
    std::uint32_t struck = 0;
    const bool fits = fitter.Fit(where, kAllButDigitOne, nullptr, lists, kUnlimited, struck);
    SCOPED_TRACE(testing::Message() << expected.size() << " patterns");
    EXPECT_EQ(fits, !expected.empty());
    if (expected.empty() || expected.size() > kMaxPatterns) {
      if (fits) {
        EXPECT_EQ(lists.count[0], kUnlisted);
        EXPECT_EQ(struck, 0U);
      }
      continue;
    }
    ++listedCases;
    EXPECT_EQ(ListedFor(fitter, lists, 0), expected);
    Cells used{};
    for (const Cells& p : expected) {
      for (int b = 0; b < 3; ++b) {
        used[b] |= p[b];
      }
    }
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(where[b][0], used[b]) << "band " << b;
    }
    EXPECT_EQ(struck != 0, used != cells);
  }
  EXPECT_GE(listedCases, 3) << "the cases should list some digits' patterns";
}

TEST(DigitPatternsTest, AChildFiltersItsParentsListsToItsOwnPatterns) {
  std::mt19937 random(11);
  int compared = 0;
  for (int k = 0; k < 8; ++k) {
    const Cells parentCells = RandomCells(random, 0.45);
    Fitter fitter;
    Where parentWhere = WhereOfDigitOne(parentCells);
    Lists parentLists;
    std::uint32_t struck = 0;
    if (!fitter.Fit(parentWhere, kAllButDigitOne, nullptr, parentLists, kUnlimited, struck) ||
        parentLists.count[0] == kUnlisted) {
      continue;
    }
    Cells childCells = parentCells;
    for (int cell = 0; cell < 81; cell += 5) {
      childCells[cell / 27] &= ~(Word{1} << (cell % 27));
    }
    const std::vector<Cells> expected = BruteForcePatterns(childCells);
    Where childWhere = WhereOfDigitOne(childCells);
    Lists childLists;
    const bool fits =
        fitter.Fit(childWhere, kAllButDigitOne, &parentLists, childLists, kUnlimited, struck);
    EXPECT_EQ(fits, !expected.empty());
    if (fits) {
      EXPECT_EQ(ListedFor(fitter, childLists, 0), expected);
      ++compared;
    }
  }
  EXPECT_GE(compared, 2) << "the cases should leave some children with patterns";
}

// The board's cells per digit before any reasoning: its givens, and the empty cells that no
// peer's given excludes.
Where WhereOf(const TextBoard& bd) {
  const solver_clauses::Problem problem = solver_problem::ProblemOf(bd);
  Where where{};
  for (int cell = 0; cell < 81; ++cell) {
    const std::string& entry = bd[cell / 9][cell % 9];
    const unsigned digits = entry.empty() ? problem.digits[cell] : 1U << (entry[0] - '1');
    for (int d = 0; d < 9; ++d) {
      where[cell / 27][d] |= ((digits >> d) & 1U) != 0 ? Word{1} << (cell % 27) : 0U;
    }
  }
  return where;
}

TEST(DigitPatternsTest, RefutesTheSparseBoardsWithoutCompletionAtOnce) {
  // The adversary's sparse boards with plain digits and no completion that took the other rules
  // 4,700 to 5,500 nodes: their few given digits have a few dozen patterns each, and no three of
  // them are disjoint.
  for (const char* board :
       {"..........6.42...................6.2......4..............1.92.6.............7...4",
        "...2.3........................7.................4..7..4......27.........72....4..",
        "..................984......................94.......8.................488.1..4..9",
        "..............................6.7..5.............5.6.7..5.7...6..6........7..6...",
        "...........................9.4....6..6....94...............9.......56......8.4...",
        ".2......446.............2...........64...8...2....................4..6.2........1"}) {
    SCOPED_TRACE(board);
    const std::optional<TextBoard> bd = board_text::Parse(board);
    ASSERT_TRUE(bd);
    Where where = WhereOf(*bd);
    Fitter fitter;
    Lists lists;
    std::uint32_t struck = 0;
    EXPECT_FALSE(fitter.Fit(where, 0, nullptr, lists, kUnlimited, struck));
  }
}

TEST(DigitPatternsTest, NeverRefutesOrStrikesACompletion) {
  int checked = 0;
  for (const adversary_list::Listed& listed : adversary_list::Read()) {
    if (listed.kind != "plain-solvable") {
      continue;
    }
    SCOPED_TRACE(listed.board);
    const std::optional<TextBoard> bd = board_text::Parse(listed.board);
    const std::optional<TextBoard> completion = board_text::Parse(listed.answer);
    ASSERT_TRUE(bd && completion);
    Where where = WhereOf(*bd);
    Fitter fitter;
    Lists lists;
    std::uint32_t struck = 0;
    ASSERT_TRUE(fitter.Fit(where, 0, nullptr, lists, kUnlimited, struck));
    for (int cell = 0; cell < 81; ++cell) {
      const int d = (*completion)[cell / 9][cell % 9][0] - '1';
      EXPECT_NE((where[cell / 27][d] >> (cell % 27)) & 1U, 0U) << "cell " << cell;
    }
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST(DigitPatternsTest, TheSolverSettlesSparseBoardsWithoutCompletionWithLittleWork) {
  // Before the patterns, 4,749 nodes (of them 500 placements of the plain search that boards
  // with at most a dozen entries try first).
  const std::optional<TextBoard> bd = board_text::Parse(
      "..............................6.7..5.............5.6.7..5.7...6..6........7..6...");
  ASSERT_TRUE(bd);
  TextBoard board = *bd;
  SolveCost cost;
  EXPECT_FALSE(SolveSudokuWithCost(board, cost));
  EXPECT_LT(cost.nodes, 2500);
}

}  // namespace
}  // namespace kavelt
