// SPDX-License-Identifier: MIT
#include "board_patterns.h"
#include "board_text.h"
#include "calc.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Square
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const Square &) const = default;
};

Square choose(std::int16_t side)
{
    Square s;
    CalcNextMove(s.x, s.y, side, side == 1 ? 2 : 1);
    return s;
}

TEST(CalcNextMove, OpeningMovesScoreWeightPlusOneAndTheFirstInScanOrderWins)
{
    InitBoard(1);
    EXPECT_EQ(choose(1), (Square {3, 4}));
    for (auto [x, y] : {std::pair {3, 4}, {4, 3}, {5, 6}, {6, 5}})
        EXPECT_EQ(gintScore[x][y], 17) << x << "," << y;
    EXPECT_EQ(gintScore[1][1], 0) << "squares that are no move score 0";
}

TEST(CalcNextMove, SecondMoveAfterThreeFour)
{
    InitBoard(1);
    PutStoneQuiet(3, 4, 1, 2);
    EXPECT_EQ(choose(2), (Square {3, 3}));
    EXPECT_EQ(gintScore[3][3], 19);
    EXPECT_EQ(gintScore[3][5], 17);
    EXPECT_EQ(gintScore[5][3], 17);
}

TEST(CalcNextMove, NoMoveGivesZeroZeroAndLeavesTheGrid)
{
    gintBoard = GridFromText({"........", "........", "........", "...RR...", "...RR...",
        "........", "........", "........"});
    const Grid before = gintBoard;
    EXPECT_EQ(choose(2), (Square {0, 0}));
    EXPECT_EQ(gintBoard, before);
}

TEST(CalcNextMove, EdgeAndCornerBonuses)
{
    gintBoard = GridFromText({"........", "........", "....R...", "...W....", "........",
        "R.......", "W.......", ".WWR...."});
    // (1,1) closes one stone upward and two to the right; (3,4) closes (4,5).
    EXPECT_EQ(choose(1), (Square {1, 1}));
    EXPECT_EQ(gintScore[1][1], 20 + 3 + 10) << "a corner gets both edge bonuses";
    EXPECT_EQ(gintScore[3][4], 16 + 1) << "an inner square gets none";

    gintBoard = GridFromText({"........", "........", "........", "........", "........",
        "........", "........", "R.WR...."});
    choose(1);
    EXPECT_EQ(gintScore[2][1], 10 + 1 + 5) << "an edge square beside a corner gets one bonus";
}

TEST(CalcNextMove, MoveThatLeavesACornerToTheOpponentLosesNine)
{
    // White could already answer on (1,1). (4,1) closes that run, (3,5) does not.
    gintBoard = GridFromText({"........", "........", "........", "...WR...", "........",
        "........", "........", ".RW....."});
    EXPECT_EQ(choose(1), (Square {4, 1}));
    EXPECT_EQ(gintScore[4][1], 14 + 1 + 5);
    EXPECT_EQ(gintScore[3][5], 16 + 1 - 9);
}

// The position mirrored left to right and/or top to bottom.
Grid Mirrored(const Grid &grid, bool flipX, bool flipY)
{
    Grid mirrored {};
    for (int x = 0; x <= 9; ++x)
        for (int y = 0; y <= 9; ++y)
            mirrored[flipX ? 9 - x : x][flipY ? 9 - y : y] = grid[x][y];
    return mirrored;
}

// Red has two moves. (2,1) closes (2,2) and scores 10 + 1 + 5 = 16, but then white could
// answer on the corner (1,1) through (2,1) to (3,1): 16 - 9 = 7. (3,7) closes (4,7) and
// scores 12 + 1 = 13. Mirrored, the same holds for each of the other three corners, as all
// four squares of each pair weigh the same.
TEST(CalcNextMove, LookAheadGuardsEveryCorner)
{
    const Grid position = GridFromText({"........", "...WR...", "........", "........", "........",
        ".R......", ".W......", "..W....."});
    struct Case
    {
        const char *corner;
        bool flipX, flipY;
    };
    for (const Case c : {Case {"(1,1)", false, false}, Case {"(8,1)", true, false},
             Case {"(1,8)", false, true}, Case {"(8,8)", true, true}}) {
        gintBoard = Mirrored(position, c.flipX, c.flipY);
        const auto mx = [&](std::int16_t x) { return c.flipX ? std::int16_t(9 - x) : x; };
        const auto my = [&](std::int16_t y) { return c.flipY ? std::int16_t(9 - y) : y; };
        EXPECT_EQ(choose(1), (Square {mx(3), my(7)})) << c.corner;
        EXPECT_EQ(gintScore[mx(2)][my(1)], 7) << c.corner;
        EXPECT_EQ(gintScore[mx(3)][my(7)], 13) << c.corner;
    }
}

// Scores worked out by hand: weight + stones reversed + edge bonus - 9 for an opened corner.
TEST(CalcNextMove, HandComputedScores)
{
    struct Score
    {
        std::int16_t x, y, score;
    };
    struct Case
    {
        const char *name;
        const char *rows[8];
        Square chosen;
        std::vector<Score> scores;
    };
    const Case cases[] = {
        {"walled corners cost nothing: (2,1) keeps 16",
            {"#......#", "...WR...", "........", "........", "........", ".R......", ".W......",
                "#.W....#"},
            {2, 1}, {{2, 1, 16}, {3, 7, 13}}},
        {"the square inside a corner weighs 10, below (3,6) at 18",
            {"........", "........", "...WR...", "........", "...R....", "..W.....", "........",
                "........"},
            {3, 6}, {{2, 2, 11}, {3, 6, 19}}},
        {"(1,7) weighs 14 and gets 5 for the edge",
            {"........", ".WR.....", "........", "........", "........", "........", "........",
                "......WR"},
            {1, 7}, {{1, 7, 14 + 1 + 5}, {6, 1, 14 + 1 + 5}}},
    };
    for (const Case &c : cases) {
        gintBoard = GridFromText(c.rows);
        EXPECT_EQ(choose(1), c.chosen) << c.name;
        for (const Score &s : c.scores)
            EXPECT_EQ(gintScore[s.x][s.y], s.score) << c.name << " at " << s.x << "," << s.y;
    }
}

TEST(CalcNextMove, TieGoesToSmallerXThenSmallerY)
{
    // (3,6) and (6,6) both weigh 18 and close one stone.
    gintBoard = GridFromText({"........", "........", "........", "...W.W..", "....RR..",
        "........", "........", "........"});
    EXPECT_EQ(choose(1), (Square {3, 6}));
    EXPECT_EQ(gintScore[3][6], 19);
    EXPECT_EQ(gintScore[6][6], 19);

    // (1,3) and (1,5): same column, same score.
    gintBoard = GridFromText({"........", "........", "........", ".WR.....", "........",
        ".WR.....", "........", "........"});
    EXPECT_EQ(choose(1), (Square {1, 3}));
    EXPECT_EQ(gintScore[1][3], 14 + 1 + 5);
    EXPECT_EQ(gintScore[1][5], 14 + 1 + 5);
}

TEST(InitScore, OnlyOneSquareBesideACornerWeighsFourteen)
{
    InitScore();
    EXPECT_EQ(gintScore[1][7], 14);
    for (auto [x, y] : {std::pair {8, 7}, {1, 2}, {2, 1}, {7, 1}, {8, 2}, {2, 8}, {7, 8}})
        EXPECT_EQ(gintScore[x][y], 10) << x << "," << y;
    for (auto [x, y] : {std::pair {1, 1}, {1, 8}, {8, 1}, {8, 8}})
        EXPECT_EQ(gintScore[x][y], 20);
}

TEST(CopyBoard, CopiesAllHundredCells)
{
    Grid a {};
    for (int x = 0; x <= 9; ++x)
        for (int y = 0; y <= 9; ++y)
            a[x][y] = static_cast<std::int16_t>(x * 10 + y);
    Grid b {};
    CopyBoard(a, b);
    EXPECT_EQ(a, b);
}

// Over many random positions of every pattern the choice is legal whenever a move exists,
// and the grid is cell for cell what it was.
TEST(CalcNextMove, PropertyLegalAndGridUnchangedOverRandomGames)
{
    std::mt19937 random(12345);
    int positions = 0;
    for (int game = 0; game < 200; ++game) {
        InitBoard(static_cast<std::int16_t>(1 + game % kPatternCount));
        std::int16_t side = 1;
        for (int ply = 0; ply < 70; ++ply) {
            const std::int16_t other = side == 1 ? 2 : 1;
            const Grid before = gintBoard;
            const Square s = choose(side);
            ASSERT_EQ(gintBoard, before);
            ++positions;
            std::vector<Square> moves;
            for (std::int16_t x = 1; x <= 8; ++x)
                for (std::int16_t y = 1; y <= 8; ++y)
                    if (CountReverse(x, y, side, other) > 0)
                        moves.push_back({x, y});
            if (moves.empty()) {
                ASSERT_EQ(s, Square {});
                if (CheckGameState(other, side) == -1)
                    break;
                side = other;
                continue;
            }
            ASSERT_GT(CountReverse(s.x, s.y, side, other), 0);
            const Square m = moves[random() % moves.size()];
            PutStoneQuiet(m.x, m.y, side, other);
            side = other;
        }
    }
    EXPECT_GT(positions, 5000);
}

} // namespace
