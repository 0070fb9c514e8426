// SPDX-License-Identifier: MIT
#include "match_report.h"

#include "board_patterns.h"
#include "engine.h"
#include "grid_position.h"
#include "levels.h"
#include "match.h"
#include "plain_solve.h"
#include "position_line.h"
#include "search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Spreads games or solves over threads, then sums up and prints on the calling thread. Parallel
// returns only after joining its threads. Both run functions size their result vector beforehand
// and let work item i write element i alone, so the results need no lock and are reported in index
// order however the threads were timed. RunMatch counts everything from level a's side; RunSolves
// can hold each master score against PlainSolve and returns 1 if they don't all agree.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs work(i) for i in 0..count-1 on `jobs` threads.
template<typename Work>
void Parallel(int count, int jobs, Work work)
{
    // Each next++ hands out an index once, so a thread that finishes early takes the next piece of
    // work and long games don't hold up a fixed share.
    std::atomic<int> next {0};
    std::vector<std::thread> threads;
    // At least one thread is started, so a `jobs` of 0 still gets the work done.
    for (int j = 0; j < std::max(1, jobs); ++j) {
        // The threads refer to this function's locals, `work` included, so they must be joined
        // before it returns.
        threads.emplace_back([&] {
            for (int i; (i = next++) < count;)
                work(i);
        });
    }
    for (std::thread &t : threads)
        t.join();
}

} // namespace

int RunMatch(int a, int b, int perPattern, int jobs)
{
    std::vector<Opening> openings;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        const std::vector<Opening> o = MakeOpenings(pattern, perPattern);
        openings.insert(openings.end(), o.begin(), o.end());
    }
    // Each opening is played twice with the colours swapped: opening 3 is games 6 and 7, with
    // level a red in game 6 and white in game 7.
    const int games = static_cast<int>(openings.size()) * 2;
    std::vector<GameRecord> records(static_cast<std::size_t>(games));
    Parallel(games, jobs, [&](int i) {
        const Opening &o = openings[static_cast<std::size_t>(i / 2)];
        records[static_cast<std::size_t>(i)] = i % 2 ? PlayGame(o, b, a) : PlayGame(o, a, b);
    });

    int inexact = 0;
    int won = 0;
    int lost = 0;
    int drawn = 0;
    long discs = 0;
    std::vector<double> timesA;
    std::vector<double> timesB;
    for (const GameRecord &r : records) {
        // The record's place in the vector gives back its game index, so this parity must match
        // the one used to start the games. In record 5 level a is white, and a redMinusWhite of 12
        // counts as -12 for it.
        const bool aIsRed = (&r - records.data()) % 2 == 0;
        const int forA = aIsRed ? r.redMinusWhite : -r.redMinusWhite;
        inexact += r.inexactSolves;
        won += forA > 0;
        lost += forA < 0;
        drawn += forA == 0;
        discs += forA;
        const auto &ta = aIsRed ? r.redTimes : r.whiteTimes;
        const auto &tb = aIsRed ? r.whiteTimes : r.redTimes;
        timesA.insert(timesA.end(), ta.begin(), ta.end());
        timesB.insert(timesB.end(), tb.begin(), tb.end());
    }
    // A draw is half a win: 6 won and 2 drawn of 10 games print 70.0 %. With no games the division
    // is skipped.
    std::printf("level %d vs level %d: %d games, %d won, %d lost, %d drawn: %.1f %%, discs %+ld\n",
        a, b, games, won, lost, drawn, games ? 100.0 * (won + 0.5 * drawn) / games : 0.0, discs);
    auto times = [](int level, const std::vector<double> &t) {
        std::printf("  level %d time per move: median %.2f ms, max %.1f ms over %zu moves\n", level,
            1000 * Median(t), t.empty() ? 0.0 : 1000 * *std::max_element(t.begin(), t.end()),
            t.size());
    };
    if (a == engine::kMasterLevel || b == engine::kMasterLevel)
        std::printf("  master moves with %d empties or fewer that were not solved exactly: %d\n",
            engine::LevelOptions(engine::kMasterLevel).exactFrom, inexact);
    times(a, timesA);
    if (b != a)
        times(b, timesB);
    return 0;
}

int RunSolves(int empties, int count, bool check, int jobs)
{
    const std::vector<Opening> positions = MakeSolvePositions(empties, count);
    struct Row
    {
        engine::Choice master;
        double seconds = 0;
        engine::SearchResult search;
        PlainSolveResult second;
    };
    std::vector<Row> rows(positions.size());
    // Beyond the master's own solving point the same solver, without its budget.
    engine::SearchOptions options = engine::LevelOptions(engine::kMasterLevel);
    // At or below the solving point the master keeps its budget, so a solve there may still come
    // back not exact.
    if (empties > options.exactFrom) {
        options.exactFrom = empties;
        options.solveBudget = 0;
    }
    Parallel(static_cast<int>(positions.size()), jobs, [&](int i) {
        const Opening &o = positions[static_cast<std::size_t>(i)];
        Row &row = rows[static_cast<std::size_t>(i)];
        // The clock covers the search and the filling of `master`, but not the second solver,
        // which runs after `seconds` is taken.
        const auto start = std::chrono::steady_clock::now();
        // What ChooseMove does at the master level, with the node count kept.
        row.search = engine::Search(engine::PositionFromGrid(o.grid, o.side), options);
        // A negative square is a pass and becomes cell 0.
        row.master.cell
            = row.search.square < 0 ? std::int16_t {0} : engine::CellOfSquare(row.search.square);
        row.master.score = row.search.score;
        row.master.exact = row.search.exact;
        row.seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (check)
            row.second = PlainSolve(engine::PositionFromGrid(o.grid, o.side));
    });
    int agree = 0;
    int exact = 0;
    std::vector<double> times;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const Opening &o = positions[i];
        times.push_back(r.seconds);
        exact += r.master.exact;
        // An inexact score never counts as agreeing, even if the numbers are equal. Without
        // `check` the second score is just its default 0, so `same` and `agree` are used only when
        // `check` is set.
        const bool same = r.master.exact && r.second.score == r.master.score;
        agree += same;
        std::printf("%s %c pattern %d: move %d score %+d%s %.3f s", SquaresText(o.grid).c_str(),
            o.side == 1 ? 'R' : 'W', o.pattern, r.master.cell, r.master.score,
            r.master.exact ? " exact" : " (not exact)", r.seconds);
        std::printf(" %.1f M nodes", static_cast<double>(r.search.nodes) / 1e6);
        // The solver's squares count from 0 and are printed from 1: square 18 shows as move 19,
        // and a pass (-1) as move 0.
        if (check)
            std::printf("  second solve %+d (move %d): %s", r.second.score, r.second.square + 1,
                same ? "agrees" : "DIFFERS");
        std::printf("\n");
    }
    std::printf("%zu positions with %d empties: %d exact", rows.size(), empties, exact);
    if (check)
        std::printf(", %d agree with the second solve", agree);
    std::printf("; time median %.3f s, max %.3f s\n", Median(times),
        times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    // Without `check` the result is 0 even if some solves were not exact.
    return check && agree != static_cast<int>(rows.size()) ? 1 : 0;
}
