// SPDX-License-Identifier: MIT
#include "controller_fixture.h"

#include "board_text.h"
#include "game_texts.h"

namespace {

using Controller = ControllerFixture;

// The wall-free opening as text, built by a lambda that is called at once. Tests compare it with
// the board that Stop lays out.
const std::string kStartPosition = TextFromGrid([] {
    Grid g {};
    // Everything starts as wall and only 1 to 8 is opened, so the cells outside the playing area
    // stay walls.
    for (auto &c : g)
        c.fill(kWall);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            g[x][y] = kEmpty;
    // The first index is x, the second y. Red (1) holds (4, 5) and (5, 4), white (2) holds (4, 4)
    // and (5, 5).
    g[4][5] = g[5][4] = 1;
    g[4][4] = g[5][5] = 2;
    return g;
}());

TEST_F(Controller, StartWithTypeOneWaitsForTheFirstClick)
{
    EXPECT_TRUE(view.isChecked(MenuItem::Menu_Setting_Player_Type, 1));
    EXPECT_TRUE(view.isChecked(MenuItem::Menu_Setting_Pattern_Type, 1));
    EXPECT_EQ(gintPlayerKind[1], kHuman);
    EXPECT_EQ(gintPlayerKind[2], kComputer);
    EXPECT_EQ(gclsPlayer.GetPlayer(), 0) << "nobody is to move before the first Start";

    controller.Menu_File_Start_Click();
    EXPECT_EQ(view.status, "先手(赤)の番です．");
    EXPECT_TRUE(view.cellsEnabled);
    EXPECT_FALSE(view.busyPointer);
    expectPlayingMenus();
    // Each computer move begins with this pause, so a count of zero shows that none was started.
    EXPECT_EQ(count("wait 0.500000"), 0) << "a human opens: nothing is played";
}

// A two-player game that ends with white wiped out after white has had to pass once.
TEST_F(Controller, TwoPlayerGameWithAPassPlayedToTheEnd)
{
    // Type 3 has no computer side, so the clicks below play both colours.
    controller.Menu_Setting_Player_Type_Click(3);
    controller.Menu_File_Start_Click();
    // Red and white alternate up to the eleventh move, 8. White then has no move, so red plays the
    // twelfth, 50, as well. The four opening stones and these twelve make the sixteen in the
    // result.
    const std::int16_t moves[] = {27, 21, 14, 43, 45, 22, 23, 54, 63, 15, 8, 50};
    std::vector<std::string> statuses;
    for (std::int16_t index : moves) {
        ASSERT_TRUE(view.cellsEnabled) << "before " << index;
        controller.picBoard_Click(index);
        // The status after each click is kept, so statuses[10] belongs to the eleventh move.
        statuses.push_back(view.status);
    }
    EXPECT_EQ(count("banner 後手(白)が手詰まりです． 2000"), 1);
    EXPECT_EQ(statuses[10], "先手(赤)の番です．") << "after white's pass red moves again";
    EXPECT_EQ(statuses[9], "先手(赤)の番です．");
    EXPECT_EQ(statuses[8], "後手(白)の番です．");
    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_EQ(view.boxes[0],
        "*** ゲーム終了 ***\r\r結果\r先手(赤)：16個．\r後手(白)： 0個．\r\r"
        "先手(赤)の勝利です．");
    EXPECT_EQ(count("box information " + view.boxes[0]), 1);
    expectStopped();
    EXPECT_EQ(TextFromGrid(gintBoard), kStartPosition) << "Stop lays the pattern out again";
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(controller.playerType(), 3) << "a local game keeps its player type";
}

// Stop follows the result box and lays the board out again, so the final position can be seen only
// while the box is open. The hook copies it at that moment.
TEST_F(Controller, ResultBoxShowsTheFinalPositionBeforeStop)
{
    controller.Menu_Setting_Player_Type_Click(3);
    controller.Menu_File_Start_Click();
    std::string atBox;
    view.onMessageBox = [&] { atBox = TextFromGrid(gintBoard); };
    for (std::int16_t index : {27, 21, 14, 43, 45, 22, 23, 54, 63, 15, 8, 50})
        controller.picBoard_Click(index);
    EXPECT_EQ(std::count(atBox.begin(), atBox.end(), 'R'), 16);
    EXPECT_EQ(std::count(atBox.begin(), atBox.end(), 'W'), 0);
}

// Games that end with stones of both colours (and walls) on the board: each is counted once,
// by its colour, walls by neither.
TEST_F(Controller, ResultCountsEachColourOnAMixedBoard)
{
    struct Case
    {
        const char *name;
        // The rows run from y = 8 at the top to y = 1 at the bottom, which is why the stones for
        // red's move at (3, 1) stand in the last string.
        const char *const rows[8];
        const char *result;
    };
    // Red's only move is (3, 1), taking (2, 1); then neither side has a move.
    const Case cases[] = {
        {"white wins",
            {"......WW", "......WW", "........", "........", "........", "........", "........",
                "RW......"},
            "*** ゲーム終了 ***\r\r結果\r先手(赤)： 3個．\r後手(白)： "
            "4個．\r\r後手(白)の勝利です．"},
        {"red wins beside walls",
            {"RR....WW", "RR....WW", "........", "###.....", "........", "........", "........",
                "RW......"},
            "*** ゲーム終了 ***\r\r結果\r先手(赤)： 7個．\r後手(白)： "
            "4個．\r\r先手(赤)の勝利です．"},
        {"a draw",
            {"......WW", ".......W", "........", "........", "........", "........", "........",
                "RW......"},
            "*** ゲーム終了 ***\r\r結果\r先手(赤)： 3個．\r後手(白)： 3個．\r\r引き分けです．"},
    };
    for (const Case &c : cases) {
        controller.Menu_Setting_Player_Type_Click(3);
        controller.Menu_File_Start_Click();
        // The position replaces the board after Start, because Start lays out the pattern. The
        // turn is still red's.
        gintBoard = GridFromText(c.rows);
        view.boxes.clear();
        const std::vector<std::int16_t> moves = legalIndices(1);
        // Proves that the rows really leave red a single move, so the expected counts do not
        // depend on a choice.
        ASSERT_EQ(moves.size(), 1U) << c.name;
        controller.picBoard_Click(moves[0]);
        EXPECT_EQ(view.boxes, std::vector<std::string> {c.result}) << c.name;
        expectStopped();
    }
}

// A refused click must leave the board, the turn, the status and the lock as they were, and must
// not set off the computer's answer.
TEST_F(Controller, IllegalClicksWarnAndChangeNothing)
{
    struct Case
    {
        const char *name;
        std::int16_t pattern;
        std::int16_t index;
    };
    // Index 35 is (3, 5). It touches white's (4, 4) on a diagonal, but (5, 3) beyond it is empty,
    // so no white stone is enclosed.
    const Case cases[] = {
        {"occupied square", 1, 28},
        {"closes no run", 1, 1},
        {"walled corner", 2, 1},
        {"next to a stone but no run", 1, 35},
    };
    for (const Case &c : cases) {
        controller.Menu_Setting_Pattern_Type_Click(c.pattern);
        controller.Menu_Setting_Player_Type_Click(1);
        controller.Menu_File_Start_Click();
        const Grid before = gintBoard;
        // Boxes and log are emptied after Start, so the checks below see only what this click
        // caused.
        view.boxes.clear();
        log.clear();
        controller.picBoard_Click(c.index);
        EXPECT_EQ(view.boxes, std::vector<std::string> {"入力箇所が不適切です．"}) << c.name;
        EXPECT_EQ(count("box exclamation 入力箇所が不適切です．"), 1) << c.name;
        EXPECT_EQ(gintBoard, before) << c.name;
        EXPECT_EQ(gclsPlayer.GetPlayer(), 1) << c.name;
        EXPECT_EQ(view.status, "先手(赤)の番です．") << c.name;
        EXPECT_TRUE(view.cellsEnabled) << c.name;
        EXPECT_FALSE(view.busyPointer) << c.name;
        EXPECT_EQ(count("wait 0.500000"), 0) << c.name;
        // Ends the game, so that the next case chooses its pattern and player type from the
        // stopped state.
        controller.Menu_File_Stop_Click();
    }
}

// Type 2 gives red to the computer, so Start itself plays the first move and returns with the
// board unlocked for white.
TEST_F(Controller, ComputerOpensUnderTypeTwo)
{
    controller.Menu_Setting_Player_Type_Click(2);
    log.clear();
    controller.Menu_File_Start_Click();
    // Locked, the pause, the stone at (3,4) = cell 27, the pause, the reversal of (4,4) = 28.
    const Log expected
        = {"status 先手(赤)の番です．", "pointer busy", "cells off", "wait 0.500000", "draw 27 1",
            "wait 0.500000", "turn 28 1", "status 後手(白)の番です．", "pointer arrow", "cells on"};
    // Start also logs the layout of the board, so only the last ten entries are compared.
    Log tail(log.end() - static_cast<long>(expected.size()), log.end());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(gclsPlayer.GetPlayer(), 2);
}

// The human plays by a fixed policy; the computer answers. Every game ends in the stopped
// state, nothing is ever sent, and when the human must pass the computer moves again at once.
TEST_F(Controller, ComputerGamesRunToTheEnd)
{
    struct Case
    {
        std::int16_t type;
        bool firstLegal;
    };
    int humanPasses = 0;
    // Both sides are tried with two policies, always the first or always the last legal cell, to
    // reach different games.
    for (const Case c : {Case {1, true}, Case {1, false}, Case {2, true}, Case {2, false}}) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.firstLegal ? " first" : " last"));
        controller.Menu_Setting_Player_Type_Click(c.type);
        log.clear();
        view.boxes.clear();
        controller.Menu_File_Start_Click();
        // The human is red under type 1 and white under type 2.
        const std::int16_t human = c.type == 1 ? 1 : 2;
        // Four of the 64 cells are filled at the start, so a human can never need 64 moves. The
        // guard ends a game that hangs, and the box check below then fails.
        for (int guard = 0; guard < 64 && view.cellsEnabled; ++guard) {
            ASSERT_EQ(gclsPlayer.GetPlayer(), human);
            const auto moves = legalIndices(human);
            ASSERT_FALSE(moves.empty()) << "the board is unlocked only when the human can move";
            controller.picBoard_Click(c.firstLegal ? moves.front() : moves.back());
        }
        ASSERT_EQ(view.boxes.size(), 1U);
        // Finding the heading at position 0 means that the text begins with it.
        EXPECT_EQ(view.boxes[0].rfind("*** ゲーム終了 ***", 0), 0U);
        expectStopped();
        EXPECT_TRUE(view.sent.empty()) << "computer moves are never sent";
        const std::string pass = "banner " + PassText(human) + " 2000";
        // Walks through every pass of the human in this game's log; the log was cleared before
        // Start.
        for (auto it = std::find(log.begin(), log.end(), pass); it != log.end();
             it = std::find(it + 1, log.end(), pass)) {
            ++humanPasses;
            // status of the human, then the computer's turn again, its pause and its stone.
            ASSERT_GE(log.end() - it, 5);
            EXPECT_EQ(it[2], "wait 0.500000");
            EXPECT_EQ(it[3].rfind("draw ", 0), 0U);
            // A draw line ends with the side of the stone, which must be the computer's.
            EXPECT_EQ(it[3].back(), human == 1 ? '2' : '1');
        }
    }
    EXPECT_GT(humanPasses, 0) << "no game made the human pass: choose other policies";
}

// Here the local player is red and the peer is white. A move goes out after a local click, and a
// move that came in is never echoed.
TEST_F(Controller, NetworkMatchSendsOnlyWhenThePeerIsNext)
{
    controller.startMatch(kMatchMovingFirst, 1);
    EXPECT_EQ(controller.playerType(), kMatchMovingFirst);
    // The match types lie outside the menu, so no player type entry may stay checked.
    for (std::int16_t i = 1; i <= kMenuPlayerTypeCount; ++i)
        EXPECT_FALSE(view.isChecked(MenuItem::Menu_Setting_Player_Type, i));
    EXPECT_TRUE(view.cellsEnabled);
    controller.picBoard_Click(27);
    EXPECT_EQ(view.sent, std::vector<std::int16_t> {27});
    EXPECT_FALSE(view.cellsEnabled);
    EXPECT_TRUE(view.busyPointer);
    EXPECT_TRUE(controller.waitingForPeer());

    const Grid before = gintBoard;
    for (std::int16_t bad : {0, 65, -1, 100, 27, 1}) // out of range, occupied, no run
        controller.receiveMove(bad);
    EXPECT_EQ(gintBoard, before);
    EXPECT_FALSE(view.cellsEnabled) << "a refused move must not unlock the board";

    controller.receiveMove(legalIndices(2).front());
    EXPECT_EQ(view.sent.size(), 1U) << "the peer's move is not sent back";
    EXPECT_TRUE(view.cellsEnabled);
    EXPECT_EQ(view.status, "先手(赤)の番です．");

    // A square where we could move: played for us, it would change the board.
    const Grid mine = gintBoard;
    // The cell is legal for red, so only the check of whose turn it is can turn this move away.
    controller.receiveMove(legalIndices(1).front());
    EXPECT_EQ(gintBoard, mine) << "a move from the peer on our turn is dropped";
}

// The local player is white. Start leaves the board locked until the peer's red move arrives, and
// that move unlocks it.
TEST_F(Controller, SecondPlayerOfAMatchWaitsLockedForTheFirstMove)
{
    controller.startMatch(kMatchMovingSecond, 3);
    EXPECT_EQ(view.status, "先手(赤)の番です．");
    EXPECT_FALSE(view.cellsEnabled);
    EXPECT_TRUE(view.busyPointer);
    EXPECT_TRUE(view.isChecked(MenuItem::Menu_Setting_Pattern_Type, 3));
    EXPECT_EQ(gintBoard[1][2], kWall);
    // Cell 20 is (4, 3), since 2 * 8 + 4 = 20. Red encloses white's (4, 4) against its own (4, 5).
    controller.receiveMove(20);
    EXPECT_EQ(gintBoard[4][3], 1);
    EXPECT_EQ(view.status, "後手(白)の番です．");
    EXPECT_TRUE(view.cellsEnabled);
    EXPECT_TRUE(view.sent.empty());
}

TEST_F(Controller, StopDuringAMatchReturnsToTypeOneAndSendsNothing)
{
    controller.startMatch(kMatchMovingFirst, 2);
    // This move passes the turn to white, which is why the turn holder is still 2 after the Stop.
    controller.picBoard_Click(27);
    controller.Menu_File_Stop_Click();
    expectStopped();
    // A match type does not outlive its match, whereas the pattern does.
    EXPECT_EQ(controller.playerType(), 1);
    EXPECT_TRUE(view.isChecked(MenuItem::Menu_Setting_Player_Type, 1));
    EXPECT_EQ(gintPlayerKind[1], kHuman);
    EXPECT_EQ(gintPlayerKind[2], kComputer);
    EXPECT_EQ(view.sent, std::vector<std::int16_t> {27}) << "Stop itself sends nothing";
    EXPECT_EQ(gintBoard[1][1], kWall) << "the agreed pattern stays laid out";
    EXPECT_EQ(gclsPlayer.GetPlayer(), 2) << "Stop leaves the turn holder as it was";
}

TEST_F(Controller, MatchStartRefusesValuesOutsideTheTables)
{
    // The first pattern number beyond the table.
    const int past = kPatternCount + 1;
    // In order: a type from the local menu, a type past the last one, pattern 0, a pattern past
    // the last one, and both values 0.
    for (auto [type, pattern] :
        {std::pair<int, int> {kMenuPlayerTypeCount, 1}, {kPlayerTypeCount + 1, 1},
            {kMatchMovingFirst, 0}, {kMatchMovingSecond, past}, {0, 0}}) {
        controller.startMatch(static_cast<std::int16_t>(type), static_cast<std::int16_t>(pattern));
        // Type and pattern must still be the initial 1. No case resets them, so each refusal has
        // to leave both untouched.
        EXPECT_EQ(controller.playerType(), 1) << type << "/" << pattern;
        EXPECT_EQ(controller.patternType(), 1) << type << "/" << pattern;
    }
}

} // namespace
