// SPDX-License-Identifier: MIT
#include "game_texts.h"

#include <cstdio>
#include <string>

namespace {

// Right-aligned in two places, like the format "@@".
std::string twoPlaces(int count)
{
    char text[16];
    std::snprintf(text, sizeof text, "%2d", count);
    return text;
}

} // namespace

std::string SideName(std::int16_t side)
{
    return side == 1 ? "先手(赤)" : "後手(白)";
}

std::string TurnText(std::int16_t side)
{
    return side == 0 ? std::string() : SideName(side) + "の番です．";
}

std::string PassText(std::int16_t side)
{
    return SideName(side) + "が手詰まりです．";
}

std::string MoveText(std::int16_t side, std::int16_t x, std::int16_t y, int turned)
{
    // The place as the cells are named, "3 の 4".
    return SideName(side) + "が " + std::to_string(x) + " の " + std::to_string(y) + " に置き、"
        + std::to_string(turned) + "個返しました．";
}

std::string ResultText(int red, int white)
{
    const char *verdict = red > white ? "先手(赤)の勝利です．"
        : red < white                 ? "後手(白)の勝利です．"
                                      : "引き分けです．";
    return std::string("*** ゲーム終了 ***\r\r結果\r先手(赤)：") + twoPlaces(red)
        + "個．\r後手(白)：" + twoPlaces(white) + "個．\r\r" + verdict;
}

std::string MoveCountText(int count)
{
    return "置ける場所は " + std::to_string(count) + " か所です．";
}

std::string TakeBackText(int moves)
{
    return "待ったで " + std::to_string(moves) + " 手戻しました．";
}

std::string HintText(std::int16_t x, std::int16_t y)
{
    return "ヒントは " + std::to_string(x) + " の " + std::to_string(y) + " です．";
}
