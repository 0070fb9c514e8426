// SPDX-License-Identifier: MIT
// Computers on a pretend network for the dispatcher tests: each has its own controller,
// session, windows and link, and its own copy of the game's globals, which are swapped in
// while it handles something. Datagrams wait on the wire until a test delivers them.
#pragma once

#include "board.h"
#include "board_display.h"
#include "cls_player.h"
#include "game_controller.h"
#include "peer_link.h"
#include "peer_message.h"
#include "peer_session.h"
#include "peer_windows.h"
#include "recording_display.h"
#include "recording_view.h"
#include "wait_time.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Datagram
{
    std::string from; // sending computer
    std::string to; // name it was sent to; empty when sent to an address
    std::string text;
    std::string toAddress = {};
    std::string resolvedTo = {}; // the address a send to a name went to
};

// A decoded datagram, read into a message and dispatched; from the peers' sending port unless
// told otherwise.
inline void Dispatch(PeerSession &session, const std::string &text, const std::string &address,
    std::uint16_t port = PeerSession::kPeerSendPort)
{
    if (const std::optional<PeerMessage> message = ReadPeerMessage(text))
        session.dispatch(*message, {address, port});
}

struct Network
{
    std::map<std::string, std::vector<std::string>> dns; // name -> addresses
    std::deque<Datagram> wire;
};

// Records every send; remembers, like the real link, what each name resolved to at its last send.
class FakeLink final : public PeerLink
{
public:
    FakeLink(Network &network, std::string owner) : mNetwork(network), mOwner(std::move(owner)) { }
    void send(const std::string &name, const std::string &text, PeerTraffic traffic) override
    {
        sent.push_back(text);
        traffics.push_back(traffic);
        if (!mHeldName.empty() && name == mHeldName) {
            mNetwork.wire.push_back({mOwner, name, text, {}, mHeld.front()});
            return; // held: no lookup
        }
        const auto it = mNetwork.dns.find(name);
        if (it == mNetwork.dns.end()) {
            mResolved.erase(name);
            return; // unresolvable: the datagram goes nowhere
        }
        mResolved[name] = it->second;
        mNetwork.wire.push_back(
            {mOwner, name, text, {}, it->second.empty() ? std::string() : it->second.front()});
    }
    std::vector<std::string> addressesOf(const std::string &name) const override
    {
        if (!mHeldName.empty() && name == mHeldName)
            return mHeld;
        const auto it = mResolved.find(name);
        return it == mResolved.end() ? std::vector<std::string> {} : it->second;
    }
    void holdAddresses(const std::string &name) override
    {
        const std::vector<std::string> addresses = addressesOf(name);
        releaseAddresses();
        if (addresses.empty())
            return;
        mHeldName = name;
        mHeld = addresses;
        holds.push_back(name);
    }
    void releaseAddresses() override
    {
        if (mHeldName.empty())
            return;
        mResolved[mHeldName] = mHeld;
        mHeldName.clear();
        mHeld.clear();
    }
    void beginQueries() override { ++queryRuns; }
    const std::string &heldName() const { return mHeldName; }
    void answer(const std::string &address, const std::string &text) override
    {
        sent.push_back(text);
        answeredTo.push_back(address);
        mNetwork.wire.push_back({mOwner, {}, text, address});
    }

    std::vector<std::string> sent; // to names and to addresses, in order
    std::vector<PeerTraffic> traffics; // of the sends to names
    std::vector<std::string> answeredTo; // addresses of the answers
    std::vector<std::string> holds; // names held, in order
    int queryRuns = 0;

private:
    Network &mNetwork;
    std::string mOwner;
    std::map<std::string, std::vector<std::string>> mResolved;
    std::string mHeldName;
    std::vector<std::string> mHeld;
};

class FakeWindows final : public PeerWindows
{
public:
    void addRunningComputer(const std::string &name) override
    {
        running.push_back(name);
        log.push_back("running " + name);
    }
    bool openLetter(const std::string &from, const std::string &message,
        const std::string &source = {}) override
    {
        sources.push_back(source);
        log.push_back("letter " + from + " [" + message + "]");
        if (!lettersAllowed)
            return false;
        letters.push_back({from, message});
        return true;
    }
    bool openReply(const std::string &from, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message) override
    {
        log.push_back("reply " + from + " " + std::to_string(answer) + " " + std::to_string(pattern)
            + " " + std::to_string(side) + " [" + message + "]");
        replies.push_back({answer, pattern, side});
        return repliesAllowed;
    }
    void showMatchBanner() override { log.push_back("banner"); }
    void tellUndelivered(const std::string &name) override
    {
        log.push_back("undelivered " + name);
        undelivered.push_back(name);
    }

    struct Letter
    {
        std::string from;
        std::string message;
    };
    struct Reply
    {
        std::int16_t answer;
        std::int16_t pattern;
        std::int16_t side;
    };
    std::vector<std::string> running;
    std::vector<Letter> letters;
    std::vector<std::string> sources; // of the letters, where they came from
    std::vector<std::string> undelivered;
    std::vector<Reply> replies;
    std::vector<std::string> log;
    bool lettersAllowed = true;
    bool repliesAllowed = true;
};

// The board window's part: a move made here goes to the peer as PUT.
class ForwardingView final : public GameView
{
public:
    explicit ForwardingView(RecordingView &inner) : mInner(inner) { }
    void setStatusText(const std::string &text) override { mInner.setStatusText(text); }
    void setBusyPointer(bool hourglass) override { mInner.setBusyPointer(hourglass); }
    void setCellsEnabled(bool enabled) override { mInner.setCellsEnabled(enabled); }
    void setMenuEnabled(MenuItem item, std::int16_t index, bool enabled) override
    {
        mInner.setMenuEnabled(item, index, enabled);
    }
    void setMenuChecked(MenuItem item, std::int16_t index, bool checked) override
    {
        mInner.setMenuChecked(item, index, checked);
    }
    void showBanner(const std::string &text, int intervalMs) override
    {
        mInner.showBanner(text, intervalMs);
    }
    void showMessageBox(const std::string &text, MessageIcon icon) override
    {
        mInner.showMessageBox(text, icon);
    }
    void reportMove(std::int16_t side, std::int16_t index, std::int16_t turned) override
    {
        mInner.reportMove(side, index, turned);
    }
    void sendMove(std::int16_t index) override
    {
        mInner.sendMove(index);
        if (session)
            session->sendPut(index);
    }

    PeerSession *session = nullptr;

private:
    RecordingView &mInner;
};

class Computer
{
public:
    Computer(Network &network, std::string name, std::string address)
        : name(std::move(name)), address(std::move(address)), link(network, this->name)
    {
        forwarding.session = &session;
        network.dns[this->name] = {this->address};
        on([this] {
            // What the board window does when it loads.
            controller.Menu_Setting_Player_Type_Click(1);
            controller.Menu_Setting_Pattern_Type_Click(1);
        });
    }

    // Runs `action` with this computer's globals in place.
    template<typename Action>
    void on(Action action)
    {
        std::swap(gintBoard, mBoard);
        std::swap(gclsPlayer, mPlayer);
        std::swap(gintPlayerKind, mKinds);
        gstrCompName = name;
        SetBoardDisplay(&display);
        SetWaitClock(&clock);
        action();
        SetWaitClock(nullptr);
        SetBoardDisplay(nullptr);
        std::swap(gintBoard, mBoard);
        std::swap(gclsPlayer, mPlayer);
        std::swap(gintPlayerKind, mKinds);
    }

    // A datagram as the link reads it; from the peers' sending port unless told.
    void receive(const std::string &text, const std::string &fromAddress,
        std::uint16_t port = PeerSession::kPeerSendPort)
    {
        on([&] { Dispatch(session, text, fromAddress, port); });
    }

    // The stone on a cell of this computer's board.
    std::int16_t cell(std::int16_t index)
    {
        std::int16_t value = 0;
        on([&] {
            std::int16_t x = 0;
            std::int16_t y = 0;
            ConvertPos(x, y, index, 2);
            value = gintBoard[x][y];
        });
        return value;
    }
    std::int16_t sideToMove()
    {
        std::int16_t side = 0;
        on([&] { side = gclsPlayer.GetPlayer(); });
        return side;
    }

    const std::string name;
    const std::string address;
    Log log;
    RecordingView view {log};
    ForwardingView forwarding {view};
    RecordingDisplay display {log};
    RecordingClock clock {log};
    GameController controller {forwarding};
    FakeLink link;
    FakeWindows windows;
    PeerSession session {link, windows, controller};

private:
    Grid mBoard {};
    clsPlayer mPlayer;
    std::array<std::int16_t, 3> mKinds {};
};

// A session over a link of the caller's (a real one), with this harness's recording view,
// clock and windows; the clock stands in for the waits while it lives.
struct LinkedSession
{
    explicit LinkedSession(PeerLink &link, std::uint16_t peerSendPort = PeerSession::kPeerSendPort)
        : session(link, windows, controller, peerSendPort)
    {
        SetWaitClock(&clock);
    }
    ~LinkedSession() { SetWaitClock(nullptr); }
    LinkedSession(const LinkedSession &) = delete;
    LinkedSession &operator=(const LinkedSession &) = delete;

    Log log;
    RecordingView view {log};
    RecordingClock clock {log};
    GameController controller {view};
    FakeWindows windows;
    PeerSession session;
};

struct Lan
{
    Network network;
    // Sends to names reach the computer at the address the name resolved to, as on a network
    // (by default, the computer of that name, whatever it resolved to).
    bool byAddress = false;
    std::map<std::string, std::unique_ptr<Computer>> computers;

    Computer &add(const std::string &name, const std::string &address)
    {
        auto &slot = computers[name];
        slot = std::make_unique<Computer>(network, name, address);
        return *slot;
    }
    // Delivers the oldest datagram on the wire; false when the wire is empty.
    bool deliverOne()
    {
        if (network.wire.empty())
            return false;
        const Datagram datagram = network.wire.front();
        network.wire.pop_front();
        auto to = computers.find(datagram.to);
        const std::string &address = datagram.to.empty() || byAddress
            ? (datagram.to.empty() ? datagram.toAddress : datagram.resolvedTo)
            : std::string();
        if (!address.empty())
            to = std::find_if(computers.begin(), computers.end(),
                [&](const auto &c) { return c.second->address == address; });
        const auto from = computers.find(datagram.from);
        if (to != computers.end() && from != computers.end())
            to->second->receive(datagram.text, from->second->address);
        return true;
    }
    void deliverAll()
    {
        while (deliverOne()) {
        }
    }
};
