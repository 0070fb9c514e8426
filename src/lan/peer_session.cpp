// SPDX-License-Identifier: MIT
#include "peer_session.h"

#include "board.h"
#include "board_patterns.h"
#include "game_controller.h"
#include "peer_link.h"
#include "peer_message.h"
#include "peer_windows.h"
#include "player_types.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A number field that selects one of lowest..highest, or nullopt.
std::optional<std::int16_t> Choice(
    std::optional<std::int16_t> value, std::int16_t lowest, std::int16_t highest)
{
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return value;
}

// Takes one from a count of outstanding requests; false when there was none.
bool TakeOne(std::map<std::string, std::size_t> &counts, const std::string &name)
{
    const auto it = counts.find(name);
    if (it == counts.end()) {
        return false;
    }
    if (--it->second == 0) {
        counts.erase(it);
    }
    return true;
}

// Gives a queued move's place back when the command is run or thrown away.
struct QueuedMoveTicket
{
    explicit QueuedMoveTicket(std::shared_ptr<std::size_t> count) : count(std::move(count))
    {
        ++*this->count;
    }
    QueuedMoveTicket(const QueuedMoveTicket &) = delete;
    QueuedMoveTicket &operator=(const QueuedMoveTicket &) = delete;
    ~QueuedMoveTicket() { --*count; }

    std::shared_ptr<std::size_t> count;
};

// A name from the wire as one line of a terminal: control characters written as \xNN.
std::string Printable(const std::string &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are C2 80..9F in UTF-8.
        const bool c1 = c == 0xC2 && i + 1 < text.size()
            && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            const auto shown = c1 ? static_cast<unsigned char>(text[++i]) : c;
            line += "\\x";
            line += kHex[shown >> 4];
            line += kHex[shown & 0xF];
        } else {
            line += text[i];
        }
    }
    return line;
}

} // namespace

PeerSession::PeerSession(
    PeerLink &link, PeerWindows &windows, GameController &controller, std::uint16_t peerSendPort)
    : mLink(link), mWindows(windows), mController(controller), mPeerSendPort(peerSendPort)
{
}

void PeerSession::dispatch(const PeerMessage &message, const PeerSource &source)
{
    // A computer without a name can be addressed by nobody.
    if (gstrCompName.empty() || message.to != gstrCompName) {
        return;
    }
    switch (message.command) {
    case PeerCommand::RunCheck:
        // To where it came from, not to the name it gives: no lookup a stranger's flood could
        // hold up, and no field that could turn the answer towards other computers.
        mLink.answer(source.address, FormatRunning(message.from, gstrCompName));
        break;
    case PeerCommand::Running:
        onRunning(message, source);
        break;
    case PeerCommand::Challenger:
        mWindows.openLetter(message.from, message.text, source.address);
        break;
    case PeerCommand::Response:
        onResponse(message, source);
        break;
    case PeerCommand::Battle:
        onBattle(message, source);
        break;
    case PeerCommand::Put:
        onPut(message, source);
        break;
    }
}

bool PeerSession::fromPeer(const PeerMessage &message, const PeerSource &source, bool awaited)
{
    if (source.port == mPeerSendPort && mLink.cameFrom(message.from, source.address)) {
        return true;
    }
    if (awaited && mRefusalsTold.insert(message.from).second) {
        std::string addresses;
        for (const std::string &address : mLink.addressesOf(message.from)) {
            addresses += (addresses.empty() ? "" : " ") + address;
        }
        const std::string name = Printable(message.from);
        std::fprintf(stderr,
            "tekkoro: dropped %s from %s: it came from %s port %u, but %s resolves to %s "
            "(taken only from those addresses, port %u)\n",
            PeerCommandWord(message.command), name.c_str(), source.address.c_str(),
            unsigned(source.port), name.c_str(),
            addresses.empty() ? "no address" : addresses.c_str(), unsigned(mPeerSendPort));
        std::fflush(stderr);
    }
    return false;
}

void PeerSession::onRunning(const PeerMessage &message, const PeerSource &source)
{
    if (mRunChecksOpen.count(message.from) != 0 && mLink.cameFrom(message.from, source.address)) {
        TakeOne(mRunChecksOpen, message.from);
        mWindows.addRunningComputer(message.from);
    }
}

void PeerSession::onResponse(const PeerMessage &message, const PeerSource &source)
{
    const std::optional<std::int16_t> pattern = Choice(message.pattern, 1, kPatternCount);
    const std::optional<std::int16_t> side = Choice(message.side, 1, 2);
    if ((message.answer != 1.0 && message.answer != 2.0) || !pattern || !side) {
        return;
    }
    if (mChallengesOpen.count(message.from) == 0 || !fromPeer(message, source, true)) {
        return;
    }
    const std::int16_t accepted = message.answer == 1.0 ? 1 : 2;
    // A refused window drops the whole reply: no BATTLE leaves, so neither computer starts.
    if (!mWindows.openReply(message.from, accepted, *pattern, *side, message.text)) {
        return;
    }
    TakeOne(mChallengesOpen, message.from);
    if (accepted != 1) {
        return;
    }
    // The match is with the computer that answered: its addresses, whatever the name says later.
    mLink.holdAddresses(message.from);
    mLink.send(message.from, FormatBattle(message.from, gstrCompName), PeerTraffic::Peer);
    // The challenged player's side 1 makes this computer move second.
    beginMatch(message.from, *side == 1 ? kMatchMovingSecond : kMatchMovingFirst, *pattern);
}

void PeerSession::onBattle(const PeerMessage &message, const PeerSource &source)
{
    const auto it = mAcceptances.find(message.from);
    if (it == mAcceptances.end() || !fromPeer(message, source, true)) {
        return;
    }
    const Agreement agreement = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) {
        mAcceptances.erase(it);
    }
    mLink.holdAddresses(message.from);
    beginMatch(message.from, MatchPlayerType(agreement.side), agreement.pattern);
}

void PeerSession::onPut(const PeerMessage &message, const PeerSource &source)
{
    const std::optional<std::int16_t> index = Choice(message.cell, 1, kCellCount);
    if (!index || *mQueuedMoves >= kMaxQueuedMoves) {
        return;
    }
    // Only the opponent's moves take a place in the queue: the opponent of the last match
    // start, even while that start still waits behind a running move.
    if (message.from != mNextOpponent
        || !fromPeer(message, source, IsMatchPlayerType(mController.playerType()))) {
        return;
    }
    // Judged again when its turn comes: a match start queued after it may change the opponent.
    // The ticket holds the move's place in the queue until the command is gone.
    mController.receiveMove(
        *index, [this, message, source, ticket = std::make_shared<QueuedMoveTicket>(mQueuedMoves)] {
            const bool opponent = message.from == mstrMatchCompName;
            return opponent
                && fromPeer(message, source, IsMatchPlayerType(mController.playerType()));
        });
}

void PeerSession::beginMatch(
    const std::string &opponent, std::int16_t playerType, std::int16_t pattern)
{
    mNextOpponent = opponent;
    // One command: the banner and the name come with the start, behind any running move.
    mController.startMatch(playerType, pattern, [this, opponent] {
        mWindows.showMatchBanner();
        mstrMatchCompName = opponent;
        mRefusalsTold.erase(opponent);
        mUndeliveredTold.erase(opponent);
    });
}

void PeerSession::undeliverable(const std::string &address)
{
    std::vector<std::string> names;
    for (const auto &[name, count] : mChallengesOpen)
        names.push_back(name);
    for (const auto &[name, count] : mRepliesSent)
        names.push_back(name);
    names.push_back(mstrMatchCompName);
    for (const std::string &name : names) {
        if (!name.empty() && mLink.cameFrom(name, address)) {
            if (mUndeliveredTold.insert(name).second)
                mWindows.tellUndelivered(name);
            return;
        }
    }
}

bool PeerSession::askUnansweredAgain()
{
    if (mRunChecksOpen.empty())
        return false;
    for (const auto &[name, count] : mRunChecksOpen)
        mLink.send(name, FormatRunCheck(name, gstrCompName), PeerTraffic::Query);
    return true;
}

void PeerSession::releaseAfterMatch()
{
    // A match started or still queued keeps its opponent's addresses.
    if (!IsMatchPlayerType(mController.playerType()) && mNextOpponent == mstrMatchCompName) {
        mLink.releaseAddresses();
    }
}

void PeerSession::beginDiscovery()
{
    mRunChecksOpen.clear();
    releaseAfterMatch();
    mLink.beginQueries();
}

void PeerSession::sendRunCheck(const std::string &name)
{
    if (!name.empty()) {
        ++mRunChecksOpen[name];
    }
    mLink.send(name, FormatRunCheck(name, gstrCompName), PeerTraffic::Query);
}

void PeerSession::sendChallenger(const std::string &name, const std::string &message)
{
    if (!name.empty()) {
        ++mChallengesOpen[name];
        mRefusalsTold.erase(name);
    }
    releaseAfterMatch();
    mUndeliveredTold.erase(name);
    mLink.send(name, FormatChallenger(name, gstrCompName, message), PeerTraffic::Peer);
}

void PeerSession::sendResponse(const std::string &challenger, std::int16_t answer,
    std::int16_t pattern, std::int16_t side, const std::string &message)
{
    releaseAfterMatch();
    mUndeliveredTold.erase(challenger);
    if (!challenger.empty() && mRepliesSent.size() < kMaxRepliesRemembered)
        ++mRepliesSent[challenger];
    mLink.send(challenger, FormatResponse(challenger, gstrCompName, answer, pattern, side, message),
        PeerTraffic::Peer);
    const bool valid = IsPattern(pattern) && side >= 1 && side <= 2;
    if (answer != 1 || !valid) {
        return;
    }
    mintPattern = pattern;
    mintSenteGote = side;
    if (!challenger.empty()) {
        mAcceptances[challenger].push_back({pattern, side});
        mRefusalsTold.erase(challenger);
    }
}

void PeerSession::sendPut(std::int16_t index)
{
    if (mstrMatchCompName.empty()) {
        return;
    }
    mLink.send(
        mstrMatchCompName, FormatPut(mstrMatchCompName, gstrCompName, index), PeerTraffic::Peer);
}
