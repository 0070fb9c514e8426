// SPDX-License-Identifier: MIT
// A game controller wired to recording fakes, in the state the board window leaves after load.
#pragma once

#include "board.h"
#include "board_patterns.h"
#include "cls_player.h"
#include "game_controller.h"
#include "player_types.h"
#include "recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gclsPlayer = clsPlayer {};
        gintPlayerKind = {};
        SetBoardDisplay(&display);
        controller.Menu_Setting_Player_Type_Click(1);
        controller.Menu_Setting_Pattern_Type_Click(1);
        view.setCellsEnabled(false);
        log.clear();
    }
    void TearDown() override { SetBoardDisplay(nullptr); }

    static std::vector<std::int16_t> legalIndices(std::int16_t side)
    {
        std::vector<std::int16_t> moves;
        for (std::int16_t index = 1; index <= kCellCount; ++index) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            std::int16_t i = index;
            ConvertPos(x, y, i, 2);
            if (CountReverse(x, y, side, side == 1 ? 2 : 1) > 0)
                moves.push_back(index);
        }
        return moves;
    }

    int count(const std::string &line) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    void expectStopped()
    {
        EXPECT_EQ(view.status, "");
        EXPECT_FALSE(view.cellsEnabled);
        EXPECT_FALSE(view.busyPointer);
        EXPECT_TRUE(view.isEnabled(MenuItem::Menu_File_Start));
        EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Stop));
        EXPECT_TRUE(view.isEnabled(MenuItem::Menu_File_Challenge));
        for (std::int16_t i = 1; i <= kMenuPlayerTypeCount; ++i)
            EXPECT_TRUE(view.isEnabled(MenuItem::Menu_Setting_Player_Type, i));
        for (std::int16_t i = 1; i <= kPatternCount; ++i)
            EXPECT_TRUE(view.isEnabled(MenuItem::Menu_Setting_Pattern_Type, i));
        EXPECT_FALSE(controller.busy());
    }

    void expectPlayingMenus()
    {
        EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Start));
        EXPECT_TRUE(view.isEnabled(MenuItem::Menu_File_Stop));
        EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Challenge));
        for (std::int16_t i = 1; i <= kMenuPlayerTypeCount; ++i)
            EXPECT_FALSE(view.isEnabled(MenuItem::Menu_Setting_Player_Type, i));
        for (std::int16_t i = 1; i <= kPatternCount; ++i)
            EXPECT_FALSE(view.isEnabled(MenuItem::Menu_Setting_Pattern_Type, i));
    }

    Log log;
    RecordingDisplay display {log};
    RecordingClock clock {log};
    RecordingView view {log};
    GameController controller {view};
};
