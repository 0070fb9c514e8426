// SPDX-License-Identifier: MIT
// What each level of the engine searches.
#pragma once

#include "engine.h"
#include "search.h"

namespace engine {

// Depths and budgets only, never the clock, so a level always answers the same position alike.
SearchOptions LevelOptions(int level);

} // namespace engine
