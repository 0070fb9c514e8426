// SPDX-License-Identifier: MIT
#include "datagram_limit.h"

#include "comma_filter.h"
#include "japanese_fonts.h"
#include "peer_text.h"
#include "twips_layout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

SendMessageBox NewSendMessageBox(QWidget *window, int top, int boxHeight,
    std::function<std::string(const std::string &text)> wholeMessage)
{
    SendMessageBox send {};
    send.lblSendMessage = new QLabel(QStringLiteral(u"送信メッセージ"), window);
    send.lblSendMessage->setObjectName(QStringLiteral("lblSendMessage"));
    send.lblSendMessage->setFont(PGothicFont(9.75));
    PlaceTwips(send.lblSendMessage, 210, top, 1275, 225);
    send.lblSendMessage->adjustSize();

    send.txtSendMessage = new CommaFilterTextEdit(window);
    send.txtSendMessage->setTabChangesFocus(true);
    send.txtSendMessage->setObjectName(QStringLiteral("txtSendMessage"));
    send.txtSendMessage->setFont(PGothicFont(9.75));
    PlaceTwips(send.txtSendMessage, 210, top + 210, 5265, boxHeight);
    // Names the text box for a screen reader.
    send.lblSendMessage->setBuddy(send.txtSendMessage);

    send.lblTooLong = new QLabel(QStringLiteral(u"一通に入るのはここまでです．"), window);
    send.lblTooLong->setObjectName(QStringLiteral("lblTooLong"));
    send.lblTooLong->setFont(PGothicFont(9.75));
    send.lblTooLong->move(
        send.lblSendMessage->geometry().right() + 1 + Twips(105), send.lblSendMessage->y());
    send.lblTooLong->adjustSize();
    send.lblTooLong->hide();
    send.limit = new DatagramLimit(send.txtSendMessage, send.lblTooLong, std::move(wholeMessage));
    return send;
}

DatagramLimit::DatagramLimit(QPlainTextEdit *box, QLabel *hint,
    std::function<std::string(const std::string &text)> wholeMessage)
    : QObject(box), mBox(box), mHint(hint), mWholeMessage(std::move(wholeMessage))
{
    connect(
        box->document(), &QTextDocument::contentsChange, this, &DatagramLimit::onContentsChange);
    connect(box, &QPlainTextEdit::textChanged, this, &DatagramLimit::onTextChanged);
}

bool DatagramLimit::fits(const QString &text) const
{
    return FitsInOneDatagram(mWholeMessage(text.toStdString()));
}

void DatagramLimit::showHint()
{
    mHint->show();
}

void DatagramLimit::onContentsChange(int position, int, int added)
{
    mAddedAt = position;
    mAdded = added;
}

void DatagramLimit::onTextChanged()
{
    if (mCutting)
        return;
    const QString text = mBox->toPlainText();
    const int added = std::min(mAdded, int(text.size()) - mAddedAt);
    mAdded = 0;
    if (fits(text)) {
        mHint->hide();
        return;
    }
    // Keep as much of what came in as fits: the longest start of it, found by halving.
    const QString before = text.left(mAddedAt);
    const QString after = text.mid(mAddedAt + added);
    int kept = 0, tooMany = added;
    while (tooMany - kept > 1) {
        const int middle = (kept + tooMany) / 2;
        if (fits(before + text.mid(mAddedAt, middle) + after))
            kept = middle;
        else
            tooMany = middle;
    }
    if (kept > 0 && text.at(mAddedAt + kept - 1).isHighSurrogate())
        --kept;
    if (added > 0) {
        mCutting = true;
        QTextCursor cut(mBox->document());
        cut.setPosition(mAddedAt + kept);
        cut.setPosition(mAddedAt + added, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        mCutting = false;
    }
    mHint->show();
}
