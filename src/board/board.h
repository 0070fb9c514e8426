// SPDX-License-Identifier: MIT
// The grid and the rules of a move (the patterns are in board_patterns.h).
#pragma once

#include <array>
#include <cstdint>

// gintBoard[x][y], x and y 0..9; the outer ring is always a wall.
using Grid = std::array<std::array<std::int16_t, 10>, 10>;

inline constexpr std::int16_t kWall = -1;
inline constexpr std::int16_t kEmpty = 0;

// The playable squares' cell indices run 1..kCellCount.
inline constexpr std::int16_t kCellCount = 64;

extern Grid gintBoard;

void InitBoard(std::int16_t pattern);
std::int16_t CountReverse(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other);
void PutStone(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other);
void PutStoneQuiet(std::int16_t x, std::int16_t y, std::int16_t side, std::int16_t other);
// 1: side can move; 0: only other can; -1: neither (game over).
std::int16_t CheckGameState(std::int16_t side, std::int16_t other);
// mode 1: square -> index; mode 2: index -> square; other modes change nothing.
void ConvertPos(std::int16_t &x, std::int16_t &y, std::int16_t &index, std::int16_t mode);
void SetStone(std::int16_t x, std::int16_t y, std::int16_t value);
void TurnStone(std::int16_t x, std::int16_t y, std::int16_t side);

// Convenience over ConvertPos for callers that do not need in/out arguments.
std::int16_t CellIndex(std::int16_t x, std::int16_t y);
