// SPDX-License-Identifier: MIT
// A position as bit sets: bit (y-1)*8 + (x-1) stands for square (x, y), so bit i is cell
// index i + 1. Walls are neither a disc nor empty, which is all it takes for every run to stop
// at them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace engine {

using Bits = std::uint64_t;

constexpr Bits Bit(int square)
{
    return Bits {1} << square;
}

inline constexpr Bits kColumnX1 = 0x0101010101010101ULL;
inline constexpr Bits kColumnX8 = 0x8080808080808080ULL;

// Directions: east (+x), west, north (+y), south, and the four diagonals. Opposite(d) = d ^ 1.
inline constexpr int kDirections = 8;

constexpr Bits Shift(Bits b, int direction)
{
    switch (direction) {
    case 0:
        return (b << 1) & ~kColumnX1; // east
    case 1:
        return (b >> 1) & ~kColumnX8; // west
    case 2:
        return b << 8; // north
    case 3:
        return b >> 8; // south
    case 4:
        return (b << 9) & ~kColumnX1; // north-east
    case 5:
        return (b >> 9) & ~kColumnX8; // south-west
    case 6:
        return (b << 7) & ~kColumnX8; // north-west
    default:
        return (b >> 7) & ~kColumnX1; // south-east
    }
}

constexpr int Count(Bits b)
{
    return std::popcount(b);
}

// The squares where `own` may play: an empty square that closes at least one run of `opp`.
constexpr Bits Moves(Bits own, Bits opp, Bits empty)
{
    Bits moves = 0;
    for (int d = 0; d < kDirections; ++d) {
        Bits run = Shift(own, d) & opp;
        for (int i = 0; i < 5; ++i)
            run |= Shift(run, d) & opp;
        moves |= Shift(run, d) & empty;
    }
    return moves;
}

// The `opp` discs a disc of `own` on `square` reverses.
constexpr Bits Flips(int square, Bits own, Bits opp)
{
    Bits flips = 0;
    for (int d = 0; d < kDirections; ++d) {
        Bits run = 0;
        Bits s = Shift(Bit(square), d);
        while (s & opp) {
            run |= s;
            s = Shift(s, d);
        }
        if (s & own)
            flips |= run;
    }
    return flips;
}

// The side to move's discs, the other side's, and the walls of the pattern.
struct Position
{
    Bits own = 0;
    Bits opp = 0;
    Bits walls = 0;

    constexpr Bits empty() const { return ~(own | opp | walls); }
    constexpr Bits moves() const { return Moves(own, opp, empty()); }
    constexpr Bits opponentMoves() const { return Moves(opp, own, empty()); }
    constexpr int empties() const { return Count(empty()); }
    // The position after the side to move plays `square`, seen from the other side.
    constexpr Position played(int square) const
    {
        const Bits flips = Flips(square, own, opp);
        return {opp & ~flips, own | flips | Bit(square), walls};
    }
    constexpr Position passed() const { return {opp, own, walls}; }
    // Final disc difference for the side to move; empty squares count for nobody.
    constexpr int finalScore() const { return Count(own) - Count(opp); }
    constexpr bool operator==(const Position &) const = default;
};

// Lowest set bit's square, and the set without it.
constexpr int FirstSquare(Bits b)
{
    return std::countr_zero(b);
}

} // namespace engine
