// SPDX-License-Identifier: MIT
#pragma once

#include "board_patterns.h"

#include <QString>

// The name of a board pattern (1..kPatternCount) as the windows show it.
inline QString PatternName(std::int16_t pattern)
{
    const std::string_view name = PatternOf(pattern).name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}
