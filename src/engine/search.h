// SPDX-License-Identifier: MIT
// Iterative-deepening alpha-beta over the bit-set position, and the exact endgame solve.
#pragma once

#include "bitboard.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

struct SearchOptions
{
    int depth = 1; // plies of the last midgame iteration
    int exactFrom = 0; // solve exactly once this many empty squares or fewer remain
    std::size_t tableEntries = std::size_t {1} << 16; // rounded down to a power of two; 0: none
    bool ordering = true; // false: moves in square order, no table move first (for checks)
    // Nodes the midgame iterations, and then the solve, may use (0: no limit). When one is
    // spent the last finished answer stands.
    std::uint64_t nodeBudget = 0;
    std::uint64_t solveBudget = 0;
};

struct SearchResult
{
    int square = -1; // bit index of the move, -1 for a pass
    int score = 0; // exact: final disc difference; otherwise the evaluation's hundredths
    bool exact = false;
    int depth = 0; // the deepest midgame iteration finished (0 for an exact answer alone)
    std::uint64_t nodes = 0;
};

// Midgame scores of a finished game: beyond any evaluation, so a win is always preferred.
inline constexpr int kWinScore = 30000;

// The same (position, options) gives the same move and score whatever the table's size and
// whether moves are ordered: among equally good moves the lowest square wins, and table
// entries stand only for the depth they were searched to. Only a spent budget or *cancel can
// change the answer, to the last one finished.
SearchResult Search(
    const Position &p, const SearchOptions &options, const std::atomic<bool> *cancel = nullptr);

} // namespace engine
