// SPDX-License-Identifier: MIT
#include "board_display.h"

#include <thread>

namespace {
BoardDisplay *gDisplay = nullptr;
}

void SetBoardDisplay(BoardDisplay *display)
{
    gDisplay = display;
}

BoardDisplay *CurrentBoardDisplay()
{
    return gDisplay;
}

void BoardDisplay::idleUntil(std::chrono::steady_clock::time_point deadline)
{
    std::this_thread::sleep_until(deadline);
}
