#include "model/assist.h"

#include <utility>

#include "model/rules.h"

namespace kavelt {

void RunAssistPass(BoardState& board, AssistUi& ui, const BoardSolver& solve) {
  ui.setBusyCursor();

  // Every digit on the board becomes a given.
  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    for (int ARow = 0; ARow < kBoardSize; ++ARow) {
      if (board.Cells(ACol, ARow).size() == 1) {
        board.mon[ACol][ARow] = true;
        board.myAnswer[ACol][ARow] = false;
      }
    }
  }

  // Candidate lists of the empty cells, all computed from the same board.
  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    for (int ARow = 0; ARow < kBoardSize; ++ARow) {
      if (board.Cells(ACol, ARow).empty()) {
        board.atai[ACol][ARow] = CandidatesOf(board, ACol, ARow);
      }
    }
  }

  // Single candidates are written once; they do not feed further singles in this pass.
  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    for (int ARow = 0; ARow < kBoardSize; ++ARow) {
      const std::string& list = board.atai[ACol][ARow];
      if (!list.empty()) {
        board.setCells(ACol, ARow, list.size() == 1 ? list : std::string());
      }
    }
  }

  for (int ACol = 0; ACol < kBoardSize; ++ACol) {
    for (int ARow = 0; ARow < kBoardSize; ++ARow) {
      board.work[ACol][ARow] = board.Cells(ACol, ARow);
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

  board.autoCandidate = true;
  ui.setDefaultCursor();
  board.requestRepaint();
}

}  // namespace kavelt
