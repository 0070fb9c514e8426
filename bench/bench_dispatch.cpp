// SPDX-License-Identifier: MIT
// The dispatcher over a mix of datagrams: most are dropped (other addressee, bad command, too
// few fields, unsolicited), some answered (RUNCHECK), some played (a whole exchange of moves).
#include "board.h"
#include "game_controller.h"
#include "game_view.h"
#include "peer_link.h"
#include "peer_message.h"
#include "peer_session.h"
#include "peer_windows.h"
#include "wait_time.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class Link final : public PeerLink
{
public:
    void send(const std::string &, const std::string &text, PeerTraffic) override
    {
        bytes += text.size();
    }
    std::vector<std::string> addressesOf(const std::string &) const override
    {
        return {"10.0.0.2"};
    }
    std::size_t bytes = 0;
};

class Windows final : public PeerWindows
{
public:
    void addRunningComputer(const std::string &) override { ++calls; }
    bool openLetter(const std::string &, const std::string &) override { return ++calls, true; }
    bool openReply(
        const std::string &, std::int16_t, std::int16_t, std::int16_t, const std::string &) override
    {
        return ++calls, true;
    }
    void showMatchBanner() override { ++calls; }
    int calls = 0;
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
    void sendMove(std::int16_t) override { }
};

class NoWait final : public WaitClock
{
public:
    void waitFor(double) override { }
};

// A datagram from BRAVO's sending port, read and dispatched.
void Dispatch(PeerSession &session, const std::string &text)
{
    if (const std::optional<PeerMessage> message = ReadPeerMessage(text))
        session.dispatch(*message, {"10.0.0.2", PeerSession::kPeerSendPort});
}

void BM_DispatchMixedDatagrams(benchmark::State &state)
{
    NoWait clock;
    SetWaitClock(&clock);
    gstrCompName = "ALPHA";
    View view;
    GameController controller(view);
    Link link;
    Windows windows;
    PeerSession session(link, windows, controller);
    controller.Menu_Setting_Player_Type_Click(1);
    controller.Menu_Setting_Pattern_Type_Click(1);
    const std::vector<std::string> mix = {
        "RUNCHECK,BRAVO,CHARLIE",
        "RUNCHECK,ALPHA,BRAVO",
        "runcheck,ALPHA,BRAVO",
        "RUNNING,ALPHA,BRAVO",
        "CHALLENGER,ALPHA,BRAVO,よろしくお願いします",
        "RESPONSE,ALPHA,BRAVO,1,3,2,",
        "RESPONSE,ALPHA,BRAVO,1,9,2,",
        "BATTLE,ALPHA,BRAVO",
        "PUT,ALPHA,BRAVO,20",
        "PUT,ALPHA,CHARLIE,20",
        "PUT,ALPHA,BRAVO,99",
        "",
        "HELLO",
        "PUT,ALPHA,BRAVO,19",
    };
    std::size_t i = 0;
    for (auto _ : state) {
        Dispatch(session, mix[i]);
        if (++i == mix.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["datagrams_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SetWaitClock(nullptr);
}
BENCHMARK(BM_DispatchMixedDatagrams);

// A whole match start and its first moves per iteration: what an honest peer makes it do.
void BM_DispatchMatchStartAndMoves(benchmark::State &state)
{
    NoWait clock;
    SetWaitClock(&clock);
    gstrCompName = "ALPHA";
    View view;
    GameController controller(view);
    Link link;
    Windows windows;
    PeerSession session(link, windows, controller);
    for (auto _ : state) {
        session.sendResponse("BRAVO", 1, 1, 2, "");
        Dispatch(session, "BATTLE,ALPHA,BRAVO"); // BRAVO moves first
        Dispatch(session, "PUT,ALPHA,BRAVO,20");
        controller.picBoard_Click(19);
        Dispatch(session, "PUT,ALPHA,BRAVO,27");
    }
    state.SetItemsProcessed(state.iterations() * 3);
    SetWaitClock(nullptr);
}
BENCHMARK(BM_DispatchMatchStartAndMoves);

} // namespace

BENCHMARK_MAIN();
