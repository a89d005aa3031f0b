#pragma once

#include <functional>
#include <string>

#include "model/board.h"
#include "model/solver.h"

namespace kavelt {

// What the assist pass needs of the screen.
class AssistUi {
 public:
  virtual ~AssistUi() = default;
  virtual void setBusyCursor() = 0;
  virtual void setDefaultCursor() = 0;
  // A modal box with the text, one OK button and no icon; returns once it is closed.
  virtual void showMessage(const std::string& utf8Text) = 0;
  // Runs the solve step and returns once it has ended. The step works on a board of its own and
  // touches nothing else, so it may run on another thread while the screen is served; nothing
  // may change the board state before this returns. The default runs it here and now.
  virtual void runSolveStep(const std::function<void()>& step) { step(); }
};

// Completes a board in place and returns true, or returns false and leaves it as it was.
using BoardSolver = std::function<bool(TBoard&)>;

// Shown when the board has no completion.
inline constexpr const char* kUnsolvableMessage =
    "この問題は解けませんでした（入力ミスの可能性があります）";

// The GET command: every digit becomes a given, every empty cell gets its candidate list, single
// candidates are written, the board is solved into work (and solution on success), and assist
// mode goes on. The whole pass is one step of the program: the solve inside it runs through
// AssistUi::runSolveStep.
void RunAssistPass(BoardState& board, AssistUi& ui, const BoardSolver& solve = SolveSudoku);

}  // namespace kavelt
