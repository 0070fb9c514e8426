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
        WithLocalFallback(UdpLink::SystemResolve))
{
    mWindows = std::make_unique<PeerWindowsQt>(mSender, std::move(showMatchBanner));
    mWindows->setFoundComputers(&mFound);
    mSession = std::make_unique<PeerSession>(mLink, *mWindows, controller, ports.peerSend);
    mSender.session = mSession.get();
    ConnectLinkToSession(mLink, *mSession);
    if (ports.dnsSd) {
        // Only a copy that holds its ports can be reached, so only such a copy is published.
        // The client starts once the board is on the screen: its thread's work on the bus
        // then takes nothing from the start-up.
        const std::string published = mLink.isBound() ? gstrCompName : std::string();
        QTimer::singleShot(kDnsSdStart, &mFound, [this, published, port = ports.receive] {
            mDnsSd = std::make_unique<DnsSd>(mFound, published, port);
        });
    }
}

LanPlay::~LanPlay()
{
    // Nothing found arrives once the windows start to go; they go before the session they send
    // through.
    mDnsSd.reset();
    mWindows.reset();
    mSender.session = nullptr;
}

void LanPlay::SessionSender::beginDiscovery()
{
    if (session)
        session->beginDiscovery();
}

void LanPlay::SessionSender::sendRunCheck(const std::string &name)
{
    if (session)
        session->sendRunCheck(name);
}

void LanPlay::SessionSender::sendChallenger(const std::string &name, const std::string &message)
{
    if (session)
        session->sendChallenger(name, message);
}

void LanPlay::SessionSender::sendResponse(const std::string &challenger, std::int16_t answer,
    std::int16_t pattern, std::int16_t side, const std::string &message)
{
    if (session)
        session->sendResponse(challenger, answer, pattern, side, message);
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
}
