// SPDX-License-Identifier: MIT
// The computer's levels: level 0 is the original chooser, the others the engine's, searched off
// the caller's thread; the move then goes through the same display and pauses. A Stop, a new
// game or another level ends a search at once.
#include "controller_fixture.h"

#include "board_text.h"
#include "calc.h"
#include "engine.h"

namespace {

using Levels = ControllerFixture;

// A late game, red (the human) to move: few empties, so that even the master answers at once.
const char *const kLate[8] = {
    "WWWWWWW.",
    "WRRRRRW.",
    "WRWWWRWW",
    "WRWRWRWR",
    "WRWWRRWR",
    "WRRRWRWR",
    "WWWWWW..",
    "RRRRRR..",
};

// The lines of a log that the display and the pauses make, in order.
Log Pacing(const Log &log)
{
    Log pacing;
    for (const std::string &line : log)
        if (line.rfind("wait ", 0) == 0 || line.rfind("draw ", 0) == 0
            || line.rfind("turn ", 0) == 0 || line.rfind("status ", 0) == 0)
            pacing.push_back(line.substr(0, line.find(' ')));
    return pacing;
}

std::int16_t Cell(std::int16_t x, std::int16_t y)
{
    return static_cast<std::int16_t>((y - 1) * 8 + x);
}

// White's answer that the engine gives at `level` to red's `cell` on `grid`.
std::int16_t EngineAnswer(Grid grid, std::int16_t cell, int level)
{
    const Grid saved = gintBoard;
    gintBoard = grid;
    std::int16_t x = 0;
    std::int16_t y = 0;
    ConvertPos(x, y, cell, 2);
    PutStoneQuiet(x, y, 1, 2);
    const Grid after = gintBoard;
    gintBoard = saved;
    return engine::ChooseMove(after, 2, level).cell;
}

TEST_F(Levels, EachLevelAnswersWithItsChooserThroughTheSamePauses)
{
    struct Case
    {
        const char *name;
        bool late; // the late game, else the opening
        std::int16_t redMove;
    };
    const Case cases[] = {
        {"the opening", false, 27},
        {"a late game", true, Cell(7, 1)},
    };
    for (const Case &c : cases) {
        Log levelZeroPacing;
        for (int level = 0; level <= engine::kMasterLevel; ++level) {
            if (!c.late && level == engine::kMasterLevel)
                continue; // the master's opening search is a benchmark's, not a test's
            SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
            controller.setLevel(level);
            EXPECT_EQ(controller.level(), level);
            controller.Menu_File_Start_Click();
            if (c.late)
                gintBoard = GridFromText(kLate);
            const Grid before = gintBoard;
            // Level 0's answer: CalcNextMove on the position after red's move.
            gintBoard = before;
            std::int16_t x = 0;
            std::int16_t y = 0;
            std::int16_t redMove = c.redMove;
            ConvertPos(x, y, redMove, 2);
            PutStoneQuiet(x, y, 1, 2);
            std::int16_t cx = 0;
            std::int16_t cy = 0;
            CalcNextMove(cx, cy, 2, 1);
            gintBoard = before;
            const std::int16_t expected
                = level == 0 ? Cell(cx, cy) : EngineAnswer(before, c.redMove, level);
            ASSERT_NE(expected, 0);

            view.searches = 0;
            log.clear();
            controller.picBoard_Click(c.redMove);
            EXPECT_EQ(count("draw " + std::to_string(expected) + " 2"), 1)
                << "white's stone is not the level's answer";
            EXPECT_EQ(view.searches, level == 0 ? 0 : 1);
            if (level == 0)
                levelZeroPacing = Pacing(log);
            else
                EXPECT_EQ(Pacing(log).size(), levelZeroPacing.size())
                    << "the same pauses, stones and texts as level 0";
            EXPECT_EQ(count("wait 0.500000"), 3) << "red's stone, the computer's pause, its stone";
            EXPECT_FALSE(controller.busy());
            controller.Menu_File_Stop_Click();
        }
    }
}

TEST_F(Levels, CommandsDuringASearchEndItAtOnce)
{
    // The computer opens at level 1; something comes while it thinks.
    struct Case
    {
        const char *name;
        std::function<void(GameController &)> inject;
        bool cancels; // the search is told to end
        bool computerMoves; // a stone of the computer's is drawn
        int searches; // searches begun for the move
        int levelAfter;
    };
    const Case cases[] = {
        {"Stop", [](GameController &c) { c.Menu_File_Stop_Click(); }, true, false, 1, 1},
        {"a network match", [](GameController &c) { c.startMatch(kMatchMovingSecond, 1); }, true,
            false, 1, 1},
        {"level 0 chosen", [](GameController &c) { c.setLevel(0); }, true, true, 1, 0},
        {"another engine level", [](GameController &c) { c.setLevel(2); }, true, true, 2, 2},
        {"the same level again", [](GameController &c) { c.setLevel(1); }, false, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.Menu_Setting_Player_Type_Click(2);
        controller.setLevel(1);
        bool cancelled = false;
        bool once = false;
        view.searches = 0;
        view.onAwaitSearch = [&](SearchRunner &search) {
            if (once)
                return;
            once = true;
            c.inject(controller);
            cancelled = search.cancelled();
        };
        log.clear();
        controller.Menu_File_Start_Click();
        view.onAwaitSearch = nullptr;
        EXPECT_EQ(cancelled, c.cancels);
        EXPECT_EQ(view.searches, c.searches);
        EXPECT_EQ(controller.level(), c.levelAfter);
        const bool drawnStone = std::any_of(log.begin(), log.end(),
            [](const std::string &line) { return line.rfind("turn ", 0) == 0; });
        EXPECT_EQ(drawnStone, c.computerMoves);
        EXPECT_FALSE(controller.searching());
        controller.Menu_File_Stop_Click();
    }
}

TEST_F(Levels, AnotherLevelChoosesTheMoveBeingThought)
{
    // Level 0 chosen during a level-1 search: the move is CalcNextMove's, with no second search.
    controller.Menu_Setting_Player_Type_Click(2);
    controller.setLevel(1);
    view.onAwaitSearch = [&](SearchRunner &) { controller.setLevel(0); };
    log.clear();
    controller.Menu_File_Start_Click();
    view.onAwaitSearch = nullptr;
    // CalcNextMove's opening on the normal board is (3,4).
    EXPECT_EQ(count("draw 27 1"), 1);
    EXPECT_EQ(view.status, "後手(白)の番です．");
    EXPECT_TRUE(view.cellsEnabled);
}

TEST_F(Levels, NoComputerNoSearch)
{
    // Two players here, or a match: the master level changes nothing and nothing is searched.
    controller.setLevel(engine::kMasterLevel);
    controller.Menu_Setting_Player_Type_Click(3);
    controller.Menu_File_Start_Click();
    controller.picBoard_Click(27);
    controller.picBoard_Click(19);
    EXPECT_EQ(gintBoard[3][3], 2) << "white's move was the second player's";
    controller.Menu_File_Stop_Click();
    controller.startMatch(kMatchMovingFirst, 1);
    controller.picBoard_Click(27);
    controller.receiveMove(19);
    EXPECT_EQ(view.sent, (std::vector<std::int16_t> {27}));
    EXPECT_EQ(gintBoard[3][3], 2);
    EXPECT_EQ(view.searches, 0);
    EXPECT_EQ(controller.level(), engine::kMasterLevel);
}

TEST_F(Levels, OutOfRangeLevelsAreDropped)
{
    controller.setLevel(2);
    for (int level : {-1, engine::kMasterLevel + 1, 100})
        controller.setLevel(level);
    EXPECT_EQ(controller.level(), 2);
}

} // namespace
