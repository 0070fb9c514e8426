// SPDX-License-Identifier: MIT
#include "wait_time.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>

namespace {

// Times this thread gave up the processor of its own accord (a sleep does; a spin never).
long VoluntarySwitches()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(WaitTime, SleepsAtLeastTheRequestedTimeWithoutSpinning)
{
    using Clock = std::chrono::steady_clock;
    const long switchesBefore = VoluntarySwitches();
    const auto start = Clock::now();
    WaitTime(0.2);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(elapsed, 0.2);
    EXPECT_GE(VoluntarySwitches() - switchesBefore, 1) << "the wait must sleep, not spin";
}

TEST(WaitTime, ZeroStillLetsTheClockAdvance)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    WaitTime(0);
    EXPECT_GT(Clock::now(), start);
}

TEST(WaitTime, GoesThroughTheInstalledClock)
{
    struct Recorder : WaitClock
    {
        double total = 0;
        void waitFor(double seconds) override { total += seconds; }
    } recorder;
    SetWaitClock(&recorder);
    WaitTime(0.5);
    WaitTime(0.25);
    SetWaitClock(nullptr);
    EXPECT_DOUBLE_EQ(recorder.total, 0.75);
}

} // namespace
