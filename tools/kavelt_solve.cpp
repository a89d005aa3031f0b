// kavelt-solve: solves puzzles in batch with the program's own solver, one per line.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "model/puzzle_text.h"
#include "model/solver.h"

namespace {

constexpr const char* kUsage =
    "Usage: kavelt-solve < puzzles.txt\n"
    "\n"
    "Reads one puzzle per line from standard input: 81 characters, row by row (character k is\n"
    "row k/9, column k%9), '1'..'9' for a given digit and '.' or '0' for an empty cell.\n"
    "\n"
    "For each puzzle it writes one line to standard output, flushed at once: the 81-character\n"
    "completion in the same order, or 'unsolvable', then a space and the seconds the solve took.\n"
    "The completion is the first one in the search order of the program's solver.\n"
    "\n"
    "Line endings: a trailing carriage return is ignored, so files with CRLF endings work.\n"
    "Skipped lines: blank lines and lines starting with '#' (comments) produce no output.\n"
    "Malformed lines (wrong length or any other character) produce no output line; a message\n"
    "naming the line number goes to standard error, and the remaining lines are still solved.\n"
    "\n"
    "Exit status: 0 when every line was a puzzle, a blank line or a comment; 1 when at least\n"
    "one line was malformed; 2 on a usage error.\n";

constexpr std::size_t kPuzzleLength = 81;

// Reads the line with the program's puzzle-text reader, so that white space and grid separators
// between the cells are dropped as everywhere else. On a fault writes a message naming the line
// and returns false: the length when the line is not 81 characters long, otherwise the first
// character that is not a cell.
bool ParsePuzzle(std::string_view line, long lineNo, kavelt::TBoard& bd) {
  const kavelt::PuzzleReading reading = kavelt::ReadPuzzleText(line);
  if (reading.ok()) {
    bd = reading.board;
    return true;
  }
  if (line.size() != kPuzzleLength) {
    std::cerr << "kavelt-solve: line " << lineNo << ": expected " << kPuzzleLength
              << " characters, got " << line.size() << "\n";
    return false;
  }
  const std::size_t k = line.find_first_not_of(".0123456789");
  std::cerr << "kavelt-solve: line " << lineNo << ": character " << (k + 1)
            << " is not a digit, '.' or '0'\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "-h" || arg == "--help")) {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << kUsage;
    return 2;
  }

  std::ios::sync_with_stdio(false);
  bool anyMalformed = false;
  std::string line;
  std::string out;
  kavelt::TBoard bd;
  for (long lineNo = 1; std::getline(std::cin, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (!ParsePuzzle(line, lineNo, bd)) {
      anyMalformed = true;
      continue;
    }

    const auto start = std::chrono::steady_clock::now();
    const bool solved = kavelt::SolveSudoku(bd);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    out.clear();
    if (solved) {
      for (std::size_t k = 0; k < kPuzzleLength; ++k) {
        out += bd[k % 9][k / 9];
      }
    } else {
      out = "unsolvable";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " %.9f\n", took.count());
    out += seconds;
    std::cout << out << std::flush;
  }
  return anyMalformed ? 1 : 0;
}
