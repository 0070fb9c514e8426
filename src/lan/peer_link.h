// SPDX-License-Identifier: MIT
// What the peer session needs of the datagram link. The Qt link implements it; tests fake it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Who a datagram is sent for, which decides how far a flood of them can reach.
enum class PeerTraffic {
    // To a name that the sender of a RUNCHECK chose: a bounded path of its own, dropped when
    // full; its lookups are not remembered for the sender check.
    Answer,
    // A query of a discovery run: remembered among the most recent names.
    Query,
    // To a computer this one plays or challenges: never waits behind the others, never
    // dropped for them, remembered as long as the program runs.
    Peer,
};

class PeerLink
{
public:
    virtual ~PeerLink() = default;
    // Sends one datagram from the sending port to the receiving port of the computer `name`.
    // Resolution is asynchronous; datagrams of one traffic to one name leave in the order
    // given. Failures are ignored.
    virtual void send(const std::string &name, const std::string &text, PeerTraffic traffic) = 0;
    // The addresses `name` resolved to at the last Query or Peer send to it, of both families.
    virtual std::vector<std::string> addressesOf(const std::string &name) const = 0;

    bool cameFrom(const std::string &name, const std::string &address) const
    {
        const std::vector<std::string> addresses = addressesOf(name);
        return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    }
};
