// SPDX-License-Identifier: MIT
// Move generation against the rules of the grid, and perft counts.
#include "bitboard.h"
#include "grid_games.h"
#include "grid_position.h"

#include <gtest/gtest.h>

namespace {

using engine::Bit;
using engine::Position;
using engine::PositionFromGrid;

int SquareOf(std::int16_t x, std::int16_t y)
{
    return (y - 1) * 8 + (x - 1);
}

class MovesOnPattern : public testing::TestWithParam<std::int16_t>
{
};

TEST_P(MovesOnPattern, EqualTheGridsRulesAlongRandomGames)
{
    const std::int16_t pattern = GetParam();
    const auto positions = RandomGamePositions(pattern, 40, 1000u + pattern);
    ASSERT_GT(positions.size(), 1000u);
    for (const GridPosition &gp : positions) {
        gintBoard = gp.grid;
        const Position p = PositionFromGrid(gp.grid, gp.side);
        engine::Bits fromGrid = 0;
        for (const auto &[x, y] : GridMoves(gp.side))
            fromGrid |= Bit(SquareOf(x, y));
        ASSERT_EQ(p.moves(), fromGrid);
        ASSERT_EQ(p.opponentMoves() != 0, CheckGameState(OtherSide(gp.side), gp.side) == 1);
        for (const auto &[x, y] : GridMoves(gp.side)) {
            gintBoard = gp.grid;
            const int reversed = CountReverse(x, y, gp.side, OtherSide(gp.side));
            PutStoneQuiet(x, y, gp.side, OtherSide(gp.side));
            const Position after = p.played(SquareOf(x, y));
            ASSERT_EQ(after, PositionFromGrid(gintBoard, OtherSide(gp.side)))
                << "move (" << x << "," << y << ")";
            ASSERT_EQ(engine::Count(engine::Flips(SquareOf(x, y), p.own, p.opp)), reversed);
        }
    }
}

TEST_P(MovesOnPattern, WallsAreNeitherDiscsNorEmpty)
{
    const std::int16_t pattern = GetParam();
    InitBoard(pattern);
    const Position p = PositionFromGrid(gintBoard, 1);
    EXPECT_EQ(engine::Count(p.walls), static_cast<int>(PatternOf(pattern).walls.size()));
    for (const Square &s : PatternOf(pattern).walls)
        EXPECT_TRUE(p.walls & Bit(SquareOf(s.x, s.y)));
    EXPECT_EQ(p.empties(), 60 - static_cast<int>(PatternOf(pattern).walls.size()));
}

// Leaves at `depth` plies; a pass is a ply, and a finished game is one leaf where it ends.
std::uint64_t EnginePerft(const Position &p, int depth)
{
    if (depth == 0)
        return 1;
    engine::Bits moves = p.moves();
    if (!moves)
        return p.opponentMoves() ? EnginePerft(p.passed(), depth - 1) : 1;
    std::uint64_t n = 0;
    for (; moves; moves &= moves - 1)
        n += EnginePerft(p.played(engine::FirstSquare(moves)), depth - 1);
    return n;
}

std::uint64_t GridPerft(std::int16_t side, int depth)
{
    if (depth == 0)
        return 1;
    const std::int16_t state = CheckGameState(side, OtherSide(side));
    if (state < 0)
        return 1;
    if (state == 0)
        return GridPerft(OtherSide(side), depth - 1);
    std::uint64_t n = 0;
    const Grid saved = gintBoard;
    for (const auto &[x, y] : GridMoves(side)) {
        PutStoneQuiet(x, y, side, OtherSide(side));
        n += GridPerft(OtherSide(side), depth - 1);
        gintBoard = saved;
    }
    return n;
}

TEST_P(MovesOnPattern, PerftEqualsThePlainGridCount)
{
    const std::int16_t pattern = GetParam();
    for (int depth = 1; depth <= 6; ++depth) {
        InitBoard(pattern);
        const Position start = PositionFromGrid(gintBoard, 1);
        EXPECT_EQ(EnginePerft(start, depth), GridPerft(1, depth)) << "depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, MovesOnPattern, testing::Range<std::int16_t>(1, 5),
    [](const testing::TestParamInfo<std::int16_t> &info) { return PatternName(info.param); });

TEST(Perft, NormalBoardMatchesTheKnownCounts)
{
    // The published leaf counts of the plain 8x8 board.
    constexpr std::uint64_t kKnown[] = {4, 12, 56, 244, 1396, 8200, 55092};
    InitBoard(1);
    const Position start = PositionFromGrid(gintBoard, 1);
    for (int depth = 1; depth <= 7; ++depth)
        EXPECT_EQ(EnginePerft(start, depth), kKnown[depth - 1]) << "depth " << depth;
}

TEST(Perft, PassesAndFinishedGamesCountLikeTheGrid)
{
    // Positions a few plies from the end, where passes and finished games occur.
    int withPass = 0;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (const GridPosition &gp : RandomGamePositions(pattern, 6, 77u + pattern)) {
            if (GridEmpties(gp.grid) > 7)
                continue;
            gintBoard = gp.grid;
            const Position p = PositionFromGrid(gp.grid, gp.side);
            withPass += p.opponentMoves() == 0;
            ASSERT_EQ(EnginePerft(p, 4), GridPerft(gp.side, 4));
        }
    }
    EXPECT_GT(withPass, 0) << "no position where the reply is a pass was checked";
}

} // namespace
