// SPDX-License-Identifier: MIT
#include "board.h"

#include "board_display.h"
#include "board_patterns.h"
#include "wait_time.h"

Grid gintBoard {};

namespace {

void layWalls(std::span<const Square> walls)
{
    for (const Square &s : walls) {
        gintBoard[s.x][s.y] = kWall;
        if (BoardDisplay *display = CurrentBoardDisplay())
            display->hideCell(CellIndex(s.x, s.y));
    }
}

// Length of the run of `other` stones from (x, y) in direction (dx, dy) that a `side` stone
// closes; 0 when the run ends on an empty square or a wall. The ring stops every walk.
std::int16_t closedRun(
    std::int16_t x, std::int16_t y, int dx, int dy, std::int16_t side, std::int16_t other)
{
    std::int16_t run = 0;
    int i = x + dx;
    int j = y + dy;
    while (gintBoard[i][j] == other) {
        ++run;
        i += dx;
        j += dy;
    }
    return gintBoard[i][j] == side ? run : std::int16_t {0};
}

// Directions in the order i = x-1..x+1 (outer), j = y-1..y+1 (inner).
template<typename Visit>
void forEachDirection(Visit visit)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                visit(dx, dy);
}

template<typename Turn>
void reverseRuns(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other, Turn turn)
{
    forEachDirection([&](int dx, int dy) {
        if (gintBoard[x + dx][y + dy] != other || closedRun(x, y, dx, dy, side, other) == 0)
            return;
        for (int i = x + dx, j = y + dy; gintBoard[i][j] != side; i += dx, j += dy)
            turn(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j));
    });
}

} // namespace

std::int16_t CellIndex(std::int16_t x, std::int16_t y)
{
    std::int16_t index = 0;
    ConvertPos(x, y, index, 1);
    return index;
}

void ConvertPos(std::int16_t &x, std::int16_t &y, std::int16_t &index, std::int16_t mode)
{
    if (mode == 1) {
        index = static_cast<std::int16_t>((y - 1) * 8 + x);
    } else if (mode == 2) {
        x = static_cast<std::int16_t>(index % 8 == 0 ? 8 : index % 8);
        y = static_cast<std::int16_t>(index / 8 + (index % 8 != 0 ? 1 : 0));
    }
}

void InitBoard(std::int16_t pattern)
{
    if (BoardDisplay *display = CurrentBoardDisplay()) {
        for (std::int16_t index = 1; index <= kCellCount; ++index)
            display->showCell(index);
    }
    for (std::int16_t x = 1; x <= 8; ++x)
        for (std::int16_t y = 1; y <= 8; ++y)
            SetStone(x, y, kEmpty);
    for (int x = 0; x <= 9; ++x)
        gintBoard[x][0] = kWall;
    for (int x = 0; x <= 9; ++x)
        gintBoard[x][9] = kWall;
    for (int y = 0; y <= 9; ++y)
        gintBoard[0][y] = kWall;
    for (int y = 0; y <= 9; ++y)
        gintBoard[9][y] = kWall;
    // Any other number lays the board without walls, like the first pattern.
    if (IsPattern(pattern))
        layWalls(PatternOf(pattern).walls);
    SetStone(4, 5, 1);
    SetStone(5, 4, 1);
    SetStone(5, 5, 2);
    SetStone(4, 4, 2);
}

std::int16_t CountReverse(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other)
{
    if (gintBoard[x][y] != kEmpty)
        return 0;
    std::int16_t count = 0;
    forEachDirection([&](int dx, int dy) {
        if (gintBoard[x + dx][y + dy] == other)
            count = static_cast<std::int16_t>(count + closedRun(x, y, dx, dy, side, other));
    });
    return count;
}

void PutStone(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other)
{
    SetStone(x, y, side);
    WaitTime(0.5);
    reverseRuns(
        x, y, side, other, [side](std::int16_t i, std::int16_t j) { TurnStone(i, j, side); });
}

void PutStoneQuiet(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other)
{
    gintBoard[x][y] = side;
    reverseRuns(
        x, y, side, other, [side](std::int16_t i, std::int16_t j) { gintBoard[i][j] = side; });
}

std::int16_t CheckGameState(std::int16_t side, std::int16_t other)
{
    auto canMove = [](std::int16_t s, std::int16_t o) {
        for (std::int16_t x = 1; x <= 8; ++x)
            for (std::int16_t y = 1; y <= 8; ++y)
                if (CountReverse(x, y, s, o) != 0)
                    return true;
        return false;
    };
    if (canMove(side, other))
        return 1;
    if (canMove(other, side))
        return 0;
    return -1;
}

void SetStone(std::int16_t x, std::int16_t y, std::int16_t value)
{
    gintBoard[x][y] = value;
    if (BoardDisplay *display = CurrentBoardDisplay()) {
        display->drawCell(CellIndex(x, y), value);
        display->yieldEvents();
    }
}

void TurnStone(std::int16_t x, std::int16_t y, std::int16_t side)
{
    gintBoard[x][y] = side;
    if (BoardDisplay *display = CurrentBoardDisplay()) {
        display->animateReversal(CellIndex(x, y), side);
        display->yieldEvents();
    }
}
