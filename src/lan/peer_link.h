// SPDX-License-Identifier: MIT
// What the peer session needs of the datagram link. The Qt link implements it; tests fake it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Who a datagram to a name is sent for, which decides how far a flood of them can reach.
enum class PeerTraffic {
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
    // Sends one datagram from the sending port to the receiving port at `address` (in the text
    // form of a datagram's source), with no lookup: an answer goes back where its question
    // came from. Dropped unless the address is one computer's (no multicast, broadcast or
    // unspecified address).
    virtual void answer(const std::string &address, const std::string &text) = 0;
    // The addresses `name` resolved to at the last Query or Peer send to it, of both families,
    // or those it is held to.
    virtual std::vector<std::string> addressesOf(const std::string &name) const = 0;
    // Holds `name` to the addresses it has now, for sending and for cameFrom, whatever later
    // lookups say, until releaseAddresses(): the computer that answered a challenge stays the
    // match's, also when another one answers for its name. One name at a time.
    virtual void holdAddresses(const std::string &name) = 0;
    virtual void releaseAddresses() = 0;
    // A discovery run begins: queries of several names that resolve to one address go to it
    // once, for the first of those names.
    virtual void beginQueries() = 0;

    bool cameFrom(const std::string &name, const std::string &address) const
    {
        const std::vector<std::string> addresses = addressesOf(name);
        return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    }
};
