// SPDX-License-Identifier: MIT
#include "move_history.h"

#include "board_patterns.h"

#include <utility>

std::vector<std::int16_t> LegalCells(std::int16_t side, std::int16_t other)
{
    std::vector<std::int16_t> cells;
    for (std::int16_t index = 1; index <= kCellCount; ++index) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::int16_t cell = index;
        ConvertPos(x, y, cell, 2);
        if (CountReverse(x, y, side, other) > 0)
            cells.push_back(index);
    }
    return cells;
}

Grid ReplayMoves(std::int16_t pattern, std::span<const PlayedMove> moves)
{
    // Laid as InitBoard lays it, but quietly: nothing is drawn and nothing yields.
    Grid grid {};
    for (int i = 0; i <= 9; ++i) {
        grid[i][0] = grid[i][9] = kWall;
        grid[0][i] = grid[9][i] = kWall;
    }
    if (IsPattern(pattern))
        for (const Square &s : PatternOf(pattern).walls)
            grid[s.x][s.y] = kWall;
    grid[4][5] = grid[5][4] = 1;
    grid[5][5] = grid[4][4] = 2;

    std::swap(grid, gintBoard);
    for (const PlayedMove &move : moves) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::int16_t cell = move.index;
        ConvertPos(x, y, cell, 2);
        const auto other = static_cast<std::int16_t>(move.side == 1 ? 2 : 1);
        PutStoneQuiet(x, y, move.side, other);
    }
    std::swap(grid, gintBoard);
    return grid;
}

std::size_t MovesToTakeBack(std::span<const PlayedMove> moves)
{
    for (std::size_t n = moves.size(); n > 0; --n)
        if (moves[n - 1].byHuman)
            return moves.size() - n + 1;
    return 0;
}
