// SPDX-License-Identifier: MIT
#include "peer_text.h"

#include "peer_message.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <langinfo.h>

#include <cstring>

namespace {

// The locale's character set. Qt takes every Unix locale for UTF-8, so ask the C library; the
// plain C locale (ASCII) is read as UTF-8, its superset.
QByteArray LocaleCharset()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0
        || std::strcmp(codeset, "ASCII") == 0) {
        return QByteArrayLiteral("UTF-8");
    }
    const QByteArray name(codeset);
    if (!QStringDecoder(name.constData()).isValid()) {
        return QByteArrayLiteral("UTF-8");
    }
    return name;
}

// Windows' Japanese code page; Qt's ICU knows it under this name.
constexpr const char *kFallbackCharset = "CP932";

} // namespace

QString DecodePeerText(const QByteArray &bytes, PeerCharset charset)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder locale(LocaleCharset().constData(), QStringConverter::Flag::Stateless);
    if (charset != PeerCharset::Fallback) {
        QString text = locale.decode(bytes);
        if (!locale.hasError() || charset == PeerCharset::Locale) {
            return text;
        }
    }
    // Not the locale's: most likely a Japanese Windows text, even when it is damaged too.
    QStringDecoder fallback(kFallbackCharset, QStringConverter::Flag::Stateless);
    if (fallback.isValid()) {
        return fallback.decode(bytes);
    }
    return locale.decode(bytes);
}

QByteArray EncodePeerText(const QString &text)
{
    QStringEncoder encoder(LocaleCharset().constData(), QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

std::vector<QByteArray> PeerTextForms(const QString &text)
{
    std::vector<QByteArray> forms {EncodePeerText(text)};
    QStringEncoder fallback(kFallbackCharset, QStringConverter::Flag::Stateless);
    if (fallback.isValid()) {
        QByteArray other = fallback.encode(text);
        if (!fallback.hasError() && other != forms.front()) {
            forms.push_back(std::move(other));
        }
    }
    return forms;
}

bool FitsInOneDatagram(const std::string &message)
{
    return std::size_t(EncodePeerText(QString::fromStdString(message)).size()) <= kMaxDatagramBytes;
}
