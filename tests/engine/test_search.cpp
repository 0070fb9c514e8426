// SPDX-License-Identifier: MIT
// The search and the exact solve against plain minimax over the grid's rules.
#include "engine.h"
#include "grid_games.h"
#include "grid_position.h"
#include "search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using engine::Position;
using engine::PositionFromGrid;
using engine::Search;
using engine::SearchOptions;

// Final disc difference for `side` with best play by both, by the grid's rules alone.
int GridMinimax(std::int16_t side, int alpha, int beta)
{
    const std::int16_t state = CheckGameState(side, OtherSide(side));
    if (state < 0) {
        int diff = 0;
        for (int x = 1; x <= 8; ++x)
            for (int y = 1; y <= 8; ++y)
                diff += gintBoard[x][y] == side ? 1 : gintBoard[x][y] == OtherSide(side) ? -1 : 0;
        return diff;
    }
    if (state == 0)
        return -GridMinimax(OtherSide(side), -beta, -alpha);
    const Grid saved = gintBoard;
    int best = -100;
    for (const auto &[x, y] : GridMoves(side)) {
        PutStoneQuiet(x, y, side, OtherSide(side));
        best = std::max(best, -GridMinimax(OtherSide(side), -beta, -std::max(alpha, best)));
        gintBoard = saved;
        if (best >= beta)
            break;
    }
    return best;
}

struct RootValues
{
    int best = -100;
    std::int16_t lowestBestCell = 0; // the lowest cell index among the best moves
};

RootValues GridRootValues(const GridPosition &gp)
{
    RootValues r;
    gintBoard = gp.grid;
    for (const auto &[x, y] : GridMoves(gp.side)) {
        gintBoard = gp.grid;
        PutStoneQuiet(x, y, gp.side, OtherSide(gp.side));
        const int v = -GridMinimax(OtherSide(gp.side), -100, 100);
        const std::int16_t cell = CellIndex(x, y);
        if (v > r.best || (v == r.best && cell < r.lowestBestCell)) {
            r.best = v;
            r.lowestBestCell = cell;
        }
    }
    gintBoard = gp.grid;
    return r;
}

struct SolveCase
{
    std::int16_t pattern;
    int empties;
    int count;
};

std::string SolveCaseName(const testing::TestParamInfo<SolveCase> &info)
{
    return PatternName(info.param.pattern) + "_" + std::to_string(info.param.empties) + "Empties";
}

class ExactSolve : public testing::TestWithParam<SolveCase>
{
};

TEST_P(ExactSolve, EqualsPlainMinimaxAndTakesTheLowestBestCell)
{
    const SolveCase c = GetParam();
    const auto positions
        = PositionsWithEmpties(c.pattern, c.empties, c.count, 500u * c.pattern + c.empties);
    ASSERT_EQ(static_cast<int>(positions.size()), c.count);
    for (const GridPosition &gp : positions) {
        const RootValues expected = GridRootValues(gp);
        SearchOptions o;
        o.depth = 2;
        o.exactFrom = c.empties;
        const engine::SearchResult r = Search(PositionFromGrid(gp.grid, gp.side), o);
        ASSERT_TRUE(r.exact);
        EXPECT_EQ(r.score, expected.best);
        EXPECT_EQ(engine::CellOfSquare(r.square), expected.lowestBestCell);
        const engine::Choice master = engine::ChooseMove(gp.grid, gp.side, engine::kMasterLevel);
        EXPECT_TRUE(master.exact);
        EXPECT_EQ(master.score, expected.best);
        EXPECT_EQ(master.cell, expected.lowestBestCell);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, ExactSolve,
    testing::Values(SolveCase {1, 6, 6}, SolveCase {2, 6, 6}, SolveCase {3, 6, 6},
        SolveCase {4, 6, 6}, SolveCase {1, 10, 3}, SolveCase {2, 10, 3}, SolveCase {3, 10, 3},
        SolveCase {4, 10, 3}, SolveCase {1, 12, 1}, SolveCase {3, 12, 1}),
    SolveCaseName);

TEST(ExactSolve, PassesAndFinishedGames)
{
    // Red has no move but white has: the answer is a pass, scored from red's side.
    int passes = 0;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (const GridPosition &gp : RandomGamePositions(pattern, 20, 900u + pattern)) {
            if (GridEmpties(gp.grid) > 9)
                continue;
            // The position as seen by the side that is not to move.
            const std::int16_t waiting = OtherSide(gp.side);
            gintBoard = gp.grid;
            if (!GridMoves(waiting).empty())
                continue;
            const engine::Choice c = engine::ChooseMove(gp.grid, waiting, engine::kMasterLevel);
            EXPECT_EQ(c.cell, 0);
            EXPECT_TRUE(c.exact);
            gintBoard = gp.grid;
            EXPECT_EQ(c.score, GridMinimax(waiting, -100, 100));
            ++passes;
        }
    }
    Grid full = PositionsWithEmpties(1, 1, 1, 5).at(0).grid;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (full[x][y] == kEmpty)
                full[x][y] = 1;
    const engine::Choice over = engine::ChooseMove(full, 2, 1);
    gintBoard = full;
    EXPECT_EQ(over.cell, 0);
    EXPECT_TRUE(over.exact);
    EXPECT_EQ(over.score, GridMinimax(2, -100, 100));
    EXPECT_GT(passes, 0) << "no pass was checked";
}

struct TableCase
{
    std::size_t entries;
    bool ordering;
};

TEST(Search, ResultsDoNotDependOnTheTableOrTheOrder)
{
    constexpr TableCase kVariants[]
        = {{0, true}, {1, true}, {64, true}, {1 << 12, false}, {1 << 16, true}, {0, false}};
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (int empties : {44, 34, 11}) {
            const auto positions = PositionsWithEmpties(pattern, empties, 2, 40u * pattern);
            ASSERT_EQ(positions.size(), 2u);
            for (const GridPosition &gp : positions) {
                SearchOptions o;
                o.depth = 4;
                o.exactFrom = 11;
                o.tableEntries = 1 << 14;
                const Position p = PositionFromGrid(gp.grid, gp.side);
                const engine::SearchResult reference = Search(p, o);
                for (const TableCase &v : kVariants) {
                    SearchOptions w = o;
                    w.tableEntries = v.entries;
                    w.ordering = v.ordering;
                    const engine::SearchResult r = Search(p, w);
                    EXPECT_EQ(r.square, reference.square)
                        << PatternName(pattern) << " " << empties << " empties, table " << v.entries
                        << (v.ordering ? " ordered" : " unordered");
                    EXPECT_EQ(r.score, reference.score);
                    EXPECT_EQ(r.exact, reference.exact);
                }
            }
        }
    }
}

TEST(Search, DeeperSearchSeesAFinishedGameAsWinOrLoss)
{
    // Near the end a midgame search that reaches the last move scores the result beyond any
    // evaluation, with the sign of the exact solve.
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (const GridPosition &gp : PositionsWithEmpties(pattern, 5, 3, 60u * pattern)) {
            SearchOptions deep;
            deep.depth = 12;
            const engine::SearchResult mid = Search(PositionFromGrid(gp.grid, gp.side), deep);
            const RootValues exact = GridRootValues(gp);
            EXPECT_FALSE(mid.exact);
            if (exact.best > 0)
                EXPECT_EQ(mid.score, engine::kWinScore + exact.best);
            else if (exact.best < 0)
                EXPECT_EQ(mid.score, -engine::kWinScore + exact.best);
            else
                EXPECT_EQ(mid.score, 0);
        }
    }
}

TEST(ChooseMove, CancelledSearchStillGivesALegalMove)
{
    const std::atomic<bool> cancelled {true};
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (int empties : {50, 30, 18}) {
            for (const GridPosition &gp : PositionsWithEmpties(pattern, empties, 2, 7u)) {
                for (int level = 1; level <= engine::kMasterLevel; ++level) {
                    const engine::Choice c
                        = engine::ChooseMove(gp.grid, gp.side, level, &cancelled);
                    ASSERT_GE(c.cell, 1);
                    std::int16_t x = 0;
                    std::int16_t y = 0;
                    std::int16_t cell = c.cell;
                    ConvertPos(x, y, cell, 2);
                    gintBoard = gp.grid;
                    EXPECT_GT(CountReverse(x, y, gp.side, OtherSide(gp.side)), 0)
                        << "level " << level << " cell " << c.cell;
                }
            }
        }
    }
}

} // namespace
