// SPDX-License-Identifier: MIT
#include "peer_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The tests run in the C or a UTF-8 locale; both read and write UTF-8.
TEST(PeerText, Utf8RoundTrip)
{
    const QString text = QStringLiteral("CHALLENGER,BRAVO,ALPHA,よろしく①～\r\n");
    const QByteArray bytes = EncodePeerText(text);
    EXPECT_EQ(bytes, text.toUtf8());
    EXPECT_EQ(DecodePeerText(bytes), text);
}

TEST(PeerText, ShiftJisBytesAreReadAsCp932)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"hiragana", QByteArray("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd"),
            QStringLiteral("こんにちは")},
        {"half-width katakana", QByteArray("\xc3\xaf\xba\xdb"), QStringLiteral("ﾃｯｺﾛ")},
        {"NEC circled digit", QByteArray("\x87\x40"), QStringLiteral("①")},
        {"wave dash is the Windows one", QByteArray("\x81\x60"), QStringLiteral("～")},
        {"backslash stays a backslash", QByteArray("RESPONSE,A,B,1,1,1,\x83\x5c\\"),
            QStringLiteral("RESPONSE,A,B,1,1,1,ソ\\")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePeerText(c.bytes), c.text);
    }
}

TEST(PeerText, PlainAsciiIsTheSameEitherWay)
{
    EXPECT_EQ(DecodePeerText("PUT,BRAVO,ALPHA,20"), QStringLiteral("PUT,BRAVO,ALPHA,20"));
    EXPECT_EQ(DecodePeerText(QByteArray()), QString());
}

TEST(PeerText, CutUtf8SequenceFallsBackWhole)
{
    // Valid UTF-8 ("ñ" is C3 B1) up to a sequence cut off at the end: not the locale's text, so
    // the whole is read as CP932, where C3 and B1 are the half-width "ﾃ" and "ｱ".
    EXPECT_EQ(DecodePeerText("PUT,A,B,\xc3\xb1\xc3"), QStringLiteral("PUT,A,B,ﾃｱﾃ"));
}

} // namespace
