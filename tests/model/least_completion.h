#pragma once

#include <optional>

#include "model/board.h"

// A judge of SolveSudoku's result that shares nothing with it but the rules: the least completion
// in flat order, found one cell at a time. Slow (up to nine searches per empty cell), so meant for
// a few dozen boards.
namespace kavelt::least_completion {

// Whether the empty cells of bd can all be filled, each with a digit "1".."9" that no peer holds
// as its text (the solver's placement rule). Entries that are neither "" nor a digit are filled
// cells that exclude nothing; givens are not checked against each other.
bool HasCompletion(const TextBoard& bd);

// The completion that is least when the cells are read in flat order (bd[0][0], bd[0][1], ...,
// bd[8][8]) and compared digit by digit, or nothing when bd has no completion. Every empty cell in
// turn is fixed to the smallest digit with which the board still has a completion.
std::optional<TextBoard> Find(const TextBoard& bd);

}  // namespace kavelt::least_completion
