// SPDX-License-Identifier: MIT
// Whole exchanges between computers: discovery, letters, replies, the match start and moves.
#include "lan_fixture.h"

#include "game_texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Handshake = Session;

// Renders the datagrams still on the wire, in wire order, as "sender>receiver text". A datagram
// with no receiver name was sent to an address, which is printed after an "@" instead, so the
// strings also show which kind of sending was used.
std::vector<std::string> WireTexts(const Network &network)
{
    std::vector<std::string> texts;
    for (const Datagram &d : network.wire)
        texts.push_back(d.from + ">" + (d.to.empty() ? "@" + d.toAddress : d.to) + " " + d.text);
    return texts;
}

TEST_F(Handshake, AlphaChallengesBravoDatagramForDatagram)
{
    std::vector<std::string> seen;
    // The text is recorded before deliverOne(), because delivery takes the datagram off the wire.
    // at(0) throws on an empty wire, so a message that was not sent ends the test here instead of
    // shifting the later entries of the list.
    auto step = [&] {
        seen.push_back(WireTexts(lan.network).at(0));
        lan.deliverOne();
    };
    alpha.on([&] { alpha.session.sendRunCheck("BRAVO"); });
    // The first step hands the RUNCHECK to BRAVO, whose answer goes on the wire, and the second
    // brings that RUNNING back to ALPHA.
    step();
    step();
    EXPECT_EQ(alpha.windows.running, std::vector<std::string> {"BRAVO"});
    alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); });
    step();
    ASSERT_EQ(bravo.windows.letters.size(), 1u);
    EXPECT_EQ(bravo.windows.letters[0].from, "ALPHA");
    EXPECT_EQ(bravo.windows.letters[0].message, "");
    // The arguments after the name are the answer (1 accepts, 2 declines), the pattern, the side
    // the replying player takes for itself, and a message. BRAVO accepts here with pattern 3 and
    // side 2, which leaves side 1 to ALPHA.
    bravo.on([&] { bravo.session.sendResponse("ALPHA", 1, 3, 2, ""); });
    EXPECT_EQ(bravo.session.agreedPattern(), 3);
    EXPECT_EQ(bravo.session.agreedSide(), 2);
    // Delivering the RESPONSE starts the match at ALPHA at once, and ALPHA puts its BATTLE on the
    // wire. BRAVO does not start until the next step delivers that BATTLE, so the two computers
    // are checked one after the other.
    step();
    EXPECT_EQ(alpha.windows.log.back(), "banner");
    // Type 4 is the match in which this computer plays side 1, type 5 the one in which it plays
    // side 2. BRAVO took side 2, so ALPHA must show 4 and BRAVO 5.
    EXPECT_EQ(alpha.controller.playerType(), 4);
    EXPECT_EQ(alpha.controller.patternType(), 3);
    EXPECT_EQ(alpha.session.matchCompName(), "BRAVO");
    step();
    EXPECT_EQ(bravo.windows.log.back(), "banner");
    EXPECT_EQ(bravo.controller.playerType(), 5);
    EXPECT_EQ(bravo.controller.patternType(), 3);
    EXPECT_EQ(bravo.session.matchCompName(), "ALPHA");
    // Side 1 moves first and belongs to ALPHA, so BRAVO's board takes no clicks until a PUT
    // arrives.
    EXPECT_FALSE(bravo.view.cellsEnabled);

    alpha.on([&] { alpha.controller.picBoard_Click(20); });
    EXPECT_FALSE(alpha.view.cellsEnabled) << "ALPHA waits for BRAVO's answer";
    EXPECT_TRUE(alpha.view.busyPointer);
    step();
    EXPECT_TRUE(lan.network.wire.empty());

    EXPECT_EQ(seen,
        (std::vector<std::string> {
            "ALPHA>BRAVO RUNCHECK,BRAVO,ALPHA",
            "BRAVO>@10.0.0.1 RUNNING,ALPHA,BRAVO", // back to where the RUNCHECK came from
            "ALPHA>BRAVO CHALLENGER,BRAVO,ALPHA,",
            "BRAVO>ALPHA RESPONSE,ALPHA,BRAVO,1,3,2,",
            "ALPHA>BRAVO BATTLE,BRAVO,ALPHA",
            "ALPHA>BRAVO PUT,BRAVO,ALPHA,20",
        }));
    // BRAVO played cell 20 for side 1, shows side 2 to move and takes clicks again.
    EXPECT_EQ(bravo.cell(20), 1);
    EXPECT_EQ(bravo.sideToMove(), 2);
    EXPECT_EQ(bravo.view.status, TurnText(2));
    EXPECT_TRUE(bravo.view.cellsEnabled);
    // A move that came in by PUT must not be sent out again, or the two computers would echo it
    // back and forth.
    EXPECT_TRUE(bravo.view.sent.empty()) << "no PUT goes back";
}

// Both computers end on opposite sides with the same pattern, whatever the challenged player
// chose.
TEST_F(Handshake, SidesAndPatternOfTheMatch)
{
    // Expected player types for each side that BRAVO may pick. Picking side 1 gives BRAVO type 4
    // and ALPHA type 5, and picking side 2 swaps them.
    struct Row
    {
        std::int16_t side; // chosen by the challenged player (BRAVO)
        std::int16_t bravoType;
        std::int16_t alphaType;
    };
    // Two sides times four patterns make eight matches on the same pair of computers. From the
    // second on, each start has to replace a match that is still running, with its type and its
    // pattern.
    for (const Row row : {Row {1, 4, 5}, Row {2, 5, 4}}) {
        for (std::int16_t pattern = 1; pattern <= 4; ++pattern) {
            SCOPED_TRACE(
                "side " + std::to_string(row.side) + " pattern " + std::to_string(pattern));
            // A challenge is used up by its accepted reply, so each round has to send a new one
            // before BRAVO answers.
            alpha.on([&] { alpha.session.sendChallenger("BRAVO", "x"); });
            lan.deliverAll();
            bravo.on([&] { bravo.session.sendResponse("ALPHA", 1, pattern, row.side, "y"); });
            lan.deliverAll();
            EXPECT_EQ(bravo.controller.playerType(), row.bravoType);
            EXPECT_EQ(alpha.controller.playerType(), row.alphaType);
            EXPECT_EQ(bravo.controller.patternType(), pattern);
            EXPECT_EQ(alpha.controller.patternType(), pattern);
            // Side 1 is human at exactly one of them.
            std::int16_t alphaKind = 0;
            std::int16_t bravoKind = 0;
            // gintPlayerKind is a global that has a different value for each simulated computer.
            // It has to be read inside on(), which makes that computer's globals current, and
            // copied out for the checks below.
            alpha.on([&] { alphaKind = gintPlayerKind[1]; });
            bravo.on([&] { bravoKind = gintPlayerKind[1]; });
            EXPECT_EQ(bravoKind, row.side == 1 ? kHuman : kRemote);
            EXPECT_EQ(alphaKind, row.side == 1 ? kRemote : kHuman);
        }
    }
}

TEST_F(Handshake, RunCheckIsAnsweredAndExtraFieldsAreIgnored)
{
    // receive() hands a datagram straight to ALPHA with a chosen source address, so BRAVO and
    // CHARLIE take no part in this exchange.
    alpha.receive("RUNCHECK,ALPHA,BRAVO", bravo.address);
    alpha.receive("RUNCHECK,ALPHA,CHARLIE,more,fields", charlie.address);
    // Addressee and sender trade places in the answer: a RUNCHECK with ALPHA,BRAVO is answered
    // with BRAVO,ALPHA. The surplus fields of the second query are neither refused nor sent back.
    EXPECT_EQ(alpha.link.sent,
        (std::vector<std::string> {"RUNNING,BRAVO,ALPHA", "RUNNING,CHARLIE,ALPHA"}));
    EXPECT_EQ(alpha.link.answeredTo, (std::vector<std::string> {bravo.address, charlie.address}));
    // Answering a query opens no window, so the player at ALPHA sees nothing of it.
    EXPECT_TRUE(alpha.windows.log.empty());
}

TEST_F(Handshake, RunCheckIsAnsweredWhereItCameFromWhateverItsSenderField)
{
    // The field names the asker; the answer goes to the datagram's source, with no lookup: a
    // field cannot point it at other computers, and names that never resolve hold up nothing.
    struct Case
    {
        const char *what;
        const char *runCheck;
        const char *source;
    };
    // Each row keeps the prefix "RUNCHECK,ALPHA,", which the loop relies on to cut out the asker.
    // The sender fields vary on purpose while the expected target is just the row's source.
    const Case cases[] = {
        {"its own name", "RUNCHECK,ALPHA,BRAVO", "10.0.0.2"},
        {"a multicast group", "RUNCHECK,ALPHA,224.0.0.1", "10.0.0.2"},
        {"the broadcast address", "RUNCHECK,ALPHA,255.255.255.255", "10.0.0.3"},
        {"another computer", "RUNCHECK,ALPHA,CHARLIE", "10.0.0.2"},
        {"a name no server answers", "RUNCHECK,ALPHA,slow-1", "10.0.0.99"},
        {"an IPv6 asker", "RUNCHECK,ALPHA,BRAVO", "fd00::2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied for each row, so the exact comparisons below see this row's
        // answer and nothing left from the one before.
        alpha.link.sent.clear();
        alpha.link.answeredTo.clear();
        alpha.receive(c.runCheck, c.source);
        EXPECT_EQ(alpha.link.answeredTo, std::vector<std::string> {c.source});
        // What follows the fixed prefix is the asker's name, which must come back unchanged:
        // "RUNCHECK,ALPHA,slow-1" gives "slow-1" and so the answer "RUNNING,slow-1,ALPHA".
        const std::string asker = std::string(c.runCheck).substr(std::strlen("RUNCHECK,ALPHA,"));
        EXPECT_EQ(alpha.link.sent, std::vector<std::string> {"RUNNING," + asker + ",ALPHA"});
    }
    // The link adds to traffics when it sends to a name and to answeredTo when it replies to a
    // source address. An empty traffics therefore shows that no answer took the route by name.
    EXPECT_TRUE(alpha.link.traffics.empty()) << "no name was looked up";
}

TEST_F(Handshake, EachQueryListsOneAnswer)
{
    // Queries are counted, not just remembered by name: two to the same computer entitle it to two
    // entries. Of the five answers fed in below, the last three must be ignored.
    alpha.on([&] {
        alpha.session.sendRunCheck("BRAVO");
        alpha.session.sendRunCheck("BRAVO");
    });
    for (int i = 0; i < 5; ++i)
        alpha.receive("RUNNING,ALPHA,BRAVO", bravo.address);
    EXPECT_EQ(alpha.windows.running, (std::vector<std::string> {"BRAVO", "BRAVO"}));
    alpha.on([&] { alpha.session.sendRunCheck("BRAVO"); });
    // The first two RUNCHECKs are still on the wire, so BRAVO now answers three times. One query
    // is open, hence the list grows by one, from 2 to 3.
    lan.deliverAll();
    EXPECT_EQ(alpha.windows.running.size(), 3u) << "a new query is answered again";
}

TEST_F(Handshake, NewDiscoveryRunForgetsTheOldQueries)
{
    alpha.on([&] {
        alpha.session.sendRunCheck("BRAVO");
        alpha.session.sendRunCheck("CHARLIE");
        // beginDiscovery() drops what is still open from both earlier queries. After the next line
        // just one answer is awaited, from CHARLIE, so BRAVO's answer and CHARLIE's second one
        // must leave no entry.
        alpha.session.beginDiscovery();
        alpha.session.sendRunCheck("CHARLIE");
    });
    lan.network.wire.clear();
    // One forged answer per run could otherwise list BRAVO once more after every 更新.
    alpha.receive("RUNNING,ALPHA,BRAVO", bravo.address);
    alpha.receive("RUNNING,ALPHA,CHARLIE", charlie.address);
    alpha.receive("RUNNING,ALPHA,CHARLIE", charlie.address);
    EXPECT_EQ(alpha.windows.running, std::vector<std::string> {"CHARLIE"});
}

TEST_F(Handshake, EachMessageTakesItsPath)
{
    // Answers go back where their question came from; everything else goes where this
    // computer chose.
    alpha.receive("RUNCHECK,ALPHA,SOMEONE", "10.0.0.99");
    alpha.on([&] {
        alpha.session.sendRunCheck("BRAVO");
        alpha.session.sendChallenger("BRAVO", "");
        alpha.session.sendResponse("CHARLIE", 1, 1, 1, "");
    });
    // BRAVO takes side 2, so ALPHA is side 1 and may click a cell straight away. That click
    // provides the PUT, the last kind of message whose path is checked.
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,2,", bravo.address);
    alpha.on([&] { alpha.controller.picBoard_Click(20); });
    EXPECT_EQ(alpha.link.sent,
        (std::vector<std::string> {"RUNNING,SOMEONE,ALPHA", "RUNCHECK,BRAVO,ALPHA",
            "CHALLENGER,BRAVO,ALPHA,", "RESPONSE,CHARLIE,ALPHA,1,1,1,", "BATTLE,BRAVO,ALPHA",
            "PUT,BRAVO,ALPHA,20"}));
    EXPECT_EQ(alpha.link.answeredTo, std::vector<std::string> {"10.0.0.99"});
    using T = PeerTraffic;
    // Six messages were sent but five entries are expected, because the RUNNING went back to its
    // source address. Looking for computers counts as Query, while letters, replies, the match
    // start and moves count as Peer.
    EXPECT_EQ(alpha.link.traffics, (std::vector<T> {T::Query, T::Peer, T::Peer, T::Peer, T::Peer}));
}

TEST_F(Handshake, TheOwnNameIsReadAtEachUse)
{
    // The board window may learn its name after the session is made.
    alpha.on([&] {
        // Dispatch() is called directly here because the changed name is a global that has to hold
        // while the datagrams are handled. With ALPHA2 in force, the query addressed to ALPHA is
        // dropped and the next one answered.
        gstrCompName = "ALPHA2";
        Dispatch(alpha.session, "RUNCHECK,ALPHA,BRAVO", bravo.address);
        Dispatch(alpha.session, "RUNCHECK,ALPHA2,BRAVO", bravo.address);
    });
    EXPECT_EQ(alpha.link.sent, std::vector<std::string> {"RUNNING,BRAVO,ALPHA2"});
    alpha.on([&] {
        // With an empty own name, the empty addressee field of this query would be equal to it. A
        // plain comparison would accept the datagram, so a missing name has to be refused
        // separately.
        gstrCompName.clear();
        Dispatch(alpha.session, "RUNCHECK,,BRAVO", bravo.address);
    });
    EXPECT_EQ(alpha.link.sent.size(), 1u) << "a computer without a name is nobody's addressee";
}

TEST_F(Handshake, LetterTakesTheWholeRestAsItsMessage)
{
    // The message is the fourth field and runs to the end of the datagram, with its commas and
    // line breaks. Splitting at every comma would cut this one down to "Hello".
    alpha.receive("CHALLENGER,ALPHA,BRAVO,Hello, ALPHA,\r\nready?", bravo.address);
    alpha.receive("CHALLENGER,ALPHA,CHARLIE,", charlie.address);
    ASSERT_EQ(alpha.windows.letters.size(), 2u);
    EXPECT_EQ(alpha.windows.letters[0].from, "BRAVO");
    EXPECT_EQ(alpha.windows.letters[0].message, "Hello, ALPHA,\r\nready?");
    EXPECT_EQ(alpha.windows.letters[1].from, "CHARLIE");
    EXPECT_EQ(alpha.windows.letters[1].message, "");
    // Each letter's reply goes to its own challenger.
    alpha.on([&] {
        alpha.session.sendResponse("BRAVO", 2, 1, 1, "not now");
        alpha.session.sendResponse("CHARLIE", 1, 4, 2, "ok, go");
    });
    EXPECT_EQ(alpha.link.sent,
        (std::vector<std::string> {
            "RESPONSE,BRAVO,ALPHA,2,1,1,not now", "RESPONSE,CHARLIE,ALPHA,1,4,2,ok, go"}));
    // Both replies reach computers that have no open challenge to ALPHA, so BRAVO drops its reply
    // without opening a window.
    lan.deliverAll();
    EXPECT_EQ(bravo.windows.log.size(), 0u) << "BRAVO never challenged ALPHA";
}

TEST_F(Handshake, TwoRepliesOpenTwoWindows)
{
    alpha.on([&] {
        alpha.session.sendChallenger("BRAVO", "a");
        alpha.session.sendChallenger("CHARLIE", "b");
    });
    lan.deliverAll();
    // Both replies decline, so neither starts a match that could disturb the other. The log
    // entries list the sender, answer, pattern, side and message in brackets, which shows that the
    // two replies are not mixed up.
    bravo.on([&] { bravo.session.sendResponse("ALPHA", 2, 2, 1, "no, thanks"); });
    charlie.on([&] { charlie.session.sendResponse("ALPHA", 2, 3, 2, ""); });
    lan.deliverAll();
    EXPECT_EQ(alpha.windows.log,
        (std::vector<std::string> {"reply BRAVO 2 2 1 [no, thanks]", "reply CHARLIE 2 3 2 []"}));
}

// A game at one mouse, red's move at cell 20 played, then a letter to BRAVO.
void PlayOneMoveThenChallengeBravo(Computer &computer)
{
    computer.on([&] {
        // A new computer starts with player type 1, so type 3, with both sides at this mouse, has
        // to be chosen before the game is started.
        computer.controller.Menu_Setting_Player_Type_Click(3);
        computer.controller.Menu_File_Start_Click();
        computer.controller.picBoard_Click(20);
        computer.session.sendChallenger("BRAVO", "");
    });
}

TEST_F(Handshake, DecliningReplyLeavesTheGameAlone)
{
    PlayOneMoveThenChallengeBravo(alpha);
    lan.deliverAll();
    // The log is copied after the challenge has been delivered. The comparison further down then
    // covers just what the reply causes, and a redraw or a restarted game would show as extra
    // entries.
    const Log game = alpha.log;
    // Removes the CHALLENGER from the record, so that an empty list later means that no BATTLE
    // followed the declining reply.
    alpha.link.sent.clear();
    bravo.on([&] { bravo.session.sendResponse("ALPHA", 2, 4, 2, ""); });
    lan.deliverAll();
    EXPECT_EQ(alpha.windows.log, std::vector<std::string> {"reply BRAVO 2 4 2 []"});
    EXPECT_TRUE(alpha.link.sent.empty());
    EXPECT_EQ(alpha.log, game);
    EXPECT_EQ(alpha.controller.playerType(), 3);
    EXPECT_EQ(alpha.cell(20), 1);
    EXPECT_EQ(bravo.session.agreedPattern(), 0) << "a declining reply stores nothing";
}

TEST_F(Handshake, AcceptingReplyStopsTheGameAndLaysThePatternAfresh)
{
    PlayOneMoveThenChallengeBravo(alpha);
    lan.deliverAll();
    bravo.on([&] { bravo.session.sendResponse("ALPHA", 1, 2, 1, ""); });
    // One delivery, not deliverAll(): the RESPONSE reaches ALPHA and the BATTLE it causes stays on
    // the wire, where the last check looks for it.
    lan.deliverOne();
    EXPECT_EQ(alpha.controller.playerType(), 5);
    EXPECT_EQ(alpha.controller.patternType(), 2);
    // Cell 20 held the disc of the interrupted game, and cell 1 is a wall in pattern 2. Together
    // they show that the board was laid anew and not just relabelled with the new pattern number.
    EXPECT_EQ(alpha.cell(20), 0);
    EXPECT_EQ(alpha.cell(1), kWall);
    EXPECT_EQ(WireTexts(lan.network), std::vector<std::string> {"ALPHA>BRAVO BATTLE,BRAVO,ALPHA"});
}

TEST_F(Handshake, ReplyIsHonouredOncePerChallenge)
{
    alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); });
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,1,", bravo.address);
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,1,", bravo.address);
    // The first reply uses up the challenge, so the identical second one finds nothing open.
    // Without that, a repeated datagram would restart a running match and send a second BATTLE.
    EXPECT_EQ(alpha.windows.log, (std::vector<std::string> {"reply BRAVO 1 1 1 []", "banner"}));
    EXPECT_EQ(alpha.link.sent.size(), 2u) << "CHALLENGER and one BATTLE";
}

TEST_F(Handshake, RefusedReplyWindowStartsNothing)
{
    // Both computers stay as they are; the challenge stays open for a later reply.
    alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); });
    alpha.link.sent.clear();
    // Makes the fake refuse to open the reply window. An accepting reply starts the match only if
    // that window could be shown, so neither the player type nor the opponent's name may change
    // here.
    alpha.windows.repliesAllowed = false;
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,1,", bravo.address);
    EXPECT_TRUE(alpha.link.sent.empty());
    EXPECT_EQ(alpha.controller.playerType(), 1);
    EXPECT_EQ(alpha.session.matchCompName(), "");
    alpha.windows.repliesAllowed = true;
    // The same datagram now works without a new challenge, which shows that the refused window did
    // not use up the open one.
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,1,", bravo.address);
    EXPECT_EQ(alpha.link.sent, std::vector<std::string> {"BATTLE,BRAVO,ALPHA"});
    EXPECT_EQ(alpha.controller.playerType(), 5);
}

TEST_F(Handshake, RefusedLetterWindowDoesNothingElse)
{
    alpha.windows.lettersAllowed = false;
    alpha.receive("CHALLENGER,ALPHA,BRAVO,hi", bravo.address);
    EXPECT_TRUE(alpha.windows.letters.empty());
    EXPECT_TRUE(alpha.link.sent.empty());
}

TEST_F(Handshake, EachBattleTakesTheSettingsAgreedWithItsSender)
{
    // BRAVO accepts ALPHA with pattern 2 and side 1, accepts CHARLIE with pattern 4 and side 2,
    // then declines ALPHA with other values. The declining reply must neither overwrite the stored
    // settings nor withdraw the earlier acceptance of ALPHA.
    bravo.on([&] {
        bravo.session.sendResponse("ALPHA", 1, 2, 1, "");
        bravo.session.sendResponse("CHARLIE", 1, 4, 2, "");
        bravo.session.sendResponse("ALPHA", 2, 3, 2, "");
    });
    EXPECT_EQ(bravo.session.agreedPattern(), 4) << "the last acceptance is kept";
    EXPECT_EQ(bravo.session.agreedSide(), 2);
    // ALPHA's BATTLE must bring its own settings, pattern 2 and type 4, although the agreed values
    // now hold CHARLIE's 4 and 2. Using the latest acceptance for any sender would start the wrong
    // match.
    bravo.receive("BATTLE,BRAVO,ALPHA", alpha.address);
    EXPECT_EQ(bravo.controller.playerType(), 4);
    EXPECT_EQ(bravo.controller.patternType(), 2);
    EXPECT_EQ(bravo.session.matchCompName(), "ALPHA");
    bravo.receive("BATTLE,BRAVO,CHARLIE", charlie.address);
    EXPECT_EQ(bravo.controller.playerType(), 5);
    EXPECT_EQ(bravo.controller.patternType(), 4);
    EXPECT_EQ(bravo.session.matchCompName(), "CHARLIE");
    // ALPHA's acceptance was used up by its first BATTLE, so this repeat must not take BRAVO out
    // of the match with CHARLIE.
    bravo.receive("BATTLE,BRAVO,ALPHA", alpha.address);
    EXPECT_EQ(bravo.session.matchCompName(), "CHARLIE") << "one BATTLE per acceptance";
}

TEST_F(Handshake, MoveFromTheOpponentIsPlayed)
{
    alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); });
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,2,", bravo.address);
    alpha.on([&] { alpha.controller.picBoard_Click(20); });
    EXPECT_EQ(alpha.link.sent.back(), "PUT,BRAVO,ALPHA,20");
    // ALPHA moved with cell 20, so it is side 2's turn and cell 19 is legal for BRAVO. Playing it
    // hands the turn back to ALPHA and opens the board for clicks.
    alpha.receive("PUT,ALPHA,BRAVO,19", bravo.address);
    EXPECT_EQ(alpha.cell(19), 2);
    EXPECT_EQ(alpha.sideToMove(), 1);
    EXPECT_TRUE(alpha.view.cellsEnabled);
    // The same move again is out of turn now.
    const Log game = alpha.log;
    alpha.receive("PUT,ALPHA,BRAVO,19", bravo.address);
    EXPECT_EQ(alpha.log, game);
}

TEST_F(Handshake, SendPutNeedsAnOpponent)
{
    // No match has been started, so there is no opponent to address, and the move is dropped
    // instead of going out with an empty name.
    alpha.on([&] { alpha.session.sendPut(20); });
    EXPECT_TRUE(alpha.link.sent.empty());
}

// ALPHA (side 1, type 4) in a match with BRAVO, with CHARLIE's challenge accepted as well.
class DuringAMove : public Session
{
protected:
    void SetUp() override
    {
        alpha.on([&] {
            alpha.session.sendChallenger("BRAVO", "");
            alpha.session.sendResponse("CHARLIE", 1, 1, 2, ""); // CHARLIE will move first
        });
        // BRAVO accepts with side 2, so ALPHA gets side 1 and can click first. CHARLIE's
        // acceptance stays open beside this match until a BATTLE from CHARLIE uses it.
        alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,2,", bravo.address);
        // Drops the prepared messages undelivered, so BRAVO and CHARLIE do not react to them.
        lan.network.wire.clear();
    }
    // ALPHA clicks `index`; `arrive` runs at the first yield of the move.
    void clickWhile(std::int16_t index, std::function<void()> arrive)
    {
        bool once = false;
        alpha.display.onYield = [&] {
            if (once)
                return;
            // Set before arrive() runs, so a yield that happens inside arrive() does not start it
            // a second time.
            once = true;
            arrive();
        };
        alpha.controller.picBoard_Click(index);
        // The hook refers to the local variables of this call, so it must be gone before the
        // function returns. A later yield would otherwise use variables that no longer exist.
        alpha.display.onYield = nullptr;
    }
};

TEST_F(DuringAMove, MoveArrivingMidMoveWaitsForItsEnd)
{
    alpha.on([&] {
        clickWhile(20, [&] {
            Dispatch(alpha.session, "PUT,ALPHA,BRAVO,19", bravo.address);
            // Cell 19 is row 3, column 3 when cells are counted from 1 in rows of eight: (19 - 1)
            // / 8 is 2 with remainder 2, and both indexes start at 1.
            EXPECT_EQ(gintBoard[3][3], 0) << "not played under the running move";
        });
    });
    EXPECT_EQ(alpha.cell(20), 1);
    EXPECT_EQ(alpha.cell(19), 2) << "played once ALPHA's move ended";
    EXPECT_EQ(alpha.sideToMove(), 1);
}

TEST_F(DuringAMove, MatchStartArrivingMidMoveComesAfterIt)
{
    alpha.on([&] {
        clickWhile(20, [&] {
            // The four datagrams must take effect in the order they came. CHARLIE is not yet the
            // opponent at the first PUT, BRAVO no longer is at the third datagram, and so the last
            // move is the one that counts.
            Dispatch(alpha.session, "PUT,ALPHA,CHARLIE,20", charlie.address); // before the start
            Dispatch(alpha.session, "BATTLE,ALPHA,CHARLIE", charlie.address);
            Dispatch(alpha.session, "PUT,ALPHA,BRAVO,19", bravo.address); // the old opponent
            Dispatch(alpha.session, "PUT,ALPHA,CHARLIE,27", charlie.address);
            EXPECT_EQ(alpha.session.matchCompName(), "BRAVO");
        });
    });
    EXPECT_EQ(alpha.session.matchCompName(), "CHARLIE");
    EXPECT_EQ(alpha.controller.playerType(), 5);
    // ALPHA's own click had put a disc on cell 20 as well. The zero therefore also shows that the
    // new match cleared the board after that move had ended.
    EXPECT_EQ(alpha.cell(20), 0) << "CHARLIE's move sent before the start is not played";
    EXPECT_EQ(alpha.cell(19), 0) << "BRAVO is no longer the opponent";
    EXPECT_EQ(alpha.cell(27), 1) << "CHARLIE's first move";
    EXPECT_EQ(alpha.sideToMove(), 2);
    EXPECT_TRUE(alpha.view.cellsEnabled);
}

TEST_F(DuringAMove, FloodOfMovesIsCappedAndTheCapFreesAgain)
{
    alpha.on([&] {
        clickWhile(20, [&] {
            // Fills every place of the queue with moves from the real opponent. They are checked
            // against the rules when they are run, not when they are queued, so even an illegal
            // one takes a place.
            for (std::size_t i = 0; i < PeerSession::kMaxQueuedMoves; ++i)
                Dispatch(alpha.session, "PUT,ALPHA,BRAVO,1", bravo.address); // never legal
            Dispatch(alpha.session, "PUT,ALPHA,BRAVO,19", bravo.address);
        });
    });
    EXPECT_EQ(alpha.cell(19), 0) << "beyond the cap";
    // The illegal moves changed nothing, so it is still BRAVO's turn and cell 19 is still legal.
    // The move sent again must succeed, which it could not if the places stayed taken.
    alpha.receive("PUT,ALPHA,BRAVO,19", bravo.address);
    EXPECT_EQ(alpha.cell(19), 2) << "the places were given back once the moves had run";
}

} // namespace

// Moves that are not the opponent's, arriving during a move, each as many as the queue holds.
struct StrangerMove
{
    const char *name;
    const char *text;
    const char *fromAddress;
    std::uint16_t fromPort;
};

// Adds a parameter to the prepared match of DuringAMove, so each kind of stranger meets the same
// position.
class StrangersDuringAMove : public DuringAMove, public ::testing::WithParamInterface<StrangerMove>
{
};

TEST_P(StrangersDuringAMove, TakeNoPlaceFromTheOpponentsMoves)
{
    const StrangerMove &stranger = GetParam();
    alpha.on([&] {
        clickWhile(20, [&] {
            // As many datagrams as the queue holds, as in the flood test, but from a sender that
            // is not the opponent. If they were queued before their origin is checked, BRAVO's
            // move after them would be lost.
            for (std::size_t i = 0; i < PeerSession::kMaxQueuedMoves; ++i)
                Dispatch(alpha.session, stranger.text, stranger.fromAddress, stranger.fromPort);
            Dispatch(alpha.session, "PUT,ALPHA,BRAVO,19", bravo.address);
        });
    });
    EXPECT_EQ(alpha.cell(19), 2) << "the opponent's move found its place";
    EXPECT_EQ(alpha.sideToMove(), 1);
    EXPECT_TRUE(alpha.view.cellsEnabled);
}

// Each row breaks the match with the opponent in its own way: another name, the right name from
// another address, the right address from another port, and an empty name. Name, address and port
// all have to agree.
INSTANTIATE_TEST_SUITE_P(EachKind, StrangersDuringAMove,
    ::testing::Values(StrangerMove {"another computer", "PUT,ALPHA,CHARLIE,19", "10.0.0.3",
                          PeerSession::kPeerSendPort},
        StrangerMove {"the opponent's name from another address", "PUT,ALPHA,BRAVO,19", "10.0.0.66",
            PeerSession::kPeerSendPort},
        StrangerMove {
            "the opponent's address from another port", "PUT,ALPHA,BRAVO,19", "10.0.0.2", 4000},
        StrangerMove {
            "no computer's name", "PUT,ALPHA,,19", "10.0.0.66", PeerSession::kPeerSendPort}),
    [](const ::testing::TestParamInfo<StrangerMove> &info) {
        // GoogleTest allows letters, digits and underscores in parameter names, so other
        // characters become "_": "no computer's name" gives "no_computer_s_name". The cast is
        // needed because isalnum() is undefined for negative char values.
        std::string name;
        for (const char *c = info.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });
