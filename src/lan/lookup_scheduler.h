// SPDX-License-Identifier: MIT
// Which name lookups of the datagram link run, which wait and which are dropped, and what the
// link remembers of their answers. Plain C++: the resolver, the place lookups run and the
// sending of looked-up datagrams come in from outside, so every rule here is tested without
// sockets, threads or sleeps. (sockaddr_storage is the only POSIX name: the resolver's answer.)
#pragma once

#include "peer_link.h"

#include <sys/socket.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using Addresses = std::vector<sockaddr_storage>;
// Turns a host name into its addresses, of both families, in the order they are tried. It may
// block for as long as the name server takes: it runs only where the executor runs it.
using Resolver = std::function<Addresses(const std::string &host)>;

class LookupScheduler final
{
public:
    using Lookup = std::function<Addresses()>;
    using Done = std::function<void(const Addresses &)>;
    // Runs `lookup` away from the caller and hands what it returned to `done` later, on the
    // caller's thread, never from inside this call. It may drop `done` only when the scheduler
    // is gone.
    using Executor = std::function<void(Lookup lookup, Done done)>;
    // Sends one datagram to a name's addresses (none when the lookup failed).
    using Deliver = std::function<void(const std::string &datagram, const Addresses &addresses)>;

    LookupScheduler(Resolver resolver, Executor executor, Deliver deliver);
    LookupScheduler(const LookupScheduler &) = delete;
    LookupScheduler &operator=(const LookupScheduler &) = delete;

    // Looks `name` up and delivers `datagram` to it. Datagrams of one name leave in the order
    // given; a lookup already running or waiting for the name takes them along.
    void send(const std::string &name, std::string datagram, PeerTraffic traffic);
    // What `name` resolved to at its last Query or Peer lookup, or the addresses it is held
    // to; empty when it failed or was forgotten.
    const Addresses &addressesOf(const std::string &name) const;

    // Holds `name` to the addresses it has now, whatever later lookups say, until release():
    // a match stays with the computer that answered the challenge, also when another one
    // answers for the name afterwards. Every datagram to the name goes there, with no lookup.
    // One name at a time; nothing is held when the name has no address.
    void hold(const std::string &name);
    void release();
    const std::string &heldName() const { return mHeldName; }

    // Where names are known without a lookup (the computers a DNS-SD browse found, at the
    // addresses their services gave): such a name is sent to there at once, unless it is held
    // or a lookup for it is under way. Empty: looked up.
    using Directory = std::function<Addresses(const std::string &name)>;
    void setDirectory(Directory directory) { mDirectory = std::move(directory); }

    // A discovery run begins: from now on, a query of a name the directory knows, at an
    // address that a query of another such name went to in this run, is not sent again, so
    // that many services that point at one computer do not make a flood towards it. Names
    // that are looked up (the player's own list) are all asked, as written.
    void beginRun();

    // Query lookups beyond kMaxLookups wait for a free one, up to the most names one discovery
    // run can send; only queries beyond that are dropped. Peer lookups start at once and are
    // never dropped: they come from the player's own steps and a match, never from a flood.
    static constexpr int kMaxLookups = 64;
    static constexpr std::size_t kMaxWaitingNames = 32767;
    static constexpr std::size_t kMaxQueuedPerName = 64; // of queries; a peer's are all kept
    static constexpr std::size_t kMaxRememberedNames = 1024; // of queries; peers always kept

private:
    struct Pending
    {
        std::deque<std::string> datagrams;
        bool peer = false;
        bool holdsSlot = false; // one of the kMaxLookups of queries
    };
    struct Remembered
    {
        Addresses addresses;
        bool peer = false; // never forgotten
    };

    void start(const std::string &name);
    void lookedUp(const std::string &name, const Addresses &addresses);
    void remember(const std::string &name, const Addresses &addresses, bool peer);
    Lookup lookupOf(const std::string &name) const;
    // Whether a query of `name` to `addresses` is sent in this run (records it when it is).
    bool askedInRun(const std::string &name, const Addresses &addresses);

    Resolver mResolver;
    Executor mExecutor;
    Deliver mDeliver;
    std::unordered_map<std::string, Pending> mPending; // names looked up or waiting
    std::deque<std::string> mWaiting; // names of mPending whose lookup has not started
    std::unordered_map<std::string, Remembered> mResolved;
    std::deque<std::string> mResolvedOrder; // queried names only, oldest first
    int mQueryLookups = 0;
    Directory mDirectory;
    std::string mHeldName;
    Addresses mHeldAddresses;
    bool mRunStarted = false;
    std::vector<std::pair<sockaddr_storage, std::string>> mRunAddresses; // address, name asked
};
