// SPDX-License-Identifier: MIT
// This computer's name on the LAN, read when the board window loads. The dispatcher reads it
// at every use; the challenge and letter windows show it.
#pragma once

#include <string>

inline std::string gstrCompName;
