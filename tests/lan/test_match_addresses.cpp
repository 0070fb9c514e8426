// SPDX-License-Identifier: MIT
// A match stays with the computers that began it: once the challenge is answered, another
// computer that answers for a player's name (mDNS has no authentication) neither receives the
// match's datagrams nor has its own played.
#include "lan_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class MatchAddresses : public Session
{
protected:
    Computer &mallory = lan.add("MALLORY", "10.0.0.9");

    void SetUp() override
    {
        lan.byAddress = true;
        // ALPHA challenges BRAVO, which accepts moving second on the normal board.
        alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); });
        lan.deliverAll();
        bravo.on([&] { bravo.session.sendResponse("ALPHA", 1, 1, 2, ""); });
        lan.deliverAll();
        ASSERT_EQ(alpha.session.matchCompName(), "BRAVO");
        ASSERT_EQ(bravo.session.matchCompName(), "ALPHA");
        // From now on MALLORY answers for both names.
        lan.network.dns["BRAVO"] = {mallory.address};
        lan.network.dns["ALPHA"] = {mallory.address};
    }
    // Where the datagrams now on the wire go, as "text>address".
    std::vector<std::string> wire() const
    {
        std::vector<std::string> texts;
        for (const Datagram &d : lan.network.wire)
            texts.push_back(d.text + ">" + d.resolvedTo);
        return texts;
    }
};

TEST_F(MatchAddresses, EveryPutGoesToTheComputerThatAnsweredTheChallenge)
{
    const Trace mallorys = trace(mallory);
    alpha.on([&] { alpha.controller.picBoard_Click(20); });
    EXPECT_EQ(wire(), std::vector<std::string> {"PUT,BRAVO,ALPHA,20>10.0.0.2"});
    lan.deliverAll();
    EXPECT_EQ(bravo.cell(20), 1);
    bravo.on([&] { bravo.controller.picBoard_Click(19); });
    EXPECT_EQ(wire(), std::vector<std::string> {"PUT,ALPHA,BRAVO,19>10.0.0.1"});
    lan.deliverAll();
    EXPECT_EQ(alpha.cell(19), 2);
    EXPECT_EQ(trace(mallory), mallorys) << "MALLORY received nothing of the match";
}

TEST_F(MatchAddresses, MovesFromTheComputerAnsweringForTheNameAreNotPlayed)
{
    // BRAVO waits for ALPHA's first move; MALLORY plays it in ALPHA's name.
    bravo.receive("PUT,BRAVO,ALPHA,20", mallory.address);
    EXPECT_EQ(bravo.cell(20), 0);
    alpha.on([&] { alpha.controller.picBoard_Click(20); });
    lan.deliverAll();
    EXPECT_EQ(bravo.cell(20), 1) << "the real ALPHA's move is played";
    bravo.on([&] { bravo.controller.picBoard_Click(19); });
    // ALPHA waits for BRAVO's answer; MALLORY's comes first.
    alpha.receive("PUT,ALPHA,BRAVO,21", mallory.address);
    EXPECT_EQ(alpha.cell(21), 0);
    lan.deliverAll();
    EXPECT_EQ(alpha.cell(19), 2) << "the real BRAVO's move is played";
}

TEST_F(MatchAddresses, TheNameResolvesAgainOnceTheMatchIsOver)
{
    // A local game ends the match; the next discovery run asks the name afresh.
    alpha.on([&] {
        alpha.controller.Menu_Setting_Player_Type_Click(1);
        alpha.session.beginDiscovery();
        alpha.session.sendRunCheck("BRAVO");
    });
    EXPECT_EQ(wire(), std::vector<std::string> {"RUNCHECK,BRAVO,ALPHA>10.0.0.9"});
    EXPECT_EQ(alpha.link.heldName(), "");
}

TEST_F(MatchAddresses, TheHoldStaysThroughARunDuringTheMatch)
{
    alpha.on([&] {
        alpha.session.beginDiscovery();
        alpha.session.sendRunCheck("BRAVO");
    });
    EXPECT_EQ(wire(), std::vector<std::string> {"RUNCHECK,BRAVO,ALPHA>10.0.0.2"});
    EXPECT_EQ(alpha.link.holds, std::vector<std::string> {"BRAVO"});
    EXPECT_EQ(bravo.link.holds, std::vector<std::string> {"ALPHA"});
}

} // namespace

namespace {

// The letter window is told where a letter came from: a stranger's trickle of letters gives
// way among its own.
TEST_F(Session, ALetterCarriesTheAddressItCameFrom)
{
    bravo.receive("CHALLENGER,BRAVO,ALPHA,hi", "10.0.0.66");
    bravo.receive("CHALLENGER,BRAVO,ALPHA,again", alpha.address);
    EXPECT_EQ(bravo.windows.sources, (std::vector<std::string> {"10.0.0.66", alpha.address}));
}

} // namespace

namespace {

// A datagram of the player's that no game received is told once, until they write again.
TEST_F(Session, AnUndeliveredChallengeReplyOrMoveIsToldOnce)
{
    struct Case
    {
        const char *title;
        std::function<void()> write;
    };
    const std::vector<Case> cases {
        {"challenge", [&] { alpha.on([&] { alpha.session.sendChallenger("BRAVO", ""); }); }},
        {"reply", [&] { alpha.on([&] { alpha.session.sendResponse("BRAVO", 2, 1, 1, ""); }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        alpha.windows.undelivered.clear();
        c.write();
        alpha.session.undeliverable(charlie.address); // not written to
        EXPECT_EQ(alpha.windows.undelivered, std::vector<std::string> {});
        alpha.session.undeliverable(bravo.address);
        alpha.session.undeliverable(bravo.address);
        EXPECT_EQ(alpha.windows.undelivered, std::vector<std::string> {"BRAVO"});
    }
    // A query that no game received is no letter of the player's.
    charlie.on([&] { charlie.session.sendRunCheck("BRAVO"); });
    charlie.session.undeliverable(bravo.address);
    EXPECT_EQ(charlie.windows.undelivered, std::vector<std::string> {});
}

TEST_F(Session, OnlyTheUnansweredAreAskedAgainAndListedOnce)
{
    alpha.on([&] {
        alpha.session.beginDiscovery();
        alpha.session.sendRunCheck("BRAVO");
        alpha.session.sendRunCheck("CHARLIE");
    });
    lan.network.wire.erase(lan.network.wire.begin() + 1); // CHARLIE's query is lost
    lan.deliverAll();
    EXPECT_EQ(alpha.windows.running, std::vector<std::string> {"BRAVO"});
    alpha.link.sent.clear();
    bool again = false;
    alpha.on([&] { again = alpha.session.askUnansweredAgain(); });
    EXPECT_TRUE(again);
    EXPECT_EQ(alpha.link.sent, std::vector<std::string> {"RUNCHECK,CHARLIE,ALPHA"});
    lan.network.wire.push_back(lan.network.wire.front()); // and its answer comes twice
    lan.deliverAll();
    EXPECT_EQ(alpha.windows.running, (std::vector<std::string> {"BRAVO", "CHARLIE"}));
    alpha.on([&] { again = alpha.session.askUnansweredAgain(); });
    EXPECT_FALSE(again);
}

} // namespace
