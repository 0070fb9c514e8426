// SPDX-License-Identifier: MIT
// The player types: who plays each side. The menu offers the first ones; a network match
// takes one of the last two.
#pragma once

#include "cls_player.h"

#include <array>
#include <cstdint>

struct PlayerType
{
    std::int16_t firstKind; // the kind of side 1
    std::int16_t secondKind; // the kind of side 2
};

inline constexpr std::array kPlayerTypes = {
    PlayerType {kHuman, kComputer}, // 1PLAY(先手)
    PlayerType {kComputer, kHuman}, // 1PLAY(後手)
    PlayerType {kHuman, kHuman}, // 2PLAY
    PlayerType {kHuman, kRemote}, // a network match, this computer moves first
    PlayerType {kRemote, kHuman}, // a network match, this computer moves second
};

inline constexpr std::int16_t kPlayerTypeCount = static_cast<std::int16_t>(kPlayerTypes.size());
// Types 1..kMenuPlayerTypeCount have a menu item; the ones after them are a network match's.
inline constexpr std::int16_t kMenuPlayerTypeCount = 3;
inline constexpr std::int16_t kMatchMovingFirst = 4;
inline constexpr std::int16_t kMatchMovingSecond = 5;

static_assert(
    kMatchMovingFirst == kMenuPlayerTypeCount + 1 && kMatchMovingSecond == kPlayerTypeCount);

// The match type of the side this computer plays (1 or 2).
constexpr std::int16_t MatchPlayerType(std::int16_t side)
{
    return static_cast<std::int16_t>(kMenuPlayerTypeCount + side);
}

// Any type past the menu's is a network match's.
constexpr bool IsMatchPlayerType(std::int16_t type)
{
    return type > kMenuPlayerTypeCount;
}
