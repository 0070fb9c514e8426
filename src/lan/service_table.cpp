// SPDX-License-Identifier: MIT
#include "service_table.h"

ServiceTable::ServiceTable(std::size_t capacity, std::size_t asideCapacity)
    : mCapacity(capacity), mAsideCapacity(asideCapacity)
{
}

std::map<std::uint64_t, std::string> &ServiceTable::groupOf(State state)
{
    switch (state) {
    case State::Waiting:
        return mWaiting;
    case State::Resolving:
        return mResolving;
    case State::Resolved:
        return mResolved;
    case State::Aside:
        break;
    }
    return mAside;
}

void ServiceTable::take(const std::string &key, Entry &entry, State state)
{
    entry.state = state;
    entry.order = mNextOrder++;
    groupOf(state).emplace(entry.order, key);
}

void ServiceTable::leave(const std::string &, const Entry &entry)
{
    groupOf(entry.state).erase(entry.order);
}

std::vector<ServiceTable::Change> ServiceTable::add(const std::string &key)
{
    std::vector<Change> changes;
    if (mEntries.count(key) != 0 || mCapacity == 0) {
        return changes;
    }
    if (active() >= mCapacity) {
        // The oldest that is not listed yet gives way, else the oldest listed one.
        auto &group = !mWaiting.empty() ? mWaiting : !mResolved.empty() ? mResolved : mResolving;
        const std::string giving = group.begin()->second;
        Entry &entry = mEntries.at(giving);
        changes.push_back({giving, entry.state, false});
        leave(giving, entry);
        take(giving, entry, State::Aside);
    }
    if (mAside.size() > mAsideCapacity) {
        const std::string forgotten = mAside.begin()->second;
        mAside.erase(mAside.begin());
        mEntries.erase(forgotten);
        changes.push_back({forgotten, State::Aside, true});
    }
    take(key, mEntries[key], State::Waiting);
    return changes;
}

std::optional<ServiceTable::State> ServiceTable::remove(const std::string &key)
{
    const auto it = mEntries.find(key);
    if (it == mEntries.end()) {
        return std::nullopt;
    }
    const State was = it->second.state;
    leave(key, it->second);
    mEntries.erase(it);
    return was;
}

std::optional<std::string> ServiceTable::next()
{
    if (mWaiting.empty()) {
        // Room again: the newest set aside comes back, unless it had its attempts.
        for (auto it = mAside.rbegin(); it != mAside.rend() && active() < mCapacity; ++it) {
            Entry &entry = mEntries.at(it->second);
            if (entry.attempts < kMaxAttempts) {
                const std::string key = it->second;
                leave(key, entry);
                take(key, entry, State::Waiting);
                break;
            }
        }
    }
    if (mWaiting.empty()) {
        return std::nullopt;
    }
    const auto pick = mNewestNext ? std::prev(mWaiting.end()) : mWaiting.begin();
    mNewestNext = !mNewestNext;
    const std::string key = pick->second;
    Entry &entry = mEntries.at(key);
    leave(key, entry);
    ++entry.attempts;
    take(key, entry, State::Resolving);
    return key;
}

void ServiceTable::resolved(const std::string &key)
{
    const auto it = mEntries.find(key);
    if (it == mEntries.end() || it->second.state != State::Resolving) {
        return;
    }
    leave(key, it->second);
    it->second.attempts = 0;
    take(key, it->second, State::Resolved);
}

std::optional<ServiceTable::Change> ServiceTable::failed(const std::string &key)
{
    const auto it = mEntries.find(key);
    if (it == mEntries.end() || it->second.state != State::Resolving) {
        return std::nullopt;
    }
    leave(key, it->second);
    if (it->second.attempts >= kMaxAttempts) {
        mEntries.erase(it);
        return Change {key, State::Resolving, true};
    }
    take(key, it->second, State::Aside);
    return std::nullopt;
}

std::optional<ServiceTable::State> ServiceTable::stateOf(const std::string &key) const
{
    const auto it = mEntries.find(key);
    if (it == mEntries.end()) {
        return std::nullopt;
    }
    return it->second.state;
}

void ServiceTable::clear()
{
    mEntries.clear();
    mWaiting.clear();
    mResolving.clear();
    mResolved.clear();
    mAside.clear();
}
