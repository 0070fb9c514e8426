// SPDX-License-Identifier: MIT
// A letter travels as one datagram, so its text box takes no more than one datagram carries,
// counted in encoded bytes of the whole message, and a hint beside the box says why when text
// was cut off.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <tuple>

class QLabel;
class QPlainTextEdit;
class QWidget;

class CommaFilterTextEdit;
class DatagramLimit;

// The message a window sends, in this order: the caption "送信メッセージ" at `top` twips, the box
// below it, `boxHeight` twips high, where Tab moves on (no tab character travels in a letter),
// the hint, hidden until needed, right of the caption, and the box's limit. `wholeMessage` as
// for DatagramLimit.
std::tuple<QLabel *, CommaFilterTextEdit *, QLabel *, DatagramLimit *> NewSendMessageBox(
    QWidget *window, int top, int boxHeight,
    std::function<std::string(const std::string &text)> wholeMessage);

class DatagramLimit : public QObject
{
    Q_OBJECT

public:
    // `wholeMessage` gives the message that would be sent for a text of the box (both UTF-8).
    DatagramLimit(QPlainTextEdit *box, QLabel *hint,
        std::function<std::string(const std::string &text)> wholeMessage);

    bool fits(const QString &text) const;
    void showHint();

private:
    void onContentsChange(int position, int removed, int added);
    void onTextChanged();

    QPlainTextEdit *mBox;
    QLabel *mHint;
    std::function<std::string(const std::string &)> mWholeMessage;
    int mAddedAt = 0;
    int mAdded = 0;
    bool mCutting = false;
};
