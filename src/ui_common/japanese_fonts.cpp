// SPDX-License-Identifier: MIT
#include "japanese_fonts.h"

#include <QStringList>

namespace {

QFont FontOf(const QStringList &families, double points)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    return font;
}

} // namespace

QFont GothicFont(double points)
{
    return FontOf({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")},
        points);
}

QFont PGothicFont(double points)
{
    return FontOf({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")},
        points);
}
