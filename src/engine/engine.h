// SPDX-License-Identifier: MIT
// The levels' move chooser: a search of its own over the grid's position.
#pragma once

#include "board.h"

#include <atomic>
#include <cstdint>

namespace engine {

// Level 0 is the original chooser (CalcNextMove), not this engine. Levels 1..kMasterLevel are
// the engine's, each stronger than the one before; kMasterLevel solves the endgame exactly from
// 20 empty squares.
inline constexpr int kMasterLevel = 4;

struct Choice
{
    std::int16_t cell = 0; // cell index 1..64 ((y-1)*8 + x), 0 = pass (no legal move)
    // For an exact solve: final disc difference for the side to move (empty squares count for
    // nobody). Otherwise the evaluation in hundredths of a disc; a finished game the search
    // reached scores beyond +-30000.
    int score = 0;
    bool exact = false; // true when the score is an exact endgame solve
};

// grid: Grid[x][y] as gintBoard lays it (ring and pattern walls kWall, stones 1 or 2).
// side: 1 or 2. level: 1..kMasterLevel (out-of-range levels are clamped). Deterministic for a
// given (grid, side, level); touches no global, so it may run on any thread. When *cancel
// becomes true it returns soon with a legal move, the best found so far.
Choice ChooseMove(
    const Grid &grid, std::int16_t side, int level, const std::atomic<bool> *cancel = nullptr);

} // namespace engine
