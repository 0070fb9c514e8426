// SPDX-License-Identifier: MIT
// Peer text in a Japanese locale that is not UTF-8: what goes out is in the locale's bytes, and
// what comes in is read in them, or as CP932 when it is not valid there.
#include "peer_text.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

constexpr const char *kEucJp = "ja_JP.EUC-JP";

bool UseLocale(const char *name)
{
    return std::setlocale(LC_ALL, name) != nullptr;
}

class EucJpLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = std::setlocale(LC_ALL, nullptr);
        // Made before this process first asks for it: glibc remembers a locale archive that was
        // missing at the first attempt, and would not see the one made after it.
        if (geteuid() == 0
            && std::system("locale -a | grep -qix 'ja_JP.eucjp' || "
                           "localedef -i ja_JP -f EUC-JP ja_JP.EUC-JP >/dev/null 2>&1")
                != 0)
            GTEST_SKIP() << "localedef could not make " << kEucJp;
        if (!UseLocale(kEucJp))
            GTEST_SKIP() << "no " << kEucJp << " locale and it cannot be made here "
                         << "(as root: localedef -i ja_JP -f EUC-JP ja_JP.EUC-JP)";
        ASSERT_STREQ(nl_langinfo(CODESET), "EUC-JP");
    }

    void TearDown() override { std::setlocale(LC_ALL, mSaved.c_str()); }

private:
    std::string mSaved;
};

TEST_F(EucJpLocale, JapaneseGoesOutAsEucJpBytesAndComesBack)
{
    struct Case
    {
        const char *name;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"kanji", QStringLiteral("CHALLENGER,BRAVO,ALPHA,挑戦状"),
            QByteArray("CHALLENGER,BRAVO,ALPHA,\xc4\xa9\xc0\xef\xbe\xf5")},
        {"half-width katakana take a single-shift byte", QStringLiteral("ﾃｯｺﾛ"),
            QByteArray("\x8e\xc3\x8e\xaf\x8e\xba\x8e\xdb")},
        {"hiragana and a line break", QStringLiteral("よろしく\r\n"),
            QByteArray("\xa4\xe8\xa4\xed\xa4\xb7\xa4\xaf\r\n")},
        {"plain ASCII", QStringLiteral("PUT,BRAVO,ALPHA,20"), QByteArray("PUT,BRAVO,ALPHA,20")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodePeerText(c.text), c.bytes);
        EXPECT_EQ(DecodePeerText(c.bytes), c.text);
    }
}

TEST_F(EucJpLocale, TextThatIsNotEucJpIsReadAsCp932)
{
    // Shift_JIS from a Windows peer: 0x82 cannot start an EUC-JP character.
    EXPECT_EQ(DecodePeerText(QByteArray("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd")),
        QStringLiteral("こんにちは"));
    // "よ" and the first byte of another character, cut off: not EUC-JP either, so all of it is
    // read as CP932.
    EXPECT_EQ(DecodePeerText(QByteArray("\xa4\xe8\xa4")), QStringLiteral("､隍"));
}

} // namespace
