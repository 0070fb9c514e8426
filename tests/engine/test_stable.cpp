// SPDX-License-Identifier: MIT
// Discs the engine calls stable, held against the rest of real games.
#include "evaluation.h"
#include "grid_games.h"
#include "grid_position.h"

#include <gtest/gtest.h>

namespace {

// The parameter is a board pattern number. It picks the walls and also feeds the seed of the
// random games.
class StableOnPattern : public testing::TestWithParam<std::int16_t>
{
};

// Every disc called stable keeps its colour to the end of the game, whatever is played.
TEST_P(StableOnPattern, StableDiscsNeverTurn)
{
    const std::int16_t pattern = GetParam();
    int checked = 0;
    for (int game = 0; game < 30; ++game) {
        // Seeds for pattern 1 run from 4000 to 4029 and for pattern 2 from 8000 to 8029, so no two
        // games share one.
        const auto positions = RandomGamePositions(pattern, 1, 4000u * pattern + game);
        ASSERT_FALSE(positions.empty());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const GridPosition &gp = positions[i];
            const engine::Position p = engine::PositionFromGrid(gp.grid, gp.side);
            const engine::Geometry g(p.walls);
            // Both colours are checked: p.own belongs to the side to move, p.opp to the other
            // side.
            for (const auto &[bits, side] :
                {std::pair {engine::StableDiscs(g, p.own, p.own | p.opp), gp.side},
                    std::pair {engine::StableDiscs(g, p.opp, p.own | p.opp), OtherSide(gp.side)}}) {
                for (engine::Bits b = bits; b; b &= b - 1) {
                    const int square = engine::FirstSquare(b);
                    // Squares count from 0 along a row, the grid from 1: square 26 is (3, 4).
                    const int x = square % 8 + 1;
                    const int y = square / 8 + 1;
                    // Starting at i also proves that the disc has the expected colour now.
                    for (std::size_t j = i; j < positions.size(); ++j)
                        ASSERT_EQ(positions[j].grid[x][y], side)
                            << PatternName(pattern) << " game " << game << " square (" << x << ","
                            << y << ") at ply " << i << ", turned by ply " << j;
                    // A disc counts again at each ply where it is called stable.
                    ++checked;
                }
            }
        }
    }
    // An engine that called nothing stable would otherwise pass.
    EXPECT_GT(checked, 1000) << "too few stable discs were checked";
}

INSTANTIATE_TEST_SUITE_P(Patterns, StableOnPattern, testing::Range<std::int16_t>(1, 5),
    [](const testing::TestParamInfo<std::int16_t> &info) { return PatternName(info.param); });

} // namespace
