// SPDX-License-Identifier: MIT
#include "datagram_limit.h"

#include "japanese_fonts.h"
#include "peer_text.h"
#include "twips_layout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

QLabel *NewDatagramHint(QWidget *window, const QLabel *lblSendMessage)
{
    auto *hint = new QLabel(QStringLiteral(u"一通に入るのはここまでです．"), window);
    hint->setObjectName(QStringLiteral("lblTooLong"));
    hint->setFont(PGothicFont(9.75));
    hint->move(lblSendMessage->geometry().right() + 1 + Twips(105), lblSendMessage->y());
    hint->adjustSize();
    hint->hide();
    return hint;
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
