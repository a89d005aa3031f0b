// Searches for boards that make SolveSudoku work hardest: hill-climbing on its node count
// (SolveCost) by mutating givens, with restarts, per kind of board. Every board it keeps is then
// judged by the independent oracle of the tests (tests/support/completion_oracle.h); a board
// where the two disagree is reported and makes the exit status 1.
//
// Usage: solver_adversary [--kinds K,K,...] [--minutes M] [--seed S] [--keep N] [--stop-nodes X]
//   --kinds       which kinds to search, comma-separated (default: all), taking turns climb by
//                 climb so that each gets about the same processor time:
//                 plain-solvable, plain-unsolvable       digits only, no digit twice in a unit
//                 repeats-solvable, repeats-unsolvable   digits only, some digit twice in a unit
//                 other-solvable, other-unsolvable       some entries are "x" (filled, no digit)
//   --minutes M   processor minutes in all (default 1)
//   --wall-minutes W  stop after W minutes of wall-clock time even if processor time is left
//   --seed S      random seed (default 1)
//   --keep N      boards kept per kind and density (sparse: at most 25 filled cells, dense: at
//                 least 40, medium between), default 2
//   --stop-nodes  end a climb once a board needs this many nodes (default: never)
//
// Prints, per kind, the processor time, boards tried, the worst node count and the worst solve
// time seen, then the kept boards, one per line in the format of data/adversary-boards.txt.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "model/solver.h"
#include "tests/support/board_text.h"
#include "tests/support/completion_oracle.h"

namespace {

using kavelt::TextBoard;
using Clock = std::chrono::steady_clock;

enum class Content { kPlain, kRepeats, kOther };

struct Kind {
  std::string name;
  Content content;
  bool solvable;
};

const std::vector<Kind> kKinds = {
    {"plain-solvable", Content::kPlain, true},     {"plain-unsolvable", Content::kPlain, false},
    {"repeats-solvable", Content::kRepeats, true}, {"repeats-unsolvable", Content::kRepeats, false},
    {"other-solvable", Content::kOther, true},     {"other-unsolvable", Content::kOther, false},
};

// 81 characters as in the puzzle files ('.' empty, '1'..'9', 'x' a filled non-digit entry).
using Text = std::string;

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::mt19937 engine_;
};

// Text position k is row k / 9 and column k % 9 of the puzzle file's layout.
bool Peers(int a, int b) {
  const int ra = a / 9, ca = a % 9, rb = b / 9, cb = b % 9;
  return a != b && (ra == rb || ca == cb || (ra / 3 == rb / 3 && ca / 3 == cb / 3));
}

bool HasRepeat(const Text& t) {
  for (int a = 0; a < 81; ++a) {
    for (int b = a + 1; b < 81; ++b) {
      if (t[a] >= '1' && t[a] <= '9' && t[a] == t[b] && Peers(a, b)) {
        return true;
      }
    }
  }
  return false;
}

bool Fits(const Text& t, Content content) {
  const bool other = t.find('x') != Text::npos;
  switch (content) {
    case Content::kPlain:
      return !other && !HasRepeat(t);
    case Content::kRepeats:
      return !other && HasRepeat(t);
    case Content::kOther:
      return other;
  }
  return false;
}

int Filled(const Text& t) {
  return 81 - static_cast<int>(std::count(t.begin(), t.end(), '.'));
}

// A valid full grid: a fixed pattern under random relabelling, line and band shuffles.
Text RandomGrid(Random& rnd) {
  std::array<int, 9> relabel{1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::shuffle(relabel.begin(), relabel.end(), std::mt19937(rnd.Below(1 << 30)));
  auto lines = [&rnd] {
    std::array<int, 3> g{0, 1, 2};
    std::shuffle(g.begin(), g.end(), std::mt19937(rnd.Below(1 << 30)));
    std::array<int, 9> out{};
    for (int i = 0; i < 3; ++i) {
      std::array<int, 3> in{0, 1, 2};
      std::shuffle(in.begin(), in.end(), std::mt19937(rnd.Below(1 << 30)));
      for (int j = 0; j < 3; ++j) {
        out[3 * i + j] = 3 * g[i] + in[j];
      }
    }
    return out;
  };
  const std::array<int, 9> rs = lines();
  const std::array<int, 9> cs = lines();
  Text t(81, '.');
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      t[9 * r + c] = static_cast<char>('0' + relabel[(rs[r] * 3 + rs[r] / 3 + cs[c]) % 9]);
    }
  }
  return t;
}

// A digit for position k that no peer holds, or '.' when there is none.
char FreeDigit(const Text& t, int k, Random& rnd) {
  std::vector<char> free;
  for (char d = '1'; d <= '9'; ++d) {
    bool used = false;
    for (int p = 0; p < 81 && !used; ++p) {
      used = t[p] == d && Peers(k, p);
    }
    if (!used) {
      free.push_back(d);
    }
  }
  return free.empty() ? '.' : free[rnd.Below(static_cast<int>(free.size()))];
}

int RandomCell(const Text& t, Random& rnd, bool filled) {
  std::vector<int> cells;
  for (int k = 0; k < 81; ++k) {
    if ((t[k] != '.') == filled) {
      cells.push_back(k);
    }
  }
  return cells.empty() ? -1 : cells[rnd.Below(static_cast<int>(cells.size()))];
}

Text StartBoard(const Kind& kind, Random& rnd) {
  Text t = RandomGrid(rnd);
  const int keep = rnd.Chance(50) ? rnd.Between(17, 28) : rnd.Between(29, 60);
  std::vector<int> order(81);
  for (int k = 0; k < 81; ++k) {
    order[k] = k;
  }
  std::shuffle(order.begin(), order.end(), std::mt19937(rnd.Below(1 << 30)));
  for (int i = keep; i < 81; ++i) {
    t[order[i]] = '.';
  }
  if (!kind.solvable) {
    // A few givens changed to another digit that no peer holds: usually no completion is left.
    for (int n = rnd.Between(1, 3); n > 0; --n) {
      const int k = RandomCell(t, rnd, true);
      const char old = t[k];
      t[k] = '.';
      const char d = FreeDigit(t, k, rnd);
      t[k] = d == '.' ? old : d;
    }
  }
  if (kind.content == Content::kRepeats) {
    const int k = RandomCell(t, rnd, true);
    for (int tries = 0; tries < 200; ++tries) {
      const int p = rnd.Below(81);
      if (t[p] == '.' && Peers(k, p)) {
        t[p] = t[k];
        break;
      }
    }
  }
  if (kind.content == Content::kOther) {
    for (int n = rnd.Between(1, 4); n > 0; --n) {
      t[rnd.Below(81)] = 'x';
    }
  }
  return t;
}

Text Mutate(const Text& from, const Kind& kind, Random& rnd) {
  Text t = from;
  for (int n = rnd.Chance(70) ? 1 : 2; n > 0; --n) {
    const int what = rnd.Below(kind.content == Content::kOther ? 6 : 5);
    if (what == 0) {  // remove a given
      const int k = RandomCell(t, rnd, true);
      if (k >= 0) {
        t[k] = '.';
      }
    } else if (what == 1) {  // add a given
      const int k = RandomCell(t, rnd, false);
      if (k >= 0) {
        t[k] = kind.content == Content::kPlain ? FreeDigit(t, k, rnd)
                                               : static_cast<char>('1' + rnd.Below(9));
      }
    } else if (what == 2) {  // change a given
      const int k = RandomCell(t, rnd, true);
      if (k >= 0) {
        t[k] = '.';
        t[k] = kind.content == Content::kPlain ? FreeDigit(t, k, rnd)
                                               : static_cast<char>('1' + rnd.Below(9));
      }
    } else if (what == 3) {  // move a given
      const int k = RandomCell(t, rnd, true);
      const int e = RandomCell(t, rnd, false);
      if (k >= 0 && e >= 0) {
        std::swap(t[k], t[e]);
      }
    } else if (what == 4) {  // copy a given into a peer (a repeat) or swap two givens
      const int k = RandomCell(t, rnd, true);
      const int j = RandomCell(t, rnd, true);
      if (k >= 0 && j >= 0) {
        std::swap(t[k], t[j]);
      }
      if (kind.content != Content::kPlain && k >= 0) {
        const int p = rnd.Below(81);
        if (t[p] == '.' && Peers(k, p)) {
          t[p] = t[k];
        }
      }
    } else {  // a non-digit entry in or out
      const int k = rnd.Below(81);
      t[k] = t[k] == 'x' ? '.' : 'x';
    }
  }
  return t;
}

struct Result {
  bool solved = false;
  long nodes = 0;
  double seconds = 0;
  TextBoard answer;
};

Result Solve(const Text& t) {
  Result r;
  r.answer = *kavelt::board_text::ParseWithOthers(t);
  kavelt::SolveCost cost;
  const Clock::time_point start = Clock::now();
  r.solved = kavelt::SolveSudokuWithCost(r.answer, cost);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.nodes = cost.nodes;
  return r;
}

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Kept {
  long nodes;
  Text board;
};

struct Record {
  double cpu = 0;
  long tried = 0;
  long climbs = 0;
  long worstNodes = -1;
  double worstSeconds = 0;
  Text worstBoard;
  Text slowestBoard;
  std::map<int, std::vector<Kept>> kept;  // by density: 0 sparse, 1 medium, 2 dense
};

int Density(const Text& t) {
  const int n = Filled(t);
  return n <= 25 ? 0 : n >= 40 ? 2 : 1;
}

void Keep(Record& rec, const Text& t, long nodes, int keep) {
  std::vector<Kept>& list = rec.kept[Density(t)];
  for (const Kept& k : list) {
    if (k.board == t) {
      return;
    }
  }
  list.push_back({nodes, t});
  std::sort(list.begin(), list.end(),
            [](const Kept& a, const Kept& b) { return a.nodes > b.nodes; });
  if (static_cast<int>(list.size()) > keep) {
    list.pop_back();
  }
}

// One climb: from a random start of the kind, mutations that keep the kind and do not lower the
// node count, until `patience` of them in a row bring no rise.
template <class Stop>
void Climb(const Kind& kind, Random& rnd, Record& rec, int keep, long stopNodes, double cpuDeadline,
           const Stop& stop) {
  constexpr int kPatience = 400;
  Text best;
  long bestNodes = -1;
  for (int tries = 0; tries < 50 && bestNodes < 0; ++tries) {
    const Text start = StartBoard(kind, rnd);
    if (!Fits(start, kind.content) || Filled(start) == 81) {
      continue;
    }
    const Result r = Solve(start);
    ++rec.tried;
    if (r.solved == kind.solvable) {
      best = start;
      bestNodes = r.nodes;
    }
  }
  if (bestNodes < 0) {
    return;
  }
  ++rec.climbs;
  int still = 0;
  while (still < kPatience && (stopNodes <= 0 || bestNodes < stopNodes) &&
         CpuSeconds() < cpuDeadline && !stop()) {
    const Text next = Mutate(best, kind, rnd);
    if (next == best || !Fits(next, kind.content) || Filled(next) == 81) {
      ++still;
      continue;
    }
    const Result r = Solve(next);
    ++rec.tried;
    if (r.seconds > rec.worstSeconds && r.solved == kind.solvable) {
      rec.worstSeconds = r.seconds;
      rec.slowestBoard = next;
    }
    if (r.solved != kind.solvable || r.nodes < bestNodes) {
      ++still;
      continue;
    }
    still = r.nodes > bestNodes ? 0 : still + 1;
    best = next;
    bestNodes = r.nodes;
  }
  if (bestNodes > rec.worstNodes) {
    rec.worstNodes = bestNodes;
    rec.worstBoard = best;
    std::fprintf(stderr, "%s: %ld nodes after %ld boards: %s\n", kind.name.c_str(), bestNodes,
                 rec.tried, best.c_str());
  }
  Keep(rec, best, bestNodes, keep);
}

std::string Answer(const Result& r) {
  return r.solved ? kavelt::board_text::Format(r.answer) : "unsolvable";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Kind> kinds = kKinds;
  double minutes = 1;
  unsigned seed = 1;
  int keep = 2;
  long stopNodes = 0;
  double wallMinutes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--kinds" && i + 1 < argc) {
      kinds.clear();
      std::stringstream list(argv[++i]);
      std::string name;
      while (std::getline(list, name, ',')) {
        const auto it = std::find_if(kKinds.begin(), kKinds.end(),
                                     [&](const Kind& k) { return k.name == name; });
        if (it == kKinds.end()) {
          std::fprintf(stderr, "solver_adversary: unknown kind %s\n", name.c_str());
          return 2;
        }
        kinds.push_back(*it);
      }
    } else if (arg == "--minutes" && i + 1 < argc) {
      minutes = std::atof(argv[++i]);
    } else if (arg == "--wall-minutes" && i + 1 < argc) {
      wallMinutes = std::atof(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::atol(argv[++i]));
    } else if (arg == "--keep" && i + 1 < argc) {
      keep = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--stop-nodes" && i + 1 < argc) {
      stopNodes = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: solver_adversary [--kinds K,K,...] [--minutes M] [--seed S] "
                   "[--keep N] [--stop-nodes X] [--wall-minutes W]\n");
      return 2;
    }
  }

  Random rnd(seed);
  std::vector<Record> records(kinds.size());
  const Clock::time_point wallStart = Clock::now();
  const double cpuStart = CpuSeconds();
  const double budget = minutes * 60;
  auto wallLeft = [&] {
    return wallMinutes <= 0 ||
           std::chrono::duration<double>(Clock::now() - wallStart).count() < wallMinutes * 60;
  };
  while (CpuSeconds() - cpuStart < budget && wallLeft()) {
    // The kind with the least processor time so far climbs next.
    std::size_t k = 0;
    for (std::size_t i = 1; i < kinds.size(); ++i) {
      k = records[i].cpu < records[k].cpu ? i : k;
    }
    const double before = CpuSeconds();
    Climb(kinds[k], rnd, records[k], keep, stopNodes, cpuStart + budget,
          [&] { return !wallLeft(); });
    records[k].cpu += CpuSeconds() - before;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

  std::printf("Seed %u, %.1f min wall, %.1f min processor.\n\n", seed, wall / 60,
              (CpuSeconds() - cpuStart) / 60);
  std::printf(
      "| kind | processor min | climbs | boards tried | worst nodes | its time (ms) | slowest "
      "solve (ms) |\n| --- | --- | --- | --- | --- | --- | --- |\n");
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Record& rec = records[i];
    double worstTime = 0;
    if (!rec.worstBoard.empty()) {
      std::vector<double> runs;
      for (int n = 0; n < 3; ++n) {
        runs.push_back(Solve(rec.worstBoard).seconds);
      }
      std::sort(runs.begin(), runs.end());
      worstTime = runs[1];
    }
    std::printf("| %s | %.1f | %ld | %ld | %ld | %.3f | %.3f |\n", kinds[i].name.c_str(),
                rec.cpu / 60, rec.climbs, rec.tried, rec.worstNodes, worstTime * 1e3,
                rec.worstSeconds * 1e3);
  }

  // The oracle may take long on the worst boards: what is printed so far survives a run stopped
  // by hand meanwhile.
  std::fflush(stdout);

  // The kept boards, each judged by the oracle.
  std::printf("\n# board, kind, filled cells, nodes (kept boards and each kind's slowest)\n");
  int disagreements = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::vector<Text> boards;
    for (const auto& [density, list] : records[i].kept) {
      for (const Kept& k : list) {
        boards.push_back(k.board);
      }
    }
    if (!records[i].slowestBoard.empty() &&
        std::find(boards.begin(), boards.end(), records[i].slowestBoard) == boards.end()) {
      boards.push_back(records[i].slowestBoard);
    }
    for (const Text& t : boards) {
      const Result r = Solve(t);
      const std::optional<TextBoard> judged =
          kavelt::oracle::LeastCompletion(*kavelt::board_text::ParseWithOthers(t));
      const bool agree = judged.has_value() == r.solved && (!r.solved || *judged == r.answer);
      disagreements += agree ? 0 : 1;
      std::printf("%s %s %d %ld%s\n", t.c_str(), kinds[i].name.c_str(), Filled(t), r.nodes,
                  agree ? "" : " DISAGREES WITH THE ORACLE");
      std::fflush(stdout);
      if (!agree) {
        std::fprintf(stderr, "solver: %s\noracle: %s\n", Answer(r).c_str(),
                     judged ? kavelt::board_text::Format(*judged).c_str() : "unsolvable");
      }
    }
  }
  return disagreements == 0 ? 0 : 1;
}
