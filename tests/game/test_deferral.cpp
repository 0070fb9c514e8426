// SPDX-License-Identifier: MIT
// Commands that arrive while a move is being drawn (during its yields or an open message box)
// never change the grid under that move: they run, in arrival order, when it ends.
#include "controller_fixture.h"

#include "board_text.h"

namespace {

using Deferral = ControllerFixture;

// Calls `inject` once, at the yield of the `nth` reversal (1 = the first).
void atReversal(RecordingDisplay &display, const Log &log, int nth, std::function<void()> inject)
{
    display.onYield = [&display, &log, nth, seen = 0, inject = std::move(inject)]() mutable {
        if (log.empty() || log.back().rfind("turn ", 0) != 0 || ++seen < nth)
            return;
        const auto call = inject; // clearing onYield destroys this lambda
        display.onYield = nullptr;
        call();
    };
}

void atFirstReversal(RecordingDisplay &display, const Log &log, std::function<void()> inject)
{
    atReversal(display, log, 1, std::move(inject));
}

// Calls `inject` once, in the `nth` pause (1 = the first): the window's events run there too.
void atWait(RecordingClock &clock, int nth, std::function<void()> inject)
{
    clock.onWait = [&clock, nth, seen = 0, inject = std::move(inject)](double) mutable {
        if (++seen < nth)
            return;
        const auto call = inject; // clearing onWait destroys this lambda
        clock.onWait = nullptr;
        call();
    };
}

TEST_F(Deferral, StopInAPauseEndsTheCycleAtItsNextStep)
{
    // Red's (3,4) pauses before its stone turns (wait 1); the computer pauses before its
    // answer (wait 2). A Stop in either pause never cuts red's move short, and the computer
    // does not move after it.
    struct Case
    {
        const char *name;
        int wait;
    };
    for (const Case c :
        {Case {"before red's stone turns", 1}, Case {"before the computer's move", 2}}) {
        controller.Menu_File_Start_Click();
        atWait(clock, c.wait, [&] { controller.Menu_File_Stop_Click(); });
        log.clear();
        controller.picBoard_Click(27);
        clock.onWait = nullptr;
        EXPECT_EQ(count("turn 28 1"), 1) << c.name << ": red's move was played to its end";
        EXPECT_EQ(count("wait 0.500000"), c.wait) << c.name;
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                      [](const std::string &line) {
                          return line.rfind("draw ", 0) == 0 && line.back() == '2';
                      }),
            2)
            << c.name << ": only the layout's two white stones, no computer stone";
        const auto turn = std::find(log.begin(), log.end(), "turn 28 1");
        const auto relay = std::find(log.begin(), log.end(), "show 1");
        ASSERT_NE(relay, log.end()) << c.name;
        EXPECT_LT(turn, relay) << c.name << ": the board is laid out again only after the move";
        expectStopped();
    }
}

TEST_F(Deferral, ClicksAndCommandsInThePausesChangeNothingUnderTheMove)
{
    // In each pause of a game against the computer: a click on a legal cell, a pattern
    // choice and another player type. The click is dropped (the board is locked), the
    // choices wait for the cycle's end.
    controller.Menu_File_Start_Click();
    std::vector<Grid> inPauses;
    clock.onWait = [&](double) {
        inPauses.push_back(gintBoard);
        controller.picBoard_Click(19);
        controller.Menu_Setting_Pattern_Type_Click(2);
    };
    controller.picBoard_Click(27);
    clock.onWait = nullptr;
    // Red's stone, the computer's pause, the computer's stone.
    ASSERT_EQ(inPauses.size(), 3U);
    EXPECT_EQ(inPauses[0][3][4], 1) << "red's stone is down in its own pause";
    EXPECT_EQ(inPauses[1][4][4], 1) << "red's reversal is done before the computer's pause";
    EXPECT_TRUE(view.boxes.empty()) << "a click in a pause reached the turn cycle";
    EXPECT_EQ(count("turn 28 1"), 1);
    EXPECT_EQ(count("draw 19 1"), 0) << "the click in a pause was played";
    EXPECT_EQ(controller.patternType(), 2) << "the choice ran once the cycle had ended";
    EXPECT_EQ(gintBoard[1][1], kWall);
}

TEST_F(Deferral, ReceivedMoveInAPauseIsHeldUntilTheOwnMoveHasBeenSent)
{
    controller.startMatch(kMatchMovingFirst, 1);
    atWait(clock, 1, [&] { controller.receiveMove(19); });
    log.clear();
    controller.picBoard_Click(27);
    const auto sent = std::find(log.begin(), log.end(), "send 27");
    const auto answer = std::find(log.begin(), log.end(), "draw 19 2");
    ASSERT_NE(sent, log.end());
    ASSERT_NE(answer, log.end()) << "the held move was played afterwards";
    EXPECT_LT(sent, answer);
    EXPECT_EQ(gintBoard[3][3], 2);
    EXPECT_EQ(view.status, "先手(赤)の番です．");
    EXPECT_TRUE(view.cellsEnabled);
}

TEST_F(Deferral, StopDuringAReversalWaitsForTheMoveAndEndsTheCycle)
{
    // Red's (3,4) turns (4,4); the computer would answer, but the Stop ends the cycle first.
    controller.Menu_File_Start_Click();
    Grid underTheMove {};
    atFirstReversal(display, log, [&] {
        controller.Menu_File_Stop_Click();
        underTheMove = gintBoard;
    });
    log.clear();
    controller.picBoard_Click(27);

    EXPECT_EQ(underTheMove[4][4], 1) << "the Stop did not re-lay the board under the reversal";
    EXPECT_EQ(underTheMove[3][4], 1);
    EXPECT_EQ(count("wait 0.500000"), 1) << "the computer did not start its move";
    const auto turn = std::find(log.begin(), log.end(), "turn 28 1");
    const auto relay = std::find(log.begin(), log.end(), "show 1");
    ASSERT_NE(turn, log.end());
    ASSERT_NE(relay, log.end());
    EXPECT_LT(turn, relay) << "the board is laid out again only after the move";
    expectStopped();

    // That Stop is used up: in the next game the computer answers again.
    log.clear();
    controller.Menu_File_Start_Click();
    controller.picBoard_Click(27);
    EXPECT_EQ(count("wait 0.500000"), 3) << "the move's pause, the computer's, its move's";
    EXPECT_EQ(view.status, "先手(赤)の番です．");
}

TEST_F(Deferral, StopDuringTheComputersLastMoveShowsNoResult)
{
    // One row left: red (1,1) turns (2,1); the computer's only answer (4,1) turns (5,1) and
    // fills the row. A Stop pressed while (5,1) turns ends the game before it is judged.
    controller.Menu_File_Start_Click();
    gintBoard = GridFromText({"########", "########", "########", "########", "########",
        "########", "########", ".WR.RW##"});
    atReversal(display, log, 2, [&] { controller.Menu_File_Stop_Click(); });
    log.clear();
    controller.picBoard_Click(1);

    EXPECT_EQ(count("turn 5 2"), 1) << "the computer's move was played to its end";
    EXPECT_TRUE(view.boxes.empty()) << "no result box after the Stop";
    expectStopped();
    EXPECT_EQ(gintBoard[1][1], kEmpty) << "the board was laid out again";
}

TEST_F(Deferral, ReceivedMoveIsHeldUntilTheOwnMoveHasBeenSent)
{
    controller.startMatch(kMatchMovingFirst, 1);
    // White answers red's (3,4) (cell 27) with (3,3) (cell 19).
    atFirstReversal(display, log, [&] { controller.receiveMove(19); });
    log.clear();
    controller.picBoard_Click(27);

    const auto sent = std::find(log.begin(), log.end(), "send 27");
    const auto answer = std::find(log.begin(), log.end(), "draw 19 2");
    ASSERT_NE(sent, log.end());
    ASSERT_NE(answer, log.end()) << "the held move was played afterwards";
    EXPECT_LT(sent, answer);
    EXPECT_EQ(gintBoard[3][3], 2);
    EXPECT_EQ(view.status, "先手(赤)の番です．");
    EXPECT_TRUE(view.cellsEnabled);
}

TEST_F(Deferral, MatchStartDuringAComputerMoveRunsAfterIt)
{
    controller.Menu_Setting_Player_Type_Click(2);
    atFirstReversal(display, log, [&] { controller.startMatch(kMatchMovingSecond, 4); });
    controller.Menu_File_Start_Click();
    // The computer's opening ran to its end, then the match was laid out and started.
    EXPECT_EQ(controller.playerType(), kMatchMovingSecond);
    EXPECT_EQ(gintBoard[2][2], kWall);
    EXPECT_EQ(gintBoard[3][4], kEmpty) << "the match starts on a fresh board";
    EXPECT_EQ(view.status, "先手(赤)の番です．");
    EXPECT_FALSE(view.cellsEnabled);
    EXPECT_TRUE(controller.waitingForPeer());
}

TEST_F(Deferral, QueuedCommandsRunInArrivalOrder)
{
    // Only a later Stop resets a match's player type to 1; only an earlier one has cleared the
    // status text by the time the match's prelude runs.
    struct Case
    {
        const char *name;
        bool stopFirst;
        std::int16_t expectedType;
    };
    for (const Case c : {Case {"match start, then Stop", false, 1},
             Case {"Stop, then match start", true, kMatchMovingFirst}}) {
        controller.Menu_Setting_Player_Type_Click(1);
        controller.Menu_File_Start_Click();
        bool matchRan = false;
        std::string statusAtMatch;
        atFirstReversal(display, log, [&] {
            auto match = [&] {
                controller.startMatch(kMatchMovingFirst, 1, [&] {
                    matchRan = true;
                    statusAtMatch = view.status;
                });
            };
            if (c.stopFirst) {
                controller.Menu_File_Stop_Click();
                match();
            } else {
                match();
                controller.Menu_File_Stop_Click();
            }
        });
        controller.picBoard_Click(27);
        EXPECT_TRUE(matchRan) << c.name;
        EXPECT_EQ(controller.playerType(), c.expectedType) << c.name;
        EXPECT_EQ(statusAtMatch.empty(), c.stopFirst) << c.name;
        controller.Menu_File_Stop_Click();
    }
}

TEST_F(Deferral, StopUnderAnOpenMessageBoxRunsWhenItCloses)
{
    controller.Menu_File_Start_Click();
    view.onMessageBox = [&] {
        view.onMessageBox = nullptr;
        controller.Menu_File_Stop_Click();
        EXPECT_EQ(count("show 1"), 0) << "the board was not laid out while the box was open";
        EXPECT_EQ(view.status, "先手(赤)の番です．");
    };
    controller.picBoard_Click(1); // illegal: the warning box
    expectStopped();
}

TEST_F(Deferral, ReceivedMoveIsJudgedWhenItsTurnComes)
{
    // The check of a held move runs after the commands queued before it, not on arrival: a
    // match against another opponent, queued first, turns away the old opponent's move.
    std::string opponent = "A";
    controller.startMatch(kMatchMovingFirst, 1);
    atFirstReversal(display, log, [&] {
        controller.startMatch(kMatchMovingSecond, 1, [&] { opponent = "B"; });
        controller.receiveMove(27, [&] { return opponent == "A"; });
    });
    controller.picBoard_Click(27);
    EXPECT_EQ(controller.playerType(), kMatchMovingSecond);
    EXPECT_EQ(gintBoard[3][4], kEmpty) << "the old opponent's move was played";
    EXPECT_TRUE(controller.waitingForPeer());
    controller.receiveMove(27, [&] { return opponent == "B"; });
    EXPECT_EQ(gintBoard[3][4], 1);
}

TEST_F(Deferral, PatternChoiceDuringALayoutIsHeld)
{
    // Laying out the board yields for every cell; a second choice then must not mix patterns.
    bool injected = false;
    display.onYield = [&] {
        if (!injected) {
            injected = true;
            controller.Menu_Setting_Pattern_Type_Click(2);
        }
    };
    controller.Menu_Setting_Pattern_Type_Click(3);
    display.onYield = nullptr;
    Grid expected = gintBoard;
    InitBoard(2);
    EXPECT_EQ(TextFromGrid(expected), TextFromGrid(gintBoard));
    EXPECT_EQ(controller.patternType(), 2);
}

} // namespace
