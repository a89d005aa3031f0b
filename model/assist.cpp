#include "model/assist.h"

#include <utility>

#include "model/board_edits.h"
#include "model/rules.h"

namespace kavelt {

bool FixCandidatesAndSolve(BoardState& board, SolveStepRunner& runner, const BoardSolver& solve) {
  // Every digit on the board becomes a given.
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      if (board.digit(col, row)) {
        board.fixed[col][row] = true;
        board.typedAnswer[col][row] = false;
      }
    }
  }

  RecomputeCandidates(board);

  // Single candidates are written once; they do not feed further singles in this pass. A cell
  // with several candidates is empty already, and is written empty again.
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      const DigitSet& candidates = board.candidates[col][row];
      if (!candidates.empty()) {
        board.setDigit(col, row,
                       candidates.size() == 1 ? CellDigit(candidates.single()) : std::nullopt);
      }
    }
  }

  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      board.work[col][row] = board.cellText(col, row);
    }
  }

  // The solve gets a copy of the board, so that painting may read the board state meanwhile.
  TextBoard work = board.work;
  bool solved = false;
  runner.runSolveStep([&work, &solved, &solve] { solved = solve(work); });
  board.work = std::move(work);
  if (solved) {
    board.solution = board.work;
    // A full board is taken as it stands, and givens that clash are not tested: such a
    // "completion" is no solution, and answers are then judged by the conflict rule.
    board.solutionValid = IsValidCompletion(board.solution);
  } else {
    // The older solution judges nothing from now on (painting may run while the user is told).
    board.solutionValid = false;
  }
  return solved;
}

void TurnOnAssistMode(BoardState& board) {
  board.assistMode = true;
  board.requestRepaint();
}

bool RunAssistPass(BoardState& board, SolveStepRunner& runner, const BoardSolver& solve) {
  const bool solved = FixCandidatesAndSolve(board, runner, solve);
  TurnOnAssistMode(board);
  return solved;
}

}  // namespace kavelt
