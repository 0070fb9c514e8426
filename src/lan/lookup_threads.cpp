// SPDX-License-Identifier: MIT
#include "lookup_threads.h"

#include <system_error>
#include <thread>

// Queues lookups under one mutex for detached threads, waking a waiting one or starting another
// when too few wait.
LookupThreads &LookupThreads::instance()
{
    static auto *threads = new LookupThreads;
    return *threads;
}

bool LookupThreads::run(std::function<void()> lookup)
{
    const std::lock_guard lock(mMutex);
    mLookups.push_back(std::move(lookup));
    // A woken thread still counts as waiting until it retakes the mutex, so with one waiting and
    // two queued another starts.
    if (mWaiting >= mLookups.size()) {
        mWake.notify_one();
        return true;
    }
    try {
        std::thread([this] { serve(); }).detach();
    } catch (const std::system_error &) {
        // The mutex is still held, so the last entry is this call's own.
        mLookups.pop_back();
        return false;
    }
    return true;
}

void LookupThreads::serve()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        ++mWaiting;
        mWake.wait(lock, [this] { return !mLookups.empty(); });
        --mWaiting;
        const std::function<void()> lookup = std::move(mLookups.front());
        mLookups.pop_front();
        // Released so that run() can queue others during a slow lookup.
        lock.unlock();
        lookup();
        lock.lock();
    }
}
