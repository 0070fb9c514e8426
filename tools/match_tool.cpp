// SPDX-License-Identifier: MIT
// tekkoro-match: one level against another from fixed openings on every pattern, both colours;
// or, with --solve, the master's exact solves of positions with a given number of empties,
// each checked against a second solve without table or move ordering.
#include "board_patterns.h"
#include "engine.h"
#include "grid_position.h"
#include "match.h"
#include "position_line.h"
#include "search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kUsage
    = "usage: tekkoro-match LEVEL_A LEVEL_B [--openings N] [--jobs J]\n"
      "       tekkoro-match --solve EMPTIES COUNT [--check] [--jobs J]\n"
      "Plays N openings per board pattern (default 25) with each level on each colour;\n"
      "levels 0 (the original chooser) to the master. Times are per move, so use --jobs 1\n"
      "on one core for figures.\n";

bool ReadInt(const char *text, int lo, int hi, int &out)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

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
    std::atomic<int> next {0};
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j) {
        threads.emplace_back([&] {
            for (int i; (i = next++) < count;)
                work(i);
        });
    }
    for (std::thread &t : threads)
        t.join();
}

int RunMatch(int a, int b, int perPattern, int jobs)
{
    std::vector<Opening> openings;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        const std::vector<Opening> o = MakeOpenings(pattern, perPattern);
        openings.insert(openings.end(), o.begin(), o.end());
    }
    const int games = static_cast<int>(openings.size()) * 2;
    std::vector<GameRecord> records(static_cast<std::size_t>(games));
    Parallel(games, jobs, [&](int i) {
        const Opening &o = openings[static_cast<std::size_t>(i / 2)];
        records[static_cast<std::size_t>(i)] = i % 2 ? PlayGame(o, b, a) : PlayGame(o, a, b);
    });

    int won = 0;
    int lost = 0;
    int drawn = 0;
    long discs = 0;
    std::vector<double> timesA;
    std::vector<double> timesB;
    for (const GameRecord &r : records) {
        const bool aIsRed = (&r - records.data()) % 2 == 0;
        const int forA = aIsRed ? r.redMinusWhite : -r.redMinusWhite;
        won += forA > 0;
        lost += forA < 0;
        drawn += forA == 0;
        discs += forA;
        const auto &ta = aIsRed ? r.redTimes : r.whiteTimes;
        const auto &tb = aIsRed ? r.whiteTimes : r.redTimes;
        timesA.insert(timesA.end(), ta.begin(), ta.end());
        timesB.insert(timesB.end(), tb.begin(), tb.end());
    }
    std::printf("level %d vs level %d: %d games, %d won, %d lost, %d drawn: %.1f %%, discs %+ld\n",
        a, b, games, won, lost, drawn, games ? 100.0 * (won + 0.5 * drawn) / games : 0.0, discs);
    auto times = [](int level, const std::vector<double> &t) {
        std::printf("  level %d time per move: median %.2f ms, max %.1f ms over %zu moves\n", level,
            1000 * Median(t), t.empty() ? 0.0 : 1000 * *std::max_element(t.begin(), t.end()),
            t.size());
    };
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
        engine::SearchResult second;
    };
    std::vector<Row> rows(positions.size());
    Parallel(static_cast<int>(positions.size()), jobs, [&](int i) {
        const Opening &o = positions[static_cast<std::size_t>(i)];
        Row &row = rows[static_cast<std::size_t>(i)];
        const auto start = std::chrono::steady_clock::now();
        row.master = engine::ChooseMove(o.grid, o.side, engine::kMasterLevel);
        row.seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (check) {
            engine::SearchOptions plain;
            plain.depth = 0;
            plain.exactFrom = 64;
            plain.tableEntries = 0;
            plain.ordering = false;
            row.second = engine::Search(engine::PositionFromGrid(o.grid, o.side), plain);
        }
    });
    int agree = 0;
    int exact = 0;
    std::vector<double> times;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const Opening &o = positions[i];
        times.push_back(r.seconds);
        exact += r.master.exact;
        const bool same = r.second.exact && r.master.exact && r.second.score == r.master.score;
        agree += same;
        std::printf("%s %c pattern %d: move %d score %+d%s %.3f s", SquaresText(o.grid).c_str(),
            o.side == 1 ? 'R' : 'W', o.pattern, r.master.cell, r.master.score,
            r.master.exact ? " exact" : " (not exact)", r.seconds);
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
    return check && agree != static_cast<int>(rows.size()) ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    int jobs = 1;
    int openings = 25;
    bool check = false;
    std::vector<const char *> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--jobs" || args[i] == "--openings") && i + 1 < args.size()) {
            int &target = args[i] == "--jobs" ? jobs : openings;
            if (!ReadInt(argv[i + 2], 1, 1000, target)) {
                std::cerr << "tekkoro-match: " << args[i] << " wants a number, not '" << args[i + 1]
                          << "'\n";
                return 2;
            }
            ++i;
        } else if (args[i] == "--check") {
            check = true;
        } else if (args[i] == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            plain.push_back(argv[i + 1]);
        }
    }
    int x = 0;
    int y = 0;
    if (plain.size() == 3 && std::string_view(plain[0]) == "--solve" && ReadInt(plain[1], 0, 60, x)
        && ReadInt(plain[2], 1, 10000, y))
        return RunSolves(x, y, check, jobs);
    if (plain.size() == 2 && ReadInt(plain[0], 0, engine::kMasterLevel, x)
        && ReadInt(plain[1], 0, engine::kMasterLevel, y))
        return RunMatch(x, y, openings, jobs);
    std::cerr << kUsage;
    return 2;
}
