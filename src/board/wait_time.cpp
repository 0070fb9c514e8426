// SPDX-License-Identifier: MIT
#include "wait_time.h"

#include "board_display.h"

#include <chrono>
#include <thread>

namespace {
SteadyWaitClock gSteadyClock;
WaitClock *gClock = &gSteadyClock;
} // namespace

void SteadyWaitClock::waitFor(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto wanted = std::chrono::duration<double>(seconds);
    // "More than" the requested time, so even a wait of 0 lets the clock advance.
    const auto deadline
        = start + std::chrono::duration_cast<Clock::duration>(wanted) + Clock::duration(1);
    for (auto now = start; now - start <= wanted; now = Clock::now()) {
        // The shown board spends the pause on its events; without one the thread sleeps.
        if (BoardDisplay *display = CurrentBoardDisplay())
            display->idleUntil(deadline);
        else
            std::this_thread::sleep_until(deadline);
    }
}

void WaitTime(double seconds)
{
    gClock->waitFor(seconds);
}

void SetWaitClock(WaitClock *clock)
{
    gClock = clock ? clock : &gSteadyClock;
}
