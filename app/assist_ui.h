#pragma once

#include <string>

#include "model/assist.h"

class QWidget;

namespace kavelt {

// The assist pass on screen: Qt's busy cursor over every window of the program, and a plain
// message box that opens in front of the stay-on-top main window.
class QtAssistUi : public AssistUi {
 public:
  explicit QtAssistUi(QWidget* window) : window_(window) {}

  void setBusyCursor() override;
  void setDefaultCursor() override;
  void showMessage(const std::string& utf8Text) override;

 private:
  QWidget* window_;
};

}  // namespace kavelt
