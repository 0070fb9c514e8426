// SPDX-License-Identifier: MIT
// The engine's figures in short: short matches, the master's exact solves of positions with 20
// empty squares checked against a plain second solver, and how soon a cancelled search answers.
// One thread, so the times are those of one core; the long runs are tekkoro-match's.
#include "engine.h"
#include "match.h"
#include "match_report.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The master on positions it thinks long about: cancelled after 50 ms, the time to its answer.
void CancelLatency()
{
    std::vector<double> latencies;
    for (const Opening &o : MakeSolvePositions(22, 8)) {
        std::atomic<bool> cancel {false};
        std::chrono::steady_clock::time_point asked;
        std::thread worker(
            [&] { engine::ChooseMove(o.grid, o.side, engine::kMasterLevel, &cancel); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        asked = std::chrono::steady_clock::now();
        cancel = true;
        worker.join();
        latencies.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                .count());
    }
    if (latencies.empty()) {
        std::printf("engine: cancel: every search ended within 50 ms, nothing measured\n");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("engine: cancel to answer over %zu master searches: median %.3f ms, max %.3f ms\n",
        latencies.size(), latencies[latencies.size() / 2], latencies.back());
}

} // namespace

int main()
{
    std::printf("engine: level 2 against level 1, 3 openings per pattern, both colours\n");
    RunMatch(2, 1, 3, 1);
    std::printf("engine: the master against the original chooser, 2 openings per pattern\n");
    RunMatch(4, 0, 2, 1);
    CancelLatency();
    std::printf("engine: the master's solves at 20 empties, checked\n");
    return RunSolves(20, 8, true, 1);
}
