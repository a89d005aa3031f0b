#pragma once

// An independent judge of the solver's answers, sharing no code or representation with it: one
// digit mask per cell, a search that branches on the cell with the fewest digits, and a
// matching check per unit. It finds the least completion in flat order (bd[0][0], bd[0][1], ...,
// bd[8][8], digits compared one by one) by fixing one cell at a time to its smallest digit that
// still leaves a completion. Slow next to the solver, but quick enough for a few hundred boards.
//
// The rules it judges by: an empty entry takes a digit "1".."9" that differs from every peer's
// digit (given or placed); entries are never checked against each other; an entry that is
// neither "" nor one digit fills its cell and excludes nothing.

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>

#include "model/board.h"

namespace kavelt::oracle {

// Cell i is bd[i / 9][i % 9]; 0 is empty, 1..9 a digit, -1 any other entry.
using Cells = std::array<int, 81>;

// A board being completed: its cells, and per empty cell the digits ruled out by the walk below
// (bit d - 1 for digit d).
struct Node {
  Cells v{};
  std::array<unsigned, 81> banned{};
};

struct Geometry {
  std::array<std::array<int, 9>, 27> units{};
  std::array<std::array<int, 20>, 81> peers{};
};

inline const Geometry& TheGeometry() {
  static const Geometry g = [] {
    Geometry t;
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        t.units[i][j] = i * 9 + j;                                             // bd[i][*]
        t.units[9 + i][j] = j * 9 + i;                                         // bd[*][i]
        t.units[18 + i][j] = ((i / 3) * 3 + j / 3) * 9 + (i % 3) * 3 + j % 3;  // box i
      }
    }
    for (int cell = 0; cell < 81; ++cell) {
      int n = 0;
      for (int other = 0; other < 81; ++other) {
        const bool sameRow = other / 9 == cell / 9;
        const bool sameCol = other % 9 == cell % 9;
        const bool sameBox = (other / 27 == cell / 27) && ((other % 9) / 3 == (cell % 9) / 3);
        if (other != cell && (sameRow || sameCol || sameBox)) {
          t.peers[cell][n++] = other;
        }
      }
    }
    return t;
  }();
  return g;
}

// Digits (bit d - 1 for digit d) that no peer of an empty cell holds and the walk allows.
inline unsigned Allowed(const Node& n, int cell) {
  const Cells& v = n.v;
  unsigned taken = n.banned[cell];
  for (const int p : TheGeometry().peers[cell]) {
    if (v[p] > 0) {
      taken |= 1U << (v[p] - 1);
    }
  }
  return ~taken & 0x1FFU;
}

// Kuhn's augmenting paths: can open cell k take a digit of its own, given the others?
inline bool Augment(const std::array<unsigned, 9>& masks, int k, std::array<int, 9>& owner,
                    unsigned& visited) {
  for (unsigned m = masks[k] & ~visited; m != 0; m &= m - 1) {
    const int d = std::countr_zero(m);
    visited |= 1U << d;
    if (owner[d] < 0 || Augment(masks, owner[d], owner, visited)) {
      owner[d] = k;
      return true;
    }
  }
  return false;
}

// Whether the empty cells of every unit can take distinct allowed digits at once.
inline bool UnitsMatchable(const Node& node) {
  const Cells& v = node.v;
  for (const auto& unit : TheGeometry().units) {
    std::array<unsigned, 9> masks{};
    int n = 0;
    for (const int cell : unit) {
      if (v[cell] == 0) {
        masks[n++] = Allowed(node, cell);
      }
    }
    std::array<int, 9> owner;
    owner.fill(-1);
    for (int k = 0; k < n; ++k) {
      unsigned visited = 0;
      if (!Augment(masks, k, owner, visited)) {
        return false;
      }
    }
  }
  return true;
}

// Each cell lies in one row, one column and one box, so every digit is still to be placed as
// often across the rows as across the columns and across the boxes. Per unit that lacks the
// digit: it must take it once when its empty cells are as many as its missing digits (each of
// those then appears once), it can take it once when some empty cell allows it, else never.
// False when the three ranges of a digit do not meet.
inline bool CountsAgree(const Node& node) {
  const Cells& v = node.v;
  const Geometry& g = TheGeometry();
  std::array<unsigned, 81> allowed{};
  for (int cell = 0; cell < 81; ++cell) {
    allowed[cell] = v[cell] == 0 ? Allowed(node, cell) : 0;
  }
  for (int d = 1; d <= 9; ++d) {
    int lo = 0;
    int hi = 81;
    for (int kind = 0; kind < 3; ++kind) {
      int must = 0;
      int can = 0;
      for (int u = 9 * kind; u < 9 * kind + 9; ++u) {
        unsigned held = 0;
        unsigned possible = 0;
        int empty = 0;
        for (const int cell : g.units[u]) {
          held |= v[cell] > 0 ? 1U << (v[cell] - 1) : 0U;
          possible |= allowed[cell];
          empty += v[cell] == 0 ? 1 : 0;
        }
        if ((held >> (d - 1)) & 1U) {
          continue;
        }
        const bool canTake = (possible >> (d - 1)) & 1U;
        can += canTake ? 1 : 0;
        must += (empty == 9 - std::popcount(held) && canTake) ? 1 : 0;
        if (empty == 9 - std::popcount(held) && !canTake) {
          return false;  // every missing digit must go in, and this one cannot
        }
      }
      lo = std::max(lo, must);
      hi = std::min(hi, can);
    }
    if (lo > hi) {
      return false;
    }
  }
  return true;
}

// Fills node with some completion and returns true, or returns false.
inline bool Complete(Node& node) {
  Cells& v = node.v;
  for (;;) {
    bool placed = false;
    int branch = -1;
    int fewest = 10;
    for (int cell = 0; cell < 81; ++cell) {
      if (v[cell] != 0) {
        continue;
      }
      const unsigned m = Allowed(node, cell);
      const int n = std::popcount(m);
      if (n == 0) {
        return false;
      }
      if (n == 1) {
        v[cell] = std::countr_zero(m) + 1;
        placed = true;
      } else if (n < fewest) {
        fewest = n;
        branch = cell;
      }
    }
    if (placed) {
      continue;
    }
    if (branch < 0) {
      return true;
    }
    if (!UnitsMatchable(node) || !CountsAgree(node)) {
      return false;
    }
    for (unsigned m = Allowed(node, branch); m != 0; m &= m - 1) {
      Node next = node;
      next.v[branch] = std::countr_zero(m) + 1;
      if (Complete(next)) {
        node = next;
        return true;
      }
    }
    return false;
  }
}

inline Cells ToCells(const TextBoard& bd) {
  Cells v{};
  for (int cell = 0; cell < 81; ++cell) {
    const std::string& e = bd[cell / 9][cell % 9];
    v[cell] = e.empty() ? 0 : (e.size() == 1 && e[0] >= '1' && e[0] <= '9') ? e[0] - '0' : -1;
  }
  return v;
}

// The least completion of bd in flat order, or nothing when it has none: starting from any
// completion, each empty cell in turn asks for a completion that agrees on the cells before it
// and has a smaller digit there; while there is one it becomes the best, else the cell keeps
// the best's digit.
inline std::optional<TextBoard> LeastCompletion(const TextBoard& bd) {
  Node fixed;
  fixed.v = ToCells(bd);
  Node best = fixed;
  if (!Complete(best)) {
    return std::nullopt;
  }
  for (int cell = 0; cell < 81; ++cell) {
    if (fixed.v[cell] != 0) {
      continue;
    }
    for (;;) {
      Node trial = fixed;
      trial.banned[cell] |= ~((1U << (best.v[cell] - 1)) - 1) & 0x1FFU;  // best's digit and up
      if (!Complete(trial)) {
        break;
      }
      best = trial;
    }
    fixed.v[cell] = best.v[cell];
  }
  TextBoard out = bd;
  for (int cell = 0; cell < 81; ++cell) {
    if (bd[cell / 9][cell % 9].empty()) {
      out[cell / 9][cell % 9] = std::string(1, static_cast<char>('0' + best.v[cell]));
    }
  }
  return out;
}

}  // namespace kavelt::oracle
