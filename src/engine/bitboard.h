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
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    // Without the instruction std::popcount becomes a library call; this stays inline.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

// Runs along one line, as shifts by S (1 east-west, 8 north-south, 7 and 9 the diagonals):
// `inner` is the other side's discs a run may pass, without the outer columns where the shift
// would wrap to the next row.
template<int S>
constexpr Bits LineMoves(Bits own, Bits inner)
{
    Bits up = inner & (own << S);
    Bits down = inner & (own >> S);
    for (int i = 0; i < 5; ++i) {
        up |= inner & (up << S);
        down |= inner & (down >> S);
    }
    return (up << S) | (down >> S);
}

inline constexpr Bits kInnerColumns = ~(kColumnX1 | kColumnX8);

// The squares where `own` may play: an empty square that closes at least one run of `opp`.
constexpr Bits Moves(Bits own, Bits opp, Bits empty)
{
    const Bits inner = opp & kInnerColumns;
    return (LineMoves<1>(own, inner) | LineMoves<8>(own, opp) | LineMoves<7>(own, inner)
               | LineMoves<9>(own, inner))
        & empty;
}

template<int S>
constexpr Bits LineFlips(Bits square, Bits own, Bits inner)
{
    // The runs next to the square, filled without branches; each counts when the square
    // beyond its end holds one of ours.
    Bits up = (square << S) & inner;
    Bits down = (square >> S) & inner;
    for (int i = 0; i < 5; ++i) {
        up |= (up << S) & inner;
        down |= (down >> S) & inner;
    }
    return ((up << S) & own ? up : 0) | ((down >> S) & own ? down : 0);
}

// The squares around each square.
inline constexpr std::array<Bits, 64> kAround = [] {
    std::array<Bits, 64> around {};
    for (int square = 0; square < 64; ++square) {
        const Bits b = Bits {1} << square;
        around[static_cast<std::size_t>(square)] = ((b << 1) & ~kColumnX1) | ((b >> 1) & ~kColumnX8)
            | (b << 8) | (b >> 8) | ((b << 9) & ~kColumnX1) | ((b >> 9) & ~kColumnX8)
            | ((b << 7) & ~kColumnX8) | ((b >> 7) & ~kColumnX1);
    }
    return around;
}();

// The `opp` discs a disc of `own` on `square` reverses.
constexpr Bits Flips(int square, Bits own, Bits opp)
{
    if (!(kAround[static_cast<std::size_t>(square)] & opp))
        return 0;
    const Bits b = Bit(square);
    const Bits inner = opp & kInnerColumns;
    return LineFlips<1>(b, own, inner) | LineFlips<8>(b, own, opp) | LineFlips<7>(b, own, inner)
        | LineFlips<9>(b, own, inner);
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
