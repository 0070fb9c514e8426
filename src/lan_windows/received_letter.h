// SPDX-License-Identifier: MIT
// The received letter of frmFight and frmResponse: its caption, the message (read-only, on
// the button-face colour) under the sealed button that opens it, and the line below.
#pragma once

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

struct ReceivedLetter
{
    QLabel *lblRecvMessage;
    QPlainTextEdit *txtRecvMessage;
    QPushButton *cmdReadMe;
    QFrame *lneSeparate;
};

ReceivedLetter NewReceivedLetter(QWidget *window);
