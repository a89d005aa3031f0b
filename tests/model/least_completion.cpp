#include "tests/model/least_completion.h"

#include <array>
#include <bit>
#include <string>

namespace kavelt::least_completion {
namespace {

constexpr int kCells = 81;
constexpr unsigned kAllDigits = 0x1FF;  // bit d - 1 for digit d

// The three units (line bd[r][*], line bd[*][c], box) of each cell, numbered 0..26.
struct Units {
  std::array<std::array<int, 3>, kCells> of{};
  Units() {
    for (int cell = 0; cell < kCells; ++cell) {
      const int r = cell / 9;
      const int c = cell % 9;
      of[cell] = {r, 9 + c, 18 + (r / 3) * 3 + c / 3};
    }
  }
};
const Units kUnits;

// A board as digit counts per unit, so that a placement and its undoing are cheap. The search
// branches on the empty cell with the fewest digits left, which says nothing about the order of
// completions: it only decides whether one exists.
class Search {
 public:
  explicit Search(const TextBoard& bd) {
    for (int cell = 0; cell < kCells; ++cell) {
      const std::string& entry = bd[cell / 9][cell % 9];
      if (entry.empty()) {
        open_[openCount_++] = cell;
      } else if (entry.size() == 1 && entry[0] >= '1' && entry[0] <= '9') {
        Add(cell, entry[0] - '0');
      }
    }
  }

  bool Completes() {
    int bestSlot = -1;
    unsigned bestDigits = 0;
    int bestCount = 10;
    for (int slot = 0; slot < openCount_; ++slot) {
      const unsigned digits = Allowed(open_[slot]);
      const int count = std::popcount(digits);
      if (count < bestCount) {
        bestSlot = slot;
        bestDigits = digits;
        bestCount = count;
        if (count == 0) {
          return false;
        }
      }
    }
    if (bestSlot < 0) {
      return true;  // no empty cell left
    }
    const int cell = open_[bestSlot];
    open_[bestSlot] = open_[--openCount_];
    for (unsigned m = bestDigits; m != 0; m &= m - 1) {
      const int digit = std::countr_zero(m) + 1;
      Add(cell, digit);
      const bool done = Completes();
      Remove(cell, digit);
      if (done) {
        return true;
      }
    }
    open_[openCount_++] = open_[bestSlot];
    open_[bestSlot] = cell;
    return false;
  }

 private:
  unsigned Allowed(int cell) const {
    unsigned used = 0;
    for (const int unit : kUnits.of[cell]) {
      used |= present_[unit];
    }
    return kAllDigits & ~used;
  }
  void Add(int cell, int digit) {
    for (const int unit : kUnits.of[cell]) {
      ++count_[unit][digit];
      present_[unit] |= 1U << (digit - 1);
    }
  }
  void Remove(int cell, int digit) {
    for (const int unit : kUnits.of[cell]) {
      if (--count_[unit][digit] == 0) {
        present_[unit] &= ~(1U << (digit - 1));
      }
    }
  }

  std::array<std::array<int, 10>, 27> count_{};
  std::array<unsigned, 27> present_{};
  std::array<int, kCells> open_{};
  int openCount_ = 0;
};

// Whether no peer of the cell holds `digit` as its text.
bool Admits(const TextBoard& bd, int cell, const std::string& digit) {
  const int r = cell / 9;
  const int c = cell % 9;
  for (int other = 0; other < kCells; ++other) {
    const int r2 = other / 9;
    const int c2 = other % 9;
    const bool peer = r2 == r || c2 == c || (r2 / 3 == r / 3 && c2 / 3 == c / 3);
    if (peer && other != cell && bd[r2][c2] == digit) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool HasCompletion(const TextBoard& bd) {
  return Search(bd).Completes();
}

std::optional<TextBoard> Find(const TextBoard& bd) {
  if (!HasCompletion(bd)) {
    return std::nullopt;
  }
  TextBoard least = bd;
  for (int cell = 0; cell < kCells; ++cell) {
    std::string& entry = least[cell / 9][cell % 9];
    if (!entry.empty()) {
      continue;
    }
    bool fixed = false;
    for (char d = '1'; d <= '9' && !fixed; ++d) {
      const std::string digit(1, d);
      if (Admits(least, cell, digit)) {
        entry = digit;
        fixed = HasCompletion(least);
      }
    }
    if (!fixed) {
      return std::nullopt;  // cannot happen: the board had a completion with the cells before
    }
  }
  return least;
}

}  // namespace kavelt::least_completion
