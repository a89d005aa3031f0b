#include "app/key_mapping.h"

namespace kavelt {

namespace {

BoardKey BoardKeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return BoardKey::kEnter;
    case Qt::Key_Delete:
      return BoardKey::kDelete;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return BoardKey::kTab;
    case Qt::Key_Left:
      return BoardKey::kLeft;
    case Qt::Key_Right:
      return BoardKey::kRight;
    case Qt::Key_Up:
      return BoardKey::kUp;
    case Qt::Key_Down:
      return BoardKey::kDown;
    case Qt::Key_Home:
      return BoardKey::kHome;
    case Qt::Key_End:
      return BoardKey::kEnd;
    case Qt::Key_PageUp:
      return BoardKey::kPageUp;
    case Qt::Key_PageDown:
      return BoardKey::kPageDown;
    default:
      return BoardKey::kOther;
  }
}

}  // namespace

KeyPress MapQtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  KeyPress result;
  result.key = BoardKeyOf(key);
  // X11 reports DEL as the text of Delete; the key types no character.
  if (key == Qt::Key_Delete) {
    return result;
  }
  // A held Alt or Ctrl with a digit means a shortcut, not a digit to enter: no character.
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
