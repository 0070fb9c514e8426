// SPDX-License-Identifier: MIT
// Everything this copy keeps for LAN play, the messages it sends and the dispatcher of the
// messages it receives. Plain C++: the link, the windows and the controller come in from outside.
#pragma once

#include "own_name.h"
#include "peer_sender.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

class GameController;
class PeerLink;
class PeerWindows;
struct PeerMessage;

// Where a datagram came from: the address in the link's text form, and the port.
struct PeerSource
{
    std::string address;
    std::uint16_t port = 0;
};

// Commands queued in the controller refer to the session: it must outlive the controller's
// queue (in the program both live as long as the board window).
class PeerSession final : public PeerSender
{
public:
    // RESPONSE, BATTLE and PUT are taken only from `peerSendPort`, the port peers send from.
    PeerSession(PeerLink &link, PeerWindows &windows, GameController &controller,
        std::uint16_t peerSendPort = kPeerSendPort);
    PeerSession(const PeerSession &) = delete;
    PeerSession &operator=(const PeerSession &) = delete;

    static constexpr std::uint16_t kPeerSendPort = 1001;

    // Handles one received message. The own name is read from gstrCompName at each call.
    void dispatch(const PeerMessage &message, const PeerSource &source);
    // A datagram to `address` came back undelivered; the player is told once when it was one
    // of theirs (a challenge, a reply or a move), until they write to that computer again.
    void undeliverable(const std::string &address);
    // A computer that answers both the first query and one sent again is listed once.
    bool askUnansweredAgain() override;

    // Messages this copy sends; each records what a later answer is checked against.
    void beginDiscovery() override;
    void sendRunCheck(const std::string &name) override;
    void sendChallenger(const std::string &name, const std::string &message) override;
    // On acceptance also stores mintPattern and mintSenteGote.
    void sendResponse(const std::string &challenger, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message) override;
    void sendPut(std::int16_t index); // to mstrMatchCompName

    // The opponent, and the acceptance stored for the coming BATTLE (0 when none): seams for
    // the handshake's tests, which have no window to read them from.
    const std::string &matchCompName() const { return mstrMatchCompName; }
    std::int16_t agreedPattern() const { return mintPattern; }
    std::int16_t agreedSide() const { return mintSenteGote; }

    // Received moves waiting behind a running command are few in any honest match; beyond
    // this many, more are dropped so that a flood cannot fill the controller's queue.
    static constexpr std::size_t kMaxQueuedMoves = 16;
    // Challengers written back to that an undelivered reply is told for.
    static constexpr std::size_t kMaxRepliesRemembered = 256;

private:
    struct Agreement
    {
        std::int16_t pattern = 0;
        std::int16_t side = 0;
    };

    void onRunning(const PeerMessage &message, const PeerSource &source);
    void onResponse(const PeerMessage &message, const PeerSource &source);
    void onBattle(const PeerMessage &message, const PeerSource &source);
    void onPut(const PeerMessage &message, const PeerSource &source);
    // The sender check of RESPONSE, BATTLE and PUT: from the peers' sending port and an address
    // of the name. When `awaited`, a refusal is told once on standard error.
    bool fromPeer(const PeerMessage &message, const PeerSource &source, bool awaited);
    // Lets the last opponent's name resolve again once no match runs or waits to start.
    void releaseAfterMatch();
    // Banner, opponent's name, then Stop, type, pattern and Start, all behind a running move.
    void beginMatch(const std::string &opponent, std::int16_t playerType, std::int16_t pattern);

    PeerLink &mLink;
    PeerWindows &mWindows;
    GameController &mController;
    std::uint16_t mPeerSendPort;
    std::string mstrMatchCompName;
    std::string mNextOpponent; // of the last match start, run or still queued
    std::int16_t mintPattern = 0;
    std::int16_t mintSenteGote = 0;

    std::map<std::string, std::size_t> mRunChecksOpen; // queries not yet answered, by name
    std::map<std::string, std::size_t> mChallengesOpen; // challenges not yet replied to
    std::map<std::string, std::deque<Agreement>> mAcceptances; // awaiting their BATTLE
    // Computers whose refused datagram was told, until the next challenge or match with them.
    std::set<std::string> mRefusalsTold;
    std::set<std::string> mUndeliveredTold; // likewise, for undelivered datagrams
    std::map<std::string, std::size_t> mRepliesSent; // challengers written back to
    // Shared with the queued moves, which give their place back when run or discarded.
    std::shared_ptr<std::size_t> mQueuedMoves = std::make_shared<std::size_t>(0);
};
