// SPDX-License-Identifier: MIT
// The character set of peer messages and Compname.DAT: the locale's; text that is not valid in
// it is read as the Japanese Windows code page (CP932).
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

QString DecodePeerText(const QByteArray &bytes);
QByteArray EncodePeerText(const QString &text);
// The byte forms `text` can arrive in: in the locale's character set and in the fallback's,
// each once.
std::vector<QByteArray> PeerTextForms(const QString &text);
