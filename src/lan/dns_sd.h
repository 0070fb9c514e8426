// SPDX-License-Identifier: MIT
// The game on the desktop's DNS-SD service (Avahi): publishes this copy as a _tekkoro._udp
// service with its computer name in the TXT record, and browses for the other copies. The
// daemon is talked to on a thread of its own, so that nothing of the game ever waits for it: no
// daemon, one that starts late or one that goes away only change what is found.
//
// Why libavahi-client and no library of a higher level: the Qt DNS-SD library Debian 12 carries
// (KDNSSD, libkf5dnssd 5.103) is built for Qt 5 only, and this program is Qt 6; QtZeroConf is
// not packaged. libavahi-client is the desktop's own daemon's client, in every Debian desktop.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class AvahiCalls;
class BrowseResults;

AvahiCalls &SystemAvahiCalls();

class DnsSd final
{
public:
    static constexpr const char *kServiceType = "_tekkoro._udp";
    static constexpr const char *kNameKey = "compname"; // TXT: compname=<computer name>
    // Services resolved at once; the others wait, so that a flood loads the daemon evenly.
    static constexpr int kMaxResolving = 8;

    // Browses from now on and hands what it finds to `results` on this thread. When `compName`
    // is not empty, also publishes it on UDP `port` until this object goes. `calls` must outlive
    // the daemon's thread, which may end after this object.
    DnsSd(BrowseResults &results, const std::string &compName, std::uint16_t port,
        AvahiCalls &calls = SystemAvahiCalls());
    ~DnsSd();
    DnsSd(const DnsSd &) = delete;
    DnsSd &operator=(const DnsSd &) = delete;

    // What the daemon's thread and this object share.
    struct Shared;

private:
    std::shared_ptr<Shared> mShared;
    std::unique_ptr<QObject> mContext; // receives the results on the owner's thread
    std::thread mThread;
};
