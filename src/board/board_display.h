// SPDX-License-Identifier: MIT
// What the rules ask of whoever shows the board. The rules never touch a widget.
#pragma once

#include <chrono>
#include <cstdint>

class BoardDisplay
{
public:
    virtual ~BoardDisplay() = default;

    virtual void showCell(std::int16_t index) = 0;
    virtual void hideCell(std::int16_t index) = 0;
    // value 0 empty, 1 or 2 a stone; any other value draws nothing.
    virtual void drawCell(std::int16_t index, std::int16_t value) = 0;
    // Plays the reversal frames of a cell, ending on the picture of side.
    virtual void animateReversal(std::int16_t index, std::int16_t side) = 0;
    // Lets pending window events run (repaints, menu commands, datagrams).
    virtual void yieldEvents() = 0;
    // Spends a pause of WaitTime until `deadline` (or a little before: the wait asks again).
    // A window lets its events run meanwhile, so it paints and its link reads; the input lock
    // stays as it is. Without that the thread just sleeps.
    virtual void idleUntil(std::chrono::steady_clock::time_point deadline);
};

// nullptr (the default) makes every display call a no-op.
void SetBoardDisplay(BoardDisplay *display);
BoardDisplay *CurrentBoardDisplay();
