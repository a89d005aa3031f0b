#pragma once

// Boards on which the plain flat-order search (first empty cell, digits ascending) runs for
// hours or longer, although each is quickly settled by reasoning: a contradiction that shows
// only in the last cells, a dead cell in the middle of an almost empty board, and a puzzle whose
// first lines want the highest digits. Shared by the solver tests and the benchmark.

namespace kavelt::adversarial {

struct Board {
  const char* name;
  // 81 characters, row by row as in the puzzle files: character k is bd[k % 9][k / 9], so the
  // first nine cells of the search order are characters 0, 9, 18, ..., 72.
  const char* cells;
  bool solvable;
};

inline constexpr Board kBoards[] = {
    // bd[8][8], the last cell, sees 1..4 on its line bd[8][*] and 5..9 on its line bd[*][8].
    {"dead last cell",
     "........1........2........3........4....................................56789....", false},
    // bd[8][7] and bd[8][8] share the line bd[8][*] holding 1..7, and each sees an 8: both need 9.
    {"late contradiction",
     "........1........2........3........4........5........6........78...........8.....", false},
    // The same with two equal givens 5 at the very start (bd[0][0] and bd[0][1]).
    {"late contradiction, conflicting givens",
     "5.......15.......2........3........4........5........6........78...........8.....", false},
    // bd[4][4] sees all nine digits; nothing else is constrained.
    {"dead cell, almost empty board",
     "....1........2................7.....46......5...9.8.........................3....", false},
    // A puzzle from the hardest set, turned and relabelled so that its unique solution starts
    // 9 8 7 6 5 4 3 2 1 in search order, with one given among the first nine cells.
    {"high digits first, unique",
     "........5.....2.73..4.8.6...9.........38.6.1.4...1......9.6.1.......5.3....7....2", true},
    // The same with its last given changed: 1069 completions.
    {"high digits first, many completions",
     "........5.....2.73..4.8.6...9.........38.6.1.4...1......9.6.1.......5.3....7....4", true},
    // The same with its last given removed: 6690 completions.
    {"high digits first, one given fewer",
     "........5.....2.73..4.8.6...9.........38.6.1.4...1......9.6.1.......5.3....7.....", true},
};

// Puzzles of the hardest set with one given removed: several completions, and no quick way to
// the first one in flat order, so the solver has to compare completions cell by cell.
inline constexpr Board kSeveralCompletions[] = {
    {"hardest puzzle less a given (1)",
     "1....67.9.5...............4....9..3.....1....9..6..8.1..27.....7..8...4.8...6.1.7", true},
    {"hardest puzzle less a given (2)",
     ".......1........32.2..3.5.......7....4..2...5..89..4....78..6...3..1..5.9........", true},
    {"hardest puzzle less a given (3)",
     "........2....1..3...5..34....2..1..4....8.7..6..9.......1..5.4.8.....5..9...6....", true},
};

}  // namespace kavelt::adversarial
