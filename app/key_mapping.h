#pragma once

#include <QString>
#include <Qt>
#include <string>

#include "view/board_input.h"

namespace kavelt {

// A key press as the board's handlers take it: the key of the key-down, and the UTF-16 code
// units of the characters typed with it.
struct KeyPress {
  BoardKey key = BoardKey::kOther;
  // Empty when the key yields no character.
  std::u16string characters;
};

// Maps a Qt key event (key(), modifiers(), text()) onto the board's key and the characters typed.
// Keypad keys act as their main-keyboard twins (keypad Enter as Enter). Delete yields no
// character, whatever the X server says; nor does a key held with Alt, or a digit held with Ctrl.
KeyPress MapQtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace kavelt
