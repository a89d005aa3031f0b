#pragma once

#include "model/board.h"

namespace kavelt {

// The changes a user makes to the board cell by cell. Each ends with a request to repaint the
// whole board.

// Every empty cell gets the candidates its peers leave (CandidatesOf), all computed from the
// digits as they stand; cells with a digit keep their candidates.
void RecomputeCandidates(BoardState& board);

// A digit typed with memo mode off: the cell holds it, becomes fixed and an answer, and loses its
// candidates. In assist mode the digit leaves the candidates of every empty, unfixed peer.
void EnterDigit(BoardState& board, int col, int row, Digit digit);

// A digit typed in memo mode: toggles it among the cell's candidates and empties the cell. A
// fixed cell refuses it and nothing changes (not even a repaint).
void PencilDigit(BoardState& board, int col, int row, Digit digit);

// A digit typed, pencilled or entered as memo mode says.
void TypeDigit(BoardState& board, int col, int row, Digit digit);

// Backspace: the cell is emptied and loses its flags and candidates; in assist mode every empty
// cell then gets its candidates again.
void EraseCell(BoardState& board, int col, int row);

// Delete: the cell's digit goes; its flags and candidates and every other cell stay.
void DeleteDigit(BoardState& board, int col, int row);

// Puts a whole puzzle on the board in one step (cell texts indexed [col][row], "" for an empty
// cell), exactly as CLR followed by typing each digit into its cell with memo mode off: the
// digits carry the fixed and answer flags, every other cell is empty, and assist mode is off.
// Memo mode, the calculator layout and the solved board stay.
void EnterPuzzle(BoardState& board, const TextBoard& puzzle);

}  // namespace kavelt
