// SPDX-License-Identifier: MIT
// Positions played out by the rules of the grid (gintBoard, CountReverse, PutStoneQuiet,
// CheckGameState), never by the engine: what the engine is checked against.
#pragma once

#include "board.h"
#include "board_patterns.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct GridPosition
{
    Grid grid {};
    std::int16_t side = 1;
};

inline std::int16_t OtherSide(std::int16_t side)
{
    return static_cast<std::int16_t>(3 - side);
}

// Squares (x, y) where side may play on gintBoard, in x-major order.
inline std::vector<std::pair<std::int16_t, std::int16_t>> GridMoves(std::int16_t side)
{
    std::vector<std::pair<std::int16_t, std::int16_t>> moves;
    for (std::int16_t x = 1; x <= 8; ++x)
        for (std::int16_t y = 1; y <= 8; ++y)
            if (CountReverse(x, y, side, OtherSide(side)) > 0)
                moves.emplace_back(x, y);
    return moves;
}

inline int GridEmpties(const Grid &g)
{
    int n = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            n += g[x][y] == kEmpty;
    return n;
}

// Every position of `games` random games on the pattern (the side to move has a move in each),
// the same every run for a seed.
inline std::vector<GridPosition> RandomGamePositions(
    std::int16_t pattern, int games, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<GridPosition> positions;
    for (int g = 0; g < games; ++g) {
        InitBoard(pattern);
        std::int16_t side = 1;
        for (;;) {
            const std::int16_t state = CheckGameState(side, OtherSide(side));
            if (state < 0)
                break;
            if (state == 0)
                side = OtherSide(side);
            positions.push_back({gintBoard, side});
            const auto moves = GridMoves(side);
            const auto [x, y] = moves[rng() % moves.size()];
            PutStoneQuiet(x, y, side, OtherSide(side));
            side = OtherSide(side);
        }
    }
    return positions;
}

// Positions of random games on the pattern with `empties` empty squares left.
inline std::vector<GridPosition> PositionsWithEmpties(
    std::int16_t pattern, int empties, int count, std::uint32_t seed)
{
    std::vector<GridPosition> found;
    for (std::uint32_t s = seed; static_cast<int>(found.size()) < count && s < seed + 50 * count;
         ++s) {
        for (const GridPosition &p : RandomGamePositions(pattern, 1, s)) {
            if (GridEmpties(p.grid) == empties) {
                found.push_back(p);
                break;
            }
        }
    }
    return found;
}

// Test names for the patterns.
inline std::string PatternName(std::int16_t pattern)
{
    static const char *const kNames[]
        = {"Normal", "CornersWalled", "BesideCornersWalled", "InsideCornersWalled"};
    return kNames[pattern - 1];
}
