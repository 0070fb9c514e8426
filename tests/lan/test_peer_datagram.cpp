// SPDX-License-Identifier: MIT
// A datagram as it arrives, read for one computer: its own name in either character set, and
// nothing for anyone else.
#include "peer_datagram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PeerDatagram, ReadForTheOwnNameOnly)
{
    const std::optional<PeerMessage> letter
        = ReadPeerDatagram(QByteArray("CHALLENGER,ALPHA,BRAVO,\x82\xb1\x82\xf1"), "ALPHA");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->from, "BRAVO");
    EXPECT_EQ(letter->text, "こん") << "not UTF-8: read as CP932";

    EXPECT_FALSE(ReadPeerDatagram(QByteArray("RUNCHECK,BRAVO,ALPHA"), "ALPHA"));
    EXPECT_FALSE(ReadPeerDatagram(QByteArray("RUNCHECK,ALPHA"), "ALPHA"));
    EXPECT_FALSE(ReadPeerDatagram(QByteArray("RUNCHECK,,B"), "")) << "nobody's addressee";
    EXPECT_FALSE(ReadPeerDatagram(QByteArray(65507, '\xff'), "ALPHA"));
}

TEST(PeerDatagram, JapaneseOwnNameInEitherCharacterSet)
{
    const std::string own = "テッコロ";
    const QByteArray utf8 = QByteArray("BATTLE,") + QByteArray::fromStdString(own) + ",B";
    const QByteArray cp932 = QByteArray("BATTLE,\x83\x65\x83\x62\x83\x52\x83\x8d,B");
    for (const QByteArray &bytes : {utf8, cp932}) {
        const std::optional<PeerMessage> battle = ReadPeerDatagram(bytes, own);
        ASSERT_TRUE(battle) << bytes.toHex().constData();
        EXPECT_EQ(battle->to, own);
        EXPECT_EQ(battle->command, PeerCommand::Battle);
    }
    // A name that only starts like the own one is another computer's.
    EXPECT_FALSE(ReadPeerDatagram(QByteArray("BATTLE,\x83\x65\x83\x62,B"), own));
}

// ﾃｽ is C3 BD in CP932, which is also valid UTF-8 ("ý"): the form of the addressee that came
// tells which character set the sender wrote the whole datagram in.
TEST(PeerDatagram, OwnNameValidInBothCharacterSetsDecidesHowTheRestIsRead)
{
    const std::string own = "ﾃｽ";
    const QByteArray cp932Name("\xc3\xbd");
    const QByteArray utf8Name = QByteArray::fromStdString(own);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        PeerCommand command;
        std::string from;
        std::string text;
    };
    const Case cases[] = {
        {"CP932 query", "RUNCHECK," + cp932Name + ",BRAVO", PeerCommand::RunCheck, "BRAVO", ""},
        {"CP932 letter from a CP932 name",
            "CHALLENGER," + cp932Name + "," + cp932Name + ",\xc3\xbd", PeerCommand::Challenger,
            "ﾃｽ", "ﾃｽ"},
        {"UTF-8 letter", "CHALLENGER," + utf8Name + ",BRAVO,\xc3\xbd", PeerCommand::Challenger,
            "BRAVO", "ý"},
        {"UTF-8 letter with a damaged text", "CHALLENGER," + utf8Name + ",BRAVO,a\xff",
            PeerCommand::Challenger, "BRAVO", "a\xef\xbf\xbd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PeerMessage> message = ReadPeerDatagram(c.bytes, own);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->command, c.command);
        EXPECT_EQ(message->to, own);
        EXPECT_EQ(message->from, c.from);
        EXPECT_EQ(message->text, c.text);
    }
}

} // namespace
