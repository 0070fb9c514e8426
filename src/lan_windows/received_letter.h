// SPDX-License-Identifier: MIT
// The received letter of frmFight and frmResponse: its caption, the message (read-only, on
// the button-face colour) under the sealed button that opens it, and the line below.
#pragma once

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QString;
class QWidget;

struct ReceivedLetter
{
    QLabel *lblRecvMessage;
    QPlainTextEdit *txtRecvMessage;
    QPushButton *cmdReadMe;
    QFrame *lneSeparate;
};

ReceivedLetter NewReceivedLetter(QWidget *window);

// The sender line at the top of the window, `width` twips wide until it fits itself to its
// text. The text names a computer as the datagram gave it, so it is shown as plain text.
QLabel *NewRecvInfo(QWidget *window, int width);
void SetRecvInfo(QLabel *lblRecvInfo, const QString &text);

// A name from the wire as it can stand in one line: control characters (NUL and line breaks
// among them) as \xNN and the marks that reorder or break a line as \uNNNN, cut to
// kMaxShownNameChars with "…" at the end.
constexpr int kMaxShownNameChars = 64;
QString VisibleName(const QString &name);
// The sender line "`from``suffix`" for `lblRecvInfo`: the name is shown visibly and cut
// further, so that the whole line fits inside the window; the suffix is always whole.
QString SenderLine(const QLabel *lblRecvInfo, const QString &from, const QString &suffix);

// A received message as its box shows it: laying out a datagram's worth of text costs the
// window far too long, so only its first kMaxShownMessageChars are shown, "…" marking the cut.
constexpr int kMaxShownMessageChars = 2000;
void SetReceivedMessage(QPlainTextEdit *txtRecvMessage, const QString &message);
