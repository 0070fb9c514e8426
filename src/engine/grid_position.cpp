// SPDX-License-Identifier: MIT
#include "grid_position.h"

namespace engine {

Position PositionFromGrid(const Grid &grid, std::int16_t side)
{
    Position p;
    const std::int16_t other = static_cast<std::int16_t>(3 - side);
    for (int x = 1; x <= 8; ++x) {
        for (int y = 1; y <= 8; ++y) {
            const Bits b = Bit((y - 1) * 8 + (x - 1));
            const std::int16_t v = grid[x][y];
            if (v == side)
                p.own |= b;
            else if (v == other)
                p.opp |= b;
            else if (v != kEmpty)
                p.walls |= b;
        }
    }
    return p;
}

} // namespace engine
