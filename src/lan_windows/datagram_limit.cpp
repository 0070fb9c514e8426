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

std::tuple<QLabel *, CommaFilterTextEdit *, QLabel *, DatagramLimit *> NewSendMessageBox(
    QWidget *window, int top, int boxHeight,
    std::function<std::string(const std::string &text)> wholeMessage)
{
    auto *caption = new QLabel(QStringLiteral(u"送信メッセージ"), window);
    caption->setObjectName(QStringLiteral("lblSendMessage"));
    caption->setFont(PGothicFont(9.75));
    PlaceTwips(caption, 210, top, 1275, 225);
    caption->adjustSize();

    auto *box = new CommaFilterTextEdit(window);
    box->setTabChangesFocus(true);
    box->setObjectName(QStringLiteral("txtSendMessage"));
    box->setFont(PGothicFont(9.75));
    PlaceTwips(box, 210, top + 210, 5265, boxHeight);
    caption->setBuddy(box); // names the text box for a screen reader

    auto *hint = new QLabel(QStringLiteral(u"一通に入るのはここまでです．"), window);
    hint->setObjectName(QStringLiteral("lblTooLong"));
    hint->setFont(PGothicFont(9.75));
    hint->move(caption->geometry().right() + 1 + Twips(105), caption->y());
    hint->adjustSize();
    hint->hide();
    return {caption, box, hint, new DatagramLimit(box, hint, std::move(wholeMessage))};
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
