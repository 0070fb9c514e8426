// SPDX-License-Identifier: MIT
// One position a line, as the command-line tools read and write it: 64 squares in cell-index
// order ('.' empty, 'R' red, 'W' white, '#' a wall), the side to move (R or W) and a level.
#pragma once

#include "board.h"
#include "engine.h"

#include <cstdint>
#include <string>
#include <string_view>

struct PositionLine
{
    Grid grid {};
    std::int16_t side = 1; // 1 red (first player), 2 white
    int level = 0; // 0 the original chooser, 1..engine::kMasterLevel the engine
};

// False with a reason in `error` when the line is not one position.
bool ParsePositionLine(std::string_view line, PositionLine &out, std::string &error);

// The 64 squares of a grid in cell-index order.
std::string SquaresText(const Grid &grid);

// The move at the line's level. Level 0 asks CalcNextMove (through gintBoard, so on one thread
// only); its score is the chooser's own score of the square.
engine::Choice AnswerPosition(const PositionLine &position);
