// SPDX-License-Identifier: MIT
// The received letter of frmFight and frmResponse: the sender line, the message's caption, the
// message (read-only, on the button-face colour) under the sealed button that opens it, the
// line below, and the match settings it carries.
#pragma once

#include "board_patterns.h"
#include "lan_window.h"

#include <array>
#include <cstddef>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QString;

// The option numbered `index` from 1, like the captions' order in the window; nullptr beyond.
template<typename T, std::size_t N>
T *Numbered(const std::array<T *, N> &group, int index)
{
    return index >= 1 && index <= int(N) ? group[std::size_t(index - 1)] : nullptr;
}

class ReceivedLetterWindow : public LanWindow
{
    Q_OBJECT

public:
    // Sets the sender line; the label fits itself to the text. The text names a computer as
    // the datagram gave it, so it is shown as plain text.
    void setRecvInfo(const QString &text);

    // The match settings: the board pattern and the side, each window's own.
    QRadioButton *optBoardPattern(int index) const { return Numbered(mOptBoardPattern, index); }
    QRadioButton *optSenteGote(int index) const { return Numbered(mOptSenteGote, index); }

    QLabel *lblRecvInfo;
    QLabel *lblRecvMessage;
    QPlainTextEdit *txtRecvMessage;
    QPushButton *cmdReadMe;
    QFrame *lneSeparate;
    QGroupBox *fraFightSetting = nullptr;
    QGroupBox *fraMasume = nullptr;
    QGroupBox *fraSenteGote = nullptr;

protected:
    // "開封": the message shown in the button's place, with the keyboard.
    void openLetter();

    // The sender line is `recvInfoWidth` twips wide until it fits itself to its text.
    ReceivedLetterWindow(int recvInfoWidth, QWidget *parent);

    std::array<QRadioButton *, kPatternCount> mOptBoardPattern {};
    std::array<QRadioButton *, 2> mOptSenteGote {};
};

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
