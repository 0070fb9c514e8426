// SPDX-License-Identifier: MIT
// The texts of the turn, pass and result displays (UTF-8).
#pragma once

#include <cstdint>
#include <string>

std::string SideName(std::int16_t side); // "先手(赤)" for 1, otherwise "後手(白)"
std::string TurnText(std::int16_t side); // empty for 0
std::string PassText(std::int16_t side);
std::string ResultText(int red, int white);
// A stone placed at (x, y) that turned `turned` stones: "先手(赤)が 3 の 4 に置き、1個返しました．"
std::string MoveText(std::int16_t side, std::int16_t x, std::int16_t y, int turned);
// Said of the additions: the number of cells where the side to move may play, "置ける場所は
// 4 か所です．"; a take-back of `moves` moves; the hint's square.
std::string MoveCountText(int count);
std::string TakeBackText(int moves);
std::string HintText(std::int16_t x, std::int16_t y);

inline constexpr const char *kIllegalMoveText = "入力箇所が不適切です．";
