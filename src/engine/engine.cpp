// SPDX-License-Identifier: MIT
#include "engine.h"

#include "grid_position.h"
#include "levels.h"

namespace engine {

Choice ChooseMove(const Grid &grid, std::int16_t side, int level, const std::atomic<bool> *cancel)
{
    const SearchResult r = Search(PositionFromGrid(grid, side), LevelOptions(level), cancel);
    Choice c;
    c.cell = r.square < 0 ? std::int16_t {0} : CellOfSquare(r.square);
    c.score = r.score;
    c.exact = r.exact;
    return c;
}

} // namespace engine
