#pragma once

#include <string>

#include "model/assist.h"

class QWidget;

namespace kavelt {

// The assist pass on screen: Qt's busy cursor over every window of the program, and a plain
// message box that opens in front of the stay-on-top main window. A solve that lasts longer than
// a frame runs on a worker thread while the windows go on painting; input from the user waits in
// the window system's queue until the pass has ended, and then runs in the order it came.
class QtAssistUi : public AssistUi {
 public:
  explicit QtAssistUi(QWidget* window) : window_(window) {}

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

}  // namespace kavelt
