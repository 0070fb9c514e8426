// SPDX-License-Identifier: MIT
// The moves of the running game, kept so that moves can be taken back, and the legal cells of
// a side.
#pragma once

#include "board.h"

#include <cstdint>
#include <span>
#include <vector>

struct PlayedMove
{
    std::int16_t side;
    std::int16_t index; // 1..kCellCount
    bool byHuman; // made by a human at this computer
    bool operator==(const PlayedMove &) const = default;
};

// The cells, in index order, where `side` may put a stone on gintBoard.
std::vector<std::int16_t> LegalCells(std::int16_t side, std::int16_t other);

// The grid after `moves`, played in order from the starting position of `pattern`; gintBoard is
// left as it was.
Grid ReplayMoves(std::int16_t pattern, std::span<const PlayedMove> moves);

// How many of the last moves a take-back removes: up to and including the last one a human
// here made; 0 when there is none.
std::size_t MovesToTakeBack(std::span<const PlayedMove> moves);
