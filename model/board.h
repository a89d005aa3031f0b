#pragma once

#include <array>
#include <string>

#include "model/digits.h"

namespace kavelt {

inline constexpr int kBoardSize = 9;

// A 9x9 array indexed [first][second]. For every board of the program the first index is the
// column (col) and the second the row (row); the flat index of a cell is col * 9 + row.
template <class T>
using CellArray = std::array<std::array<T, kBoardSize>, kBoardSize>;

// The solver's board: 81 texts, "" for an empty cell, otherwise a filled cell.
using TextBoard = CellArray<std::string>;

// Receives the repaint requests that the board state makes.
class BoardObserver {
 public:
  virtual ~BoardObserver() = default;
  // A cell's digit was written (even with the value it had): repaint that one cell.
  virtual void cellWritten(int col, int row) = 0;
  // Repaint all 81 cells once the current event handler has returned.
  virtual void repaintRequested() = 0;
};

// Everything the program knows about the puzzle in hand. It lives for the whole process and is
// never saved. Fields are public plain data; only the cells' digits go through setDigit so that
// every write reaches the observer.
class BoardState {
 public:
  // The digit shown in large type, if any.
  CellDigit digit(int col, int row) const { return digits_[col][row]; }
  // The same as text: "" or one of "1".."9".
  std::string cellText(int col, int row) const { return TextOf(digits_[col][row]); }
  void setDigit(int col, int row, CellDigit digit);

  void requestRepaint();
  void setObserver(BoardObserver* observer) { observer_ = observer; }

  CellArray<DigitSet> candidates{};  // the candidates of each cell
  CellArray<bool> fixed{};           // typed, or found on the board by a GET
  CellArray<bool> typedAnswer{};     // typed since the last GET
  TextBoard solution{};              // board of the last successful solve
  // Whether solution completes the puzzle now on the board and breaks no rule, so that answers
  // may be judged against it. Only a GET sets it; a GET without such a completion and CLR clear it.
  bool solutionValid = false;
  TextBoard work{};               // the board handed to the solver
  bool assistMode = false;        // assist mode
  bool calculatorLayout = false;  // candidates with 7 8 9 on the top row
  bool memoMode = false;          // digit keys pencil candidates

 private:
  CellArray<CellDigit> digits_{};
  BoardObserver* observer_ = nullptr;
};

// Empties every cell and candidate list, then asks for a whole-board repaint.
void ClearGrid(BoardState& board);

// The CLR command: ClearGrid, every flag cleared and assist mode off. The solution, the solver's
// board and both modes stay; the solution no longer judges answers.
void ClearBoard(BoardState& board);

}  // namespace kavelt
