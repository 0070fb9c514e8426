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
