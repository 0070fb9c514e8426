// SPDX-License-Identifier: MIT
// tekkoro-match: one level against another from fixed openings on every pattern, both colours;
// or, with --solve, the master's exact solves of positions with a given number of empties,
// each checked against a plain second solver.
#include "engine.h"
#include "match_report.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Sorts the command line into options and plain words, then returns what RunMatch or RunSolves
// gives as the exit status. Options may stand anywhere; the plain words keep their order, and
// three starting with --solve mean solving while two mean a match. Anything else prints the usage
// and ends with status 2.
constexpr std::string_view kUsage
    = "usage: tekkoro-match LEVEL_A LEVEL_B [--openings N] [--jobs J]\n"
      "       tekkoro-match --solve EMPTIES COUNT [--check] [--jobs J]\n"
      "Plays N openings per board pattern (default 25) with each level on each colour;\n"
      "levels 0 (the original chooser) to the master. Times are per move, so use --jobs 1\n"
      "on one core for figures.\n";

// The whole text must be a number: "12x" and an empty text fail. A value too big for long is
// clamped by strtol and then fails the range check. `out` is written only on success.
bool ReadInt(const char *text, int lo, int hi, int &out)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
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
            // args starts at argv[1], so argv[i + 2] is the same word as args[i + 1], in the
            // null-terminated form strtol needs.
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
            // An unknown option, or --jobs as the last word, also lands here and leads to the
            // usage text.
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
