// SPDX-License-Identifier: MIT
// A recording stand-in for the board display: every call becomes one line in a shared log.
#pragma once

#include "board_display.h"
#include "recording_clock.h"

#include <functional>
#include <string>

class RecordingDisplay final : public BoardDisplay
{
public:
    explicit RecordingDisplay(Log &log) : mLog(log) { }
    void showCell(std::int16_t index) override { mLog.push_back("show " + std::to_string(index)); }
    void hideCell(std::int16_t index) override { mLog.push_back("hide " + std::to_string(index)); }
    void drawCell(std::int16_t index, std::int16_t value) override
    {
        mLog.push_back("draw " + std::to_string(index) + " " + std::to_string(value));
    }
    void animateReversal(std::int16_t index, std::int16_t side) override
    {
        mLog.push_back("turn " + std::to_string(index) + " " + std::to_string(side));
    }
    void yieldEvents() override
    {
        if (onYield)
            onYield();
    }

    // Runs at every yield: stands for window events that arrive in the middle of a move.
    std::function<void()> onYield;

private:
    Log &mLog;
};
