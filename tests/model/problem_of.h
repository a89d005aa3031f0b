#pragma once

// The problem of a board as the solver poses it to its walk by clause learning and to its
// fractional relaxation (solver_clauses::Problem), for the tests of both.

#include <string>
#include <vector>

#include "model/board.h"
#include "model/solver_clauses.h"

namespace kavelt::solver_problem {

// The problem of a board as the solver poses it before any reasoning: an empty cell may take every
// digit that no peer's given digit equals, and a unit whose entries are distinct digits must take
// every digit it lacks.
inline solver_clauses::Problem ProblemOf(const TextBoard& bd) {
  const auto digitAt = [&bd](int cell) {
    const std::string& e = bd[cell / 9][cell % 9];
    return e.size() == 1 && e[0] >= '1' && e[0] <= '9' ? e[0] - '1' : -1;
  };
  const auto unitsOf = [](int cell) {
    const int r = cell / 9;
    const int c = cell % 9;
    return (1U << r) | (1U << (9 + c)) | (1U << (18 + 3 * (r / 3) + c / 3));
  };
  solver_clauses::Problem problem;
  std::vector<unsigned> held(27, 0);
  std::vector<int> filled(27, 0);
  std::vector<bool> distinct(27, true);
  for (int cell = 0; cell < 81; ++cell) {
    if (bd[cell / 9][cell % 9].empty()) {
      continue;
    }
    const int d = digitAt(cell);
    for (int u = 0; u < 27; ++u) {
      if (((unitsOf(cell) >> u) & 1U) != 0) {
        ++filled[u];
        distinct[u] = distinct[u] && d >= 0 && ((held[u] >> d) & 1U) == 0;
        held[u] |= d >= 0 ? 1U << d : 0U;
      }
    }
  }
  for (int cell = 0; cell < 81; ++cell) {
    if (bd[cell / 9][cell % 9].empty()) {
      unsigned seen = 0;
      for (int u = 0; u < 27; ++u) {
        seen |= ((unitsOf(cell) >> u) & 1U) != 0 ? held[u] : 0U;
      }
      problem.digits[cell] = 0x1FFU & ~seen;
    }
  }
  for (int u = 0; u < 27; ++u) {
    problem.mustTake[u] = distinct[u] ? 0x1FFU & ~held[u] : 0U;
  }
  return problem;
}

}  // namespace kavelt::solver_problem
