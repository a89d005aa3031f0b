#pragma once

#include <string>

#include "model/assist.h"

class QWidget;

namespace kavelt {

// Shown when the board has no completion.
inline constexpr const char* kUnsolvableMessage =
    "この問題は解けませんでした（入力ミスの可能性があります）";

// What the GET command needs of the screen besides running the solve.
class AssistScreen : public SolveStepRunner {
 public:
  virtual void setBusyCursor() = 0;
  virtual void setDefaultCursor() = 0;
  // A modal box with the text, one OK button and no icon; returns once it is closed.
  virtual void showMessage(const std::string& utf8Text) = 0;
};

// The assist pass on screen: Qt's busy cursor over every window of the program, and a plain
// message box that opens in front of the stay-on-top main window. A solve that lasts longer than
// a frame runs on a worker thread while the windows go on painting; input from the user waits in
// the window system's queue until the pass has ended, and then runs in the order it came.
class QtAssistScreen : public AssistScreen {
 public:
  explicit QtAssistScreen(QWidget* window) : window_(window) {}

  void setBusyCursor() override;
  void setDefaultCursor() override;
  void showMessage(const std::string& utf8Text) override;
  void runSolveStep(const std::function<void()>& step) override;

  // True while a solve runs on the worker. Commands that reach the window by other ways than
  // user input (an assistive technology's button press) must not change the board meanwhile.
  bool isSolving() const { return solving_; }

 private:
  QWidget* window_;
  bool solving_ = false;
};

// The GET command on screen: the assist pass under the busy cursor, which stays while the message
// that the board has no completion is open; assist mode goes on and the board is repainted once
// the message is closed.
void RunGetCommand(BoardState& board, AssistScreen& screen, const BoardSolver& solve);

}  // namespace kavelt
