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

} // namespace
