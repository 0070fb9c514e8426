// SPDX-License-Identifier: MIT
// Arbitrary datagrams through the dispatcher, with the real controller behind it, on the tests'
// own pretend network (tests/support/lan_harness.h). The first byte chooses what this copy has sent
// before (queries, challenges, acceptances); the rest is split at NUL bytes into datagrams, each
// from one of a few addresses and ports chosen by its first byte.
#include "board_patterns.h"
#include "lan_harness.h"
#include "player_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const char *const kNames[] = {"BRAVO", "CHARLIE"};
const char *const kAddresses[] = {"10.0.0.2", "10.0.0.3", "10.0.0.66", ""};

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

// What the reply window and the board window rely on.
void CheckWindows(const Computer &alpha)
{
    for (const FakeWindows::Reply &r : alpha.windows.replies)
        if ((r.answer != 1 && r.answer != 2) || !IsPattern(r.pattern) || r.side < 1 || r.side > 2)
            std::abort();
    for (std::int16_t index : alpha.view.sent)
        if (index < 1 || index > kCellCount)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Lan lan;
    Computer &alpha = lan.add("ALPHA", "10.0.0.1");
    // The others only as names: what ALPHA sends them is never delivered.
    lan.network.dns["BRAVO"] = {"10.0.0.2"};
    lan.network.dns["CHARLIE"] = {"10.0.0.3"};

    const std::uint8_t setup = data[0];
    alpha.windows.lettersAllowed = alpha.windows.repliesAllowed = (setup & 0x80) == 0;
    alpha.on([&] {
        for (int i = 0; i < 2; ++i) {
            const std::string name = kNames[i];
            if (setup & (1u << (0 + i)))
                alpha.session.sendRunCheck(name);
            if (setup & (1u << (2 + i)))
                alpha.session.sendChallenger(name, "");
            if (setup & (1u << (4 + i)))
                alpha.session.sendResponse(name, 1,
                    static_cast<std::int16_t>(1 + (setup >> 3) % kPatternCount),
                    static_cast<std::int16_t>(1 + (setup >> 6) % 2), "");
        }
    });

    std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        std::string_view datagram = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::uint8_t from = 0;
        if (!datagram.empty()) {
            from = static_cast<std::uint8_t>(datagram[0]);
            datagram.remove_prefix(1);
        }
        // Mostly from the peers' sending port, now and then from another.
        const std::uint16_t port = (from & 0x30) == 0x30 ? 1002 : PeerSession::kPeerSendPort;
        // The first step on the raw bytes never refuses what the whole reading takes.
        const std::optional<PeerMessage> read = ReadPeerMessage(datagram);
        if (read && read->to == "ALPHA" && PeekPeerCommand(datagram, {"ALPHA"}) != read->command)
            std::abort();
        alpha.receive(std::string(datagram), kAddresses[from % 4], port);
        alpha.on([&] {
            // A move made here now and then, as the board window would.
            if (IsMatchPlayerType(alpha.controller.playerType())
                && !alpha.controller.waitingForPeer())
                alpha.controller.picBoard_Click(
                    static_cast<std::int16_t>(1 + datagram.size() % kCellCount));
            CheckGrid();
            const std::int16_t type = alpha.controller.playerType();
            const std::int16_t pattern = alpha.controller.patternType();
            if (type < 1 || type > kPlayerTypeCount || !IsPattern(pattern))
                std::abort();
        });
        CheckWindows(alpha);
    }
    return 0;
}
