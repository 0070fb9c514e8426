// SPDX-License-Identifier: MIT
// How long the event loop was held: the longest time between two ticks of a 5 ms timer.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class LoopProbe final : public QObject
{
public:
    LoopProbe()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            const qint64 now = mClock.nsecsElapsed();
            longestMs = std::max(longestMs, double(now - mLast) / 1e6);
            mLast = now;
        });
        mClock.start();
        mTimer.start(5);
    }
    // Starts a new measurement from now.
    void reset()
    {
        mLast = mClock.nsecsElapsed();
        longestMs = 0;
    }

    double longestMs = 0;

private:
    QElapsedTimer mClock;
    qint64 mLast = 0;
    QTimer mTimer;
};
