// The digits' patterns on their own: the listing against two brute forces (every way of giving each
// line bd[r][*] a column, and every subset of a few cells), the lists of a child filtered from its
// parent's, and the check that patterns fit together, which refutes the sparse boards without
// completion that took the other rules thousands of nodes and never refutes or strikes a
// completion.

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
using solver_tables::kAllUnits;
using solver_tables::kPeers;
using solver_tables::kUnitCells;
using solver_tables::kUnitsOfCell;
using solver_tables::Word;

constexpr Limits kUnlimited{1L << 40, 1L << 40};
constexpr std::array<Word, 3> kAllOpen{0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF};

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

std::vector<Cells> ListedFor(const Fitter& fitter, const Lists& lists, int d) {
  std::vector<Cells> listed;
  for (int t = 0; t < lists.count[d]; ++t) {
    listed.push_back(fitter.Listed(lists, d)[t].cells);
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

// Every subset of `cells` (at most about 20 of them) with at most one cell in every unit and
// exactly one in every unit of `required`.
std::vector<Cells> SubsetPatterns(const Cells& cells, std::uint32_t required) {
  std::vector<int> open;
  for (int cell = 0; cell < 81; ++cell) {
    if (Has(cells, cell)) {
      open.push_back(cell);
    }
  }
  std::vector<Cells> found;
  for (std::uint32_t subset = 0; subset < (1U << open.size()); ++subset) {
    std::array<int, 27> inUnit{};
    Cells pattern{};
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (((subset >> k) & 1U) != 0) {
        const int r = open[k] / 9;
        const int c = open[k] % 9;
        ++inUnit[r];
        ++inUnit[9 + c];
        ++inUnit[18 + 3 * (r / 3) + c / 3];
        pattern[open[k] / 27] |= Word{1} << (open[k] % 27);
      }
    }
    bool fits = true;
    for (int u = 0; u < 27; ++u) {
      fits = fits && inUnit[u] <= 1 && (((required >> u) & 1U) == 0 || inUnit[u] == 1);
    }
    if (fits) {
      found.push_back(pattern);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Fits a state in which only digit 1 has cells, all of them open.
bool FitDigitOne(Fitter& fitter, const Cells& cells, std::uint32_t required, const Lists* parent,
                 Lists& lists, Cells& left, std::uint32_t& struck) {
  Where where{};
  for (int b = 0; b < 3; ++b) {
    where[b][0] = cells[b];
  }
  std::array<std::uint32_t, 9> requiredPerDigit{};
  requiredPerDigit[0] = required;
  const bool fits =
      fitter.Fit(where, kAllOpen, requiredPerDigit, parent, lists, kUnlimited, struck);
  for (int b = 0; b < 3; ++b) {
    left[b] = where[b][0];
  }
  return fits;
}

Cells UnionOf(const std::vector<Cells>& patterns) {
  Cells used{};
  for (const Cells& p : patterns) {
    for (int b = 0; b < 3; ++b) {
      used[b] |= p[b];
    }
  }
  return used;
}

// Fit on one digit against the brute force's patterns: none refutes, too many are left unlisted
// and strike nothing, and otherwise exactly those are listed and the cells they leave unused are
// struck. True where the patterns were listed.
bool FitsLikeTheBruteForce(const Cells& cells, std::uint32_t required,
                           const std::vector<Cells>& expected) {
  Fitter fitter;
  Lists lists;
  Cells left{};
  std::uint32_t struck = 0;
  const bool fits = FitDigitOne(fitter, cells, required, nullptr, lists, left, struck);
  SCOPED_TRACE(testing::Message() << expected.size() << " patterns");
  EXPECT_EQ(fits, !expected.empty());
  if (expected.empty() || expected.size() > kMaxPatterns) {
    if (fits) {
      EXPECT_EQ(lists.count[0], kUnlisted);
      EXPECT_EQ(left, cells);
      EXPECT_EQ(struck, 0U);
    }
    return false;
  }
  EXPECT_EQ(ListedFor(fitter, lists, 0), expected);
  EXPECT_EQ(left, UnionOf(expected));
  EXPECT_EQ(struck != 0, left != cells);
  return true;
}

Cells RandomCells(std::mt19937& random, double share) {
  std::bernoulli_distribution in(share);
  Cells cells{};
  for (int cell = 0; cell < 81; ++cell) {
    cells[cell / 27] |= in(random) ? Word{1} << (cell % 27) : 0U;
  }
  return cells;
}

// A parent state: digit 1 on random cells, every unit taking it, with its patterns listed; false
// where the cells allow none or too many. `left`: its cells after the patterns' strikes.
bool ListParent(std::mt19937& random, Fitter& fitter, Cells& cells, Lists& lists, Cells& left) {
  cells = RandomCells(random, 0.45);
  std::uint32_t struck = 0;
  return FitDigitOne(fitter, cells, kAllUnits, nullptr, lists, left, struck) &&
         lists.count[0] != kUnlisted;
}

TEST(DigitPatternsTest, ListsExactlyThePatternsOfADigitThatEveryUnitMustTake) {
  std::mt19937 random(7);
  std::vector<Cells> cases{kAllOpen};  // every cell: 46,656 patterns
  for (const double share : {0.3, 0.4, 0.5, 0.6}) {
    for (int k = 0; k < 3; ++k) {
      cases.push_back(RandomCells(random, share));
    }
  }
  int listed = 0;
  for (const Cells& cells : cases) {
    listed += FitsLikeTheBruteForce(cells, kAllUnits, BruteForcePatterns(cells)) ? 1 : 0;
  }
  EXPECT_GE(listed, 3) << "the cases should list some digits' patterns";
}

TEST(DigitPatternsTest, ListsExactlyThePatternsOfADigitThatSomeUnitsNeedNotTake) {
  // Each case has some 14 cells, among them a few in distinct units that make one pattern, and
  // asks the digit of some of the units that pattern takes, so that a case has a pattern or
  // more; the last cases ask it of no unit, and then of a unit that no cell fits.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> anyCell(0, 80);
  std::bernoulli_distribution often(0.7);
  int listed = 0;
  for (int k = 0; k < 24; ++k) {
    Cells cells = RandomCells(random, 0.1);
    std::uint32_t taken = 0;  // the units of the pattern made
    for (int tries = 0; tries < 12; ++tries) {
      const int cell = anyCell(random);
      const std::uint32_t units = kUnitsOfCell[cell];
      if ((taken & units) == 0) {
        taken |= units;
        cells[cell / 27] |= Word{1} << (cell % 27);
      }
    }
    std::uint32_t required = 0;
    for (int u = 0; u < 27; ++u) {
      required |= ((taken >> u) & 1U) != 0 && often(random) ? 1U << u : 0U;
    }
    required = k == 22 ? 0U : k == 23 ? kAllUnits : required;
    SCOPED_TRACE(testing::Message() << "case " << k);
    listed += FitsLikeTheBruteForce(cells, required, SubsetPatterns(cells, required)) ? 1 : 0;
  }
  EXPECT_GE(listed, 10) << "the cases should list some digits' patterns";
}

// A board's state before any reasoning, as the solver poses it to the patterns: per digit its
// givens and the empty cells that no peer's given excludes; the empty cells open; per digit the
// tight units that lack it.
struct BoardState {
  Where where{};
  std::array<Word, 3> open{};
  std::array<std::uint32_t, 9> required{};
};

BoardState StateOf(const TextBoard& bd) {
  const solver_clauses::Problem problem = solver_problem::ProblemOf(bd);
  BoardState state;
  for (int cell = 0; cell < 81; ++cell) {
    const std::string& entry = bd[cell / 9][cell % 9];
    const Word bit = Word{1} << (cell % 27);
    const bool digit = entry.size() == 1 && entry[0] >= '1' && entry[0] <= '9';
    const unsigned digits = entry.empty() ? problem.digits[cell]
                            : digit       ? 1U << (entry[0] - '1')
                                          : 0U;
    state.open[cell / 27] |= entry.empty() ? bit : 0U;
    for (int d = 0; d < 9; ++d) {
      state.where[cell / 27][d] |= ((digits >> d) & 1U) != 0 ? bit : 0U;
    }
  }
  for (int u = 0; u < 27; ++u) {
    for (int d = 0; d < 9; ++d) {
      state.required[d] |= ((problem.mustTake[u] >> d) & 1U) != 0 ? 1U << u : 0U;
    }
  }
  return state;
}

bool FitBoard(BoardState& state) {
  Fitter fitter;
  Lists lists;
  std::uint32_t struck = 0;
  return fitter.Fit(state.where, state.open, state.required, nullptr, lists, kUnlimited, struck);
}

TEST(DigitPatternsTest, LimitsThatRunOutNeitherRefuteNorStrike) {
  // Boards that the patterns refute with work enough: with no enumeration steps every digit is
  // left out, and with no work for the join it fits.
  for (const char* board :
       {"..........6.42...................6.2......4..............1.92.6.............7...4",
        "..............................6.7..5.............5.6.7..5.7...6..6........7..6..."}) {
    SCOPED_TRACE(board);
    const std::optional<TextBoard> bd = board_text::Parse(board);
    ASSERT_TRUE(bd);
    for (const Limits limits : {Limits{0, 1L << 40}, Limits{1L << 40, 0}}) {
      BoardState state = StateOf(*bd);
      const Where before = state.where;
      Fitter fitter;
      Lists lists;
      std::uint32_t struck = 0;
      EXPECT_TRUE(
          fitter.Fit(state.where, state.open, state.required, nullptr, lists, limits, struck));
      if (limits.steps == 0) {
        EXPECT_EQ(struck, 0U);
        EXPECT_EQ(state.where, before);
      }
    }
  }
}

// The child of a listed parent that strikes some of the digit's cells lists its own patterns; one
// that places the digit in a cell of a parent's pattern (the cell no longer open, its peers without
// the digit, its units needing it no more) keeps the parent's patterns through that cell.
TEST(DigitPatternsTest, AChildListsItsPatternsByFilteringItsParents) {
  std::mt19937 random(11);
  int struckChildren = 0;
  int placingChildren = 0;
  for (int k = 0; k < 20; ++k) {
    Fitter fitter;
    Cells parentCells{};
    Lists parentLists;
    Cells parentLeft{};
    if (!ListParent(random, fitter, parentCells, parentLists, parentLeft)) {
      continue;
    }
    std::uint32_t struck = 0;

    Cells childCells = parentCells;
    for (int cell = 0; cell < 81; cell += 5) {
      childCells[cell / 27] &= ~(Word{1} << (cell % 27));
    }
    const std::vector<Cells> expected = BruteForcePatterns(childCells);
    Lists childLists;
    Cells left{};
    const bool fits =
        FitDigitOne(fitter, childCells, kAllUnits, &parentLists, childLists, left, struck);
    EXPECT_EQ(fits, !expected.empty());
    if (fits) {
      EXPECT_EQ(ListedFor(fitter, childLists, 0), expected);
      ++struckChildren;
    }

    const Cells first = fitter.Listed(parentLists, 0)[0].cells;
    int placed = 0;
    while (!Has(first, placed)) {
      ++placed;
    }
    Where where{};
    std::array<Word, 3> open = kAllOpen;
    open[placed / 27] &= ~(Word{1} << (placed % 27));
    for (int b = 0; b < 3; ++b) {
      where[b][0] = parentLeft[b] & ~kPeers[placed][b];
    }
    std::array<std::uint32_t, 9> required{};
    required[0] = kAllUnits & ~kUnitsOfCell[placed];
    Lists placingLists;
    ASSERT_TRUE(fitter.Fit(where, open, required, &parentLists, placingLists, kUnlimited, struck));
    std::vector<Cells> through;
    for (const Cells& p : BruteForcePatterns(parentCells)) {
      if (Has(p, placed)) {
        through.push_back(p);
      }
    }
    EXPECT_EQ(ListedFor(fitter, placingLists, 0), through);
    ++placingChildren;
  }
  EXPECT_GE(struckChildren, 2) << "the cases should leave some children with patterns";
  EXPECT_GE(placingChildren, 2) << "the cases should list some parents' patterns";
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
    BoardState state = StateOf(*bd);
    EXPECT_FALSE(FitBoard(state));
  }
}

TEST(DigitPatternsTest, NeverRefutesOrStrikesACompletion) {
  // The adversary's boards with a completion, with repeated digits and non-digit entries too.
  int checked = 0;
  for (const adversary_list::Listed& listed : adversary_list::Read()) {
    if (listed.answer == "unsolvable") {
      continue;
    }
    SCOPED_TRACE(listed.board);
    const std::optional<TextBoard> bd = board_text::ParseWithOthers(listed.board);
    const std::optional<TextBoard> completion = board_text::ParseWithOthers(listed.answer);
    ASSERT_TRUE(bd && completion);
    BoardState state = StateOf(*bd);
    ASSERT_TRUE(FitBoard(state));
    for (int cell = 0; cell < 81; ++cell) {
      const std::string& entry = (*completion)[cell / 9][cell % 9];
      if ((*bd)[cell / 9][cell % 9].empty()) {
        EXPECT_NE((state.where[cell / 27][entry[0] - '1'] >> (cell % 27)) & 1U, 0U)
            << "cell " << cell;
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 40);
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
