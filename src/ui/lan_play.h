// SPDX-License-Identifier: MIT
// LAN play as the board window holds it: the datagram link, the peer session (the dispatcher
// and the state of a match) and the windows that received messages open.
#pragma once

#include "found_computers.h"
#include "udp_link.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

class AvahiCalls;
class DnsSd;
class GameController;
class PeerSession;
class PeerWindowsQt;

struct LanPorts
{
    quint16 receive = UdpLink::kReceivePort;
    quint16 send = UdpLink::kSendPort;
    // The port messages go to at the addressee; a peer played by a test listens elsewhere.
    quint16 peer = UdpLink::kReceivePort;
    // The port RESPONSE, BATTLE and PUT are taken from: the peers' sending port.
    quint16 peerSend = UdpLink::kSendPort;
    // Whether the copy is published and browsed for on the desktop's DNS-SD service.
    bool dnsSd = true;
    // Seams for tests: the DNS-SD client library (null: libavahi-client itself) and the name
    // lookup the NAME.local fallback wraps.
    AvahiCalls *avahi = nullptr;
    UdpLink::Resolver resolve = UdpLink::SystemResolve;
    // Free ports chosen by the system, for windows made in tests: they never bind the game's,
    // and the window is not shown to the network.
    static LanPorts anyFree()
    {
        LanPorts ports {0, 0};
        ports.dnsSd = false;
        return ports;
    }
};

class LanPlay final
{
public:
    // How long after the board window is made the DNS-SD client starts.
    static constexpr std::chrono::milliseconds kDnsSdStart {250};

    LanPlay(GameController &controller, std::function<void()> showMatchBanner, LanPorts ports);
    ~LanPlay();
    LanPlay(const LanPlay &) = delete;
    LanPlay &operator=(const LanPlay &) = delete;

    UdpLink &link() { return mLink; }
    PeerSession &session() { return *mSession; }
    PeerWindowsQt &windows() { return *mWindows; }
    FoundComputers &found() { return mFound; }

private:
    UdpLink mLink;
    FoundComputers mFound;
    std::unique_ptr<DnsSd> mDnsSd;
    std::unique_ptr<PeerWindowsQt> mWindows;
    std::unique_ptr<PeerSession> mSession;
};

// Hands every datagram the link receives to the session's dispatcher; the session must outlive
// the link.
void ConnectLinkToSession(UdpLink &link, PeerSession &session);
