/*
 * Checks how a Qt key event turns into a board key and the UTF-16 characters it types. Each table
 * row goes through MapQtKey once, and both halves of the result are compared because they vary
 * independently: Alt+Enter is still kEnter but types nothing, while a digit is kOther and is told
 * apart only by its character. Rows share no state, so their order is free.
 */
#include "app/key_mapping.h"

#include <gtest/gtest.h>

namespace kavelt {
namespace {

struct KeyCase {
  const char* name;
  int key;
  // The keypad flag alone takes no character away: keypad 7 gives u"7", and adding Ctrl gives u"".
  Qt::KeyboardModifiers modifiers;
  // Passed beside the key because the key alone can be too little: the full-width digit comes with
  // Key_unknown, and its text is the only source of the character.
  QString text;
  // Several Qt keys share one value: Return and keypad Enter are kEnter, Tab and Backtab are kTab.
  BoardKey boardKey;
  // Not a plain copy of the text: Alt+Backspace brings "\b" and expects u"", while Ctrl+Backspace
  // keeps it.
  std::u16string characters;
};

TEST(MapQtKey, GivesTheBoardKeyAndTheCharactersTyped) {
  const KeyCase cases[] = {
      {"digit 5", Qt::Key_5, Qt::NoModifier, "5", BoardKey::kOther, u"5"},
      {"digit 0", Qt::Key_0, Qt::NoModifier, "0", BoardKey::kOther, u"0"},
      {"digit 9", Qt::Key_9, Qt::NoModifier, "9", BoardKey::kOther, u"9"},
      {"keypad 7 with Num Lock", Qt::Key_7, Qt::KeypadModifier, "7", BoardKey::kOther, u"7"},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", BoardKey::kOther, u"\b"},
      {"Return", Qt::Key_Return, Qt::NoModifier, "\r", BoardKey::kEnter, u"\r"},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", BoardKey::kEnter, u"\r"},
      // X11 gives DEL as Delete's text, QTest gives none; the key types no character.
      {"Delete on X11", Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)), BoardKey::kDelete,
       u""},
      {"Delete under QTest", Qt::Key_Delete, Qt::NoModifier, "", BoardKey::kDelete, u""},
      {"Left", Qt::Key_Left, Qt::NoModifier, "", BoardKey::kLeft, u""},
      {"Up", Qt::Key_Up, Qt::NoModifier, "", BoardKey::kUp, u""},
      {"Right", Qt::Key_Right, Qt::NoModifier, "", BoardKey::kRight, u""},
      {"Down", Qt::Key_Down, Qt::NoModifier, "", BoardKey::kDown, u""},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, "", BoardKey::kDown, u""},
      {"Home", Qt::Key_Home, Qt::NoModifier, "", BoardKey::kHome, u""},
      {"keypad End without Num Lock", Qt::Key_End, Qt::KeypadModifier, "", BoardKey::kEnd, u""},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, "", BoardKey::kPageUp, u""},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, "", BoardKey::kPageDown, u""},
      {"letter a", Qt::Key_A, Qt::NoModifier, "a", BoardKey::kOther, u"a"},
      {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, "!", BoardKey::kOther, u"!"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", BoardKey::kTab, u"\t"},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", BoardKey::kTab, u""},
      {"full-width digit", Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("５"),
       BoardKey::kOther, u"５"},
      {"F2", Qt::Key_F2, Qt::NoModifier, "", BoardKey::kOther, u""},
      // A held Ctrl or Alt makes a digit a shortcut: the key goes down, no character follows.
      {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, "5", BoardKey::kOther, u""},
      {"Alt+5", Qt::Key_5, Qt::AltModifier, "5", BoardKey::kOther, u""},
      {"Ctrl+Alt+9", Qt::Key_9, Qt::ControlModifier | Qt::AltModifier, "9", BoardKey::kOther, u""},
      {"Ctrl+keypad 7", Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, "7", BoardKey::kOther,
       u""},
      {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "\b", BoardKey::kOther, u""},
      {"Ctrl+Backspace keeps its character", Qt::Key_Backspace, Qt::ControlModifier, "\b",
       BoardKey::kOther, u"\b"},
      {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, "\r", BoardKey::kEnter, u""},
  };
  for (const KeyCase& c : cases) {
    const KeyPress mapped = MapQtKey(c.key, c.modifiers, c.text);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells which
    // row failed.
    EXPECT_EQ(mapped.key, c.boardKey) << c.name;
    EXPECT_EQ(mapped.characters, c.characters) << c.name;
  }
}

}  // namespace
}  // namespace kavelt
