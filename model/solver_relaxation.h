#pragma once

#include "model/solver_clauses.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace kavelt::solver_relaxation {

// The fractional relaxation of a problem (see solver_clauses::Problem): every open cell takes its
// digits in shares that add up to one, and every unit takes each digit at most once in all,
// shares being any number from 0 to 1. A completion is such a solution in whole shares, so a
// problem whose relaxation has none has no completion. The problem's units that must take digits
// are those with as many open cells as digits to take, as the solver poses them: with every cell's
// shares adding up to one, such a unit takes each of its digits exactly once, so the relaxation
// needs no rule of its own for them.
//
// This catches at once what the solver's rules and searches can only prove by trying: counting
// arguments over many units together. For instance 24 open cells whose units can take only 23
// digits between them, one of the counts that made some boards with repeated givens or non-digit
// entries take the searches millions of nodes.
//
// The relaxation is solved by the simplex method in floating point, as the largest sum of shares
// with every row (a cell, or a unit and digit) taking at most one; that sum falls short of the
// number of open cells exactly when there is no solution. A shortfall comes with a candidate
// proof, weights for the rows (the duals), which is checked in whole numbers, so that no rounding
// can make the relaxation refute a problem that has a completion. Where the method gives up, or
// no proof checks, nothing is refuted, and the caller simply learns nothing.
//
// A search can keep one relaxation for many states: a child that strikes no digit which its
// parent's solution uses has that solution too (see Disturbs). A child that does strike one is
// solved from where its parent's solution ended, which usually takes a few dozen steps of the
// simplex method where solving afresh takes hundreds.

// Weights for open cells and for units' digits that prove problems to have no completion, as a
// refuted relaxation finds them: every digit of an open cell weighs at least `whole` with its
// cell's and its three units' weights together, and all weights of the open cells and of the
// units' digits that some open cell may take add up to less than `whole` times the open cells.
// (Each open cell takes one digit, each unit each digit at most once, so a completion would make
// that sum at least `whole` per open cell.) Checked afresh in whole numbers on every problem, so a
// proof may be tried on any: a search keeps the proofs that it found and tries them on later
// states before it solves their relaxations.
class Proof {
 public:
  // Weights are whole numbers from 0 to kLargestWeight, so that no sum of them can overflow; a
  // proof given any other proves nothing.
  static constexpr std::int64_t kLargestWeight = std::int64_t{1} << 40;

  explicit Proof(std::int64_t whole)
      : whole_(whole), valid_(whole >= 1 && whole <= kLargestWeight) {}
  void SetCellWeight(int cell, std::int64_t weight) { cell_[cell] = Checked(weight); }
  void SetUnitWeight(int unit, int digit, std::int64_t weight) {
    unit_[unit][digit] = Checked(weight);
  }
  // Whether these weights prove that `problem` has no completion.
  bool Refutes(const solver_clauses::Problem& problem) const;
  // The weight that every digit of an open cell must reach.
  std::int64_t whole() const { return whole_; }
  // The weight of a cell of its own, 0 where none was set.
  std::int64_t CellWeight(int cell) const { return cell_[cell]; }

 private:
  std::int64_t Checked(std::int64_t weight) {
    valid_ = valid_ && weight >= 0 && weight <= kLargestWeight;
    return weight;
  }

  std::array<std::int64_t, 81> cell_{};
  std::array<std::array<std::int64_t, 9>, 27> unit_{};
  std::int64_t whole_;
  bool valid_;
};

class Relaxation {
 public:
  // Per cell (flat order), the digits it may take: for an open cell of the problem the relaxation
  // was built from, those left of its digits there (at least one); other cells' are not read.
  using Digits = std::array<unsigned, 81>;

  // No limit on the steps of a solve but the method's own, a few times its rows.
  static constexpr long kUnlimited = std::numeric_limits<long>::max();

  // The relaxation of `root`, solved in at most `steps` steps of the simplex method; `work` is
  // increased by the steps taken. Where it would take more, nothing is refuted, and the relaxation
  // has no solution for Disturbs or for a child to start from: one solved so is for refuting only.
  Relaxation(const solver_clauses::Problem& root, long& work, long steps = kUnlimited);
  // The relaxation of the problem that `parent` was built from, keeping only `digits`, solved from
  // where parent's solution ended: the shares of the struck digits are driven out. It is the
  // relaxation of a state whose open cells are parent's less those that took one of their digits,
  // since a cell with one digit left fills its share with it alone.
  Relaxation(const Relaxation& parent, const Digits& digits, long& work);
  ~Relaxation();
  Relaxation(const Relaxation&) = delete;
  Relaxation& operator=(const Relaxation&) = delete;

  // Whether keeping only `digits` would strike a digit to which the present solution gives a
  // share; where it would not, the solution stands as it is.
  bool Disturbs(const Digits& digits) const;
  // Whether the relaxation as it stands is proven to have no solution.
  bool Refuted() const { return refuted_; }
  // The proof where it is (none for a unit that must take a digit which none of its open cells
  // has, which needs no weights).
  const std::optional<Proof>& proof() const { return proof_; }

 private:
  struct Table;

  std::unique_ptr<Table> table_;
  bool refuted_ = false;
  std::optional<Proof> proof_;
};

// Whether the relaxation of `problem`'s open cells among `cells` alone has no solution, which
// refutes `problem`: a completion of it, taken on those cells, would be one of theirs. It has a
// fraction of the rows, so its simplex steps are fewer and each cheaper (about the square of the
// rows). No unit of it must take a digit, since it lacks some of its units' cells. Where it
// refutes, `proof` gets its proof with every other open cell weighing a whole, for the problems to
// come: each other cell's own weight covers its digits, and the weights add up to a whole more per
// such cell, so that proof refutes `problem` too (checked all the same, as every proof is). At
// most `steps` steps of the simplex method, as for a Relaxation.
bool RefutedOnCells(const solver_clauses::Problem& problem, const std::array<bool, 81>& cells,
                    long& work, std::optional<Proof>& proof, long steps = Relaxation::kUnlimited);

}  // namespace kavelt::solver_relaxation
