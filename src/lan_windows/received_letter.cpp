// SPDX-License-Identifier: MIT
#include "received_letter.h"

#include "japanese_fonts.h"
#include "name_scripts.h"
#include "received_message_box.h"
#include "twips_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QChar kEllipsis(0x2026);

// Characters that change the order or the lines of what follows them in a label.
bool ReordersOrBreaks(char16_t c)
{
    // The Arabic letter mark, the left-to-right and right-to-left marks, the line and paragraph
    // separators, then the ranges of embeddings and overrides and of isolates. Each fits one
    // UTF-16 unit, so looking at single units is enough.
    return c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The first `count` UTF-16 units of `text`, never half of a surrogate pair.
qsizetype CutAt(const QString &text, qsizetype count)
{
    // If unit 1999 of a longer text starts a pair, a count of 2000 becomes 1999. A count at or
    // past the end is returned as it is, there being nothing to cut.
    if (count < text.size() && count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    return count;
}

} // namespace

ReceivedLetterWindow::ReceivedLetterWindow(int recvInfoWidth, QWidget *parent) : LanWindow(parent)
{
    lblRecvInfo = new QLabel(this);
    lblRecvInfo->setObjectName(QStringLiteral("lblRecvInfo"));
    lblRecvInfo->setTextFormat(Qt::PlainText);
    lblRecvInfo->setFont(PGothicFont(11.25));
    PlaceTwips(lblRecvInfo, 210, 105, recvInfoWidth, 225);

    lblRecvMessage = new QLabel(QStringLiteral(u"受信メッセージ："), this);
    lblRecvMessage->setObjectName(QStringLiteral("lblRecvMessage"));
    lblRecvMessage->setFont(PGothicFont(9.75));
    PlaceTwips(lblRecvMessage, 210, 420, 1380, 225);
    lblRecvMessage->adjustSize();

    txtRecvMessage = new ReceivedMessageBox(this);
    txtRecvMessage->setObjectName(QStringLiteral("txtRecvMessage"));
    txtRecvMessage->setFont(PGothicFont(9.75));
    QPalette buttonFace = txtRecvMessage->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    txtRecvMessage->setPalette(buttonFace);
    PlaceTwips(txtRecvMessage, 210, 630, 5265, 1380);
    lblRecvMessage->setBuddy(txtRecvMessage); // its name for a screen reader

    // Made after the message, so it lies above it until opened.
    cmdReadMe = new QPushButton(QStringLiteral(u"開封"), this);
    cmdReadMe->setObjectName(QStringLiteral("cmdReadMe"));
    cmdReadMe->setFont(GothicFont(12));
    PlaceTwips(cmdReadMe, 315, 735, 5055, 1170);

    lneSeparate = NewLine(this, 0, 2205, 5670);
    lneSeparate->setObjectName(QStringLiteral("lneSeparate"));
}

void ReceivedLetterWindow::setRecvInfo(const QString &text)
{
    lblRecvInfo->setText(text);
    lblRecvInfo->adjustSize();
    // Said with the title when the window takes the keyboard: the letter came, and from whom.
    setAccessibleDescription(text);
}

void ReceivedLetterWindow::openLetter()
{
    // The message takes the keyboard before the button goes, so that the focus never falls on
    // whatever else happens to be enabled, and a screen reader reads the message at once.
    txtRecvMessage->show();
    txtRecvMessage->setFocus(Qt::OtherFocusReason);
    cmdReadMe->hide();
}

QString VisibleName(const QString &name)
{
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        QString part;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            part = QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
        else if (ReordersOrBreaks(c))
            part = QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
        else if (name.at(i).isHighSurrogate() && i + 1 < name.size())
            part = name.mid(i++, 2);
        else
            part = name.at(i);
        // A part goes in whole or not at all: with 62 units shown, a four-unit escape would make
        // 66, so the ellipsis ends the name there. The ellipsis comes on top of the limit, so the
        // result can reach 65 units.
        if (shown.size() + part.size() > kMaxShownNameChars) {
            shown += kEllipsis;
            break;
        }
        shown += part;
    }
    return shown;
}

QString SenderLine(const QLabel *lblRecvInfo, const QString &from, const QString &suffix)
{
    const QFontMetrics metrics(lblRecvInfo->font());
    const QWidget *window = lblRecvInfo->parentWidget();
    const int room = window ? window->width() - 2 * lblRecvInfo->x() : lblRecvInfo->width();
    const QString name = VisibleName(NameForPicking(from));
    const int nameRoom = std::max(0, room - metrics.horizontalAdvance(suffix));
    QString fitted = metrics.elidedText(name, Qt::ElideRight, nameRoom);
    // Eliding leaves nothing of a name when even its first character does not fit.
    if (fitted.isEmpty() && !name.isEmpty())
        fitted = kEllipsis;
    return fitted + suffix;
}

void SetReceivedMessage(QPlainTextEdit *txtRecvMessage, const QString &message)
{
    // Counted in UTF-16 units: 2000 are shown whole, while 2001 become the first 2000 and the
    // ellipsis, or 1999 if the cut would split a pair.
    if (message.size() <= kMaxShownMessageChars) {
        txtRecvMessage->setPlainText(message);
        return;
    }
    txtRecvMessage->setPlainText(message.left(CutAt(message, kMaxShownMessageChars)) + kEllipsis);
}
