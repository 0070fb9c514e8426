// SPDX-License-Identifier: MIT
// The tekkoro-engine program as a user runs it: lines in, "cell score" lines out.
#include "calc.h"
#include "engine.h"
#include "grid_games.h"
#include "position_line.h"
#include "search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ToolRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ToolRun RunTool(const std::string &input, const std::string &arguments = {})
{
    // A folder of each test's own: ctest runs the cases side by side.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path dir = std::filesystem::path(TEKKORO_TEST_DIR) / name;
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "in.txt") << input;
    }
    const std::string command = std::string("'") + TEKKORO_ENGINE_TOOL + "' " + arguments + " < '"
        + (dir / "in.txt").string() + "' > '" + (dir / "out.txt").string() + "' 2> '"
        + (dir / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(dir / "out.txt");
    r.err = ReadAll(dir / "err.txt");
    return r;
}

std::string Line(const GridPosition &gp, int level)
{
    return SquaresText(gp.grid) + (gp.side == 1 ? " R " : " W ") + std::to_string(level) + "\n";
}

TEST(EngineTool, LevelZeroIsTheOriginalChooser)
{
    std::string input;
    std::string expected;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (const GridPosition &gp : RandomGamePositions(pattern, 2, 300u + pattern)) {
            input += Line(gp, 0);
            gintBoard = gp.grid;
            std::int16_t x = 0;
            std::int16_t y = 0;
            CalcNextMove(x, y, gp.side, OtherSide(gp.side));
            expected
                += std::to_string(CellIndex(x, y)) + " " + std::to_string(gintScore[x][y]) + "\n";
        }
    }
    const ToolRun r = RunTool(input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST(EngineTool, ReadsTheBottomRowFirstAndRedAsTheFirstPlayer)
{
    // The starting position: red's first move by the original chooser is (3, 4), cell 27.
    InitBoard(1);
    const std::string start = SquaresText(gintBoard);
    ASSERT_EQ(start.substr(24, 16), "...WR......RW...");
    const ToolRun r = RunTool(start + " R 0\n" + start + " W 0\n");
    std::int16_t x = 0;
    std::int16_t y = 0;
    CalcNextMove(x, y, 2, 1);
    EXPECT_EQ(r.out,
        "27 17\n" + std::to_string(CellIndex(x, y)) + " " + std::to_string(gintScore[x][y]) + "\n");
}

TEST(EngineTool, EngineLevelsAnswerAsTheLibraryDoes)
{
    std::string input;
    std::string expected;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (int empties : {40, 14}) {
            for (const GridPosition &gp : PositionsWithEmpties(pattern, empties, 1, 3u)) {
                // The master's midgame search is long for a debug build; its solve is not.
                const int top = empties > 20 ? 2 : engine::kMasterLevel;
                for (int level = 1; level <= top; ++level) {
                    input += Line(gp, level);
                    const engine::Choice c = engine::ChooseMove(gp.grid, gp.side, level);
                    expected += std::to_string(c.cell) + " " + std::to_string(c.score) + "\n";
                }
            }
        }
    }
    const ToolRun r = RunTool(input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST(EngineTool, APassIsCellZero)
{
    // Red has no move (no white disc to close), white has none either: over, red 4 up.
    const std::string over
        = std::string(27, '.') + "RR" + std::string(6, '.') + "RR" + std::string(27, '.');
    // Red to move on a board where only white can move.
    std::string pass(64, '.');
    pass[0] = 'W';
    pass[1] = 'R';
    const ToolRun r = RunTool(over + " R 4\n" + over + " W 1\n" + pass + " R 4\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // White then plays cell 3 and wins 3 to 0: the master's search sees the end of the game
    // (a finished game scores beyond any evaluation) but does not solve 62 empties exactly.
    EXPECT_EQ(r.out, "0 4\n0 -4\n0 " + std::to_string(-(engine::kWinScore + 3)) + "\n");
}

TEST(EngineTool, ListsItsLevels)
{
    const ToolRun r = RunTool("", "--levels");
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (int level = 0; level <= engine::kMasterLevel; ++level)
        expected += std::to_string(level) + "\n";
    EXPECT_EQ(r.out, expected);
}

struct BadLine
{
    const char *name;
    std::string line;
    const char *reason; // a piece of the message
};

class EngineToolBadLine : public testing::TestWithParam<BadLine>
{
};

const std::string kStart
    = std::string(27, '.') + "WR" + std::string(6, '.') + "RW" + std::string(27, '.');

TEST_P(EngineToolBadLine, StopsWithTheLineNumberAndReason)
{
    const BadLine &b = GetParam();
    const ToolRun r = RunTool(kStart + " R 1\n" + b.line + "\n" + kStart + " R 1\n");
    EXPECT_EQ(r.status, 1);
    // Only the good line before it is answered.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(b.reason), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, EngineToolBadLine,
    testing::Values(BadLine {"Empty", "", "64 squares"},
        BadLine {"ShortBoard", kStart.substr(1) + " R 1", "square 64 is ' '"},
        BadLine {"UnknownSquare", "x" + kStart.substr(1) + " R 1", "square 1 is 'x'"},
        BadLine {"LowercaseStone", kStart.substr(0, 63) + "r R 1", "square 64"},
        BadLine {"NoSide", kStart, "a space"}, BadLine {"SideB", kStart + " B 1", "'B'"},
        BadLine {
            "LevelTooHigh", kStart + " R " + std::to_string(engine::kMasterLevel + 1), "the level"},
        BadLine {"LevelNegative", kStart + " R -1", "the level"},
        BadLine {"LevelNotANumber", kStart + " R one", "the level"},
        BadLine {"TrailingSpace", kStart + " R 1 ", "the level"},
        BadLine {"TwoSpaces", kStart + "  R 1", "a space"},
        BadLine {"CarriageReturn", kStart + " R 1\r", "the level"}),
    [](const testing::TestParamInfo<BadLine> &info) { return std::string(info.param.name); });

} // namespace
