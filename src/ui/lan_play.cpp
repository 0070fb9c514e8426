// SPDX-License-Identifier: MIT
#include "lan_play.h"

#include "name_resolution.h"
#include "peer_session.h"
#include "peer_windows_qt.h"

LanPlay::LanPlay(GameController &controller, std::function<void()> showMatchBanner, LanPorts ports)
    : mLink(nullptr, ports.receive, ports.send, ports.peer, UdpLink::BindAddress::Any,
        WithLocalFallback(UdpLink::SystemResolve))
{
    mWindows = std::make_unique<PeerWindowsQt>(mSender, std::move(showMatchBanner));
    mSession = std::make_unique<PeerSession>(mLink, *mWindows, controller, ports.peerSend);
    mSender.session = mSession.get();
    ConnectLinkToSession(mLink, *mSession);
}

LanPlay::~LanPlay()
{
    // The windows go before the session they send through.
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
