#pragma once

#include "model/solver_clauses.h"

#include <array>
#include <memory>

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
// parent's solution uses has that solution too (see Disturbs).
class Relaxation {
 public:
  // The relaxation of `root`, solved; `work` is increased by the simplex steps taken.
  Relaxation(const solver_clauses::Problem& root, long& work);
  ~Relaxation();
  Relaxation(const Relaxation&) = delete;
  Relaxation& operator=(const Relaxation&) = delete;

  // Per cell (flat order), the digits it may take: for an open cell of the problem the relaxation
  // was built from, those left of its digits there (at least one); other cells' are not read.
  using Digits = std::array<unsigned, 81>;

  // Whether keeping only `digits` would strike a digit to which the present solution gives a
  // share; where it would not, the solution stands as it is.
  bool Disturbs(const Digits& digits) const;
  // Whether the relaxation as it stands is proven to have no solution.
  bool Refuted() const { return refuted_; }

 private:
  struct Table;

  std::unique_ptr<Table> table_;
  bool refuted_ = false;
};

}  // namespace kavelt::solver_relaxation
