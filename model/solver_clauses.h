#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kavelt::solver_clauses {

// A board reduced to its open cells: per cell (flat order, cell 9 * i + j is bd[i][j]) the
// digits it may still take, bit d for digit d + 1, and 0 for a cell that is not open (so an open
// cell has at least one digit: a board with an empty cell left without any has no completion and
// is settled before it comes here). An open cell takes a digit different from every open peer's;
// the digits of the filled cells are already struck from their peers. In unit u (units as in
// solver_tables.h) every digit of mustTake[u] goes into one of its open cells.
struct Problem {
  std::array<unsigned, 81> digits{};
  std::array<unsigned, 27> mustTake{};
};

// Per cell: the digit (0..8 for 1..9) of an open cell in a completion, -1 for a cell that is not
// open.
using Completion = std::array<std::int8_t, 81>;

// Whether a comes before b in flat order, digit by digit.
bool Lesser(const Completion& a, const Completion& b);

// A way to refute a problem that the clause learning proves only slowly: true when it shows that
// `problem` has no completion, with what that cost added to `work`. False proves nothing.
// `involved` lists the problem's open cells, first those whose variables took part most in the
// search's recent conflicts, where the contradiction that holds it up mostly lies.
using Refuter =
    std::function<bool(const Problem& problem, std::span<const int> involved, long& work)>;

// The least completion of a problem by a search that learns a clause from every conflict (the
// method of SAT solvers), in steps on budgets. It looks into each chute of the board alone first
// (see FocusOnChutes), finds some completion, the best so far, then walks the open cells in flat
// order: on each, the digits below the best's one at a time, asking for a completion that agrees
// on the cells before and has that digit there. The first digit with one is the least
// completion's (that completion becomes the best); if none has, the best's digit is. Every
// question is answered by the same search, which keeps what it has learnt.
// The solver's other methods prove a contradiction again under every choice made above it; this
// one learns it once, which keeps its work small on boards where their reasoning finds little to
// prune (loose units), though each of its steps costs more.
// Some of its questions are answered no by a count over many units, which clause learning proves
// in thousands of steps (as pigeons that find no holes) and a refuter such as the fractional
// relaxation (solver_relaxation.h) in a few hundred simplex steps. So a question that has taken
// the search stepsBeforeRefuting_ steps is put to the refuter, once; see Ask.
class LeastCompletionWalk {
 public:
  explicit LeastCompletionWalk(const Problem& problem, Refuter refuter = nullptr);
  ~LeastCompletionWalk();
  LeastCompletionWalk(const LeastCompletionWalk&) = delete;
  LeastCompletionWalk& operator=(const LeastCompletionWalk&) = delete;

  // A completion of the problem found elsewhere: it becomes the best if it is lesser. Being a
  // completion, and lesser than the best, it agrees with the least completion wherever the best
  // does, so with every cell the walk has settled.
  void Offer(const Completion& completion);
  // Goes on for at most `budget` steps of its search (decisions and conflicts) and work of its
  // refuter, though a refuter asked on the last step may take it past. True when the walk has
  // ended; Best() is then the least completion, or none when there is none.
  bool Advance(long budget);
  const std::optional<Completion>& Best() const { return best_; }
  const Problem& problem() const { return problem_; }
  // Steps of its search so far, and the work of the refuter.
  long Work() const;

 private:
  // A unit's open cells take as many distinct digits as they are, of the digits that they may
  // take between them; so a unit whose cells may take leftOut more digits than they are leaves
  // out leftOut of those, and every leftOut + 1 of them include a digit that it takes. Adds that
  // as clauses on units that leave out at most two digits (one that leaves out none takes every
  // digit its cells may take, a loose unit as well as a tight one, whose clauses come from
  // mustTake). Where open cells of loose units are more than the digits left to them, the
  // rules of one digit per cell and different digits in peers take clause learning exponentially
  // many steps to show it, as pigeons that find no holes; these clauses take few (on one of the
  // adversary's boards, 6,810 steps without them, 801 with). Units that leave out three or four
  // digits would get up to 126 clauses each (C(9, 4)); counting those too took the adversary's
  // boards no fewer steps.
  void AddCountsOfUnits();
  static constexpr int kMostCountedLeftOut = 2;

  Completion Model() const;

  class ClauseSearch;  // the search that answers the walk's questions (solver_clauses.cpp)

  // Whether a completion exists as asked; kOutOfBudget: not known yet.
  enum class Answer { kYes, kNo, kOutOfBudget };
  // The search's answer to the question whether a completion agreeing with the best on the cells
  // before cell_ has `digit` there (-1: whether there is any completion, before there is a best).
  // Once the question has taken stepsBeforeRefuting_ steps, the refuter gets the problem that the
  // question poses: where it refutes that, the answer is no, else the search goes on where it
  // stopped. A refuter such as the relaxation takes hundreds of simplex steps to answer, each
  // dearer than a step of the search, whether it refutes or not; so it is asked only about
  // questions that have taken long already, and the steps before it is asked again double after
  // each question that it could not refute and whose answer is no, so that where it finds little
  // it costs little. A question whose answer is yes no refuter could refute: the first one, whether
  // there is any completion at all, is mostly such a question, and on one of the adversary's boards
  // the refuter asked about it made the next questions wait twice as long for their refutations.
  Answer Ask(const std::vector<int>& assumptions, long& budget, int digit);
  static constexpr long kStepsBeforeRefuting = 1024;
  // The problem posed by that question: the cells before cell_ take the best's digits and cell_
  // takes `digit`, each struck from its peers. None where a peer is left without a digit.
  std::optional<Problem> QuestionOn(int digit) const;
  // The open cells of `question`, by the activity of their variables in the search, most first.
  std::vector<int> ByInvolvement(const Problem& question) const;

  // Before its first question the walk takes each chute in turn (the three lines bd[3k..3k+2][*]
  // with their boxes, then the three lines bd[*][3k..3k+2] with theirs) and lets the search decide
  // only the chute's variables, for at most kFocusSteps steps each. A contradiction that lies
  // within a chute (a count over its lines and boxes, say) is then found in a few dozen steps,
  // where the search over the whole board can take thousands, spending most of its choices on cells
  // that play no part. What it learns there stays for the questions that follow: on the solver's
  // first states of the adversary's six worst boards of seeds 201 to 206 the walk alone took 3,741
  // steps in all instead of 32,507, on those of the file's first 101 boards 57,338 instead of
  // 76,615. Its choices there place digits (each variable is tried true first), so the values it
  // leaves behind are mostly placements of digits, without clashes within each stack (the stacks
  // come after the bands), which the questions start from: trying each variable's last value first
  // instead, which after a chute is mostly false, the adversary's twelve boards of seeds 211 to
  // 226 took the whole solver 61,439 states instead of 21,441. False when `budget` ran out first.
  bool FocusOnChutes(long& budget);
  static constexpr int kChutes = 6;
  static constexpr long kFocusSteps = 64;

  Problem problem_;
  Refuter refuter_;
  long stepsBeforeRefuting_ = kStepsBeforeRefuting;
  long refuterWork_ = 0;
  int questionCell_ = -1;  // the question that Ask went on with last: its cell_ and digit
  int questionDigit_ = -1;
  long questionSteps_ = 0;                         // the search's steps on that question so far
  bool refuterAsked_ = false;                      // about that question
  bool refuterFailed_ = false;                     // and did not refute it
  std::array<std::array<int, 9>, 81> variable_{};  // per cell and digit, or -1
  std::unique_ptr<ClauseSearch> search_;
  std::optional<Completion> best_;
  std::array<std::vector<int>, kChutes> chuteVariables_;
  int focusedChute_ = 0;          // where the focus goes on
  long focusLeft_ = kFocusSteps;  // of that chute's steps
  bool focusOver_ = false;
  int cell_ = 0;              // where the walk goes on
  unsigned refutedHere_ = 0;  // the digits of that cell refuted so far
  bool ended_ = false;
};

}  // namespace kavelt::solver_clauses
