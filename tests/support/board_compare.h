#pragma once

#include <string>

#include "model/board.h"

namespace kavelt::testing {

// The first field in which two board states differ, described, or "" when they agree in every
// field: cell digits, candidate lists, both flags, the solved and the solver's board, the three
// modes.
inline std::string BoardDifference(const BoardState& a, const BoardState& b) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      const std::string where = " at (" + std::to_string(c) + "," + std::to_string(r) + ")";
      if (a.digit(c, r) != b.digit(c, r)) {
        return "cell text '" + a.cellText(c, r) + "' vs '" + b.cellText(c, r) + "'" + where;
      }
      if (a.candidates[c][r] != b.candidates[c][r]) {
        return "candidate list '" + a.candidates[c][r].text() + "' vs '" +
               b.candidates[c][r].text() + "'" + where;
      }
      if (a.fixed[c][r] != b.fixed[c][r]) {
        return "fixed flag" + where;
      }
      if (a.typedAnswer[c][r] != b.typedAnswer[c][r]) {
        return "answer flag" + where;
      }
      if (a.solution[c][r] != b.solution[c][r]) {
        return "solution" + where;
      }
      if (a.work[c][r] != b.work[c][r]) {
        return "solver's board" + where;
      }
    }
  }
  if (a.assistMode != b.assistMode) {
    return "assist mode";
  }
  if (a.memoMode != b.memoMode) {
    return "memo mode";
  }
  if (a.calculatorLayout != b.calculatorLayout) {
    return "calculator layout";
  }
  return "";
}

// A copy of every field but the observer, which stays unset.
inline void CopyBoard(const BoardState& from, BoardState& to) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      to.setDigit(c, r, from.digit(c, r));
    }
  }
  to.candidates = from.candidates;
  to.fixed = from.fixed;
  to.typedAnswer = from.typedAnswer;
  to.solution = from.solution;
  to.work = from.work;
  to.assistMode = from.assistMode;
  to.calculatorLayout = from.calculatorLayout;
  to.memoMode = from.memoMode;
}

}  // namespace kavelt::testing
