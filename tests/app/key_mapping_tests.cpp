/*
 * Checks how a Qt key event turns into a Windows virtual-key code and the UTF-16 characters that
 * go with it. Each row runs through MapQtKey once, with no state carried over. The code stands for
 * the key and the string for what it types, so a held Ctrl or Alt can empty the string while the
 * code stays: 5 and Ctrl+5 both expect 53.
 */
#include "app/key_mapping.h"

#include <gtest/gtest.h>

namespace kavelt {
namespace {

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // With Key_unknown there is no key to translate, so the full-width digit expects code 0 and its
  // character comes from this text.
  QString text;
  // Digits expect 48 plus the digit, on the keypad too: 5 gives 53 and keypad 7 gives 55. The
  // letter a gives 65, the code of the capital, though it types u"a". Shift+1 arrives as
  // Key_Exclam but expects 49, the code of the 1 key.
  std::uint16_t virtualKey;
  std::u16string characters;
};

TEST(MapQtKey, GivesTheWindowsKeyDownCodeAndCharacters) {
  const KeyCase cases[] = {
      {"digit 5", Qt::Key_5, Qt::NoModifier, "5", 53, u"5"},
      {"digit 0", Qt::Key_0, Qt::NoModifier, "0", 48, u"0"},
      {"digit 9", Qt::Key_9, Qt::NoModifier, "9", 57, u"9"},
      {"keypad 7 with Num Lock", Qt::Key_7, Qt::KeypadModifier, "7", 55, u"7"},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 8, u"\b"},
      {"Return", Qt::Key_Return, Qt::NoModifier, "\r", 13, u"\r"},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, u"\r"},
      // X11 gives DEL as Delete's text, QTest gives none; Windows sends no character.
      {"Delete on X11", Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)), 46, u""},
      {"Delete under QTest", Qt::Key_Delete, Qt::NoModifier, "", 46, u""},
      {"Left", Qt::Key_Left, Qt::NoModifier, "", 37, u""},
      {"Up", Qt::Key_Up, Qt::NoModifier, "", 38, u""},
      {"Right", Qt::Key_Right, Qt::NoModifier, "", 39, u""},
      {"Down", Qt::Key_Down, Qt::NoModifier, "", 40, u""},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, "", 40, u""},
      {"letter a", Qt::Key_A, Qt::NoModifier, "a", 65, u"a"},
      {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, "!", 49, u"!"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", 9, u"\t"},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", 9, u""},
      {"full-width digit", Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("５"), 0, u"５"},
      {"F2", Qt::Key_F2, Qt::NoModifier, "", 113, u""},
      // A held Ctrl or Alt makes a digit a shortcut: the key goes down, no character follows.
      {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, "5", 53, u""},
      {"Alt+5", Qt::Key_5, Qt::AltModifier, "5", 53, u""},
      {"Ctrl+Alt+9", Qt::Key_9, Qt::ControlModifier | Qt::AltModifier, "9", 57, u""},
      {"Ctrl+keypad 7", Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, "7", 55, u""},
      {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "\b", 8, u""},
      {"Ctrl+Backspace keeps its character", Qt::Key_Backspace, Qt::ControlModifier, "\b", 8,
       u"\b"},
  };
  for (const KeyCase& c : cases) {
    const WindowsKey mapped = MapQtKey(c.key, c.modifiers, c.text);
    EXPECT_EQ(mapped.virtualKey, c.virtualKey) << c.name;
    EXPECT_EQ(mapped.characters, c.characters) << c.name;
  }
}

}  // namespace
}  // namespace kavelt
