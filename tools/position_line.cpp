// SPDX-License-Identifier: MIT
#include "position_line.h"

#include "calc.h"

#include <charconv>

// Reads a position from a line, writes a grid as text and finds the move for a position. Text goes
// along x within each y, in both directions, so the squares SquaresText writes can be read back.
// ParsePositionLine works on a local copy and assigns `out` last, so a rejected line leaves the
// caller's position as it was.
bool ParsePositionLine(std::string_view line, PositionLine &out, std::string &error)
{
    if (line.size() < 64) {
        error = "expected 64 squares, found " + std::to_string(line.size()) + " characters";
        return false;
    }
    PositionLine p;
    // The loop below sets only squares 1..8, so the border around them must already be wall.
    for (auto &column : p.grid)
        column.fill(kWall);
    for (int i = 0; i < 64; ++i) {
        std::int16_t value;
        switch (line[static_cast<std::size_t>(i)]) {
        case '.':
            value = kEmpty;
            break;
        case 'R':
            value = 1;
            break;
        case 'W':
            value = 2;
            break;
        case '#':
            value = kWall;
            break;
        default:
            error = "square " + std::to_string(i + 1) + " is '"
                + std::string(1, line[static_cast<std::size_t>(i)]) + "', not one of . R W #";
            return false;
        }
        // Character 10 goes to x = 3, y = 2.
        p.grid[static_cast<std::size_t>(i % 8 + 1)][static_cast<std::size_t>(i / 8 + 1)] = value;
    }
    const std::string_view rest = line.substr(64);
    // The shortest valid rest is four characters, such as " R 3"; testing the size first keeps the
    // indexing in range.
    if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') {
        error = "expected the squares, a space, R or W, a space and a level";
        return false;
    }
    if (rest[1] == 'R') {
        p.side = 1;
    } else if (rest[1] == 'W') {
        p.side = 2;
    } else {
        error = "the side to move is '" + std::string(1, rest[1]) + "', not R or W";
        return false;
    }
    const std::string_view level = rest.substr(3);
    const auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), p.level);
    // The number must use up the rest of the line, so "3x" and "3 " are refused, and an
    // overflowing one sets `ec`.
    if (ec != std::errc {} || end != level.data() + level.size() || p.level < 0
        || p.level > engine::kMasterLevel) {
        error = "the level is '" + std::string(level) + "', not one of 0.."
            + std::to_string(engine::kMasterLevel);
        return false;
    }
    out = p;
    return true;
}

std::string SquaresText(const Grid &grid)
{
    std::string text;
    for (int y = 1; y <= 8; ++y) {
        for (int x = 1; x <= 8; ++x) {
            const int v = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            text += v == 1 ? 'R' : v == 2 ? 'W' : v == kEmpty ? '.' : '#';
        }
    }
    return text;
}

engine::Choice AnswerPosition(const PositionLine &position)
{
    if (position.level > 0)
        return engine::ChooseMove(position.grid, position.side, position.level);
    const Grid saved = gintBoard;
    gintBoard = position.grid;
    std::int16_t x = 0;
    std::int16_t y = 0;
    CalcNextMove(x, y, position.side, static_cast<std::int16_t>(3 - position.side));
    gintBoard = saved;
    engine::Choice c;
    // x still 0 means no square was chosen, and the Choice keeps its defaults. Otherwise gintScore
    // holds the chooser's score for the square.
    if (x != 0) {
        c.cell = CellIndex(x, y);
        c.score = gintScore[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }
    return c;
}
