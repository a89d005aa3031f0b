#pragma once

#include <functional>

#include "model/board.h"
#include "model/solver.h"

namespace kavelt {

// Runs the solve step of the assist pass. The step works on a board of its own and touches
// nothing else, so it may run on another thread while the screen is served; nothing may change
// the board state before run returns. The default runs it here and now.
class SolveStepRunner {
 public:
  virtual ~SolveStepRunner() = default;
  virtual void runSolveStep(const std::function<void()>& step) { step(); }
};

// Completes a board in place and returns true, or returns false and leaves it as it was.
using BoardSolver = std::function<bool(TextBoard&)>;

// The GET command's work on the board, in two steps so that the caller may tell the user about a
// failed solve in between. First every digit becomes a given, every empty cell gets its
// candidates, single candidates are written, and the board is solved into work (and solution on
// success); the solve runs through runner. Returns whether the solve succeeded.
bool FixCandidatesAndSolve(BoardState& board, SolveStepRunner& runner,
                           const BoardSolver& solve = SolveSudoku);
// Then assist mode goes on, whatever the outcome, and a repaint is requested.
void TurnOnAssistMode(BoardState& board);

// Both steps, for a caller that tells the user nothing. Returns whether the solve succeeded.
bool RunAssistPass(BoardState& board, SolveStepRunner& runner,
                   const BoardSolver& solve = SolveSudoku);

}  // namespace kavelt
