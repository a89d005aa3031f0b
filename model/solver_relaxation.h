#pragma once

#include "model/solver_clauses.h"

#include <array>

namespace kavelt::solver_relaxation {

// Whether a problem (see solver_clauses::Problem) has no completion even in fractions: every open
// cell takes its digits in shares that add up to one, every unit takes each digit at most once in
// all (exactly once for the digits it must take), shares being any number from 0 to 1. A
// completion is such a solution in whole shares, so a problem without one has no completion.
//
// This catches at once what the solver's rules and searches can only prove by trying: counting
// arguments over many units together. For instance 24 open cells whose units can take only 23
// digits between them, one of the counts that make some boards with repeated givens or non-digit
// entries take the search millions of nodes.
//
// The fractional question is answered by the simplex method in floating point, which only finds a
// candidate proof: weights for the cells and the units' digits (Farkas' lemma). The proof is then
// checked in whole numbers, so that no rounding can make it refute a problem that has a
// completion. False where there is a fractional solution, or no proof checked (then the caller
// simply learns nothing).
//
// Shares per cell (flat order) and digit of a fractional solution.
using Shares = std::array<std::array<float, 9>, 81>;

// `shares` may hold a solution found earlier, for this problem or another: where it solves this
// one too (a search that fixes a cell to the digit the shares already gave it, say), the answer
// is false at once. After a solve that finds a solution, `shares` holds it. `work` is increased by
// the simplex steps taken, for the solver's cost.
bool Refutes(const solver_clauses::Problem& problem, Shares& shares, long& work);

}  // namespace kavelt::solver_relaxation
