#pragma once

#include <string>

#include "model/board.h"

namespace kavelt::testing {

// The first field in which two board states differ, described, or "" when they agree in every
// field: cell texts, candidate lists, both flags, the solved and the solver's board, the three
// modes and the candidate font size.
inline std::string BoardDifference(const BoardState& a, const BoardState& b) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      const std::string where = " at (" + std::to_string(c) + "," + std::to_string(r) + ")";
      if (a.Cells(c, r) != b.Cells(c, r)) {
        return "cell text '" + a.Cells(c, r) + "' vs '" + b.Cells(c, r) + "'" + where;
      }
      if (a.atai[c][r] != b.atai[c][r]) {
        return "candidate list '" + a.atai[c][r] + "' vs '" + b.atai[c][r] + "'" + where;
      }
      if (a.mon[c][r] != b.mon[c][r]) {
        return "fixed flag" + where;
      }
      if (a.myAnswer[c][r] != b.myAnswer[c][r]) {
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
  if (a.autoCandidate != b.autoCandidate) {
    return "assist mode";
  }
  if (a.memoMode != b.memoMode) {
    return "memo mode";
  }
  if (a.calcLayout != b.calcLayout) {
    return "calculator layout";
  }
  if (a.CandidateFontSize != b.CandidateFontSize) {
    return "candidate font size";
  }
  return "";
}

// A copy of every field but the observer, which stays unset.
inline void CopyBoard(const BoardState& from, BoardState& to) {
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) {
      to.setCells(c, r, from.Cells(c, r));
    }
  }
  to.atai = from.atai;
  to.mon = from.mon;
  to.myAnswer = from.myAnswer;
  to.solution = from.solution;
  to.work = from.work;
  to.autoCandidate = from.autoCandidate;
  to.calcLayout = from.calcLayout;
  to.memoMode = from.memoMode;
  to.CandidateFontSize = from.CandidateFontSize;
}

}  // namespace kavelt::testing
