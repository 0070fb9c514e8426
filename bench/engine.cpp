// SPDX-License-Identifier: MIT
// The engine's figures in short: a match of the first two engine levels, and the master's exact
// solves of positions with 20 empty squares checked against a second solve. One thread, so the
// times are those of one core; the long runs are tekkoro-match's.
#include "match_report.h"

#include <cstdio>

int main()
{
    std::printf("engine: level 2 against level 1, 3 openings per pattern, both colours\n");
    RunMatch(2, 1, 3, 1);
    std::printf("engine: the master against the original chooser, 2 openings per pattern\n");
    RunMatch(4, 0, 2, 1);
    std::printf("engine: the master's solves at 20 empties, checked\n");
    return RunSolves(20, 8, true, 1);
}
