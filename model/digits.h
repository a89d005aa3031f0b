#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavelt {

// A digit of the puzzle, 1..9.
using Digit = int;

// What a cell holds in large type: one digit, or nothing.
using CellDigit = std::optional<Digit>;

// The digit a one-character text "1".."9" stands for; nothing for any other text.
inline CellDigit DigitOfText(std::string_view text) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') {
    return text[0] - '0';
  }
  return std::nullopt;
}

// The character '1'..'9' that writes a digit.
constexpr char DigitChar(Digit digit) {
  return static_cast<char>('0' + digit);
}

// The cell as the solver and the screen write it: "" or one of "1".."9".
inline std::string TextOf(CellDigit digit) {
  return digit ? std::string(1, DigitChar(*digit)) : std::string();
}

// A set of distinct digits 1..9 (the candidates of a cell), iterated in ascending order.
class DigitSet {
 public:
  constexpr DigitSet() = default;
  // The digits among the characters of text; every other character is ignored.
  explicit DigitSet(std::string_view text) {
    for (const char ch : text) {
      if (ch >= '1' && ch <= '9') {
        insert(ch - '0');
      }
    }
  }
  static constexpr DigitSet All() { return DigitSet(kAllBits); }

  constexpr bool contains(Digit d) const { return (bits_ & BitOf(d)) != 0; }
  constexpr void insert(Digit d) { bits_ |= BitOf(d); }
  constexpr void erase(Digit d) { bits_ &= static_cast<std::uint16_t>(~BitOf(d)); }
  constexpr void toggle(Digit d) { bits_ ^= BitOf(d); }
  constexpr void clear() { bits_ = 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr int size() const { return std::popcount(bits_); }
  // The only digit of a one-digit set.
  constexpr Digit single() const { return std::countr_zero(bits_) + 1; }

  // The digits, ascending, as one text ("" for none).
  std::string text() const {
    std::string out;
    for (const Digit d : *this) {
      out += DigitChar(d);
    }
    return out;
  }

  class Iterator {
   public:
    constexpr explicit Iterator(std::uint16_t rest) : rest_(rest) {}
    constexpr Digit operator*() const { return std::countr_zero(rest_) + 1; }
    constexpr Iterator& operator++() {
      rest_ &= static_cast<std::uint16_t>(rest_ - 1);
      return *this;
    }
    constexpr bool operator==(const Iterator&) const = default;

   private:
    std::uint16_t rest_;
  };
  constexpr Iterator begin() const { return Iterator(bits_); }
  constexpr Iterator end() const { return Iterator(0); }

  friend constexpr bool operator==(DigitSet, DigitSet) = default;

 private:
  static constexpr std::uint16_t kAllBits = 0x1FF;
  constexpr explicit DigitSet(std::uint16_t bits) : bits_(bits) {}
  // Digit d is bit d - 1.
  static constexpr std::uint16_t BitOf(Digit d) {
    return static_cast<std::uint16_t>(1u << (d - 1));
  }

  std::uint16_t bits_ = 0;
};

}  // namespace kavelt
