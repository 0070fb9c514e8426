// SPDX-License-Identifier: MIT
#include "board.h"
#include "board_patterns.h"
#include "board_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

class Rules : public ::testing::Test
{
protected:
    void SetUp() override { InitBoard(1); }
    void lay(const char *const (&rows)[8]) { gintBoard = GridFromText(rows); }
};

TEST_F(Rules, StartingPositionHasFourSingleStoneMovesForEachSide)
{
    struct Move
    {
        int x, y;
    };
    const std::vector<Move> red = {{3, 4}, {4, 3}, {5, 6}, {6, 5}};
    const std::vector<Move> white = {{3, 5}, {4, 6}, {5, 3}, {6, 4}};
    for (std::int16_t x = 1; x <= 8; ++x) {
        for (std::int16_t y = 1; y <= 8; ++y) {
            auto listed = [&](const std::vector<Move> &moves) {
                for (const Move &m : moves)
                    if (m.x == x && m.y == y)
                        return 1;
                return 0;
            };
            EXPECT_EQ(CountReverse(x, y, 1, 2), listed(red)) << x << "," << y;
            EXPECT_EQ(CountReverse(x, y, 2, 1), listed(white)) << x << "," << y;
        }
    }
    EXPECT_EQ(CheckGameState(1, 2), 1);
    // Upper-left and lower-right of the centre block are red.
    EXPECT_EQ(gintBoard[4][5], 1);
    EXPECT_EQ(gintBoard[5][4], 1);
    EXPECT_EQ(gintBoard[4][4], 2);
    EXPECT_EQ(gintBoard[5][5], 2);
}

TEST_F(Rules, RingIsWallAfterEveryPattern)
{
    for (std::int16_t pattern = 0; pattern <= kPatternCount + 1; ++pattern) {
        InitBoard(pattern);
        for (int i = 0; i <= 9; ++i) {
            EXPECT_EQ(gintBoard[i][0], kWall);
            EXPECT_EQ(gintBoard[i][9], kWall);
            EXPECT_EQ(gintBoard[0][i], kWall);
            EXPECT_EQ(gintBoard[9][i], kWall);
        }
    }
}

TEST_F(Rules, PatternsWallOffTheirSquaresAndNothingElse)
{
    struct Case
    {
        std::int16_t pattern;
        std::vector<std::pair<int, int>> walls;
    };
    // One row a pattern, by number, then the numbers that are none.
    const Case cases[] = {
        {1, {}}, {2, {{1, 1}, {1, 8}, {8, 1}, {8, 8}}},
        {3, {{1, 2}, {2, 1}, {1, 7}, {2, 8}, {7, 1}, {8, 2}, {7, 8}, {8, 7}}},
        {4, {{2, 2}, {2, 7}, {7, 2}, {7, 7}}}, {0, {}}, {kPatternCount + 1, {}},
        {9, {}}, // unknown patterns lay the normal board
    };
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern)
        EXPECT_EQ(cases[pattern - 1].pattern, pattern) << "pattern " << pattern << " has no row";
    for (const Case &c : cases) {
        InitBoard(c.pattern);
        int walls = 0;
        for (int x = 1; x <= 8; ++x)
            for (int y = 1; y <= 8; ++y)
                walls += gintBoard[x][y] == kWall;
        EXPECT_EQ(walls, static_cast<int>(c.walls.size())) << "pattern " << c.pattern;
        for (auto [x, y] : c.walls)
            EXPECT_EQ(gintBoard[x][y], kWall) << "pattern " << c.pattern;
        EXPECT_EQ(CheckGameState(1, 2), 1);
    }
    InitBoard(2);
    InitBoard(1);
    EXPECT_EQ(gintBoard[1][1], kEmpty);
    EXPECT_EQ(gintBoard[8][8], kEmpty);
}

TEST_F(Rules, CountReverseCases)
{
    struct Case
    {
        const char *name;
        const char *rows[8];
        std::int16_t x, y;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"run closed to the right",
            {"........", "........", "........", "........", "........", "........", "........",
                ".WWR...."},
            1, 1, 2},
        {"run ending on an empty square",
            {"........", "........", "........", "........", "........", "........", "........",
                ".WW.R..."},
            1, 1, 0},
        {"run ending on the ring",
            {"........", "........", "........", "........", "........", "........", "........",
                ".WWWWWWW"},
            1, 1, 0},
        {"run ending on a pattern wall",
            {"........", "........", "........", "........", "........", "........", "........",
                ".WW#R..."},
            1, 1, 0},
        {"two directions add up",
            {"........", "........", "........", "........", "........", "R.......", "W.......",
                ".WWR...."},
            1, 1, 3},
        {"all eight directions",
            {"R..R..R.", ".W.W.W..", "..WWW...", "RWW.WWWR", "..WWW...", ".W.W.W..", "R..R..R.",
                "........"},
            4, 5, 17},
        {"occupied square counts nothing",
            {"........", "........", "........", "........", "........", "........", "........",
                "RWWR...."},
            1, 1, 0},
        {"walled square counts nothing",
            {"........", "........", "........", "........", "........", "........", "........",
                "#WWR...."},
            1, 1, 0},
        {"own stone next to the square closes nothing",
            {"........", "........", "........", "........", "........", "........", "........",
                ".RWR...."},
            1, 1, 0},
    };
    for (const Case &c : cases) {
        lay(c.rows);
        const Grid before = gintBoard;
        EXPECT_EQ(CountReverse(c.x, c.y, 1, 2), c.expected) << c.name;
        EXPECT_EQ(gintBoard, before) << c.name << ": counting must not change the grid";
    }
}

TEST_F(Rules, PutStoneQuietReversesEveryClosedRunAndNothingElse)
{
    lay({"R..R..R.", ".W.W.W..", "..WWW...", "RWW.WWWR", "..WWW...", ".W.W.W..", "R..R..R.",
        ".W....W."});
    PutStoneQuiet(4, 5, 1, 2);
    EXPECT_EQ(TextFromGrid(gintBoard),
        "R..R..R.\n"
        ".R.R.R..\n"
        "..RRR...\n"
        "RRRRRRRR\n"
        "..RRR...\n"
        ".R.R.R..\n"
        "R..R..R.\n"
        ".W....W.\n");
}

TEST_F(Rules, CheckGameStateCases)
{
    struct Case
    {
        const char *name;
        const char *rows[8];
        std::int16_t expected;
    };
    const Case cases[] = {
        {"full board",
            {"RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW",
                "WWWWWWWW"},
            -1},
        {"only the other side can move",
            {"........", "........", "........", "........", "........", "........", "........",
                ".RW#...."},
            0},
        {"side to move has a move",
            {"........", "........", "........", "........", "........", "........", "........",
                ".WR....."},
            1},
        {"one colour left",
            {"........", "........", "........", "...RR...", "...RR...", "........", "........",
                "........"},
            -1},
    };
    for (const Case &c : cases) {
        gintBoard = GridFromText(c.rows);
        EXPECT_EQ(CheckGameState(1, 2), c.expected) << c.name;
    }
}

TEST(ConvertPos, ModesAreInverseOnEveryCell)
{
    for (std::int16_t index = 1; index <= kCellCount; ++index) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::int16_t i = index;
        ConvertPos(x, y, i, 2);
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 8);
        ASSERT_GE(y, 1);
        ASSERT_LE(y, 8);
        std::int16_t back = 0;
        ConvertPos(x, y, back, 1);
        EXPECT_EQ(back, index);
        if (index % 8 == 0) {
            EXPECT_EQ(x, 8) << index;
        }
    }
    struct Corner
    {
        std::int16_t index, x, y;
    };
    for (const Corner c : {Corner {1, 1, 1}, Corner {8, 8, 1}, Corner {9, 1, 2}, Corner {57, 1, 8},
             Corner {64, 8, 8}}) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::int16_t i = c.index;
        ConvertPos(x, y, i, 2);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    std::int16_t x = 3;
    std::int16_t y = 4;
    std::int16_t i = 7;
    ConvertPos(x, y, i, 3);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(i, 7);
}

// Leaf counts of the move tree from the normal starting position (no pass occurs this shallow).
std::uint64_t perft(int depth, std::int16_t side)
{
    if (depth == 0)
        return 1;
    const std::int16_t other = side == 1 ? 2 : 1;
    std::uint64_t leaves = 0;
    for (std::int16_t x = 1; x <= 8; ++x) {
        for (std::int16_t y = 1; y <= 8; ++y) {
            if (CountReverse(x, y, side, other) == 0)
                continue;
            const Grid saved = gintBoard;
            PutStoneQuiet(x, y, side, other);
            leaves += perft(depth - 1, other);
            gintBoard = saved;
        }
    }
    return leaves;
}

TEST_F(Rules, MoveTreeOfTheNormalBoardHasTheKnownSizes)
{
    const std::uint64_t expected[] = {1, 4, 12, 56, 244, 1396, 8200};
    for (int depth = 0; depth <= 6; ++depth)
        EXPECT_EQ(perft(depth, 1), expected[depth]) << "depth " << depth;
}

} // namespace
