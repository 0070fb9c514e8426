// SPDX-License-Identifier: MIT
// A second exact solver to hold the engine's against: plain negamax with alpha-beta and the
// moves sorted by the replies they leave, nothing more (no table, no null windows, no stability
// or parity, no special last squares). Only the move generator is shared, and perft pins that.
#pragma once

#include "bitboard.h"

#include <cstdint>

struct PlainSolveResult
{
    int square = -1; // a best move, -1 for a pass
    int score = 0; // final disc difference for the side to move
    std::uint64_t nodes = 0;
};

PlainSolveResult PlainSolve(const engine::Position &p);
