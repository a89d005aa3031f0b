/*
 * Checks DigitSet, the set of digits 1 to 9 behind a cell's candidates, and the conversion between
 * a cell's optional digit and its text. An empty cell is nullopt on one side and "" on the other.
 */
#include "model/digits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavelt {
namespace {

TEST(DigitSet, HoldsEachDigitOnceAndIteratesInAscendingOrder) {
  // Seven characters but four different digits: the second 5, 3 and 9 add nothing, and the order
  // of the text is lost.
  const DigitSet set("9315539");
  EXPECT_EQ(set.size(), 4);
  EXPECT_EQ(set.text(), "1359");
  std::vector<Digit> seen;
  for (const Digit d : set) {
    seen.push_back(d);
  }
  EXPECT_EQ(seen, (std::vector<Digit>{1, 3, 5, 9}));
  for (Digit d = 1; d <= 9; ++d) {
    EXPECT_EQ(set.contains(d), d == 1 || d == 3 || d == 5 || d == 9) << d;
  }
  EXPECT_EQ(DigitSet("0x. 5"), DigitSet("5")) << "only 1..9 count";
}

TEST(DigitSet, InsertEraseAndToggleChangeOneDigit) {
  DigitSet set;
  EXPECT_TRUE(set.empty());
  set.insert(9);
  set.insert(1);
  set.insert(9);
  EXPECT_EQ(set.text(), "19");
  set.erase(4);  // absent: nothing changes
  set.erase(9);
  EXPECT_EQ(set.text(), "1");
  EXPECT_EQ(set.single(), 1);
  // Toggling adds the absent 6, then removes the present 1, which leaves 6 as the single digit.
  set.toggle(6);
  EXPECT_EQ(set.text(), "16");
  set.toggle(1);
  EXPECT_EQ(set.text(), "6");
  EXPECT_EQ(set.single(), 6);
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.text(), "");
  EXPECT_EQ(DigitSet::All().text(), "123456789");
  EXPECT_EQ(DigitSet::All().size(), 9);
}

TEST(CellDigit, TextAndDigitConvertBothWays) {
  for (Digit d = 1; d <= 9; ++d) {
    EXPECT_EQ(DigitOfText(TextOf(d)), d);
  }
  EXPECT_EQ(TextOf(std::nullopt), "");
  EXPECT_EQ(TextOf(7), "7");
  // Refusal covers the whole text: "12" is not cut to its first digit, " 5" is not trimmed, and
  // the full-width five is a multi-byte character, not ASCII '5'.
  for (const char* notADigit : {"", "0", "x", "12", " 5", "５"}) {
    EXPECT_EQ(DigitOfText(notADigit), std::nullopt) << notADigit;
  }
}

}  // namespace
}  // namespace kavelt
