// Times SolveSudoku per board on every puzzle set, side by side with the solver before this change
// (bench/baseline_solver.cpp), the plain search it replaced (under a time cap per board) and
// qqwing, and times the whole GET pass. Prints Markdown.
//
// Usage: solver_bench [--repeat N] [--cap-ms M] [--puzzles DIR]
//   --repeat N   time each board N times and keep the median (default 5; the plain search runs
//                once per board)
//   --cap-ms M   give up the plain search on a board after M milliseconds (default 10)
//   --puzzles D  the folder of puzzle sets (default: the one configured at build time)

#include <qqwing.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/baseline_solver.h"
#include "model/assist.h"
#include "model/board.h"
#include "model/solver.h"
#include "tests/support/adversarial_boards.h"
#include "tests/support/board_text.h"
#include "tests/support/reference_solver.h"

namespace {

using Clock = std::chrono::steady_clock;
using kavelt::TextBoard;

struct Options {
  int repeat = 5;
  double capMs = 10;
  std::string puzzles = KAVELT_PUZZLE_DIR;
};

struct Set {
  std::string name;
  std::vector<TextBoard> boards;
  bool unique = false;  // every board has exactly one completion: qqwing can be compared
  // The solver before this change is timed too; not on the adversary's boards, some of which
  // took it minutes.
  bool withBaseline = true;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct Runs {
  double median = 0;
  double fastest = 0;
};

// `repeat` runs of `run`, each after `prepare` (not timed). The tables use the median run: qqwing
// guesses in random order, so its time on one board varies from run to run by a factor of ten,
// and its fastest run is luck rather than its cost. The fastest is kept to show that as well.
Runs Time(int repeat, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < repeat; ++i) {
    prepare();
    const Clock::time_point start = Clock::now();
    run();
    times.push_back(Seconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

struct Stats {
  double median = 0;
  double p99 = 0;
  double max = 0;
};

Stats Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  auto at = [&](double q) {
    return times[std::min(n - 1, static_cast<std::size_t>(q * (n - 1) + 0.5))];
  };
  return {at(0.5), at(0.99), times.back()};
}

std::string Micros(double seconds) {
  char text[32];
  const double us = seconds * 1e6;
  std::snprintf(text, sizeof text, us < 10 ? "%.1f" : "%.0f", us);
  return text;
}

std::string Ratio(double peer, double ours) {
  char text[32];
  std::snprintf(text, sizeof text, peer / ours < 10 ? "%.1fx" : "%.0fx", peer / ours);
  return text;
}

std::vector<TextBoard> ReadSet(const std::filesystem::path& file) {
  std::vector<TextBoard> boards;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (std::optional<TextBoard> bd = kavelt::board_text::Parse(line)) {
      boards.push_back(*bd);
    }
  }
  return boards;
}

std::array<int, 81> QqwingCells(const TextBoard& bd) {
  std::array<int, 81> cells{};
  for (int k = 0; k < 81; ++k) {
    const std::string& entry = bd[k % 9][k / 9];
    cells[k] = entry.empty() ? 0 : entry[0] - '0';
  }
  return cells;
}

void Row(const std::vector<std::string>& cells) {
  std::string line = "|";
  for (const std::string& cell : cells) {
    line += " " + cell + " |";
  }
  std::puts(line.c_str());
}

// One table row per set; returns false when a result disagrees with qqwing's.
bool BenchSet(const Set& set, const Options& options) {
  std::vector<double> ours;
  std::vector<double> before;
  std::vector<double> peer;
  std::vector<double> peerFastest;
  std::vector<double> plain;
  int capped = 0;
  int disagreements = 0;
  qqwing::SudokuBoard qq;
  for (const TextBoard& start : set.boards) {
    TextBoard bd;
    bool solved = false;
    ours.push_back(
        Time(
            options.repeat, [&] { bd = start; }, [&] { solved = kavelt::SolveSudoku(bd); })
            .median);
    if (set.withBaseline) {
      TextBoard baselineBoard;
      bool baselineSolved = false;
      kavelt::SolveCost cost;
      before.push_back(
          Time(
              options.repeat, [&] { baselineBoard = start; },
              [&] { baselineSolved = kavelt::baseline::SolveSudokuWithCost(baselineBoard, cost); })
              .median);
      if (baselineBoard != bd || baselineSolved != solved) {
        ++disagreements;
      }
    }
    if (set.unique) {
      std::array<int, 81> cells{};
      const Runs runs = Time(
          options.repeat, [&] { cells = QqwingCells(start); },
          [&] {
            qq.setPuzzle(cells.data());
            qq.solve();
          });
      peer.push_back(runs.median);
      peerFastest.push_back(runs.fastest);
      const int* solution = qq.getSolution();
      for (int k = 0; k < 81; ++k) {
        if (!solved || bd[k % 9][k / 9] != std::string(1, static_cast<char>('0' + solution[k]))) {
          ++disagreements;
          break;
        }
      }
    }
    TextBoard reference = start;
    const Clock::time_point start_time = Clock::now();
    const auto outcome = kavelt::reference::SolveWithin(
        reference, std::chrono::nanoseconds(static_cast<long>(options.capMs * 1e6)));
    plain.push_back(Seconds(Clock::now() - start_time));
    if (outcome == kavelt::reference::Outcome::kGaveUp) {
      ++capped;
    } else if (reference != bd || (outcome == kavelt::reference::Outcome::kSolved) != solved) {
      ++disagreements;
    }
  }
  const Stats o = Summarise(ours);
  const Stats p = Summarise(plain);
  // With capped boards the plain search's figures are lower bounds.
  const std::string atLeast = capped > 0 ? "≥" : "";
  std::vector<std::string> cells = {set.name, std::to_string(set.boards.size()), Micros(o.median),
                                    Micros(o.p99), Micros(o.max)};
  if (set.withBaseline) {
    const Stats b = Summarise(before);
    cells.insert(cells.end(),
                 {Micros(b.median), Micros(b.p99), Micros(b.max), Ratio(b.median, o.median)});
  } else {
    cells.insert(cells.end(), {"–", "–", "–", "–"});
  }
  if (set.unique) {
    const Stats q = Summarise(peer);
    const Stats lucky = Summarise(peerFastest);
    cells.insert(cells.end(),
                 {Micros(q.median), Micros(q.p99), Micros(q.max), Ratio(q.median, o.median),
                  Micros(lucky.median), Ratio(lucky.median, o.median)});
  } else {
    cells.insert(cells.end(), {"–", "–", "–", "–", "–", "–"});
  }
  const bool medianCapped = capped * 2 >= static_cast<int>(set.boards.size());
  cells.insert(cells.end(),
               {(medianCapped ? atLeast : "") + Micros(p.median), atLeast + Micros(p.p99),
                atLeast + Micros(p.max), std::to_string(capped),
                (medianCapped ? atLeast : "") + Ratio(p.median, o.median)});
  Row(cells);
  if (disagreements > 0) {
    std::fprintf(stderr, "%s: %d boards disagree\n", set.name.c_str(), disagreements);
  }
  return disagreements == 0;
}

void BenchAssistPass(const std::string& name, const TextBoard& start, const Options& options) {
  kavelt::SolveStepRunner ui;
  kavelt::BoardState state;
  const Runs runs = Time(
      options.repeat,
      [&] {
        state = kavelt::BoardState();
        for (int c = 0; c < 9; ++c) {
          for (int r = 0; r < 9; ++r) {
            state.setDigit(c, r, kavelt::DigitOfText(start[c][r]));
          }
        }
      },
      [&] { kavelt::RunAssistPass(state, ui); });
  Row({name, Micros(runs.median)});
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--cap-ms" && i + 1 < argc) {
      options.capMs = std::atof(argv[++i]);
    } else if (arg == "--puzzles" && i + 1 < argc) {
      options.puzzles = argv[++i];
    } else {
      std::fprintf(stderr, "usage: solver_bench [--repeat N] [--cap-ms M] [--puzzles DIR]\n");
      return 2;
    }
  }

  std::vector<Set> sets;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(options.puzzles)) {
    if (entry.path().extension() == ".txt") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    sets.push_back({file.filename().string(), ReadSet(file), true});
  }
  // The boards the adversarial search found hardest (first field of each line; see
  // data/adversary-boards.txt), as one set, and the two boards first reported as freezing GET.
  // Boards marked "slow" take the solver seconds to minutes each and are left out.
  {
    Set worst{"adversary-boards", {}, false, false};
    std::ifstream in(KAVELT_ADVERSARY_BOARDS);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 81 || line[0] == '#' || line.ends_with(" slow")) {
        continue;
      }
      if (std::optional<TextBoard> bd = kavelt::board_text::ParseWithOthers(line.substr(0, 81))) {
        worst.boards.push_back(*bd);
      }
    }
    if (!worst.boards.empty()) {
      sets.push_back(worst);
    }
  }
  sets.push_back({"empty board", {TextBoard{}}, false});
  for (const auto& board : kavelt::adversarial::kBoards) {
    sets.push_back({board.name, {*kavelt::board_text::Parse(board.cells)}, false});
  }
  for (const auto& board : kavelt::adversarial::kSeveralCompletions) {
    sets.push_back({board.name, {*kavelt::board_text::Parse(board.cells)}, false});
  }

  std::printf(
      "Times per board in microseconds, median of %d runs (plain search: one run, capped at "
      "%g ms).\n\n",
      options.repeat, options.capMs);
  Row({"set",           "boards",
       "ours median",   "ours p99",
       "ours max",      "before median",
       "before p99",    "before max",
       "before / ours", "qqwing median",
       "qqwing p99",    "qqwing max",
       "qqwing / ours", "qqwing median, fastest runs",
       "that / ours",   "plain median",
       "plain p99",     "plain max",
       "plain capped",  "plain / ours"});
  Row(std::vector<std::string>(20, "---"));
  bool agree = true;
  for (const Set& set : sets) {
    agree = BenchSet(set, options) && agree;
  }

  std::printf("\nThe whole GET pass (RunAssistPass), microseconds:\n\n");
  Row({"board", "GET pass"});
  Row({"---", "---"});
  BenchAssistPass("empty board", TextBoard{}, options);
  const std::vector<TextBoard> hardest = ReadSet(options.puzzles + "/forum-hardest-1106.txt");
  if (!hardest.empty()) {
    BenchAssistPass("hard puzzle (first of forum-hardest-1106)", hardest.front(), options);
  }
  BenchAssistPass("unsolvable (late contradiction)",
                  *kavelt::board_text::Parse(kavelt::adversarial::kBoards[1].cells), options);
  return agree ? 0 : 1;
}
