// SPDX-License-Identifier: MIT
// What the screen reader is given to say: moves, passes and turns in order, without turns that
// have already passed on.
#include "commentary.h"
#include "controller_fixture.h"
#include "game_texts.h"
#include "player_types.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The place is given as x, then y, and the last argument is the number of stones turned.
TEST(GameTexts, MoveTextNamesThePlaceAsTheCellsDo)
{
    EXPECT_EQ(MoveText(1, 3, 4, 1), "先手(赤)が 3 の 4 に置き、1個返しました．");
    EXPECT_EQ(MoveText(2, 8, 1, 12), "後手(白)が 8 の 1 に置き、12個返しました．");
}

// Each case plays its events into a new Commentary and compares what take() hands out. Moves,
// passes and notes stay in order, while a turn line lasts only until something later outdates it.
TEST(Commentary, KeepsOrderAndDropsTurnsThatHavePassedOn)
{
    const std::string red = "先手(赤)の番です．";
    const std::string white = "後手(白)の番です．";
    const std::string redPasses = "先手(赤)が手詰まりです．";
    struct Case
    {
        const char *name;
        std::function<void(Commentary &)> events;
        Lines said;
    };
    const Case cases[] = {
        {"a move and the reply, then the turn",
            [&](Commentary &c) {
                // Cells count from 1 along a row, so an index is (y - 1) * 8 + x: 3 * 8 + 3 = 27.
                c.addMove(1, 27, 1); // (3, 4)
                c.addTurn(white);
                c.addMove(2, 19, 1); // (3, 3)
                c.addTurn(red);
            },
            {"先手(赤)が 3 の 4 に置き、1個返しました．",
                "後手(白)が 3 の 3 に置き、1個返しました．", red}},
        {"a pass between two replies",
            [&](Commentary &c) {
                c.addMove(2, 64, 3);
                c.addTurn(red);
                // The pass outdates red's turn but is itself kept when white's turn follows, and
                // white's turn goes in its place when the next move arrives.
                c.addPass(redPasses);
                c.addTurn(white);
                c.addMove(2, 1, 2);
                c.addTurn(red);
            },
            {"後手(白)が 8 の 8 に置き、3個返しました．", redPasses,
                "後手(白)が 1 の 1 に置き、2個返しました．", red}},
        {"the game's start", [&](Commentary &c) { c.addTurn(red); }, {red}},
        {"a stop says nobody's turn: nothing",
            [&](Commentary &c) {
                c.addTurn(red);
                // The empty text takes the place of the waiting turn and adds no line of its own,
                // so nothing at all is left to say.
                c.addTurn("");
            },
            {}},
        {"before a box the last turn goes",
            [&](Commentary &c) {
                c.addMove(2, 8, 1);
                c.addTurn(red);
                // Only the waiting turn is removed. The move reported before it must still be
                // heard.
                c.dropTurn();
            },
            {"後手(白)が 8 の 1 に置き、1個返しました．"}},
        {"the count of moves goes with the turn",
            [&](Commentary &c) {
                c.addMove(2, 19, 1);
                c.addTurn(red);
                // The count joins the turn's own string instead of becoming a second line, so the
                // two are said or dropped together.
                c.addToTurn(MoveCountText(3));
            },
            {"後手(白)が 3 の 3 に置き、1個返しました．", red + "置ける場所は 3 か所です．"}},
        {"a count with no turn before it is not said",
            [&](Commentary &c) {
                c.addMove(2, 19, 1);
                // The last line here is a move. The count must not be attached to it, nor stand
                // alone.
                c.addToTurn(MoveCountText(3));
            },
            {"後手(白)が 3 の 3 に置き、1個返しました．"}},
        {"a turn with its count passes on like any turn",
            [&](Commentary &c) {
                c.addTurn(white);
                c.addToTurn(MoveCountText(5));
                c.addMove(2, 19, 1);
                c.addTurn(red);
            },
            {"後手(白)が 3 の 3 に置き、1個返しました．", red}},
        {"a take-back, then the turn",
            [&](Commentary &c) {
                c.addTurn(white);
                // A note outdates the turn before it just as a move does, and is kept.
                c.addNote(TakeBackText(2));
                c.addTurn(red);
            },
            {"待ったで 2 手戻しました．", red}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Commentary commentary;
        c.events(commentary);
        // This has to be asked before take(), which empties the commentary.
        EXPECT_EQ(commentary.empty(), c.said.empty());
        EXPECT_EQ(commentary.take(), c.said);
        EXPECT_TRUE(commentary.empty()) << "taken lines are gone";
        // Taking the lines must also end any memory of a waiting turn, or this new one could be
        // handled as if the old line were still there.
        commentary.addTurn(red);
        EXPECT_EQ(commentary.take(), Lines {red}) << "a turn after a take is kept";
    }
}

using ControllerReports = ControllerFixture;

// Every stone placed is reported with its side, cell and count, the computer's as the human's.
TEST_F(ControllerReports, EachMoveWithItsStonesTurned)
{
    controller.Menu_File_Start_Click();
    // The computer's answer is played inside this call, so both moves have been reported when it
    // returns.
    controller.picBoard_Click(27); // red at (3, 4) turns (4, 4)
    ASSERT_GE(view.reported.size(), 2U);
    EXPECT_EQ(view.reported[0], (RecordingView::Move {1, 27, 1}));
    EXPECT_EQ(view.reported[1].side, 2);
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t index = view.reported[1].index;
    // The test does not fix which cell the computer chooses. It turns the reported index back into
    // x and y and looks for the stone there.
    ConvertPos(x, y, index, 2);
    EXPECT_EQ(gintBoard[x][y], 2) << "the computer's stone stands where it was reported";
    EXPECT_GE(view.reported[1].turned, 1);
    controller.picBoard_Click(1); // a corner: refused, reports nothing
    EXPECT_EQ(view.reported.size(), 2U);
}

// The peer's move is reported as the computer's is: a blind player hears the reply either way.
// A move it may not make reports nothing.
TEST_F(ControllerReports, APeersMoveButNotOneItMayNotMake)
{
    controller.startMatch(kMatchMovingFirst, 1);
    // In a match nobody answers inside the click, so there is one report here where the game
    // against the computer gives two.
    controller.picBoard_Click(27);
    ASSERT_EQ(view.reported.size(), 1U);
    for (std::int16_t refused : {27, 1, 0}) // taken, closes no run, off the board
        controller.receiveMove(refused);
    EXPECT_EQ(view.reported.size(), 1U);
    // Any legal answer will do, so the first one is read from the board.
    const std::int16_t reply = legalIndices(2).front();
    controller.receiveMove(reply);
    ASSERT_EQ(view.reported.size(), 2U);
    EXPECT_EQ(view.reported[1].side, 2);
    EXPECT_EQ(view.reported[1].index, reply);
    EXPECT_GE(view.reported[1].turned, 1);
}

} // namespace
