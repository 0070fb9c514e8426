// SPDX-License-Identifier: MIT
// A name lookup on a thread of its own, started before the code under test asks for the same
// kind of name. While it has not returned, no lookup started after it has either: code that
// runs on, or a datagram that arrives, before it ends did not wait for one. This shows that
// nothing waits for a slow name server without timing the machine.
#pragma once

#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>

class WitnessLookup
{
public:
    explicit WitnessLookup(std::string name) : mName(std::move(name))
    {
        mThread = std::thread([this] {
            addrinfo hints {};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_DGRAM;
            addrinfo *list = nullptr;
            if (::getaddrinfo(mName.c_str(), nullptr, &hints, &list) == 0)
                ::freeaddrinfo(list);
            mReturned = true;
        });
    }
    ~WitnessLookup() { mThread.join(); }
    WitnessLookup(const WitnessLookup &) = delete;
    WitnessLookup &operator=(const WitnessLookup &) = delete;

    bool returned() const { return mReturned; }

private:
    std::string mName;
    std::atomic<bool> mReturned {false};
    std::thread mThread;
};
