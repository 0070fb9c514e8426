// SPDX-License-Identifier: MIT
// The dispatcher over a mix of datagrams: most are dropped (other addressee, bad command, too
// few fields, unsolicited), some answered (RUNCHECK), some played (a whole exchange of moves).
// The session is the tests' own (tests/support/lan_harness.h), records and all; the records are
// cleared now and then so that they do not grow with the run.
#include "lan_harness.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void Forget(Lan &lan)
{
    lan.network.wire.clear();
    for (auto &[name, computer] : lan.computers) {
        computer->log.clear();
        computer->link.sent.clear();
        computer->link.traffics.clear();
        computer->link.answeredTo.clear();
        computer->windows.log.clear();
        computer->windows.running.clear();
        computer->windows.letters.clear();
        computer->windows.replies.clear();
        computer->view.sent.clear();
    }
}

void BM_DispatchMixedDatagrams(benchmark::State &state)
{
    Lan lan;
    Computer &alpha = lan.add("ALPHA", "10.0.0.1");
    lan.add("BRAVO", "10.0.0.2");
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
        alpha.receive(mix[i], "10.0.0.2");
        if (++i == mix.size()) {
            i = 0;
            Forget(lan);
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["datagrams_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DispatchMixedDatagrams);

// A whole match start and its first moves per iteration: what an honest peer makes it do.
void BM_DispatchMatchStartAndMoves(benchmark::State &state)
{
    Lan lan;
    Computer &alpha = lan.add("ALPHA", "10.0.0.1");
    lan.add("BRAVO", "10.0.0.2");
    for (auto _ : state) {
        alpha.on([&] { alpha.session.sendResponse("BRAVO", 1, 1, 2, ""); });
        alpha.receive("BATTLE,ALPHA,BRAVO", "10.0.0.2"); // BRAVO moves first
        alpha.receive("PUT,ALPHA,BRAVO,20", "10.0.0.2");
        alpha.on([&] { alpha.controller.picBoard_Click(19); });
        alpha.receive("PUT,ALPHA,BRAVO,27", "10.0.0.2");
        Forget(lan);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_DispatchMatchStartAndMoves);

} // namespace

BENCHMARK_MAIN();
