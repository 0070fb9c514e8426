// SPDX-License-Identifier: MIT
#include "received_letter.h"

#include "japanese_fonts.h"
#include "twips_layout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

ReceivedLetter NewReceivedLetter(QWidget *window)
{
    ReceivedLetter letter {};
    letter.lblRecvMessage = new QLabel(QStringLiteral(u"受信メッセージ："), window);
    letter.lblRecvMessage->setObjectName(QStringLiteral("lblRecvMessage"));
    letter.lblRecvMessage->setFont(PGothicFont(9.75));
    PlaceTwips(letter.lblRecvMessage, 210, 420, 1380, 225);
    letter.lblRecvMessage->adjustSize();

    letter.txtRecvMessage = new QPlainTextEdit(window);
    letter.txtRecvMessage->setObjectName(QStringLiteral("txtRecvMessage"));
    letter.txtRecvMessage->setReadOnly(true);
    letter.txtRecvMessage->setFont(PGothicFont(9.75));
    QPalette buttonFace = letter.txtRecvMessage->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    letter.txtRecvMessage->setPalette(buttonFace);
    PlaceTwips(letter.txtRecvMessage, 210, 630, 5265, 1380);
    letter.lblRecvMessage->setBuddy(letter.txtRecvMessage); // its name for a screen reader

    // Made after the message, so it lies above it until opened.
    letter.cmdReadMe = new QPushButton(QStringLiteral(u"開封"), window);
    letter.cmdReadMe->setObjectName(QStringLiteral("cmdReadMe"));
    letter.cmdReadMe->setFont(GothicFont(12));
    PlaceTwips(letter.cmdReadMe, 315, 735, 5055, 1170);

    letter.lneSeparate = NewLine(window, 0, 2205, 5670);
    letter.lneSeparate->setObjectName(QStringLiteral("lneSeparate"));
    return letter;
}

QLabel *NewRecvInfo(QWidget *window, int width)
{
    auto *label = new QLabel(window);
    label->setObjectName(QStringLiteral("lblRecvInfo"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(PGothicFont(11.25));
    PlaceTwips(label, 210, 105, width, 225);
    return label;
}

void SetRecvInfo(QLabel *lblRecvInfo, const QString &text)
{
    lblRecvInfo->setText(text);
    lblRecvInfo->adjustSize();
}
