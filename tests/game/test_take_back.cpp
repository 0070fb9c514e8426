// SPDX-License-Identifier: MIT
// Taking moves back: after any mix of moves and take-backs the game is the one that playing
// the remaining moves from the start gives, passes and the end of a game included.
#include "controller_fixture.h"

#include "board_text.h"
#include "game_texts.h"
#include "move_history.h"

#include <sstream>
#include <utility>

namespace {

using TakeBack = ControllerFixture;

// What a player sees of a game: the grid, the cells as drawn, whose turn, the input lock, the
// marks and the take-back item.
struct Seen
{
    std::string grid;
    std::string drawn;
    std::string status;
    std::int16_t toMove = 0;
    bool cellsEnabled = false;
    bool undoEnabled = false;
    bool stopEnabled = false;
    std::int16_t movingSide = 0;
    std::vector<std::int16_t> legal;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Seen &seen)
{
    out << "\n"
        << seen.grid << "status '" << seen.status << "' to move " << seen.toMove
        << (seen.cellsEnabled ? " unlocked" : " locked") << (seen.undoEnabled ? " undo" : "")
        << (seen.stopEnabled ? " stop" : "") << " moving " << seen.movingSide << " legal";
    for (std::int16_t cell : seen.legal)
        out << ' ' << cell;
    if (seen.drawn != seen.grid)
        out << "\ndrawn differently:\n" << seen.drawn;
    return out;
}

// The cells as the display was last told to draw them.
std::string DrawnGrid(const Log &log)
{
    Grid grid {};
    for (auto &column : grid)
        column.fill(kWall);
    for (const std::string &line : log) {
        std::istringstream in(line);
        std::string what;
        int index = 0;
        int value = 0;
        in >> what >> index;
        const int x = (index - 1) % 8 + 1;
        const int y = (index - 1) / 8 + 1;
        if (what == "show")
            grid[x][y] = kEmpty;
        else if (what == "hide")
            grid[x][y] = kWall;
        else if ((what == "draw" || what == "turn") && (in >> value))
            grid[x][y] = static_cast<std::int16_t>(value);
    }
    return TextFromGrid(grid);
}

Seen SeenOf(const RecordingView &view, const Log &log)
{
    return {TextFromGrid(gintBoard), DrawnGrid(log), view.status, gclsPlayer.GetPlayer(),
        view.cellsEnabled, view.isEnabled(MenuItem::Menu_File_Undo),
        view.isEnabled(MenuItem::Menu_File_Stop), view.movingSide, view.legalCells};
}

// A fresh game of `type` on `pattern` in which a human plays `clicks`; the computer answers as
// it does. The globals of the game under test are kept aside meanwhile.
Seen Replayed(std::int16_t type, std::int16_t pattern, const std::vector<std::int16_t> &clicks)
{
    const Grid board = gintBoard;
    const clsPlayer player = gclsPlayer;
    const auto kinds = gintPlayerKind;
    BoardDisplay *const shown = CurrentBoardDisplay();

    Log log;
    RecordingDisplay display {log};
    RecordingView view {log};
    SetBoardDisplay(&display);
    {
        GameController fresh {view};
        fresh.Menu_Setting_Player_Type_Click(type);
        fresh.Menu_Setting_Pattern_Type_Click(pattern);
        fresh.Menu_File_Start_Click();
        for (std::int16_t index : clicks)
            fresh.picBoard_Click(index);
    }
    Seen seen = SeenOf(view, log);

    SetBoardDisplay(shown);
    gintBoard = board;
    gclsPlayer = player;
    gintPlayerKind = kinds;
    return seen;
}

struct Script
{
    const char *name;
    std::int16_t type;
    std::int16_t pattern;
    // Words: a cell index is a click; "#k" the k-th legal move of the side to move (counted
    // round); "u" a take-back; "end" the k-th legal moves in turn until the game ends.
    const char *steps;
    int passesAtLeast; // banners the game shows on the way
    bool ends; // the game reaches its end at least once
};

const Script kScripts[] = {
    {"two players, back to the start", 3, 1, "27 21 u u #2 u #1 #3 #0 u", 0, false},
    {"two players, a pass taken back", 3, 1, "27 21 14 43 45 22 23 54 63 15 8 u u 15 8 u u u", 2,
        false},
    {"two players, the end taken back", 3, 1, "27 21 14 43 45 22 23 54 63 15 8 50 u 50 u u", 1,
        true},
    {"red against the computer", 1, 1, "#0 #1 u #2 u u #3 #0 #1 u u u", 0, false},
    {"white against the computer", 2, 1, "#0 #1 u u #2 #0 u #1 #1 u", 0, false},
    {"red against the computer to the end", 1, 1, "end u u #1 end u", 0, true},
    {"white against the computer to the end", 2, 1, "end u u #2 end u u u", 0, true},
    {"corners walled", 1, 2, "#1 #2 #3 u #0 end u u", 0, true},
    {"beside the corners walled", 3, 3, "#2 #1 #0 u u #5 end u u u #4", 0, true},
    {"inside the corners walled", 2, 4, "#3 #1 end u u u end u", 0, true},
};

void PrintTo(const Script &script, std::ostream *out)
{
    *out << script.name;
}

class TakeBackScripts : public TakeBack, public ::testing::WithParamInterface<Script>
{
};

TEST_P(TakeBackScripts, EveryStepShowsTheGameOfTheMovesLeft)
{
    const Script &script = GetParam();
    controller.Menu_Setting_Player_Type_Click(script.type);
    controller.Menu_Setting_Pattern_Type_Click(script.pattern);
    controller.Menu_File_Start_Click();

    std::vector<std::int16_t> clicks; // the human moves still in the game
    int ends = 0;
    int steps = 0;
    const auto click = [&](std::int16_t index) {
        ASSERT_TRUE(view.cellsEnabled) << "the board is locked before a click on " << index;
        const std::vector<std::int16_t> legal = legalIndices(gclsPlayer.GetPlayer());
        ASSERT_NE(std::find(legal.begin(), legal.end(), index), legal.end())
            << "the script's move " << index << " is not legal";
        clicks.push_back(index);
        const std::size_t boxes = view.boxes.size();
        controller.picBoard_Click(index);
        if (view.boxes.size() > boxes)
            ++ends;
    };
    const auto nth = [&](int k) {
        const std::vector<std::int16_t> legal = legalIndices(gclsPlayer.GetPlayer());
        ASSERT_FALSE(legal.empty());
        click(legal[static_cast<std::size_t>(k) % legal.size()]);
    };

    std::istringstream words(script.steps);
    for (std::string word; words >> word; ++steps) {
        SCOPED_TRACE("step " + std::to_string(steps + 1) + " '" + word + "'");
        if (word == "u") {
            ASSERT_FALSE(clicks.empty()) << "the script takes back more than was played";
            ASSERT_TRUE(view.isEnabled(MenuItem::Menu_File_Undo));
            const std::size_t before = controller.history().size();
            controller.Menu_File_Undo_Click();
            clicks.pop_back();
            ASSERT_FALSE(view.takenBack.empty());
            EXPECT_EQ(static_cast<std::size_t>(view.takenBack.back()),
                before - controller.history().size());
        } else if (word == "end") {
            const int before = ends;
            for (int k = 0; ends == before; ++k) {
                ASSERT_LT(k, 64) << "the game does not end";
                nth(k * 5 + 1);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        } else if (word[0] == '#') {
            nth(std::stoi(word.substr(1)));
        } else {
            click(static_cast<std::int16_t>(std::stoi(word)));
        }
        if (::testing::Test::HasFatalFailure())
            return;
        const Seen seen = SeenOf(view, log);
        if (view.isEnabled(MenuItem::Menu_File_Stop) || word == "u") {
            EXPECT_EQ(seen, Replayed(script.type, script.pattern, clicks));
            // What a human here may do now: the board, the marks and the status agree.
            EXPECT_TRUE(seen.cellsEnabled);
            EXPECT_EQ(seen.movingSide, seen.toMove);
            EXPECT_EQ(seen.legal, legalIndices(seen.toMove));
            EXPECT_EQ(seen.status, TurnText(seen.toMove));
        } else {
            // Ended: the board is laid out again, and the last moves may still be taken back.
            EXPECT_EQ(seen.grid, TextFromGrid(ReplayMoves(script.pattern, {})));
            EXPECT_EQ(seen.drawn, seen.grid);
            EXPECT_EQ(seen.status, "");
            EXPECT_EQ(seen.movingSide, 0);
            EXPECT_TRUE(seen.undoEnabled);
        }
    }
    EXPECT_GE(count("banner 後手(白)が手詰まりです． 2000")
            + count("banner 先手(赤)が手詰まりです． 2000"),
        script.passesAtLeast);
    EXPECT_EQ(ends > 0, script.ends);
}

INSTANTIATE_TEST_SUITE_P(Games, TakeBackScripts, ::testing::ValuesIn(kScripts),
    [](const ::testing::TestParamInfo<Script> &info) {
        std::string name;
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(TakeBack, NeverWhileTheComputerMovesNorInAMatch)
{
    controller.Menu_File_Start_Click();
    EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Undo)) << "nothing to take back yet";
    // In the middle of the computer's reply: greyed, and a take-back asked for does nothing.
    std::vector<bool> greyed;
    display.onYield = [&] {
        greyed.push_back(!view.isEnabled(MenuItem::Menu_File_Undo) && view.movingSide == 0);
        controller.Menu_File_Undo_Click();
    };
    controller.picBoard_Click(27);
    display.onYield = nullptr;
    ASSERT_FALSE(greyed.empty());
    EXPECT_EQ(std::count(greyed.begin(), greyed.end(), false), 0);
    EXPECT_TRUE(view.takenBack.empty());
    EXPECT_EQ(controller.history().size(), 2U);
    EXPECT_TRUE(view.isEnabled(MenuItem::Menu_File_Undo));

    // A match: this computer's player moves first, the peer answers; nothing is taken back.
    controller.startMatch(kMatchMovingFirst, 1);
    controller.picBoard_Click(27);
    controller.receiveMove(legalIndices(2).front());
    ASSERT_EQ(view.reported.size(), 4U);
    ASSERT_TRUE(view.cellsEnabled);
    EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Undo));
    const Grid before = gintBoard;
    controller.Menu_File_Undo_Click();
    EXPECT_EQ(TextFromGrid(gintBoard), TextFromGrid(before));
    EXPECT_TRUE(view.takenBack.empty());
    EXPECT_EQ(view.movingSide, 1) << "the marks are still this player's";
}

TEST_F(TakeBack, StopDuringATakeBackLaysTheBoardOut)
{
    controller.Menu_Setting_Player_Type_Click(3);
    controller.Menu_File_Start_Click();
    controller.picBoard_Click(27);
    controller.picBoard_Click(21);
    bool stopped = false;
    display.onYield = [&] {
        if (!stopped) {
            stopped = true;
            controller.Menu_File_Stop_Click();
        }
    };
    controller.Menu_File_Undo_Click();
    display.onYield = nullptr;
    EXPECT_TRUE(stopped);
    expectStopped();
    EXPECT_EQ(TextFromGrid(gintBoard), TextFromGrid(ReplayMoves(1, {})));
    EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Undo)) << "a Stop forgets the game";
    EXPECT_EQ(view.movingSide, 0);
}

TEST_F(TakeBack, ChoicesAndANewGameForgetTheMoves)
{
    controller.Menu_Setting_Player_Type_Click(3);
    controller.Menu_File_Start_Click();
    for (std::int16_t index : {27, 21, 14, 43, 45, 22, 23, 54, 63, 15, 8, 50})
        controller.picBoard_Click(index);
    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_TRUE(view.isEnabled(MenuItem::Menu_File_Undo)) << "the ended game can be taken back";
    controller.Menu_Setting_Pattern_Type_Click(2);
    EXPECT_FALSE(view.isEnabled(MenuItem::Menu_File_Undo));
    EXPECT_TRUE(controller.history().empty());
    controller.Menu_File_Undo_Click();
    EXPECT_TRUE(view.takenBack.empty());
    expectStopped();
}

} // namespace
