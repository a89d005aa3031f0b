#pragma once

#include <string>

#include "model/board.h"

namespace kavelt {

// True when the two cells share a column, a row or a box. The peers of a cell are the other cells
// for which this holds.
bool InSameUnit(int aCol, int aRow, int bCol, int bRow);

// True when the cell holds one character and a peer (same column, row or box) holds the same
// text. Reads cell texts only.
bool HasConflict(const BoardState& board, int col, int row);

// Each scan takes S by value and removes, for every scanned cell in order, the first occurrence
// of that cell's text in S (one character). The callers pass the cell's col as gyo and its row
// as retu.
std::string gyo_srh(const BoardState& board, std::string S, int gyo, int retu);   // column gyo
std::string retu_srh(const BoardState& board, std::string S, int gyo, int retu);  // row retu
// The box of (gyo, retu); S comes back unchanged when either lies outside 0..8.
std::string grp_srh(const BoardState& board, std::string S, int gyo, int retu);

// True when every cell holds one of "1".."9" and no digit repeats in a column, row or box.
bool IsValidCompletion(const TBoard& board);

// The digits 1..9, ascending, that neither the cell nor any peer holds as its text.
std::string CandidatesOf(const BoardState& board, int col, int row);

}  // namespace kavelt
