// SPDX-License-Identifier: MIT
// Between the grid of the rules and the engine's bit sets.
#pragma once

#include "bitboard.h"
#include "board.h"

#include <cstdint>

namespace engine {

// Squares 1..8 only (the ring is implied). A cell that holds neither a stone nor 0 is a wall.
Position PositionFromGrid(const Grid &grid, std::int16_t side);

constexpr std::int16_t CellOfSquare(int square)
{
    return static_cast<std::int16_t>(square + 1);
}

} // namespace engine
