// SPDX-License-Identifier: MIT
#include "lookup_scheduler.h"

#include "address_policy.h"

#include <algorithm>
#include <utility>

namespace {

// Takes the first `value` out of `queue`; false when it was not there.
bool RemoveOne(std::deque<std::string> &queue, const std::string &value)
{
    const auto it = std::find(queue.begin(), queue.end(), value);
    if (it == queue.end()) {
        return false;
    }
    queue.erase(it);
    return true;
}

} // namespace

LookupScheduler::LookupScheduler(Resolver resolver, Executor executor, Deliver deliver)
    : mResolver(std::move(resolver)), mExecutor(std::move(executor)), mDeliver(std::move(deliver))
{
}

void LookupScheduler::send(const std::string &name, std::string datagram, PeerTraffic traffic)
{
    const bool peer = traffic == PeerTraffic::Peer;
    const auto pending = mPending.find(name);
    if (name == mHeldName && pending == mPending.end()) {
        // Held: no lookup, nothing waits.
        mDeliver(datagram, mHeldAddresses);
        return;
    }
    if (pending != mPending.end()) {
        // A lookup for this name is running or waiting: go behind the earlier datagrams.
        if (peer || pending->second.datagrams.size() < kMaxQueuedPerName) {
            pending->second.datagrams.push_back(std::move(datagram));
        }
        if (peer && !pending->second.peer) {
            pending->second.peer = true;
            // A peer never waits behind the queries of a discovery run.
            if (RemoveOne(mWaiting, name)) {
                start(name);
            }
        }
        return;
    }
    if (pending == mPending.end() && mDirectory) {
        const Addresses known = mDirectory(name);
        if (!known.empty()) {
            remember(name, known, peer);
            if (peer || askedInRun(name, known)) {
                mDeliver(datagram, known);
            }
            return;
        }
    }
    if (!peer && mWaiting.size() >= kMaxWaitingNames) {
        return;
    }
    Pending &entry = mPending[name];
    entry.datagrams.push_back(std::move(datagram));
    entry.peer = peer;
    if (!peer && mQueryLookups >= kMaxLookups) {
        mWaiting.push_back(name);
        return;
    }
    if (!peer) {
        entry.holdsSlot = true;
        ++mQueryLookups;
    }
    start(name);
}

LookupScheduler::Lookup LookupScheduler::lookupOf(const std::string &name) const
{
    return [resolver = mResolver, name] { return resolver(name); };
}

void LookupScheduler::start(const std::string &name)
{
    mExecutor(
        lookupOf(name), [this, name](const Addresses &addresses) { lookedUp(name, addresses); });
}

void LookupScheduler::lookedUp(const std::string &name, const Addresses &addresses)
{
    const auto it = mPending.find(name);
    if (it == mPending.end()) {
        return;
    }
    const Pending pending = std::move(it->second);
    mPending.erase(it);
    const bool held = name == mHeldName;
    // A peer whose name stops resolving in a match (its computer's mDNS daemon gone, an answer
    // lost on the network) is still the computer the match began with: it keeps its addresses.
    // So does a held name whatever it resolves to now.
    const Addresses used
        = held || (addresses.empty() && pending.peer) ? Addresses(addressesOf(name)) : addresses;
    // Remembered before anything leaves: an answer to these datagrams is checked against it.
    if (!held) {
        remember(name, used, pending.peer);
    }
    for (const std::string &datagram : pending.datagrams) {
        mDeliver(datagram, used);
    }
    if (!pending.holdsSlot) {
        return;
    }
    // A query lookup has ended: the oldest waiting name takes its place.
    if (mWaiting.empty()) {
        --mQueryLookups;
        return;
    }
    const std::string next = mWaiting.front();
    mWaiting.pop_front();
    mPending[next].holdsSlot = true;
    start(next);
}

bool LookupScheduler::askedInRun(const std::string &name, const Addresses &addresses)
{
    if (!mRunStarted) {
        return true;
    }
    for (const sockaddr_storage &address : addresses) {
        for (const auto &[asked, askedName] : mRunAddresses) {
            if (askedName != name && IsSameHost(address, asked)) {
                return false;
            }
        }
    }
    // Bounded by the names one run can ask.
    if (mRunAddresses.size() < kMaxWaitingNames) {
        for (const sockaddr_storage &address : addresses) {
            mRunAddresses.emplace_back(address, name);
        }
    }
    return true;
}

void LookupScheduler::beginRun()
{
    mRunStarted = true;
    mRunAddresses.clear();
}

void LookupScheduler::hold(const std::string &name)
{
    const Addresses addresses = addressesOf(name);
    release();
    if (addresses.empty()) {
        return;
    }
    mHeldName = name;
    mHeldAddresses = addresses;
}

void LookupScheduler::release()
{
    if (mHeldName.empty()) {
        return;
    }
    // What the name resolved to before stays known, as for any peer, until a lookup says more.
    remember(mHeldName, mHeldAddresses, true);
    mHeldName.clear();
    mHeldAddresses.clear();
}

const Addresses &LookupScheduler::addressesOf(const std::string &name) const
{
    static const Addresses kNone;
    if (!mHeldName.empty() && name == mHeldName) {
        return mHeldAddresses;
    }
    const auto it = mResolved.find(name);
    return it == mResolved.end() ? kNone : it->second.addresses;
}

void LookupScheduler::remember(const std::string &name, const Addresses &addresses, bool peer)
{
    const auto known = mResolved.find(name);
    peer = peer || (known != mResolved.end() && known->second.peer);
    RemoveOne(mResolvedOrder, name);
    if (addresses.empty()) {
        mResolved.erase(name);
        return;
    }
    mResolved[name] = {addresses, peer};
    if (peer) {
        return;
    }
    mResolvedOrder.push_back(name);
    while (mResolvedOrder.size() > kMaxRememberedNames) {
        mResolved.erase(mResolvedOrder.front());
        mResolvedOrder.pop_front();
    }
}
