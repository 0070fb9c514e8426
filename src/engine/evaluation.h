// SPDX-License-Identifier: MIT
// The static evaluation of a position for the side to move, in hundredths of a disc.
#pragma once

#include "bitboard.h"

#include <array>

namespace engine {

// What the walls of a pattern make of the board, worked out once a search.
struct Geometry
{
    explicit Geometry(Bits walls);

    Bits playable = 0;
    // Squares whose neighbour in a direction is a wall or off the board.
    std::array<Bits, kDirections> blocked {};
    // Squares no run can ever pass through on any of the four lines: a disc there is never
    // reversed. The corners of the plain board; beside a walled square there are more.
    Bits anchors = 0;
    // For each anchor, the squares next to it: a disc there while the anchor is empty tends to
    // hand the anchor over. Diagonal ones (on the anchor's open diagonal) weigh more.
    struct Neighbours
    {
        Bits anchor;
        Bits edge;
        Bits diagonal;
    };
    std::array<Neighbours, 64> neighbours {};
    int neighbourCount = 0;
};

// Discs of `own` that can never be reversed, given the occupied squares.
Bits StableDiscs(const Geometry &g, Bits own, Bits occupied);

int Evaluate(const Geometry &g, const Position &p);

} // namespace engine
