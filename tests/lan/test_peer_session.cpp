// SPDX-License-Identifier: MIT
// The dispatcher and the messages the session sends, through fake links and windows and the
// real game controller.
#include "board_patterns.h"
#include "lan_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// A message is acted on only when every part of it checks out; each row spoils one part of a
// datagram that the prepared state would otherwise act on.
struct DropCase
{
    // The name becomes part of the test's name and must be unique. prepare brings ALPHA into the
    // state in which the unspoiled datagram would be acted on, and the port is the regular one
    // unless the row sets another.
    std::string name;
    std::function<void(Session &)> prepare;
    std::string text;
    const char *fromAddress;
    std::uint16_t fromPort = PeerSession::kPeerSendPort;
};

// The parameter is a row's index in DropCases(), not the row itself.
class Dropped : public Session, public ::testing::WithParamInterface<int>
{
};

void Nothing(Session &)
{
}

// Declared ahead because the test body uses the table, which in turn needs the prepared states
// declared below.
const std::vector<DropCase> &DropCases();

TEST_P(Dropped, LeavesNoTrace)
{
    const DropCase &row = DropCases()[GetParam()];
    SCOPED_TRACE(row.name);
    row.prepare(*this);
    // The preparation leaves its own messages in both places. They are removed before the first
    // trace is taken, so that a difference, or anything on the wire afterwards, can come only from
    // the datagram under test.
    alpha.link.sent.clear();
    lan.network.wire.clear();
    const Trace before = trace(alpha);
    alpha.receive(row.text, row.fromAddress, row.fromPort);
    EXPECT_EQ(trace(alpha), before);
    EXPECT_TRUE(lan.network.wire.empty());
}

// Prepared states.
void SentRunCheckToBravo(Session &s);
void SentChallengeToBravo(Session &s);
void AcceptedBravo(Session &s);
void InMatchWithBravo(Session &s);

const std::vector<DropCase> &DropCases()
{
    // Built on the first call, so it is ready whenever the test names or parameters are made. Some
    // numbers are picked for how they would go wrong: 65537 cut to 16 bits is pattern 1, and 65555
    // is the legal cell 19. Halves round to the even neighbour, so 0.5 becomes 0 and 64.5 becomes
    // 64, while a pattern of kPatternCount plus 0.6 rounds to one past the last.
    static const std::vector<DropCase> cases = {
        {"empty datagram", Nothing, "", "10.0.0.2"},
        {"no comma", SentRunCheckToBravo, "RUNNING", "10.0.0.2"},
        {"addressee in other letter case", Nothing, "RUNCHECK,alpha,BRAVO", "10.0.0.2"},
        {"numeric addressee", Nothing, "RUNCHECK,10.0.0.1,BRAVO", "10.0.0.2"},
        {"addressee with a trailing blank", Nothing, "RUNCHECK,ALPHA ,BRAVO", "10.0.0.2"},
        {"addressee missing", Nothing, "RUNCHECK,,BRAVO", "10.0.0.2"},
        {"command in small letters", Nothing, "runcheck,ALPHA,BRAVO", "10.0.0.2"},
        {"command with a blank", Nothing, "RUNCHECK ,ALPHA,BRAVO", "10.0.0.2"},
        {"unknown command", Nothing, "HELLO,ALPHA,BRAVO", "10.0.0.2"},
        {"RUNCHECK with two fields", Nothing, "RUNCHECK,ALPHA", "10.0.0.2"},
        {"RUNNING never asked for", Nothing, "RUNNING,ALPHA,BRAVO", "10.0.0.2"},
        {"RUNNING from a computer not asked", SentRunCheckToBravo, "RUNNING,ALPHA,CHARLIE",
            "10.0.0.3"},
        {"RUNNING with two fields", SentRunCheckToBravo, "RUNNING,ALPHA", "10.0.0.2"},
        {"RUNNING from an address its name does not resolve to", SentRunCheckToBravo,
            "RUNNING,ALPHA,BRAVO", "10.0.0.66"},
        {"CHALLENGER with three fields", Nothing, "CHALLENGER,ALPHA,BRAVO", "10.0.0.2"},
        {"RESPONSE with six fields", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,2",
            "10.0.0.2"},
        {"RESPONSE never asked for", Nothing, "RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.2"},
        {"RESPONSE from a computer not challenged", SentChallengeToBravo,
            "RESPONSE,ALPHA,CHARLIE,1,3,2,", "10.0.0.3"},
        {"RESPONSE from a forged address", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,2,",
            "10.0.0.66"},
        {"RESPONSE from the address of another computer", SentChallengeToBravo,
            "RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.3"},
        {"RESPONSE from another port of the right address", SentChallengeToBravo,
            "RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.2", 40000},
        {"RESPONSE answer 0", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,0,3,2,", "10.0.0.2"},
        {"RESPONSE answer 3", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,3,3,2,", "10.0.0.2"},
        {"RESPONSE answer 1.5", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1.5,3,2,", "10.0.0.2"},
        {"RESPONSE answer not a number", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,yes,3,2,",
            "10.0.0.2"},
        {"RESPONSE pattern 0", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,0,2,", "10.0.0.2"},
        {"RESPONSE pattern past the last", SentChallengeToBravo,
            "RESPONSE,ALPHA,BRAVO,1," + std::to_string(kPatternCount + 1) + ",2,", "10.0.0.2"},
        {"RESPONSE pattern 0.5 (rounds to 0)", SentChallengeToBravo,
            "RESPONSE,ALPHA,BRAVO,1,0.5,2,", "10.0.0.2"},
        {"RESPONSE pattern that rounds past the last", SentChallengeToBravo,
            "RESPONSE,ALPHA,BRAVO,1," + std::to_string(kPatternCount) + ".6,2,", "10.0.0.2"},
        {"RESPONSE pattern -1", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,-1,2,", "10.0.0.2"},
        {"RESPONSE pattern beyond 16 bits", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,65537,2,",
            "10.0.0.2"},
        {"RESPONSE side 0", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,0,", "10.0.0.2"},
        {"RESPONSE side 3", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,3,", "10.0.0.2"},
        {"RESPONSE side empty", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,,", "10.0.0.2"},
        {"declining RESPONSE with side 3", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,2,3,3,",
            "10.0.0.2"},
        {"BATTLE with no acceptance", Nothing, "BATTLE,ALPHA,BRAVO", "10.0.0.2"},
        {"BATTLE after a declined challenge",
            [](Session &s) {
                // Answer 2 declines, so no acceptance is stored and the BATTLE has nothing to
                // refer to. With answer 1 the same datagram would start a match.
                s.alpha.on([&] { s.alpha.session.sendResponse("BRAVO", 2, 2, 1, ""); });
            },
            "BATTLE,ALPHA,BRAVO", "10.0.0.2"},
        {"BATTLE from a computer not accepted", AcceptedBravo, "BATTLE,ALPHA,CHARLIE", "10.0.0.3"},
        {"BATTLE from a forged address", AcceptedBravo, "BATTLE,ALPHA,BRAVO", "10.0.0.66"},
        {"BATTLE from another port of the right address", AcceptedBravo, "BATTLE,ALPHA,BRAVO",
            "10.0.0.2", 1002},
        {"BATTLE with two fields", AcceptedBravo, "BATTLE,ALPHA", "10.0.0.2"},
        {"PUT from another computer", InMatchWithBravo, "PUT,ALPHA,CHARLIE,19", "10.0.0.3"},
        {"PUT from a forged address", InMatchWithBravo, "PUT,ALPHA,BRAVO,19", "10.0.0.66"},
        {"PUT from neither of two addresses",
            [](Session &s) {
                // The second address is entered before the challenge goes out, so both belong to
                // BRAVO for the whole match. The row's source is neither of them, which shows that
                // having several addresses does not loosen the check.
                s.lan.network.dns["BRAVO"] = {"10.0.0.2", "10.0.0.12"};
                InMatchWithBravo(s);
            },
            "PUT,ALPHA,BRAVO,19", "10.0.0.66"},
        {"PUT from another port of the right address", InMatchWithBravo, "PUT,ALPHA,BRAVO,19",
            "10.0.0.2", 1000},
        {"PUT with three fields", InMatchWithBravo, "PUT,ALPHA,BRAVO", "10.0.0.2"},
        {"PUT cell 0", InMatchWithBravo, "PUT,ALPHA,BRAVO,0", "10.0.0.2"},
        {"PUT cell 65", InMatchWithBravo, "PUT,ALPHA,BRAVO,65", "10.0.0.2"},
        {"PUT cell -19", InMatchWithBravo, "PUT,ALPHA,BRAVO,-19", "10.0.0.2"},
        {"PUT cell 64.5 (rounds to 64, not legal)", InMatchWithBravo, "PUT,ALPHA,BRAVO,64.5",
            "10.0.0.2"},
        {"PUT cell not a number", InMatchWithBravo, "PUT,ALPHA,BRAVO,d3", "10.0.0.2"},
        {"PUT cell beyond 16 bits", InMatchWithBravo, "PUT,ALPHA,BRAVO,65555", "10.0.0.2"},
        {"PUT of an occupied cell", InMatchWithBravo, "PUT,ALPHA,BRAVO,28", "10.0.0.2"},
        {"PUT of a cell that reverses nothing", InMatchWithBravo, "PUT,ALPHA,BRAVO,1", "10.0.0.2"},
        {"PUT while it is ALPHA's turn",
            [](Session &s) {
                // The match has started and ALPHA, as side 1, has not moved yet. Cell 20 is a
                // legal opening move for side 1, so the turn is what refuses this PUT, not the
                // cell.
                SentChallengeToBravo(s);
                s.alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,2,", "10.0.0.2");
            },
            "PUT,ALPHA,BRAVO,20", "10.0.0.2"},
        {"PUT with no match", Nothing, "PUT,ALPHA,BRAVO,20", "10.0.0.2"},
        {"PUT after the match was stopped",
            [](Session &s) {
                // Cell 19 would be played in this position, as the control rows show, so it is the
                // stop that makes the difference.
                InMatchWithBravo(s);
                s.alpha.on([&] { s.alpha.controller.Menu_File_Stop_Click(); });
            },
            "PUT,ALPHA,BRAVO,19", "10.0.0.2"},
    };
    return cases;
}

// Leaves one query to BRAVO open, which is what makes a RUNNING from it count.
void SentRunCheckToBravo(Session &s)
{
    s.alpha.on([&] { s.alpha.session.sendRunCheck("BRAVO"); });
}
// Leaves a challenge to BRAVO open, without which a RESPONSE is dropped whatever it contains.
void SentChallengeToBravo(Session &s)
{
    s.alpha.on([&] { s.alpha.session.sendChallenger("BRAVO", "hello"); });
}
// Stores an acceptance of BRAVO with pattern 2 and side 1 for ALPHA. No match runs yet, because
// that takes BRAVO's BATTLE.
void AcceptedBravo(Session &s)
{
    s.alpha.on([&] { s.alpha.session.sendResponse("BRAVO", 1, 2, 1, ""); });
}
void InMatchWithBravo(Session &s)
{
    // ALPHA moved first with cell 20; cell 19 is then legal for BRAVO (side 2).
    SentChallengeToBravo(s);
    // The reply is fed in by hand and BRAVO's computer does nothing, so ALPHA's CHALLENGER, BATTLE
    // and PUT are left on the wire. BRAVO takes side 2, which gives ALPHA the first move.
    s.alpha.receive("RESPONSE,ALPHA,BRAVO,1,1,2,", "10.0.0.2");
    s.alpha.on([&] { s.alpha.controller.picBoard_Click(20); });
}

// The untouched forms of the rows above: in the same prepared states these are acted on, so a
// row above passes only because of what it spoils.
struct ControlCase
{
    // The name goes into the test's name unchanged, so it must consist of letters and digits.
    // There is no source address here, because each of the two tests below supplies its own.
    const char *name;
    void (*prepare)(Session &);
    const char *text;
};

class ActedOn : public Session, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(ActedOn, ChangesSomething)
{
    const ControlCase &row = GetParam();
    row.prepare(*this);
    // Cleared before the first trace is taken. For a RUNCHECK the answer is the only effect, so
    // clearing between the two traces would blur exactly what is being compared.
    alpha.link.sent.clear();
    const Trace before = trace(alpha);
    alpha.receive(row.text, "10.0.0.2");
    // Any difference is enough. What each message does in detail is checked in the tests of whole
    // exchanges.
    EXPECT_NE(trace(alpha), before);
}

// The same datagrams from the second of BRAVO's two IPv4 addresses: a computer with two
// addresses may answer from either.
class ActedOnFromSecondAddress : public ActedOn
{
};

TEST_P(ActedOnFromSecondAddress, ChangesSomething)
{
    const ControlCase &row = GetParam();
    // Entered before the state is prepared, so the query, challenge or acceptance is already made
    // with both addresses known for BRAVO.
    lan.network.dns["BRAVO"] = {"10.0.0.2", "10.0.0.12"};
    row.prepare(*this);
    alpha.link.sent.clear();
    const Trace before = trace(alpha);
    alpha.receive(row.text, "10.0.0.12");
    EXPECT_NE(trace(alpha), before);
}

// One row or more for each command. The last row shows that numbers are read leniently: " 19.4"
// has a leading blank and a fraction, rounds to 19 and is played like the plain 19 above it.
const auto kControlCases
    = ::testing::Values(ControlCase {"RunCheck", Nothing, "RUNCHECK,ALPHA,BRAVO"},
        ControlCase {"Running", SentRunCheckToBravo, "RUNNING,ALPHA,BRAVO"},
        ControlCase {"Challenger", Nothing, "CHALLENGER,ALPHA,BRAVO,"},
        ControlCase {"Response", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,1,3,2,"},
        ControlCase {"Declining", SentChallengeToBravo, "RESPONSE,ALPHA,BRAVO,2,4,2,"},
        ControlCase {"Battle", AcceptedBravo, "BATTLE,ALPHA,BRAVO"},
        ControlCase {"Put", InMatchWithBravo, "PUT,ALPHA,BRAVO,19"},
        ControlCase {"PutRounded", InMatchWithBravo, "PUT,ALPHA,BRAVO, 19.4"});

std::string ControlCaseName(const ::testing::TestParamInfo<ControlCase> &info)
{
    return info.param.name;
}

// Both suites run the same rows under the same prefix and row names. The suite names keep the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(Datagrams, ActedOn, kControlCases, ControlCaseName);
INSTANTIATE_TEST_SUITE_P(Datagrams, ActedOnFromSecondAddress, kControlCases, ControlCaseName);

// The lines a refused datagram of an awaited computer writes to standard error.
std::vector<std::string> StderrLines(const std::function<void()> &action)
{
    ::testing::internal::CaptureStderr();
    action();
    // Fetching the text also ends the capture, so it has to come after the action. GoogleTest
    // captures one stream at a time, which means that calls of this function must not be nested.
    const std::string text = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each round takes the text up to the next line end and moves start behind it. For "a\nb\n" it
    // yields "a" and "b" and stops with start at 4, the size of the text. For "a\nb" start stays
    // at 2 while the size is 3, so the check below fails on the unfinished line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends";
    return lines;
}

using Refusal = Session;

TEST_F(Refusal, AwaitedComputerFromAnotherAddressIsToldOncePerChallenge)
{
    // Sent outside the capture, so the lines counted below come from the refused replies alone.
    SentChallengeToBravo(*this);
    std::vector<std::string> lines = StderrLines([&] {
        for (int i = 0; i < 5; ++i)
            alpha.receive("RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.9");
    });
    EXPECT_TRUE(alpha.windows.log.empty()) << "still dropped";
    // Five refused replies, one line: a sender that keeps repeating itself cannot fill the error
    // output.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("RESPONSE"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("BRAVO"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("10.0.0.9"), std::string::npos) << "the source: " << lines[0];
    EXPECT_NE(lines[0].find("10.0.0.2"), std::string::npos) << "what BRAVO is: " << lines[0];

    // A new challenge to the same computer may be told again, once.
    lines = StderrLines([&] {
        // A new challenge allows a new line. The two refusals that follow have different causes, a
        // wrong address and then a wrong port at the right address, but they share that one line.
        SentChallengeToBravo(*this);
        alpha.receive("RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.9");
        alpha.receive("RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.2", 2000);
    });
    ASSERT_EQ(lines.size(), 1u);
    // With the right address and port the reply is taken as before.
    alpha.receive("RESPONSE,ALPHA,BRAVO,1,3,2,", "10.0.0.2");
    // None of the refused replies used up the challenge, so the proper one still starts the match.
    // BRAVO asks for side 2, which makes ALPHA type 4.
    EXPECT_EQ(alpha.controller.playerType(), 4);
}

TEST_F(Refusal, OpponentAndAcceptedChallengerAreTold)
{
    std::vector<std::string> lines = StderrLines([&] {
        // The running match and the acceptance made after it are each allowed a line of their own.
        // Three refused PUTs give the first, and the BATTLE gives the second although the match
        // has already used its own.
        InMatchWithBravo(*this);
        for (int i = 0; i < 3; ++i)
            alpha.receive("PUT,ALPHA,BRAVO,19", "10.0.0.9");
        AcceptedBravo(*this);
        alpha.receive("BATTLE,ALPHA,BRAVO", "10.0.0.9", 1001);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("PUT"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("BATTLE"), std::string::npos) << lines[1];
    EXPECT_EQ(alpha.cell(19), 0);
}

TEST_F(Refusal, StrangersAndUnresolvedNamesAreNotTold)
{
    const std::vector<std::string> lines = StderrLines([&] {
        // Nothing awaited from CHARLIE: no line, however many come.
        alpha.receive("RESPONSE,ALPHA,CHARLIE,1,3,2,", "10.0.0.9");
        alpha.receive("BATTLE,ALPHA,CHARLIE", "10.0.0.9");
        alpha.receive("PUT,ALPHA,CHARLIE,19", "10.0.0.9");
    });
    EXPECT_TRUE(lines.empty());
    // A challenged name that resolved to nothing says so.
    const std::vector<std::string> told = StderrLines([&] {
        // DELTA has no address in the simulated network, so no source can match and its reply is
        // refused. The line has to name that cause, since there is no expected address to print.
        alpha.on([&] { alpha.session.sendChallenger("DELTA", ""); });
        alpha.receive("RESPONSE,ALPHA,DELTA,1,3,2,", "10.0.0.9");
    });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("no address"), std::string::npos) << told[0];
}

std::string DropName(const ::testing::TestParamInfo<int> &info)
{
    std::string name;
    // Replaces everything but letters and digits: "RESPONSE answer 1.5" becomes
    // "RESPONSE_answer_1_5". Row names that differ only in punctuation would end up equal, and
    // GoogleTest rejects duplicate names.
    for (char c : std::string(DropCases()[info.param].name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Range() leaves out its end, so the indexes run from 0 to size() - 1 and a row added to the table
// is tested without a change here.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, Dropped, ::testing::Range(0, static_cast<int>(DropCases().size())), DropName);

} // namespace
