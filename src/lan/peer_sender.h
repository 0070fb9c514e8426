// SPDX-License-Identifier: MIT
// The messages the LAN windows send. PeerSession implements it; window tests fake it.
#pragma once

#include <cstdint>
#include <string>

class PeerSender
{
public:
    virtual ~PeerSender() = default;
    // Texts are UTF-8; the link encodes them for the wire.
    // A new discovery run: answers to the queries of earlier runs are no longer listed.
    virtual void beginDiscovery() = 0;
    virtual void sendRunCheck(const std::string &name) = 0;
    // Sends the run's RUNCHECK again to each computer that has not answered it; false when
    // every one has (nothing was sent).
    virtual bool askUnansweredAgain() = 0;
    virtual void sendChallenger(const std::string &name, const std::string &message) = 0;
    // answer 1 accepted / 2 declined; an acceptance is stored for the coming BATTLE.
    virtual void sendResponse(const std::string &challenger, std::int16_t answer,
        std::int16_t pattern, std::int16_t side, const std::string &message)
        = 0;
};
