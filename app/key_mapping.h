#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <string>

namespace kavelt {

// A key press as a Windows keyboard reports it to the board's handlers: the virtual-key code of
// the key-down event, and the UTF-16 code units of the character events that follow it.
struct WindowsKey {
  // 0 when the key has no virtual-key code that the program knows.
  std::uint16_t virtualKey = 0;
  // Empty when the key yields no character.
  std::u16string characters;
};

// Maps a Qt key event (key(), modifiers(), text()) onto the key-down code and the characters a
// Windows keyboard with a US layout would produce. Keypad digits act as the digit keys (Num Lock
// on). Delete yields no character, whatever the X server says; nor does a key held with Alt, or a
// digit held with Ctrl.
WindowsKey MapQtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace kavelt
