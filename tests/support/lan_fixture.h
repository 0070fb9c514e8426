// SPDX-License-Identifier: MIT
// Three computers on the pretend network, and a snapshot of everything a datagram can change.
#pragma once

#include "lan_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Session : public ::testing::Test
{
public:
    Lan lan;
    Computer &alpha = lan.add("ALPHA", "10.0.0.1");
    Computer &bravo = lan.add("BRAVO", "10.0.0.2");
    Computer &charlie = lan.add("CHARLIE", "10.0.0.3");

    // What changes when a datagram is acted on, in one comparable value.
    struct Trace
    {
        std::vector<std::string> sent;
        std::vector<std::string> windows;
        Log game;
        std::string opponent;
        std::int16_t playerType;
        std::int16_t pattern;
        bool operator==(const Trace &) const = default;
    };
    Trace trace(Computer &c)
    {
        return {c.link.sent, c.windows.log, c.log, c.session.matchCompName(),
            c.controller.playerType(), c.controller.patternType()};
    }
};
