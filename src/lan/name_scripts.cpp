// SPDX-License-Identifier: MIT
#include "name_scripts.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <set>

namespace {

bool IsJapaneseScript(QChar::Script script)
{
    return script == QChar::Script_Latin || script == QChar::Script_Han
        || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

// Characters that take no room on the screen. (The marks that reorder a line are written as
// escapes wherever a name from outside is shown.)
bool IsInvisible(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x180E || (c >= 0x200B && c <= 0x200D)
        || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

} // namespace

bool IsLookAlikeName(const QString &name)
{
    const QList<uint> characters = QStringView(name).toUcs4();
    const bool hasAsciiAlnum = std::any_of(characters.cbegin(), characters.cend(),
        [](uint c) { return c < 0x80 && QChar::isLetterOrNumber(c); });
    std::set<QChar::Script> scripts;
    bool allJapanese = true;
    for (const char32_t c : characters) {
        if (IsInvisible(c))
            return true;
        // Beside plain ASCII, another form of an ASCII character (mathematical bold 𝐫,
        // fullwidth ｒ) hides in the name; alone, as in 端末２, it is how Japanese is written.
        if (c >= 0x80 && hasAsciiAlnum) {
            const QString plain
                = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
            if (std::all_of(
                    plain.cbegin(), plain.cend(), [](QChar p) { return p.unicode() < 0x80; }))
                return true;
        }
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Common || script == QChar::Script_Inherited
            || script == QChar::Script_Unknown)
            continue;
        scripts.insert(script);
        allJapanese = allJapanese && IsJapaneseScript(script);
    }
    return scripts.size() > 1 && !allJapanese;
}

QString NameForPicking(const QString &name)
{
    if (!IsLookAlikeName(name))
        return name;
    QString shown = QStringLiteral(u"※");
    for (const char32_t c : QStringView(name).toUcs4()) {
        if (c < 0x80)
            shown += QChar(char16_t(c));
        else if (c <= 0xFFFF)
            shown += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\U%1").arg(unsigned(c), 8, 16, QLatin1Char('0'));
    }
    return shown;
}
