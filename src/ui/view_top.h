// SPDX-License-Identifier: MIT
#pragma once

// Whether the board window is kept above all other windows; true after load. The version
// window follows it.
extern bool gblnViewTop;
