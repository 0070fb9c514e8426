// SPDX-License-Identifier: MIT
// The threads that look names up. A thread whose lookup has ended waits for the next one, and a
// new thread starts whenever none is waiting, so a name server that never answers holds up only
// its own lookups. They never end, and the program never waits for them at exit: a thread that
// ends frees glibc's resolver state for it (a copy of the name-server addresses) only after the
// sanitizers have stopped watching it, so LeakSanitizer's check at exit, run while a lookup
// thread ended, reported that copy as leaked ("Direct leak of 28 bytes ... res_send.c:325"; in a
// plain C program, 7 of 20 runs with a thread per lookup, none of 20 with threads that live on).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class LookupThreads
{
public:
    // Shared by every link of the program, and kept to its end: its threads use it.
    static LookupThreads &instance();

    // False when no thread could be started for the lookup.
    bool run(std::function<void()> lookup);

private:
    void serve();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mLookups; // not yet taken by a thread
    std::size_t mWaiting = 0; // threads waiting for a lookup
};
