// SPDX-License-Identifier: MIT
// How close the pauses come to what they ask for: WaitTime's overshoot and the processor time
// it uses, and the real pauses of the computer's opening move on a board window (offscreen).
#include "opening_pauses.h"
#include "program_exit.h"
#include "wait_time.h"

#include <QApplication>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WaitFigures(double seconds, int runs)
{
    using Clock = std::chrono::steady_clock;
    double longest = 0, total = 0, cpu = 0;
    for (int i = 0; i < runs; ++i) {
        const double cpuBefore = CpuSeconds();
        const auto start = Clock::now();
        WaitTime(seconds);
        const double over = std::chrono::duration<double>(Clock::now() - start).count() - seconds;
        cpu += CpuSeconds() - cpuBefore;
        total += over;
        longest = std::max(longest, over);
    }
    std::printf("WaitTime(%.2f) x %d: overshoot mean %.3f ms, max %.3f ms; cpu %.3f ms a wait\n",
        seconds, runs, total / runs * 1e3, longest * 1e3, cpu / runs * 1e3);
}

} // namespace

int main(int argc, char *argv[])
{
    WaitFigures(0.2, 10);
    WaitFigures(0.02, 50);

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetExitHook([](int) {});
    frmBoard board(nullptr, LanPorts::anyFree());
    board.show();
    if (!QTest::qWaitForWindowExposed(&board)) {
        std::printf("bench_pauses: the board window was not shown\n");
        return 1;
    }
    const OpeningPauses pauses = TimeComputerOpening(board);
    if (!pauses.seen) {
        std::printf("bench_pauses: no computer stone with nine frames of a turned one\n");
        return 1;
    }
    double longestGap = 0;
    for (const double gap : pauses.frameGaps)
        longestGap = std::max(longestGap, gap);
    std::printf("computer opening: pause before the stone %.3f s (asks 0.5), before the "
                "reversal %.3f s (asks 0.52), longest frame gap %.1f ms (asks %.0f), "
                "whole command %.3f s\n",
        pauses.beforeMove, pauses.beforeReversal, longestGap * 1e3, kFrameSeconds * 1e3,
        pauses.total);
    SetExitHook({});
    return 0;
}
