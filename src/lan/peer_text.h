// SPDX-License-Identifier: MIT
// The character set of peer messages and Compname.DAT: the locale's; text that is not valid in
// it is read as the Japanese Windows code page (CP932).
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Which character set a text is read in: the locale's, or the fallback's when the text is not
// valid in it (Either); or the one that is known to be meant.
enum class PeerCharset { Either, Locale, Fallback };

QString DecodePeerText(const QByteArray &bytes, PeerCharset charset = PeerCharset::Either);
QByteArray EncodePeerText(const QString &text);
// The byte forms `text` can arrive in: in the locale's character set first, then in the
// fallback's when that differs.
std::vector<QByteArray> PeerTextForms(const QString &text);

// Whether the message (UTF-8) fits in one datagram (kMaxDatagramBytes) in the wire's encoding.
bool FitsInOneDatagram(const std::string &message);
