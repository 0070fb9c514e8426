// SPDX-License-Identifier: MIT
// The order in which the rules call the display and the clock.
#include "board.h"
#include "board_text.h"
#include "recording_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class DisplayOrder : public ::testing::Test
{
protected:
    void SetUp() override { SetBoardDisplay(&display); }
    void TearDown() override { SetBoardDisplay(nullptr); }
    Log log;
    RecordingDisplay display {log};
    RecordingClock clock {log};
};

std::string idx(int x, int y)
{
    return std::to_string((y - 1) * 8 + x);
}

TEST_F(DisplayOrder, InitBoardShowsClearsWallsAndPlacesStonesInOrder)
{
    InitBoard(3);
    Log expected;
    for (int i = 1; i <= kCellCount; ++i)
        expected.push_back("show " + std::to_string(i));
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            expected.push_back("draw " + idx(x, y) + " 0");
    for (auto [x, y] : {std::pair {1, 2}, {2, 1}, {1, 7}, {2, 8}, {7, 1}, {8, 2}, {7, 8}, {8, 7}})
        expected.push_back("hide " + idx(x, y));
    expected.push_back("draw " + idx(4, 5) + " 1");
    expected.push_back("draw " + idx(5, 4) + " 1");
    expected.push_back("draw " + idx(5, 5) + " 2");
    expected.push_back("draw " + idx(4, 4) + " 2");
    EXPECT_EQ(log, expected);
}

TEST_F(DisplayOrder, PutStoneDrawsWaitsThenTurnsNearestFirstDirectionByDirection)
{
    gintBoard = GridFromText({"R..R..R.", ".W.W.W..", "..WWW...", "RWW.WWWR", "..WWW...",
        ".W.W.W..", "R..R..R.", "........"});
    int yields = 0;
    display.onYield = [&] { ++yields; };
    PutStone(4, 5, 1, 2);
    Log expected = {"draw " + idx(4, 5) + " 1", "wait 0.500000"};
    // down-left, left, up-left, down, up, down-right, right, up-right; nearest first.
    const std::pair<int, int> order[] = {{3, 4}, {2, 3}, {3, 5}, {2, 5}, {3, 6}, {2, 7}, {4, 4},
        {4, 3}, {4, 6}, {4, 7}, {5, 4}, {6, 3}, {5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 7}};
    for (auto [x, y] : order)
        expected.push_back("turn " + idx(x, y) + " 1");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(yields, 1 + 17) << "every drawn stone and every reversal yields";
}

TEST_F(DisplayOrder, GridHoldsTheNewValueBeforeTheDisplayIsAsked)
{
    InitBoard(1);
    std::int16_t seen = -9;
    display.onYield = [&] { seen = gintBoard[3][4]; };
    log.clear();
    TurnStone(3, 4, 2);
    EXPECT_EQ(seen, 2);
    SetStone(3, 4, kWall);
    EXPECT_EQ(gintBoard[3][4], kWall);
    EXPECT_EQ(log.back(), "draw " + idx(3, 4) + " -1") << "the display decides what -1 shows";
}

TEST_F(DisplayOrder, PutStoneQuietNeverTouchesTheDisplayOrTheClock)
{
    InitBoard(1);
    log.clear();
    PutStoneQuiet(3, 4, 1, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(gintBoard[4][4], 1);
}

} // namespace
