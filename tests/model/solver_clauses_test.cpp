// The walk by clause learning on its own: on the adversary's boards, whole and in small steps,
// from a completion found elsewhere, and with a refuter for the questions it takes long over.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/solver.h"
#include "model/solver_clauses.h"
#include "model/solver_relaxation.h"
#include "tests/model/adversary_list.h"
#include "tests/model/problem_of.h"
#include "tests/support/board_text.h"

namespace kavelt {
namespace {

using solver_clauses::Completion;
using solver_clauses::LeastCompletionWalk;
using solver_clauses::Problem;
using solver_clauses::Refuter;
using solver_problem::ProblemOf;

// A refuter of the kind that the solver gives the walk: the fractional relaxation of the question
// (the solver's tries the proofs it kept and a part of the cells first).
bool RelaxationRefutes(const Problem& question, std::span<const int> /*involved*/, long& work) {
  return solver_relaxation::Relaxation(question, work).Refuted();
}

// The board with the completion's digits in its empty cells, as text, or "unsolvable".
std::string AnswerOf(TextBoard bd, const std::optional<Completion>& completion) {
  if (!completion) {
    return "unsolvable";
  }
  for (int cell = 0; cell < 81; ++cell) {
    if ((*completion)[cell] >= 0) {
      bd[cell / 9][cell % 9].assign(1, static_cast<char>('1' + (*completion)[cell]));
    }
  }
  return board_text::Format(bd);
}

// Every listed board, by the walk alone: in one go; in steps so small that it must resume most of
// its questions, which must then cost exactly as much as in one go; and as two walks that offer
// each other their bests between steps, as the solver's methods do. A few boards take the walk
// alone more than kWalkSteps steps, seconds (the solver settles them by its other methods); they
// are left out. Then again with a refuter. The relaxation as refuter must leave every answer as it
// is, since it is put the very questions the search is asked, in one go and in small steps alike. A
// refuter that refutes nothing must change nothing but the work it charges: the search goes on with
// each question where it stopped to ask the refuter, and its steps are the same.
TEST(LeastCompletionWalkTest, GivesTheOraclesAnswerOnTheAdversarysBoards) {
#ifdef KAVELT_SLOW_BUILD
  constexpr long kWalkSteps = 50000;
#else
  constexpr long kWalkSteps = 100000;
#endif
  const std::vector<adversary_list::Listed> list = adversary_list::Read();
  ASSERT_GE(list.size(), 15U) << "missing " << KAVELT_ADVERSARY_BOARDS;
  constexpr long kUselessWork = 7;
  std::size_t resumed = 0;  // boards that took more than one step
  std::size_t asked = 0;    // boards on which the useless refuter was asked
  std::size_t walked = 0;
  for (const adversary_list::Listed& l : list) {
    if (l.unbounded) {
      continue;  // seconds for the solver, and no less for this walk alone
    }
    SCOPED_TRACE(l.board + " " + l.kind);
    const std::optional<TextBoard> bd = board_text::ParseWithOthers(l.board);
    ASSERT_TRUE(bd.has_value());
    const Problem problem = ProblemOf(*bd);

    LeastCompletionWalk whole(problem);
    if (!whole.Advance(kWalkSteps)) {
      continue;
    }
    ++walked;
    EXPECT_EQ(AnswerOf(*bd, whole.Best()), l.answer);

    LeastCompletionWalk inSteps(problem);
    if (!inSteps.Advance(50)) {
      ++resumed;
      while (!inSteps.Advance(50)) {
      }
    }
    EXPECT_EQ(AnswerOf(*bd, inSteps.Best()), l.answer);
    EXPECT_EQ(inSteps.Work(), whole.Work());

    LeastCompletionWalk first(problem);
    LeastCompletionWalk second(problem);
    bool firstEnded = false;
    bool secondEnded = false;
    while (!firstEnded) {
      firstEnded = first.Advance(37);
      secondEnded = secondEnded || second.Advance(53);
      if (second.Best()) {
        first.Offer(*second.Best());
      }
      if (first.Best()) {
        second.Offer(*first.Best());
      }
    }
    EXPECT_EQ(AnswerOf(*bd, first.Best()), l.answer);

    LeastCompletionWalk relaxed(problem, RelaxationRefutes);
    ASSERT_TRUE(relaxed.Advance(2 * kWalkSteps));
    EXPECT_EQ(AnswerOf(*bd, relaxed.Best()), l.answer);
    LeastCompletionWalk relaxedInSteps(problem, RelaxationRefutes);
    while (!relaxedInSteps.Advance(50)) {
    }
    EXPECT_EQ(relaxedInSteps.Work(), relaxed.Work());

    long calls = 0;
    const Refuter useless = [&calls](const Problem&, std::span<const int>, long& work) {
      ++calls;
      work += kUselessWork;
      return false;
    };
    LeastCompletionWalk unhelped(problem, useless);
    ASSERT_TRUE(unhelped.Advance(2 * kWalkSteps));
    EXPECT_EQ(unhelped.Best(), whole.Best());
    EXPECT_EQ(unhelped.Work(), whole.Work() + kUselessWork * calls);
    asked += calls > 0 ? 1 : 0;
  }
  EXPECT_GE(resumed, list.size() / 2);
  EXPECT_GE(walked + 6, list.size());
  EXPECT_GE(asked, 20U);
}

// A board, its answer, and the steps within which the walk alone must end on it.
struct WithinSteps {
  const char* board;
  const char* answer;
  long steps;
};

void ExpectAnswerWithin(const WithinSteps& c, Refuter refuter = nullptr) {
  SCOPED_TRACE(c.board);
  const std::optional<TextBoard> bd = board_text::ParseWithOthers(c.board);
  ASSERT_TRUE(bd.has_value());
  LeastCompletionWalk walk(ProblemOf(*bd), std::move(refuter));
  ASSERT_TRUE(walk.Advance(c.steps)) << "not ended within " << c.steps << " steps";
  EXPECT_EQ(AnswerOf(*bd, walk.Best()), c.answer);
}

// Boards of the adversary's whose loose units leave their open cells, under the walk's wrong
// choices, fewer digits than they need. The clauses that count what such units must take show
// that in few steps: the walk takes 801, 605 and 136 steps with them, 6,810, 9,280 and 2,381
// without.
TEST(LeastCompletionWalkTest, CountsWhatLooseUnitsMustTake) {
  const WithinSteps cases[] = {
      {"...5...x.9.57...x...77.5..........x.6x81.7x.x.9.6...7...x56..4.8..46.7961..x....7",
       "2165493x89357164x24877259613712546x96x8197x2x59263817472x561843853462796149x83257", 1200},
      {"x...x.128.......82x.....................336.5x..9.1.6..19..x....7.57..65..7.....x",
       "x456x7128736195482x91248536963752841128433695x5498176331986x27447257936558732491x", 900},
      {"8.x.1..5..1..8......8.....x4.6x1x..532x43.x8...3.8..x.1.42....3....x.4..11...23.x",
       "unsolvable", 250},
  };
  for (const WithinSteps& c : cases) {
    ExpectAnswerWithin(c);
  }
}

// Boards whose contradictions lie within a chute, or under the walk's wrong choices mostly do:
// the walk, deciding each chute's cells alone first, finds them there. Its steps: 72, 72, 1,084
// and 1,701; without that start, 1,894, 2,615, 4,907 and 15,179.
TEST(LeastCompletionWalkTest, LooksIntoEachChuteFirst) {
  const WithinSteps cases[] = {
      {"........6.....7..1.....4..9...7.......4........7.2.............9.6..1...1...69...",
       "unsolvable", 200},
      {".x..3x................5..522.9.4...x.............8.1.6.x.x4....4...8...5..x.3.5..",
       "unsolvable", 200},
      {".....13.......11....................2...........5.....3............2....22..8...9",
       "462751398538241176179368524613492857245817963897536241351974682984623715226185439", 2000},
      {".........x....6...5....4.xxx........x.x6x78x7x.............x5.8.....x...9..3.....",
       "124539786x371862455692743xxx16928453x5x6x78x7x9845316224176x53867381x924985342671", 2000},
  };
  for (const WithinSteps& c : cases) {
    ExpectAnswerWithin(c);
  }
}

// Boards of the adversary's without completion (digits without repeats, with a repeated digit,
// with non-digit entries), on which the walk that tried each variable's last value first in the
// chutes, mostly false after a chute, took 1,266, 2,856 and 5,311 steps. Placing digits in the
// chutes instead, it takes 122, 204 and 104: the values it leaves behind are mostly placements of
// digits, without clashes within each stack, and the search over the whole board starts from those.
TEST(LeastCompletionWalkTest, PlacesDigitsWhileItLooksIntoTheChutes) {
  const WithinSteps cases[] = {
      {".......2......................6.9..2.............2.69..54.3..7.2....8....817.5.3.",
       "unsolvable", 500},
      {"897...66.......9.3...........6.4...4.363.............4.98...79.........2.9......2",
       "unsolvable", 500},
      {"..7..x..1...397..xx388x.9...3.931x19....x.......4...x.x4....9xx..xx.45.x..3..37x9",
       "unsolvable", 500},
  };
  for (const WithinSteps& c : cases) {
    ExpectAnswerWithin(c);
  }
}

// The adversary's boards without completion (non-digit entries; seeds 256 and 266) whose
// questions the walk alone takes 6,227 and 5,682 steps over, and 1,316 and 1,491 with the
// relaxation as refuter, its simplex steps included: the contradictions under its choices are
// counts over many units, which the relaxation shows in a few hundred simplex steps.
TEST(LeastCompletionWalkTest, PutsTheQuestionsItTakesLongOverToTheRefuter) {
  const WithinSteps cases[] = {
      {".9x.7x...89.....x.x............x...8..858.556....x..........6.....4......x966.3..",
       "unsolvable", 2000},
      {".2...2.......x...x...x6.6...x...6.8..79...x6.5....3......x.....9x.x8968....2.2...",
       "unsolvable", 2000},
  };
  for (const WithinSteps& c : cases) {
    ExpectAnswerWithin(c, RelaxationRefutes);
  }
}

// A refuter that fails on a question with a completion, as it must, does not make the questions
// after it wait longer. This is the problem that the solver poses the walk on the board
// `.669....7...9....1...888..7........1...3.....4648..........3...551.86.1....9.41..` (repeated
// givens; per cell and unit, the digits left and those to take, bit d for digit d + 1): its first
// question, whether there is any completion, takes the search more than 1,024 steps, and so does
// the next, which has none and which the relaxation refutes. The walk takes 3,390 steps and asks
// the refuter twice; when the first failure doubled the steps before the refuter is asked, it took
// 4,291 and asked once.
TEST(LeastCompletionWalkTest, WaitsNoLongerAfterARefuterFailedOnACompletion) {
  Problem problem;
  problem.digits = {
      0x087, 0x0C6, 0x107, 0x1C6, 0x1C3, 0x000, 0x1E2, 0x000, 0x0E6,  //
      0x000, 0x0CE, 0x10F, 0x1C6, 0x1C3, 0x000, 0x1CA, 0x000, 0x0C6,  //
      0x000, 0x0D6, 0x116, 0x1D6, 0x1D2, 0x000, 0x1C2, 0x000, 0x0C6,  //
      0x000, 0x000, 0x000, 0x07A, 0x000, 0x000, 0x053, 0x042, 0x000,  //
      0x01F, 0x07E, 0x000, 0x07A, 0x07B, 0x053, 0x053, 0x000, 0x052,  //
      0x013, 0x052, 0x000, 0x152, 0x153, 0x153, 0x000, 0x000, 0x000,  //
      0x09E, 0x0BE, 0x13E, 0x1FE, 0x1FA, 0x156, 0x1FA, 0x14E, 0x000,  //
      0x09E, 0x0BE, 0x13E, 0x1FE, 0x1FA, 0x156, 0x1FA, 0x000, 0x0F6,  //
      0x000, 0x000, 0x000, 0x000, 0x1BA, 0x116, 0x1BA, 0x10E, 0x0B6,  //
  };
  problem.mustTake = {
      0x1E7, 0x000, 0x1D6, 0x000, 0x000, 0x153, 0x1FE, 0x1FE, 0x000,  // lines
      0x000, 0x0FE, 0x000, 0x1FE, 0x1FB, 0x000, 0x1FB, 0x000, 0x0F6,  // columns
      0x000, 0x000, 0x000, 0x000, 0x17B, 0x053, 0x000, 0x1FE, 0x000,  // boxes
  };
  int calls = 0;
  LeastCompletionWalk walk(
      problem, [&calls](const Problem& question, std::span<const int> involved, long& work) {
        ++calls;
        return RelaxationRefutes(question, involved, work);
      });
  ASSERT_TRUE(walk.Advance(100000));
  EXPECT_EQ(calls, 2);
  EXPECT_LE(walk.Work(), 3600);
}

// The relaxation of the first two thirds of the cells that the walk lists as most involved, alone
// (solver_relaxation::RefutedOnCells). The list must hold each open cell of the question once.
bool MostInvolvedPartRefutes(const Problem& question, std::span<const int> involved, long& work) {
  std::vector<int> listed(involved.begin(), involved.end());
  std::sort(listed.begin(), listed.end());
  std::vector<int> open;
  for (int cell = 0; cell < 81; ++cell) {
    if (question.digits[cell] != 0) {
      open.push_back(cell);
    }
  }
  EXPECT_EQ(listed, open);
  std::array<bool, 81> part{};
  for (const int cell : involved.first(2 * involved.size() / 3)) {
    part[cell] = true;
  }
  std::optional<solver_relaxation::Proof> proof;
  return solver_relaxation::RefutedOnCells(question, part, work, proof);
}

// The cells that the walk lists for its refuter, most involved in the search's recent conflicts
// first, hold the contradiction it is stuck on: on these boards of the adversary's (seeds 266 and
// 236) the relaxation of the first two thirds of them refutes the questions, and the walk takes
// 1,214 and 1,202 steps. With the list reversed it takes 5,703 and 4,059, as many as without a
// refuter.
TEST(LeastCompletionWalkTest, ListsTheCellsMostInvolvedFirst) {
  const WithinSteps cases[] = {
      {".2...2.......x...x...x6.6...x...6.8..79...x6.5....3......x.....9x.x8968....2.2...",
       "unsolvable", 1500},
      {".4.63..1.5.x21......x3248x.............7.....3xx.7.26xx..3..7.......7.....8x6x.x.",
       "unsolvable", 1500},
  };
  for (const WithinSteps& c : cases) {
    ExpectAnswerWithin(c, MostInvolvedPartRefutes);
  }
}

// The refuter's work counts against the walk's budget: on seed 236's board, which the walk alone
// settles in 4,049 steps, a refuter that charges a million for refuting nothing, asked after
// 1,024 steps, leaves a budget of 5,000 spent.
TEST(LeastCompletionWalkTest, ChargesTheRefutersWorkToItsBudget) {
  const std::optional<TextBoard> bd = board_text::ParseWithOthers(
      ".4.63..1.5.x21......x3248x.............7.....3xx.7.26xx..3..7.......7.....8x6x.x.");
  ASSERT_TRUE(bd.has_value());
  LeastCompletionWalk alone(ProblemOf(*bd));
  ASSERT_TRUE(alone.Advance(5000));
  LeastCompletionWalk charged(ProblemOf(*bd), [](const Problem&, std::span<const int>, long& work) {
    work += 1000000;
    return false;
  });
  EXPECT_FALSE(charged.Advance(5000));
  EXPECT_GT(charged.Work(), 1000000);
}

// A budget of none, or below none, spends no step: a walk asked so first ends after as many steps
// as one that never was. (On this board the first chute takes all of its steps, where a budget
// below none once lengthened them.)
TEST(LeastCompletionWalkTest, SpendsNothingOnAnEmptyBudget) {
  const std::optional<TextBoard> bd = board_text::ParseWithOthers(
      ".............8.....................6.391.....1...39..5..68.3...7.......1....9....");
  ASSERT_TRUE(bd.has_value());
  LeastCompletionWalk asked(ProblemOf(*bd));
  EXPECT_FALSE(asked.Advance(0));
  EXPECT_FALSE(asked.Advance(-50));
  EXPECT_EQ(asked.Work(), 0);
  ASSERT_TRUE(asked.Advance(1L << 40));
  LeastCompletionWalk direct(ProblemOf(*bd));
  ASSERT_TRUE(direct.Advance(1L << 40));
  EXPECT_EQ(asked.Work(), direct.Work());
}

// A board derived from one of the adversary's, without completion, whose chutes alone show nothing.
// Had the search kept deciding the variables it met in the chutes first, it would have taken 1,982
// steps to refute it; starting afresh on the whole board, with what it learnt, it takes 275.
TEST(LeastCompletionWalkTest, LeavesTheChutesBehindAfterwards) {
  ExpectAnswerWithin(
      {"x..2xxx.5.........2..8.18957.x..x6.81.......6x2.xx8.xx....x....x...1....2.3293x.8",
       "unsolvable", 600});
}

// On the empty board every grid is a completion. Offered a greater one, the walk still ends at
// the least, which the solver gives; offered one after it has found a lesser, it keeps its own.
TEST(LeastCompletionWalkTest, StartsFromACompletionFoundElsewhere) {
  TextBoard empty;
  TextBoard least = empty;
  ASSERT_TRUE(SolveSudoku(least));
  const Problem problem = ProblemOf(empty);
  Completion leastDigits;
  Completion reversed;  // the least with every digit d replaced by 10 - d: a greater grid
  for (int cell = 0; cell < 81; ++cell) {
    leastDigits[cell] = static_cast<std::int8_t>(least[cell / 9][cell % 9][0] - '1');
    reversed[cell] = static_cast<std::int8_t>(8 - leastDigits[cell]);
  }
  ASSERT_TRUE(solver_clauses::Lesser(leastDigits, reversed));

  LeastCompletionWalk walk(problem);
  walk.Offer(reversed);
  EXPECT_EQ(walk.Best(), reversed);
  ASSERT_TRUE(walk.Advance(1L << 40));
  EXPECT_EQ(walk.Best(), leastDigits);
  walk.Offer(reversed);
  EXPECT_EQ(walk.Best(), leastDigits);
}

}  // namespace
}  // namespace kavelt
