// SPDX-License-Identifier: MIT
// Which services of a DNS-SD browse are resolved, in what order, and which a flood pushes out.
// Anyone on the LAN can announce services, so the table is bounded, and a flood must not keep a
// computer that comes later unfound:
//  - a newcomer is always taken; when the table is full, the oldest service that is still
//    unresolved gives way, else the oldest resolved one (it is no longer listed);
//  - resolutions start alternately with the newest and the oldest waiting service, so that a
//    computer that starts during a flood is resolved next, and none waits for ever;
//  - a service that could not be resolved (announced by a PTR record alone, say) leaves the
//    table at once, and is tried again only when nothing else waits, a few times at most;
//  - a service pushed out waits aside and is taken back, newest first, once the table has room
//    again (when the flood is withdrawn).
// Plain C++ over service keys; DnsSd holds the daemon's side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ServiceTable final
{
public:
    enum class State { Waiting, Resolving, Resolved, Aside };

    // `capacity`: services waiting, resolving or resolved at once. `asideCapacity`: services
    // kept aside beyond those; the oldest aside is forgotten first.
    explicit ServiceTable(std::size_t capacity, std::size_t asideCapacity = 4096);

    static constexpr int kMaxAttempts = 2; // resolutions tried for one service

    // What the caller must do about a service the table let go.
    struct Change
    {
        std::string key;
        State was; // Resolving: stop its resolution; Resolved: report it gone
        bool forgotten; // its data may go too (else it waits aside)
    };

    // A service announced. Known ones change nothing.
    std::vector<Change> add(const std::string &key);
    // A service withdrawn; what it was, if known.
    std::optional<State> remove(const std::string &key);
    // The next service to resolve, now Resolving; none when nothing waits and nothing aside may
    // come back.
    std::optional<std::string> next();
    // Its resolution ended: found, or not (it goes aside, or is forgotten after its attempts).
    void resolved(const std::string &key);
    std::optional<Change> failed(const std::string &key);

    std::optional<State> stateOf(const std::string &key) const;
    std::size_t active() const { return mEntries.size() - mAside.size(); }
    std::size_t aside() const { return mAside.size(); }
    void clear();

private:
    struct Entry
    {
        State state = State::Waiting;
        std::uint64_t order = 0; // in its group
        int attempts = 0;
    };
    void take(const std::string &key, Entry &entry, State state);
    void leave(const std::string &key, const Entry &entry);
    std::map<std::uint64_t, std::string> &groupOf(State state);

    std::size_t mCapacity;
    std::size_t mAsideCapacity;
    std::map<std::string, Entry> mEntries;
    std::map<std::uint64_t, std::string> mWaiting; // oldest first
    std::map<std::uint64_t, std::string> mResolved;
    std::map<std::uint64_t, std::string> mAside;
    std::map<std::uint64_t, std::string> mResolving;
    std::uint64_t mNextOrder = 0;
    bool mNewestNext = true;
};
