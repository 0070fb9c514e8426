// SPDX-License-Identifier: MIT
#include "levels.h"

#include <algorithm>

namespace engine {

SearchOptions LevelOptions(int level)
{
    SearchOptions o;
    switch (std::clamp(level, 1, kMasterLevel)) {
    case 1:
        o.depth = 2;
        o.exactFrom = 8;
        o.tableEntries = std::size_t {1} << 12;
        o.nodeBudget = 500'000;
        o.solveBudget = 2'000'000;
        break;
    case 2:
        o.depth = 4;
        o.exactFrom = 12;
        o.tableEntries = std::size_t {1} << 15;
        o.nodeBudget = 1'000'000;
        o.solveBudget = 5'000'000;
        break;
    case 3:
        o.depth = 6;
        o.exactFrom = 16;
        o.tableEntries = std::size_t {1} << 17;
        o.nodeBudget = 3'000'000;
        o.solveBudget = 20'000'000;
        break;
    default:
        o.depth = 11;
        o.exactFrom = 20;
        o.tableEntries = std::size_t {1} << 19;
        o.nodeBudget = 12'000'000;
        o.solveBudget = 90'000'000;
        break;
    }
    return o;
}

} // namespace engine
