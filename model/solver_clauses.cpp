#include "model/solver_clauses.h"

#include "model/solver_tables.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <span>
#include <utility>
#include <vector>

namespace kavelt::solver_clauses {

using solver_tables::kCells;
using solver_tables::kDigits;

namespace {

// Variable v stands for "this open cell takes this digit". Literal 2v says that it does, 2v + 1
// that it does not.
using Lit = int;
constexpr Lit Holds(int v) {
  return 2 * v;
}
constexpr Lit Negation(Lit l) {
  return l ^ 1;
}
constexpr int VariableOf(Lit l) {
  return l >> 1;
}

// Calls visit(set | chosen) for every set of `size` digits of `digits`, in descending order of
// their masks.
template <class Visit>
void ForEachSetOfSize(unsigned digits, int size, unsigned chosen, const Visit& visit) {
  if (size == 0) {
    visit(chosen);
    return;
  }
  for (unsigned m = digits; m != 0;) {
    const unsigned top = 1U << (std::bit_width(m) - 1);
    m &= ~top;
    ForEachSetOfSize(m, size - 1, chosen | top, visit);
  }
}

// Calls visit(cell) for every cell of unit u, in flat order.
template <class Visit>
void ForEachCellOf(int u, const Visit& visit) {
  for (int b = 0; b < solver_tables::kBands; ++b) {
    for (solver_tables::Word cells = solver_tables::kUnitCells[u][b]; cells != 0;
         cells &= cells - 1) {
      visit(27 * b + std::countr_zero(cells));
    }
  }
}

}  // namespace

// A satisfiability search with clause learning in the usual form: unit propagation over two
// watched literals per clause (binary clauses kept apart, as lists of implications), a learnt
// clause per conflict at its first unique implication point, variables chosen by their recent
// part in conflicts, the last value of a variable tried again (true first where only some
// variables are decided, see Solve), and restarts after a growing number of conflicts. Solve takes
// assumptions, so that one search answers the successive questions of the walk and keeps what it
// learnt.
class LeastCompletionWalk::ClauseSearch {
 public:
  explicit ClauseSearch(int variables)
      : value_(2 * static_cast<std::size_t>(variables), kUnset),
        level_(variables, 0),
        reason_(variables, kNoReason),
        phase_(variables, 1),
        seen_(variables, 0),
        activity_(variables, 0.0),
        heapIndex_(variables, -1),
        implied_(2 * variables, &lists_),
        watches_(2 * variables, &lists_) {
    for (int v = 0; v < variables; ++v) {
      HeapInsert(v);
    }
  }

  // Room for n literals in the list of those implied when l is false.
  void ReserveImplications(Lit l, std::size_t n) { implied_[l].reserve(n); }

  // Adds a clause that holds in every solution sought from now on.
  void AddClause(std::span<const Lit> clause) {
    Backtrack(0);
    if (clause.size() == 2 && ValueOf(clause[0]) == kUnset && ValueOf(clause[1]) == kUnset) {
      Attach(clause, 0);  // the common case, most of the clauses that set up a search
      return;
    }
    std::vector<Lit>& lits = added_;
    lits.clear();
    for (Lit l : clause) {
      if (ValueOf(l) == kTrue) {
        return;
      }
      if (ValueOf(l) != kFalse) {  // a false one is false for good
        lits.push_back(l);
      }
    }
    if (lits.empty()) {
      consistent_ = false;
    } else if (lits.size() == 1) {
      Assign(lits[0], kNoReason);
      consistent_ = consistent_ && Propagate();
    } else {
      Attach(lits, 0);
    }
  }

  using Answer = LeastCompletionWalk::Answer;

  // Whether some assignment satisfies every clause and every literal of `assumptions`; when one
  // does, ModelHolds reads it. Each decision and each conflict spends one of `budget`. A search
  // that ran out of budget goes on where it stopped when asked the same again, so that answering
  // in many small budgets costs no more than in one.
  // With `focus`, it decides only those variables (after the assumptions), each true first, and
  // answers kYes, with no model, once they all have values without conflict.
  Answer Solve(const std::vector<Lit>& assumptions, long& budget, std::span<const int> focus = {}) {
    if (!interrupted_ || assumptions != interruptedOn_ || focus.data() != interruptedFocus_) {
      Backtrack(0);
      conflictsBeforeRestart_ = kRestartConflicts * Luby(restarts_);
    }
    interrupted_ = false;
    while (consistent_) {
      if (--budget < 0) {
        interrupted_ = true;
        interruptedOn_ = assumptions;
        interruptedFocus_ = focus.data();
        return Answer::kOutOfBudget;
      }
      ++steps_;
      if (!Propagate()) {
        if (Level() == 0) {
          consistent_ = false;
          break;
        }
        Backtrack(Analyse());
        Learn();
        increment_ /= kActivityDecay;
        if (--conflictsBeforeRestart_ == 0) {
          Backtrack(0);
          conflictsBeforeRestart_ = kRestartConflicts * Luby(++restarts_);
          if (learntSinceReduced_ >= reduceAfter_) {
            ReduceLearnt();
          }
        }
        continue;
      }
      Lit next = -1;
      while (next < 0 && Level() < static_cast<int>(assumptions.size())) {
        const Lit assumed = assumptions[Level()];
        if (ValueOf(assumed) == kFalse) {
          Backtrack(0);
          return Answer::kNo;
        }
        if (ValueOf(assumed) == kTrue) {
          trailStarts_.push_back(static_cast<int>(trail_.size()));  // a level of its own, empty
        } else {
          next = assumed;
        }
      }
      if (next < 0) {
        const int v = focus.empty() ? UnsetVariableMostActive() : UnsetMostActiveOf(focus);
        if (v < 0) {
          if (focus.empty()) {
            model_ = value_;
          }
          Backtrack(0);
          return Answer::kYes;
        }
        next = (!focus.empty() || phase_[v] != 0) ? Holds(v) : Negation(Holds(v));
      }
      trailStarts_.push_back(static_cast<int>(trail_.size()));
      Assign(next, kNoReason);
    }
    return Answer::kNo;
  }

  // In the last solution found.
  bool ModelHolds(int v) const { return model_[Holds(v)] == kTrue; }

  // The value a variable is tried with first.
  void Prefer(int v, bool value) { phase_[v] = value ? 1 : 0; }

  // Every variable's activity back to none, as at the start, at level 0.
  void ForgetActivity() {
    Backtrack(0);
    std::fill(activity_.begin(), activity_.end(), 0.0);
    increment_ = 1.0;
    heap_.clear();
    std::fill(heapIndex_.begin(), heapIndex_.end(), -1);
    for (int v = 0; v < static_cast<int>(activity_.size()); ++v) {
      HeapInsert(v);
    }
  }

  // How much a variable took part in conflicts lately: bumped by each, decaying with each.
  double Activity(int v) const { return activity_[v]; }

  // Steps of Solve so far: each a decision, a conflict, or the step that answers.
  long Work() const { return steps_; }

 private:
  static constexpr std::int8_t kFalse = 0;
  static constexpr std::int8_t kTrue = 1;
  static constexpr std::int8_t kUnset = 2;
  // Reasons: a clause's offset in clauses_, kNoReason for decisions and facts, or for a binary
  // clause kBinaryReason - l, l being its other literal.
  static constexpr int kNoReason = -1;
  static constexpr int kBinaryReason = -2;
  static constexpr long kRestartConflicts = 256;
  static constexpr double kActivityDecay = 0.95;
  static constexpr int kHeader = 2;      // size and levels, before the literals of a clause
  static constexpr int kKeptLevels = 2;  // learnt clauses spanning at most this many stay
  // Learnt clauses are pruned at the first restart after this many have been learnt, a number
  // that grows by kReduceGrowth after each pruning.
  static constexpr long kFirstReduce = 2000;
  static constexpr long kReduceGrowth = 300;

  struct Watch {
    int clause;   // offset in clauses_
    Lit blocker;  // a literal of the clause: while it is true, the clause needs no visit
  };

  std::int8_t ValueOf(Lit l) const { return value_[l]; }
  int Level() const { return static_cast<int>(trailStarts_.size()); }

  void Assign(Lit l, int reason) {
    const int v = VariableOf(l);
    value_[l] = kTrue;
    value_[Negation(l)] = kFalse;
    level_[v] = Level();
    reason_[v] = reason;
    trail_.push_back(l);
  }

  // Clauses of two literals become implications; longer ones are stored as their size and their
  // number of levels (0 for the problem's own clauses) followed by their literals, and watched on
  // their first two. Returns the clause as the reason of its first literal.
  int Attach(std::span<const Lit> lits, int levels) {
    if (lits.size() == 2) {
      implied_[lits[0]].push_back(lits[1]);
      implied_[lits[1]].push_back(lits[0]);
      return kBinaryReason - lits[1];
    }
    const int offset = static_cast<int>(clauses_.size());
    clauses_.push_back(static_cast<Lit>(lits.size()));
    clauses_.push_back(levels);
    clauses_.insert(clauses_.end(), lits.begin(), lits.end());
    watches_[lits[0]].push_back({offset, lits[1]});
    watches_[lits[1]].push_back({offset, lits[0]});
    return offset;
  }

  // Learnt clauses slow propagation down as they pile up. At level 0, where no clause is the
  // reason of a literal that matters, this keeps the learnt clauses whose literals span few levels
  // (the measure of usefulness of glucose-style solvers) and, of the others, those that span fewer
  // levels than their median (at most half of them); it then stores the clauses afresh and
  // watches them again.
  void ReduceLearnt() {
    std::vector<int> spans;
    for (std::size_t at = 0; at < clauses_.size(); at += kHeader + clauses_[at]) {
      if (clauses_[at + 1] > kKeptLevels) {
        spans.push_back(clauses_[at + 1]);
      }
    }
    int limit = kKeptLevels;
    if (!spans.empty()) {
      std::nth_element(spans.begin(), spans.begin() + spans.size() / 2, spans.end());
      limit = spans[spans.size() / 2];
    }
    std::vector<Lit> kept;
    kept.reserve(clauses_.size());
    for (std::size_t at = 0; at < clauses_.size(); at += kHeader + clauses_[at]) {
      if (clauses_[at + 1] < limit || clauses_[at + 1] <= kKeptLevels) {
        kept.insert(kept.end(), clauses_.begin() + at,
                    clauses_.begin() + at + kHeader + clauses_[at]);
      }
    }
    clauses_.swap(kept);
    for (std::pmr::vector<Watch>& w : watches_) {
      w.clear();
    }
    for (std::size_t at = 0; at < clauses_.size(); at += kHeader + clauses_[at]) {
      const int offset = static_cast<int>(at);
      watches_[clauses_[at + kHeader]].push_back({offset, clauses_[at + kHeader + 1]});
      watches_[clauses_[at + kHeader + 1]].push_back({offset, clauses_[at + kHeader]});
    }
    for (Lit l : trail_) {
      reason_[VariableOf(l)] = kNoReason;  // facts; their old offsets are gone
    }
    learntSinceReduced_ = 0;
    reduceAfter_ += kReduceGrowth;
  }

  // Unit propagation from the literals assigned since the last call. False: a clause has all its
  // literals false, and conflict_ holds them.
  bool Propagate() {
    while (propagated_ < trail_.size()) {
      const Lit falseLit = Negation(trail_[propagated_++]);
      for (Lit other : implied_[falseLit]) {
        if (ValueOf(other) == kFalse) {
          conflict_ = {falseLit, other};
          return false;
        }
        if (ValueOf(other) == kUnset) {
          Assign(other, kBinaryReason - falseLit);
        }
      }
      std::pmr::vector<Watch>& watching = watches_[falseLit];
      std::size_t kept = 0;
      for (std::size_t i = 0; i < watching.size(); ++i) {
        const Watch w = watching[i];
        if (ValueOf(w.blocker) == kTrue) {
          watching[kept++] = w;
          continue;
        }
        Lit* lits = &clauses_[w.clause + kHeader];
        const int size = clauses_[w.clause];
        // The false watch goes second. Without a branch, which went either way about as often.
        assert(lits[0] == falseLit || lits[1] == falseLit);
        lits[0] ^= lits[1] ^ falseLit;
        lits[1] = falseLit;
        if (ValueOf(lits[0]) == kTrue) {
          watching[kept++] = {w.clause, lits[0]};
          continue;
        }
        int k = 2;
        while (k < size && ValueOf(lits[k]) == kFalse) {
          ++k;
        }
        if (k < size) {  // watched from lits[k] from now on
          std::swap(lits[1], lits[k]);
          watches_[lits[1]].push_back({w.clause, lits[0]});
          continue;
        }
        watching[kept++] = w;
        if (ValueOf(lits[0]) == kFalse) {
          conflict_.assign(lits, lits + size);
          for (++i; i < watching.size(); ++i) {
            watching[kept++] = watching[i];
          }
          watching.resize(kept);
          return false;
        }
        Assign(lits[0], w.clause);
      }
      watching.resize(kept);
    }
    return true;
  }

  // The literals of the clause that assigned l: l itself and others, all false. Valid until the
  // next call, or until clauses are added.
  std::span<const Lit> ReasonOf(Lit l) {
    const int reason = reason_[VariableOf(l)];
    if (reason <= kBinaryReason) {
      binaryReason_ = {l, kBinaryReason - reason};
      return binaryReason_;
    }
    return {&clauses_[reason + kHeader], static_cast<std::size_t>(clauses_[reason])};
  }

  // From conflict_, the clause learnt_: the literals of earlier levels that the conflict rests
  // on, and first the negation of the one literal of the present level that all of its paths to
  // the conflict pass through. Returns the level where learnt_ asserts its first literal.
  int Analyse() {
    learnt_.assign(1, 0);
    int pending = 0;  // literals of the present level still to resolve
    Lit resolved = -1;
    std::size_t index = trail_.size();
    std::span<const Lit> lits = conflict_;  // the conflict first, then the reason of each resolved
    for (;;) {
      for (Lit l : lits) {
        const int v = VariableOf(l);
        if (l == resolved || seen_[v] || level_[v] == 0) {
          continue;
        }
        seen_[v] = 1;
        Bump(v);
        if (level_[v] == Level()) {
          ++pending;
        } else {
          learnt_.push_back(l);
        }
      }
      do {
        resolved = trail_[--index];
      } while (!seen_[VariableOf(resolved)]);
      seen_[VariableOf(resolved)] = 0;
      if (--pending == 0) {
        break;
      }
      lits = ReasonOf(resolved);
    }
    learnt_[0] = Negation(resolved);

    // A literal that follows from the others through reasons (or from facts) adds nothing.
    marked_.assign(learnt_.begin() + 1, learnt_.end());
    levelsInClause_ = 0;
    for (std::size_t i = 1; i < learnt_.size(); ++i) {
      levelsInClause_ |= LevelBit(level_[VariableOf(learnt_[i])]);
    }
    std::size_t kept = 1;
    for (std::size_t i = 1; i < learnt_.size(); ++i) {
      const Lit l = learnt_[i];
      if (reason_[VariableOf(l)] == kNoReason || !Redundant(l)) {
        learnt_[kept++] = l;
      }
    }
    learnt_.resize(kept);
    for (Lit l : marked_) {
      seen_[VariableOf(l)] = 0;
    }

    learntLevels_ = LevelsOf(learnt_);
    int back = 0;
    for (std::size_t i = 1; i < learnt_.size(); ++i) {
      if (level_[VariableOf(learnt_[i])] > back) {
        back = level_[VariableOf(learnt_[i])];
        std::swap(learnt_[1], learnt_[i]);
      }
    }
    return back;
  }

  // Adds learnt_ after backtracking to its level, where its first literal follows from it.
  void Learn() {
    if (learnt_.size() == 1) {
      Assign(learnt_[0], kNoReason);
    } else {
      Assign(learnt_[0], Attach(learnt_, learntLevels_));
      ++learntSinceReduced_;
    }
  }

  // Levels are told apart modulo 32 for the quick test of Redundant.
  static std::uint32_t LevelBit(int level) { return 1U << (level & 31); }

  // Whether the false literal l follows through reasons from the literals of learnt_ and facts.
  // The literals it meets on the way are marked as following too; where it fails, they are not.
  bool Redundant(Lit l) {
    const std::size_t markedBefore = marked_.size();
    unexplored_.assign(1, l);
    while (!unexplored_.empty()) {
      const Lit p = unexplored_.back();
      unexplored_.pop_back();
      for (Lit r : ReasonOf(Negation(p))) {
        const int v = VariableOf(r);
        if (v == VariableOf(p) || seen_[v] || level_[v] == 0) {
          continue;
        }
        if (reason_[v] == kNoReason || (LevelBit(level_[v]) & levelsInClause_) == 0) {
          for (std::size_t i = markedBefore; i < marked_.size(); ++i) {
            seen_[VariableOf(marked_[i])] = 0;
          }
          marked_.resize(markedBefore);
          return false;
        }
        seen_[v] = 1;
        marked_.push_back(r);
        unexplored_.push_back(r);
      }
    }
    return true;
  }

  // The number of levels among the literals of a clause.
  int LevelsOf(const std::vector<Lit>& lits) {
    if (levelStamp_.size() <= trailStarts_.size()) {
      levelStamp_.resize(trailStarts_.size() + 1, 0);
    }
    ++stamp_;
    int levels = 0;
    for (Lit l : lits) {
      long& seenAt = levelStamp_[level_[VariableOf(l)]];
      levels += seenAt != stamp_ ? 1 : 0;
      seenAt = stamp_;
    }
    return levels;
  }

  void Backtrack(int level) {
    if (Level() <= level) {
      return;
    }
    const std::size_t start = trailStarts_[level];
    for (std::size_t i = trail_.size(); i-- > start;) {
      const int v = VariableOf(trail_[i]);
      phase_[v] = value_[Holds(v)] == kTrue ? 1 : 0;
      value_[Holds(v)] = kUnset;
      value_[Negation(Holds(v))] = kUnset;
      if (heapIndex_[v] < 0) {
        HeapInsert(v);
      }
    }
    trail_.resize(start);
    trailStarts_.resize(level);
    propagated_ = start;
  }

  // 1, 1, 2, 1, 1, 2, 4, 1, ...: restarts after so many times kRestartConflicts conflicts.
  static long Luby(long i) {
    long size = 1;
    int power = 0;
    while (size < i + 1) {
      ++power;
      size = 2 * size + 1;
    }
    while (size - 1 != i) {
      size = (size - 1) / 2;
      --power;
      i %= size;
    }
    return 1L << power;
  }

  void Bump(int v) {
    activity_[v] += increment_;
    if (activity_[v] > 1e100) {
      for (double& a : activity_) {
        a *= 1e-100;
      }
      increment_ *= 1e-100;
    }
    if (heapIndex_[v] >= 0) {
      HeapUp(heapIndex_[v]);
    }
  }

  int UnsetVariableMostActive() {
    while (!heap_.empty()) {
      const int v = heap_[0];
      HeapRemoveTop();
      if (value_[Holds(v)] == kUnset) {
        return v;
      }
    }
    return -1;
  }

  // Of `variables`, the unset one most active; -1 if none is unset. (The heap of all variables
  // stays as it is: they are few.)
  int UnsetMostActiveOf(std::span<const int> variables) const {
    int most = -1;
    for (const int v : variables) {
      if (value_[Holds(v)] == kUnset && (most < 0 || activity_[v] > activity_[most])) {
        most = v;
      }
    }
    return most;
  }

  // The variables by activity, most active on top.
  void HeapInsert(int v) {
    heapIndex_[v] = static_cast<int>(heap_.size());
    heap_.push_back(v);
    HeapUp(heapIndex_[v]);
  }
  void HeapRemoveTop() {
    heapIndex_[heap_[0]] = -1;
    const int last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
      heap_[0] = last;
      heapIndex_[last] = 0;
      HeapDown(0);
    }
  }
  void HeapUp(int i) {
    const int v = heap_[i];
    while (i > 0 && activity_[heap_[(i - 1) / 2]] < activity_[v]) {
      heap_[i] = heap_[(i - 1) / 2];
      heapIndex_[heap_[i]] = i;
      i = (i - 1) / 2;
    }
    heap_[i] = v;
    heapIndex_[v] = i;
  }
  void HeapDown(int i) {
    const int v = heap_[i];
    const int size = static_cast<int>(heap_.size());
    for (;;) {
      int child = 2 * i + 1;
      if (child >= size) {
        break;
      }
      if (child + 1 < size && activity_[heap_[child + 1]] > activity_[heap_[child]]) {
        ++child;
      }
      if (activity_[heap_[child]] <= activity_[v]) {
        break;
      }
      heap_[i] = heap_[child];
      heapIndex_[heap_[i]] = i;
      i = child;
    }
    heap_[i] = v;
    heapIndex_[v] = i;
  }

  std::vector<std::int8_t> value_;  // per literal
  std::vector<int> level_;
  std::vector<int> reason_;
  std::vector<std::uint8_t> phase_;  // per variable: the value it had last (1 true, 0 false)
  std::vector<std::uint8_t> seen_;   // scratch of Analyse and Redundant, all 0 between conflicts
  std::vector<double> activity_;
  std::vector<int> heapIndex_;  // -1: not in the heap
  std::vector<int> heap_;
  double increment_ = 1.0;
  // The lists of implications and watches, over a thousand of them, grow in this arena: setting
  // them up with the heap took about a third of the time it takes to set up a search.
  std::pmr::monotonic_buffer_resource lists_;
  // Per literal: the literals that binary clauses imply when it is false.
  std::pmr::vector<std::pmr::vector<Lit>> implied_;
  // Per literal: the longer clauses watching it.
  std::pmr::vector<std::pmr::vector<Watch>> watches_;
  std::vector<Lit> clauses_;
  std::vector<long> levelStamp_;  // scratch of LevelsOf
  long stamp_ = 0;
  long learntSinceReduced_ = 0;
  long reduceAfter_ = kFirstReduce;
  std::vector<Lit> trail_;
  std::vector<int> trailStarts_;  // per level above 0: where its literals start on the trail
  std::size_t propagated_ = 0;
  std::vector<Lit> conflict_;
  std::vector<Lit> added_;  // scratch of AddClause
  std::vector<Lit> learnt_;
  int learntLevels_ = 0;         // the number of levels among its literals
  std::vector<Lit> marked_;      // scratch of Analyse: literals to unmark
  std::vector<Lit> unexplored_;  // scratch of Redundant: literals whose reasons are still to read
  std::uint32_t levelsInClause_ = 0;
  std::array<Lit, 2> binaryReason_{};  // scratch of ReasonOf
  std::vector<std::int8_t> model_;     // per literal
  bool consistent_ = true;             // false once the clauses alone have no solution
  long restarts_ = 0;
  long conflictsBeforeRestart_ = 0;
  bool interrupted_ = false;        // the last Solve ran out of budget
  std::vector<Lit> interruptedOn_;  // its assumptions
  const int* interruptedFocus_ = nullptr;
  long steps_ = 0;
};

bool Lesser(const Completion& a, const Completion& b) {
  for (int cell = 0; cell < kCells; ++cell) {
    if (a[cell] != b[cell]) {
      return a[cell] < b[cell];
    }
  }
  return false;
}

LeastCompletionWalk::LeastCompletionWalk(const Problem& problem, Refuter refuter)
    : problem_(problem), refuter_(std::move(refuter)) {
  int variables = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    for (int d = 0; d < kDigits; ++d) {
      variable_[cell][d] = ((problem.digits[cell] >> d) & 1U) != 0 ? variables++ : -1;
    }
  }
  search_ = std::make_unique<ClauseSearch>(variables);
  for (int cell = 0; cell < kCells; ++cell) {
    for (const int chute : {cell / 27, 3 + cell % 9 / 3}) {
      for (const int v : variable_[cell]) {
        if (v >= 0) {
          chuteVariables_[chute].push_back(v);
        }
      }
    }
  }
  // Each variable excludes the other digits of its cell and its digit in the cell's open peers:
  // its list of implications is given room for them all at once instead of growing step by step.
  for (int cell = 0; cell < kCells; ++cell) {
    const unsigned digits = problem.digits[cell];
    std::array<int, kDigits> excluded{};
    for (int b = 0; b < solver_tables::kBands; ++b) {
      for (solver_tables::Word peers = solver_tables::kPeers[cell][b]; peers != 0;
           peers &= peers - 1) {
        for (unsigned m = digits & problem.digits[27 * b + std::countr_zero(peers)]; m != 0;
             m &= m - 1) {
          ++excluded[std::countr_zero(m)];
        }
      }
    }
    for (unsigned m = digits; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      search_->ReserveImplications(
          Negation(Holds(variable_[cell][d])),
          static_cast<std::size_t>(std::popcount(digits) - 1 + excluded[d]));
    }
  }
  std::vector<Lit> clause;
  for (int cell = 0; cell < kCells; ++cell) {
    const unsigned digits = problem.digits[cell];
    if (digits == 0) {
      continue;
    }
    // One digit per cell: at least one, no two.
    clause.clear();
    for (unsigned m = digits; m != 0; m &= m - 1) {
      clause.push_back(Holds(variable_[cell][std::countr_zero(m)]));
    }
    search_->AddClause(clause);
    for (std::size_t i = 0; i < clause.size(); ++i) {
      for (std::size_t j = i + 1; j < clause.size(); ++j) {
        search_->AddClause(std::array{Negation(clause[i]), Negation(clause[j])});
      }
    }
    // Peers take different digits.
    for (int b = cell / 27; b < solver_tables::kBands; ++b) {
      // The cell's peers in band b that come after it.
      solver_tables::Word later = solver_tables::kPeers[cell][b];
      if (b == cell / 27) {
        later &= ~((solver_tables::Word{2} << (cell % 27)) - 1);
      }
      for (; later != 0; later &= later - 1) {
        const int peer = 27 * b + std::countr_zero(later);
        for (unsigned m = digits & problem.digits[peer]; m != 0; m &= m - 1) {
          const int d = std::countr_zero(m);
          search_->AddClause(
              std::array{Negation(Holds(variable_[cell][d])), Negation(Holds(variable_[peer][d]))});
        }
      }
    }
  }
  for (int u = 0; u < 27; ++u) {
    for (unsigned m = problem.mustTake[u]; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      clause.clear();
      ForEachCellOf(u, [&](int cell) {
        if (variable_[cell][d] >= 0) {
          clause.push_back(Holds(variable_[cell][d]));
        }
      });
      search_->AddClause(clause);
    }
  }
  AddCountsOfUnits();
}

void LeastCompletionWalk::AddCountsOfUnits() {
  std::vector<Lit> clause;
  for (int u = 0; u < 27; ++u) {
    std::array<int, kDigits> openCells{};
    int open = 0;
    unsigned mayTake = 0;  // the digits that its open cells may take between them
    ForEachCellOf(u, [&](int cell) {
      if (problem_.digits[cell] != 0) {
        openCells[open++] = cell;
        mayTake |= problem_.digits[cell];
      }
    });
    const int leftOut = std::popcount(mayTake) - open;
    if (open == 0 || leftOut < 0 || leftOut > kMostCountedLeftOut) {
      continue;
    }
    // Every set of leftOut + 1 of those digits, as one clause each. A unit that leaves out none
    // takes every one of them, as mustTake says of the tight units: those have their clauses.
    const unsigned counted = leftOut == 0 ? mayTake & ~problem_.mustTake[u] : mayTake;
    ForEachSetOfSize(counted, leftOut + 1, 0U, [&](unsigned some) {
      clause.clear();
      for (int i = 0; i < open; ++i) {
        const int cell = openCells[i];
        for (unsigned m = some & problem_.digits[cell]; m != 0; m &= m - 1) {
          clause.push_back(Holds(variable_[cell][std::countr_zero(m)]));
        }
      }
      search_->AddClause(clause);
    });
  }
}

LeastCompletionWalk::~LeastCompletionWalk() = default;

long LeastCompletionWalk::Work() const {
  return search_->Work() + refuterWork_;
}

void LeastCompletionWalk::Offer(const Completion& completion) {
  if (best_ && !Lesser(completion, *best_)) {
    return;
  }
  best_ = completion;
  for (int cell = 0; cell < kCells; ++cell) {
    assert((problem_.digits[cell] == 0) == (completion[cell] < 0));
    if (completion[cell] >= 0) {
      assert(variable_[cell][completion[cell]] >= 0);
      search_->Prefer(variable_[cell][completion[cell]], true);
    }
  }
}

Completion LeastCompletionWalk::Model() const {
  Completion c;
  c.fill(-1);
  for (int cell = 0; cell < kCells; ++cell) {
    for (int d = 0; d < kDigits; ++d) {
      if (variable_[cell][d] >= 0 && search_->ModelHolds(variable_[cell][d])) {
        c[cell] = static_cast<std::int8_t>(d);
      }
    }
  }
  return c;
}

bool LeastCompletionWalk::FocusOnChutes(long& budget) {
  if (focusOver_) {
    return true;
  }
  for (; !ended_ && focusedChute_ < kChutes; ++focusedChute_, focusLeft_ = kFocusSteps) {
    if (chuteVariables_[focusedChute_].empty()) {
      continue;  // a chute without open cells: nothing to decide there
    }
    long allowed = std::min(std::max(budget, 0L), focusLeft_);
    const long given = allowed;
    const Answer answer = search_->Solve({}, allowed, chuteVariables_[focusedChute_]);
    const long spent = given - std::max(allowed, 0L);
    budget -= spent;
    focusLeft_ -= spent;
    if (answer == Answer::kNo) {
      ended_ = true;
    } else if (answer == Answer::kOutOfBudget && focusLeft_ > 0) {
      return false;  // the walk's budget ran out, not the chute's
    }
  }
  // What was learnt in the chutes stays, and so do the values last tried; but the activity
  // gathered there would keep the search deciding the chutes' variables first, which on some
  // boards took the search for a first completion, or the proof that there is none, thousands of
  // steps instead of hundreds.
  search_->ForgetActivity();
  focusOver_ = true;
  return true;
}

std::optional<Problem> LeastCompletionWalk::QuestionOn(int digit) const {
  Problem question = problem_;
  if (digit < 0) {
    return question;
  }
  for (int cell = 0; cell <= cell_; ++cell) {
    if (problem_.digits[cell] == 0) {
      continue;
    }
    const unsigned bit = 1U << (cell < cell_ ? (*best_)[cell] : digit);
    if ((question.digits[cell] & bit) == 0) {
      return std::nullopt;  // struck by a cell before
    }
    question.digits[cell] = 0;
    for (std::uint32_t units = solver_tables::kUnitsOfCell[cell]; units != 0; units &= units - 1) {
      question.mustTake[std::countr_zero(units)] &= ~bit;
    }
    for (int b = 0; b < solver_tables::kBands; ++b) {
      for (solver_tables::Word peers = solver_tables::kPeers[cell][b]; peers != 0;
           peers &= peers - 1) {
        unsigned& digits = question.digits[27 * b + std::countr_zero(peers)];
        if (digits == bit) {
          return std::nullopt;
        }
        digits &= ~bit;
      }
    }
  }
  return question;
}

std::vector<int> LeastCompletionWalk::ByInvolvement(const Problem& question) const {
  std::array<double, kCells> activity{};
  std::vector<int> cells;
  for (int cell = 0; cell < kCells; ++cell) {
    if (question.digits[cell] != 0) {
      for (const int v : variable_[cell]) {
        activity[cell] += v >= 0 ? search_->Activity(v) : 0.0;
      }
      cells.push_back(cell);
    }
  }
  std::stable_sort(cells.begin(), cells.end(),
                   [&activity](int a, int b) { return activity[a] > activity[b]; });
  return cells;
}

LeastCompletionWalk::Answer LeastCompletionWalk::Ask(const std::vector<Lit>& assumptions,
                                                     long& budget, int digit) {
  // A question left when its budget ran out may be settled by a best offered meanwhile; the one
  // asked next starts afresh.
  if (cell_ != questionCell_ || digit != questionDigit_) {
    questionCell_ = cell_;
    questionDigit_ = digit;
    questionSteps_ = 0;
    refuterAsked_ = false;
    refuterFailed_ = false;
  }
  Answer answer = Answer::kOutOfBudget;
  if (refuter_ && !refuterAsked_) {
    long allowed = std::min(std::max(budget, 0L), stepsBeforeRefuting_ - questionSteps_);
    const long given = allowed;
    answer = search_->Solve(assumptions, allowed);
    const long spent = given - std::max(allowed, 0L);
    budget -= spent;
    questionSteps_ += spent;
    if (answer == Answer::kOutOfBudget && questionSteps_ >= stepsBeforeRefuting_) {
      refuterAsked_ = true;
      const std::optional<Problem> question = QuestionOn(digit);
      const long before = refuterWork_;
      if (!question || refuter_(*question, ByInvolvement(*question), refuterWork_)) {
        answer = Answer::kNo;
      } else {
        refuterFailed_ = true;
      }
      budget -= refuterWork_ - before;
    }
  }
  if (answer == Answer::kOutOfBudget && budget >= 0 && (!refuter_ || refuterAsked_)) {
    answer = search_->Solve(assumptions, budget);
  }
  if (answer == Answer::kNo && refuterFailed_) {
    stepsBeforeRefuting_ *= 2;
  }
  if (answer != Answer::kOutOfBudget) {
    questionCell_ = -1;  // answered: the same question is not asked again
  }
  return answer;
}

bool LeastCompletionWalk::Advance(long budget) {
  if (!FocusOnChutes(budget)) {
    return false;
  }
  while (!ended_ && !best_) {
    const Answer answer = Ask({}, budget, -1);
    if (answer == Answer::kOutOfBudget) {
      return false;
    }
    if (answer == Answer::kNo) {
      ended_ = true;
    } else {
      Offer(Model());
    }
  }
  // On each cell, the digits below the best's in turn: the first that some completion agreeing
  // on the cells before has there is the least completion's, and so is the best's digit if none
  // has. A refuted digit is struck for good; a walk resumed after its budget ran out skips those
  // and goes on with the question it stopped in.
  for (; !ended_ && cell_ < kCells; ++cell_) {
    if (problem_.digits[cell_] == 0) {
      continue;
    }
    for (unsigned m = problem_.digits[cell_] & ~refutedHere_; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      if (d >= (*best_)[cell_]) {
        break;
      }
      const Lit lesser = Holds(variable_[cell_][d]);
      const Answer answer = Ask({lesser}, budget, d);
      if (answer == Answer::kOutOfBudget) {
        return false;
      }
      if (answer == Answer::kYes) {
        Offer(Model());
        break;
      }
      search_->AddClause(std::array{Negation(lesser)});
      refutedHere_ |= 1U << d;
    }
    search_->AddClause(std::array{Holds(variable_[cell_][(*best_)[cell_]])});
    refutedHere_ = 0;
  }
  ended_ = true;
  return true;
}

}  // namespace kavelt::solver_clauses
