// SPDX-License-Identifier: MIT
// Arbitrary datagrams through the dispatcher, with the real controller behind it. The first
// byte chooses what this copy has sent before (queries, challenges, acceptances); the rest is
// split at NUL bytes into datagrams, each from one of a few addresses chosen by its first byte.
#include "board.h"
#include "cls_player.h"
#include "game_controller.h"
#include "game_view.h"
#include "peer_link.h"
#include "peer_message.h"
#include "peer_session.h"
#include "peer_windows.h"
#include "wait_time.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

const char *const kNames[] = {"BRAVO", "CHARLIE", ""};
const char *const kAddresses[] = {"10.0.0.2", "10.0.0.3", "10.0.0.66", ""};

class NoWait final : public WaitClock
{
public:
    void waitFor(double) override { }
};

class Link final : public PeerLink
{
public:
    void send(const std::string &name, const std::string &, PeerTraffic) override
    {
        if (name == "BRAVO")
            resolved[name] = "10.0.0.2";
        else if (name == "CHARLIE")
            resolved[name] = "10.0.0.3";
    }
    std::vector<std::string> addressesOf(const std::string &name) const override
    {
        const auto it = resolved.find(name);
        return it == resolved.end() ? std::vector<std::string> {} : std::vector {it->second};
    }
    std::map<std::string, std::string> resolved;
};

class Windows final : public PeerWindows
{
public:
    void addRunningComputer(const std::string &) override { }
    bool openLetter(const std::string &, const std::string &) override { return open; }
    bool openReply(const std::string &, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &) override
    {
        // What the reply window relies on.
        if ((answer != 1 && answer != 2) || pattern < 1 || pattern > 4 || side < 1 || side > 2)
            std::abort();
        return open;
    }
    void showMatchBanner() override { }
    bool open = true;
};

class View final : public GameView
{
public:
    void setStatusText(const std::string &) override { }
    void setBusyPointer(bool) override { }
    void setCellsEnabled(bool) override { }
    void setMenuEnabled(MenuItem, std::int16_t, bool) override { }
    void setMenuChecked(MenuItem, std::int16_t, bool) override { }
    void showBanner(const std::string &, int) override { }
    void showMessageBox(const std::string &, MessageIcon) override { }
    void sendMove(std::int16_t index) override
    {
        if (index < 1 || index > 64)
            std::abort();
    }
};

void CheckGrid()
{
    for (int x = 0; x <= 9; ++x)
        for (int y = 0; y <= 9; ++y) {
            const bool ring = x == 0 || y == 0 || x == 9 || y == 9;
            const std::int16_t v = gintBoard[x][y];
            if ((ring && v != kWall) || v < kWall || v > 2)
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static NoWait clock;
    SetWaitClock(&clock);
    gstrCompName = "ALPHA";
    View view;
    GameController controller(view);
    Link link;
    Windows windows;
    PeerSession session(link, windows, controller);
    controller.Menu_Setting_Player_Type_Click(1);
    controller.Menu_Setting_Pattern_Type_Click(1);
    if (size == 0)
        return 0;

    const std::uint8_t setup = data[0];
    windows.open = (setup & 0x80) == 0;
    for (int i = 0; i < 2; ++i) {
        const std::string name = kNames[i];
        if (setup & (1u << (0 + i)))
            session.sendRunCheck(name);
        if (setup & (1u << (2 + i)))
            session.sendChallenger(name, "");
        if (setup & (1u << (4 + i)))
            session.sendResponse(name, 1, static_cast<std::int16_t>(1 + (setup >> 3) % 4),
                static_cast<std::int16_t>(1 + (setup >> 6) % 2), "");
    }

    std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        std::string_view datagram = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const char *address = kAddresses[0];
        if (!datagram.empty()) {
            address = kAddresses[static_cast<std::uint8_t>(datagram[0]) % 4];
            datagram.remove_prefix(1);
        }
        if (const std::optional<PeerMessage> message = ReadPeerMessage(datagram))
            session.dispatch(*message, {address, PeerSession::kPeerSendPort});
        // A move made here now and then, as the board window would.
        if (controller.playerType() >= 4 && !controller.waitingForPeer())
            controller.picBoard_Click(static_cast<std::int16_t>(1 + datagram.size() % 64));
        CheckGrid();
        const std::int16_t type = controller.playerType();
        const std::int16_t pattern = controller.patternType();
        if (type < 1 || type > 5 || pattern < 1 || pattern > 4)
            std::abort();
    }
    SetWaitClock(nullptr);
    return 0;
}
