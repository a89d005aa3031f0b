#include "model/assist.h"

#include <utility>

#include "model/rules.h"

namespace kavelt {

void RunAssistPass(BoardState& board, AssistUi& ui, const BoardSolver& solve) {
  ui.setBusyCursor();

  // Every digit on the board becomes a given.
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      if (board.Cells(col, row).size() == 1) {
        board.given[col][row] = true;
        board.typedAnswer[col][row] = false;
      }
    }
  }

  // Candidate lists of the empty cells, all computed from the same board.
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      if (board.Cells(col, row).empty()) {
        board.candidates[col][row] = CandidatesOf(board, col, row);
      }
    }
  }

  // Single candidates are written once; they do not feed further singles in this pass.
  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      const std::string& list = board.candidates[col][row];
      if (!list.empty()) {
        board.setCells(col, row, list.size() == 1 ? list : std::string());
      }
    }
  }

  for (int col = 0; col < kBoardSize; ++col) {
    for (int row = 0; row < kBoardSize; ++row) {
      board.work[col][row] = board.Cells(col, row);
    }
  }

  // The solve gets a copy of the board, so that painting may read the board state meanwhile.
  TBoard work = board.work;
  bool solved = false;
  ui.runSolveStep([&work, &solved, &solve] { solved = solve(work); });
  board.work = std::move(work);
  if (solved) {
    board.solution = board.work;
    // A full board is taken as it stands, and givens that clash are not tested: such a
    // "completion" is no solution, and answers are then judged by the conflict rule.
    board.solutionValid = IsValidCompletion(board.solution);
  } else {
    // Painting may run while the message is open: the older solution judges nothing from now on.
    board.solutionValid = false;
    ui.showMessage(kUnsolvableMessage);
  }

  board.assistMode = true;
  ui.setDefaultCursor();
  board.requestRepaint();
}

}  // namespace kavelt
