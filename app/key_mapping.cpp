#include "app/key_mapping.h"

namespace kavelt {

namespace {

// Virtual-key code of a key that Qt reports by its own key code.
std::uint16_t VirtualKeyOf(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return static_cast<std::uint16_t>(key);  // '0'..'9' are 48..57 in both
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    return static_cast<std::uint16_t>(key);  // 'A'..'Z' are 65..90 in both
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    return static_cast<std::uint16_t>(112 + (key - Qt::Key_F1));
  }
  switch (key) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Clear:
      return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Meta:
      return 91;
    case Qt::Key_Menu:
      return 93;
    case Qt::Key_NumLock:
      return 144;
    case Qt::Key_ScrollLock:
      return 145;
    // Shifted digits come from the digit keys.
    case Qt::Key_ParenRight:
      return '0';
    case Qt::Key_Exclam:
      return '1';
    case Qt::Key_At:
      return '2';
    case Qt::Key_NumberSign:
      return '3';
    case Qt::Key_Dollar:
      return '4';
    case Qt::Key_Percent:
      return '5';
    case Qt::Key_AsciiCircum:
      return '6';
    case Qt::Key_Ampersand:
      return '7';
    case Qt::Key_Asterisk:
      return '8';
    case Qt::Key_ParenLeft:
      return '9';
    // The punctuation keys of a US layout, shifted or not.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return 222;
    default:
      return 0;
  }
}

// The keypad's operator keys have codes of their own.
std::uint16_t KeypadVirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Asterisk:
      return 106;
    case Qt::Key_Plus:
      return 107;
    case Qt::Key_Minus:
      return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return 110;
    case Qt::Key_Slash:
      return 111;
    default:
      return VirtualKeyOf(key);
  }
}

}  // namespace

WindowsKey MapQtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  WindowsKey result;
  result.virtualKey =
      modifiers.testFlag(Qt::KeypadModifier) ? KeypadVirtualKeyOf(key) : VirtualKeyOf(key);
  // X11 reports DEL as the text of Delete; Windows sends no character for that key.
  if (key == Qt::Key_Delete) {
    return result;
  }
  // A held Alt turns the character into a system character, which the board never receives, and
  // Ctrl with a digit yields none: a held modifier means a shortcut, not a digit to enter.
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  for (const QChar unit : text) {
    if (alt || (control && unit.unicode() >= u'0' && unit.unicode() <= u'9')) {
      continue;
    }
    result.characters.push_back(unit.unicode());
  }
  return result;
}

}  // namespace kavelt
