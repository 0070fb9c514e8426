// SPDX-License-Identifier: MIT
// The board patterns, numbered from 1: their names and the squares they wall off.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct Square
{
    std::int16_t x;
    std::int16_t y;
};

struct BoardPattern
{
    std::string_view name; // UTF-8, as the menu and the LAN windows show it
    char mnemonic; // the menu item's keyboard letter
    std::span<const Square> walls; // in the order they are laid
};

namespace board_walls {
inline constexpr Square kCorners[] = {{1, 1}, {1, 8}, {8, 1}, {8, 8}};
inline constexpr Square kBesideCorners[]
    = {{1, 2}, {2, 1}, {1, 7}, {2, 8}, {7, 1}, {8, 2}, {7, 8}, {8, 7}};
inline constexpr Square kInsideCorners[] = {{2, 2}, {2, 7}, {7, 2}, {7, 7}};
} // namespace board_walls

inline constexpr std::array kBoardPatterns = {
    BoardPattern {"ﾉｰﾏﾙ", 'N', {}},
    BoardPattern {"ﾊﾞｯﾃﾝ", 'B', board_walls::kCorners},
    BoardPattern {"ｺﾒ", 'K', board_walls::kBesideCorners},
    BoardPattern {"ﾀﾝﾎﾞ", 'T', board_walls::kInsideCorners},
};

inline constexpr std::int16_t kPatternCount = static_cast<std::int16_t>(kBoardPatterns.size());

constexpr bool IsPattern(std::int16_t pattern)
{
    return pattern >= 1 && pattern <= kPatternCount;
}

// The pattern numbered 1..kPatternCount.
constexpr const BoardPattern &PatternOf(std::int16_t pattern)
{
    return kBoardPatterns[static_cast<std::size_t>(pattern - 1)];
}
