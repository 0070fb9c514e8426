// SPDX-License-Identifier: MIT
#include "lan_play.h"

#include "dns_sd.h"
#include "name_resolution.h"
#include "peer_datagram.h"
#include "peer_session.h"
#include "peer_windows_qt.h"

#include <QTimer>

#include <optional>

LanPlay::LanPlay(GameController &controller, std::function<void()> showMatchBanner, LanPorts ports)
    : mLink(nullptr, ports.receive, ports.send, ports.peer, UdpLink::BindAddress::Any,
        WithLocalFallback(ports.resolve))
{
    // The session opens the windows, and the windows send through the session.
    mWindows = std::make_unique<PeerWindowsQt>(std::move(showMatchBanner));
    mWindows->setFoundComputers(&mFound);
    // A computer found through its service is reached where the service said, also on an
    // IPv6-only network and when another computer has the same host name; no lookup waits.
    mLink.setDirectory([this](const std::string &name) { return mFound.addressesOf(name); });
    mSession = std::make_unique<PeerSession>(mLink, *mWindows, controller, ports.peerSend);
    mWindows->setSender(*mSession);
    ConnectLinkToSession(mLink, *mSession);
    if (ports.dnsSd) {
        // Only a copy that holds its ports can be reached, so only such a copy is published.
        // The client starts once the board is on the screen: its thread's work on the bus
        // then takes nothing from the start-up.
        const std::string published = mLink.isBound() ? gstrCompName : std::string();
        AvahiCalls &avahi = ports.avahi != nullptr ? *ports.avahi : SystemAvahiCalls();
        QTimer::singleShot(kDnsSdStart, &mFound, [this, published, port = ports.receive, &avahi] {
            mDnsSd = std::make_unique<DnsSd>(mFound, published, port, avahi);
        });
    }
}

LanPlay::~LanPlay()
{
    // Nothing found arrives once the windows start to go; they go before the session they send
    // through.
    mDnsSd.reset();
    mWindows.reset();
}

void ConnectLinkToSession(UdpLink &link, PeerSession &session)
{
    QObject::connect(&link, &UdpLink::datagramReceived, &link,
        [&session](const QByteArray &datagram, const QString &address, quint16 port) {
            if (const std::optional<PeerMessage> message
                = ReadPeerDatagram(datagram, gstrCompName)) {
                session.dispatch(*message, {address.toStdString(), port});
            }
        });
    QObject::connect(&link, &UdpLink::undeliverable, &link,
        [&session](const QString &address) { session.undeliverable(address.toStdString()); });
}
