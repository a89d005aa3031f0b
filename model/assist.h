#pragma once

#include <string>

#include "model/board.h"

namespace kavelt {

// What the assist pass needs of the screen.
class AssistUi {
 public:
  virtual ~AssistUi() = default;
  virtual void setBusyCursor() = 0;
  virtual void setDefaultCursor() = 0;
  // A modal box with the text, one OK button and no icon; returns once it is closed.
  virtual void showMessage(const std::string& utf8Text) = 0;
};

// Shown when the board has no completion.
inline constexpr const char* kUnsolvableMessage =
    "この問題は解けませんでした（入力ミスの可能性があります）";

// The GET command: every digit becomes a given, every empty cell gets its candidate list, single
// candidates are written, the board is solved into work (and solution on success), and assist
// mode goes on.
void RunAssistPass(BoardState& board, AssistUi& ui);

}  // namespace kavelt
