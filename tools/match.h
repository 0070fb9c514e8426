// SPDX-License-Identifier: MIT
// Games between two levels from a fixed set of openings, and positions to solve.
#pragma once

#include "board.h"

#include <cstdint>
#include <vector>

struct Opening
{
    std::int16_t pattern = 1;
    Grid grid {};
    std::int16_t side = 1; // to move
};

// `count` different positions a few plies (4 to 8) into a game on the pattern, the same ones
// every run; each leaves the side to move a move.
std::vector<Opening> MakeOpenings(std::int16_t pattern, int count);

struct GameRecord
{
    int redLevel = 0;
    int whiteLevel = 0;
    int redMinusWhite = 0; // at the end; empty squares count for nobody
    // Moves an engine level made from its solving point on whose score is not exact (a spent
    // budget).
    int inexactSolves = 0;
    // Seconds per move, by the colour that made it.
    std::vector<double> redTimes;
    std::vector<double> whiteTimes;
};

// Plays the opening out; level 0 moves through CalcNextMove (serialised, it uses gintBoard).
GameRecord PlayGame(const Opening &opening, int redLevel, int whiteLevel);

// Positions with `empties` empty squares and a move for the side to move, reached by level-2
// play from the openings of every pattern in turn.
std::vector<Opening> MakeSolvePositions(int empties, int count);
