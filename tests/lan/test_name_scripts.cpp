// SPDX-License-Identifier: MIT
// Names that look like others are told apart where a computer is picked.
#include "name_scripts.h"

#include <gtest/gtest.h>

namespace {

TEST(NameScripts, ALookAlikeIsShownEscapedAndMarked)
{
    struct Case
    {
        const char16_t *name;
        const char16_t *shown;
    };
    for (const Case &c : {
             Case {u"bravo", u"bravo"}, {u"BRAVO-2", u"BRAVO-2"},
             {u"たろうのPC", u"たろうのPC"}, // Japanese names mix these scripts
             {u"山田ノートPC", u"山田ノートPC"}, {u"вася", u"вася"}, // one script, however foreign
             {u"café", u"café"}, {u"br\u0430vo", u"※br\\u0430vo"}, // Latin with a Cyrillic а
             {u"\u0430lpha-PC", u"※\\u0430lpha-PC"},
             {u"bra\u200Bvo", u"※bra\\u200bvo"}, // a zero-width space
             {u"bra\u00ADvo", u"※bra\\u00advo"}, // a soft hyphen
             {u"たろう\u0430", u"※\\u305f\\u308d\\u3046\\u0430"},
             {u"b\U0001D42Bavo", u"※b\\U0001d42bavo"}, // a mathematical bold r
             {u"ｂｒａｖｏ", u"ｂｒａｖｏ"}, // fullwidth alone looks like no ASCII name
             {u"bｒavo", u"※b\\uff52avo"}, // beside ASCII it hides
             {u"端末２", u"端末２"},
             {u"ﾃｯｺﾛ", u"ﾃｯｺﾛ"}, // half-width katakana is no ASCII look-alike
             {u"\u03B1\u0430", u"※\\u03b1\\u0430"}, // Greek and Cyrillic
         }) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(NameForPicking(name), QString::fromUtf16(c.shown)) << name.toStdString();
    }
}

} // namespace
