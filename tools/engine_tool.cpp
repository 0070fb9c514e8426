// SPDX-License-Identifier: MIT
// tekkoro-engine: answers positions read one a line from standard input with "cell score".
// A line that is not a position stops the run: its number and the reason go to standard error,
// and the exit status is 1. Lines before it have been answered.
#include "position_line.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage
    = "usage: tekkoro-engine [--levels]\n"
      "Reads lines of 64 squares (cell index order, . R W #), a space,\n"
      "R or W to move, a space and a level; prints \"cell score\" for "
      "each\n(cell 0: a pass).\n";

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--levels") {
        for (int level = 0; level <= engine::kMasterLevel; ++level)
            std::cout << level << '\n';
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 1) {
        std::cerr << "tekkoro-engine: unknown argument '" << argv[1] << "'\n" << kUsage;
        return 2;
    }
    std::string line;
    for (long number = 1; std::getline(std::cin, line); ++number) {
        PositionLine position;
        std::string error;
        if (!ParsePositionLine(line, position, error)) {
            std::cerr << "tekkoro-engine: line " << number << ": " << error << '\n';
            return 1;
        }
        const engine::Choice c = AnswerPosition(position);
        std::cout << c.cell << ' ' << c.score << std::endl;
    }
    return 0;
}
