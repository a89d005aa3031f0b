// SolveSudoku against the plain search it replaces, on many thousands of boards of every kind:
// the return value and the whole board must be identical. Boards on which the plain search
// exceeds its node cap are left out (and counted, so that every kind keeps enough boards).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/solver.h"
#include "tests/support/board_text.h"
#include "tests/support/reference_solver.h"

namespace kavelt {
namespace {

#ifdef KAVELT_SLOW_BUILD
constexpr int kScale = 16;  // boards per kind are divided by this
#else
constexpr int kScale = 1;
#endif
constexpr long kNodeCap = 5000;  // calls of the plain search before it gives up

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // 0 <= result < n; the same sequence on every platform (mt19937 is fully specified).
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::mt19937 engine_;
};

std::string Digit(int d) {
  return std::string(1, static_cast<char>('0' + d));
}

// A valid full board: a fixed pattern shuffled by the symmetries of the puzzle.
TextBoard RandomFullBoard(Random& rnd) {
  std::array<int, 9> relabel{1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 8; i > 0; --i) {
    std::swap(relabel[i], relabel[rnd.Below(i + 1)]);
  }
  auto shuffledLines = [&rnd] {
    std::array<int, 3> groups{0, 1, 2};
    std::array<int, 9> lines{};
    for (int i = 2; i > 0; --i) {
      std::swap(groups[i], groups[rnd.Below(i + 1)]);
    }
    for (int g = 0; g < 3; ++g) {
      std::array<int, 3> inner{0, 1, 2};
      for (int i = 2; i > 0; --i) {
        std::swap(inner[i], inner[rnd.Below(i + 1)]);
      }
      for (int i = 0; i < 3; ++i) {
        lines[g * 3 + i] = groups[g] * 3 + inner[i];
      }
    }
    return lines;
  };
  const std::array<int, 9> rs = shuffledLines();
  const std::array<int, 9> cs = shuffledLines();
  const bool transpose = rnd.Chance(50);
  TextBoard bd;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      const int pr = transpose ? cs[c] : rs[r];
      const int pc = transpose ? rs[r] : cs[c];
      const int pattern = (pr * 3 + pr / 3 + pc) % 9;
      bd[r][c] = Digit(relabel[pattern]);
    }
  }
  return bd;
}

std::vector<int> ShuffledCells(Random& rnd) {
  std::vector<int> cells(81);
  for (int i = 0; i < 81; ++i) {
    cells[i] = i;
  }
  for (int i = 80; i > 0; --i) {
    std::swap(cells[i], cells[rnd.Below(i + 1)]);
  }
  return cells;
}

// Keeps `keep` random cells of bd and empties the rest.
TextBoard KeepCells(const TextBoard& full, int keep, Random& rnd) {
  TextBoard bd;
  const std::vector<int> cells = ShuffledCells(rnd);
  for (int i = 0; i < keep; ++i) {
    bd[cells[i] / 9][cells[i] % 9] = full[cells[i] / 9][cells[i] % 9];
  }
  return bd;
}

bool IsPeer(int a, int b) {
  return a != b &&
         (a / 9 == b / 9 || a % 9 == b % 9 || (a / 27 == b / 27 && (a % 9) / 3 == (b % 9) / 3));
}

int RandomEmptyCell(const TextBoard& bd, Random& rnd) {
  for (const int cell : ShuffledCells(rnd)) {
    if (bd[cell / 9][cell % 9].empty()) {
      return cell;
    }
  }
  return -1;
}

// --- The kinds of boards ---

// Part of a full board: from many completions (few cells kept) to nearly one.
TextBoard PartialBoard(Random& rnd) {
  return KeepCells(RandomFullBoard(rnd), rnd.Between(20, 60), rnd);
}

// A few digits on an empty board, placed where no peer holds them.
TextBoard SparseBoard(Random& rnd) {
  TextBoard bd;
  const int n = rnd.Between(0, 14);
  for (int placed = 0; placed < n;) {
    const int cell = rnd.Below(81);
    const std::string d = Digit(rnd.Between(1, 9));
    if (bd[cell / 9][cell % 9].empty() && reference::Allowed(bd, cell / 9, cell % 9, d)) {
      bd[cell / 9][cell % 9] = d;
      ++placed;
    }
  }
  return bd;
}

// A board built to have no completion, mostly: an early cell that sees all nine digits, a
// near-full board with a wrong digit, or a partial board with extra digits.
TextBoard ContradictionBoard(Random& rnd) {
  switch (rnd.Below(3)) {
    case 0: {
      TextBoard bd = rnd.Chance(50) ? SparseBoard(rnd) : PartialBoard(rnd);
      const int dead = rnd.Below(12);
      bd[dead / 9][dead % 9].clear();
      std::vector<int> peers;
      for (int other = 0; other < 81; ++other) {
        if (IsPeer(dead, other)) {
          peers.push_back(other);
        }
      }
      for (int d = 1; d <= 9; ++d) {
        const int at = peers[rnd.Below(static_cast<int>(peers.size()))];
        bd[at / 9][at % 9] = Digit(d);
      }
      return bd;
    }
    case 1: {
      TextBoard bd = KeepCells(RandomFullBoard(rnd), rnd.Between(55, 80), rnd);
      const int cell = rnd.Below(81);
      bd[cell / 9][cell % 9] = Digit(rnd.Between(1, 9));
      return bd;
    }
    default: {
      TextBoard bd = PartialBoard(rnd);
      for (int extra = rnd.Between(1, 3); extra > 0; --extra) {
        const int cell = RandomEmptyCell(bd, rnd);
        if (cell >= 0) {
          bd[cell / 9][cell % 9] = Digit(rnd.Between(1, 9));
        }
      }
      return bd;
    }
  }
}

// A partial or sparse board with one to three digits repeated among peers.
TextBoard ConflictingBoard(Random& rnd) {
  TextBoard bd = rnd.Chance(70) ? PartialBoard(rnd) : SparseBoard(rnd);
  for (int n = rnd.Between(1, 3); n > 0; --n) {
    const int from = rnd.Below(81);
    const std::string d =
        bd[from / 9][from % 9].empty() ? Digit(rnd.Between(1, 9)) : bd[from / 9][from % 9];
    bd[from / 9][from % 9] = d;
    std::vector<int> peers;
    for (int other = 0; other < 81; ++other) {
      if (IsPeer(from, other)) {
        peers.push_back(other);
      }
    }
    const int to = peers[rnd.Below(static_cast<int>(peers.size()))];
    bd[to / 9][to % 9] = d;
  }
  return bd;
}

// A full board with 1 to 20 cells emptied, sometimes with one digit changed as well.
TextBoard NearFullBoard(Random& rnd) {
  TextBoard bd = KeepCells(RandomFullBoard(rnd), 81 - rnd.Between(1, 20), rnd);
  if (rnd.Chance(30)) {
    const int cell = rnd.Below(81);
    if (!bd[cell / 9][cell % 9].empty()) {
      bd[cell / 9][cell % 9] = Digit(rnd.Between(1, 9));
    }
  }
  return bd;
}

// Entries that are neither "" nor a digit, in place of empty or filled cells.
TextBoard NonDigitBoard(Random& rnd) {
  static const char* const kTexts[] = {"0", "x", "10", " ", "1 ", " 9", "\xEF\xBC\x95", "-"};
  TextBoard bd;
  switch (rnd.Below(3)) {
    case 0:
      bd = PartialBoard(rnd);
      break;
    case 1:
      bd = SparseBoard(rnd);
      break;
    default:
      bd = ConflictingBoard(rnd);
      break;
  }
  for (int n = rnd.Between(1, 6); n > 0; --n) {
    const int cell = rnd.Below(81);
    bd[cell / 9][cell % 9] = kTexts[rnd.Below(static_cast<int>(std::size(kTexts)))];
  }
  return bd;
}

std::vector<TextBoard> ReadPuzzles() {
  std::vector<TextBoard> puzzles;
  for (const char* name :
       {"top1465.txt", "forum-hardest-1106.txt", "17-clue-sample.txt", "qqwing-expert.txt"}) {
    std::ifstream in(std::string(KAVELT_PUZZLE_DIR) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      if (const std::optional<TextBoard> bd = board_text::Parse(line)) {
        puzzles.push_back(*bd);
      }
    }
  }
  return puzzles;
}

// A puzzle of the sets in data/puzzles with up to 45 cells of its solution filled in (the plain
// search rarely finishes the bare puzzles), then as it is, with a filled cell emptied (several
// completions) or with a filled cell changed to another digit (mostly no completion).
TextBoard PuzzleBoard(const std::vector<TextBoard>& puzzles, Random& rnd) {
  TextBoard bd = puzzles[rnd.Below(static_cast<int>(puzzles.size()))];
  TextBoard solution = bd;
  if (SolveSudoku(solution)) {
    for (int n = rnd.Between(0, 45); n > 0; --n) {
      const int cell = rnd.Below(81);
      bd[cell / 9][cell % 9] = solution[cell / 9][cell % 9];
    }
  }
  const int change = rnd.Below(3);
  if (change > 0) {
    for (const int cell : ShuffledCells(rnd)) {
      std::string& entry = bd[cell / 9][cell % 9];
      if (!entry.empty()) {
        entry = change == 1 ? std::string() : Digit((entry[0] - '0') % 9 + 1);
        break;
      }
    }
  }
  return bd;
}

struct Tally {
  int compared = 0;
  int solved = 0;
  int gaveUp = 0;
  bool mismatch = false;
};

// Compares both solvers on `count` boards of one kind; stops at the first difference.
Tally Compare(const char* kind, int count, const std::function<TextBoard(Random&)>& make,
              std::uint32_t seed) {
  Random rnd(seed);
  Tally tally;
  for (int i = 0; i < count; ++i) {
    const TextBoard start = make(rnd);
    TextBoard expected = start;
    const reference::Outcome outcome = reference::Solve(expected, kNodeCap);
    if (outcome == reference::Outcome::kGaveUp) {
      ++tally.gaveUp;
      continue;
    }
    TextBoard got = start;
    const bool solved = SolveSudoku(got);
    ++tally.compared;
    tally.solved += solved ? 1 : 0;
    if (solved != (outcome == reference::Outcome::kSolved) || got != expected) {
      ADD_FAILURE() << kind << " board " << i << ": " << board_text::Format(start)
                    << "\n solved: " << solved
                    << ", plain search: " << (outcome == reference::Outcome::kSolved)
                    << "\n got      " << board_text::Format(got) << "\n expected "
                    << board_text::Format(expected);
      tally.mismatch = true;
      break;
    }
  }
  return tally;
}

struct Kind {
  const char* name;
  int count;
  std::function<TextBoard(Random&)> make;
  // At least this share of the boards must be compared, and at least this share of the compared
  // ones solved and unsolved, so that each kind really tests what it is meant to.
  int minComparedPercent;
  int minSolvedPercent;
  int minUnsolvedPercent;
};

TEST(SolveSudokuEquivalenceTest, SameResultAsThePlainSearch) {
  const std::vector<TextBoard> puzzles = ReadPuzzles();
  ASSERT_GT(puzzles.size(), 3000U) << "puzzle sets not found in " << KAVELT_PUZZLE_DIR;

  const Kind kinds[] = {
      {"partial", 1600, PartialBoard, 80, 100, 0},
      {"sparse", 1000, SparseBoard, 85, 100, 0},
      {"contradiction", 1000, ContradictionBoard, 70, 0, 50},
      {"conflicting", 1000, ConflictingBoard, 45, 10, 50},
      {"near-full", 800, NearFullBoard, 95, 50, 3},
      {"non-digit", 1000, NonDigitBoard, 50, 50, 10},
      {"puzzle", 1600, [&puzzles](Random& rnd) { return PuzzleBoard(puzzles, rnd); }, 65, 40, 10},
  };
  std::uint32_t seed = 20240601;
  for (const Kind& kind : kinds) {
    const int count = kind.count / kScale;
    const Tally tally = Compare(kind.name, count, kind.make, seed++);
    ASSERT_FALSE(tally.mismatch);
    const int unsolved = tally.compared - tally.solved;
    EXPECT_GE(tally.compared * 100, count * kind.minComparedPercent)
        << kind.name << ": the plain search gave up on " << tally.gaveUp << " of " << count;
    EXPECT_GE(tally.solved * 100, tally.compared * kind.minSolvedPercent) << kind.name;
    EXPECT_GE(unsolved * 100, tally.compared * kind.minUnsolvedPercent) << kind.name;
    std::printf("%-12s %5d boards: %5d compared (%d solved, %d not), plain search gave up on %d\n",
                kind.name, count, tally.compared, tally.solved, unsolved, tally.gaveUp);
  }
}

}  // namespace
}  // namespace kavelt
