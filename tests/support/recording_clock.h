// SPDX-License-Identifier: MIT
// A clock that returns at once and records every wait. It is the installed clock for its own
// lifetime, so no test leaves it behind, whether it passes or fails.
#pragma once

#include "wait_time.h"

#include <functional>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

class RecordingClock final : public WaitClock
{
public:
    RecordingClock() { SetWaitClock(this); }
    // Also writes each wait to `log` as "wait <seconds>".
    explicit RecordingClock(Log &log) : RecordingClock() { mLog = &log; }
    ~RecordingClock() override { SetWaitClock(nullptr); }
    RecordingClock(const RecordingClock &) = delete;
    RecordingClock &operator=(const RecordingClock &) = delete;

    void waitFor(double seconds) override
    {
        waits.push_back(seconds);
        if (mLog)
            mLog->push_back("wait " + std::to_string(seconds));
        if (onWait)
            onWait(seconds);
    }

    std::vector<double> waits;
    std::function<void(double)> onWait;

private:
    Log *mLog = nullptr;
};
