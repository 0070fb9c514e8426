// SPDX-License-Identifier: MIT
// The pause that paces moves and animation frames.
#pragma once

class WaitClock
{
public:
    virtual ~WaitClock() = default;
    // Returns once more than `seconds` have passed.
    virtual void waitFor(double seconds) = 0;
};

// Waits on the steady clock: no spinning, and midnight means nothing to it. The time goes to
// the board display's idleUntil (a window runs its events), or to sleep when none is set.
class SteadyWaitClock final : public WaitClock
{
public:
    void waitFor(double seconds) override;
};

void WaitTime(double seconds);
// nullptr restores the steady clock. Tests install a recording clock.
void SetWaitClock(WaitClock *clock);
