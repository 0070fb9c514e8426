// SPDX-License-Identifier: MIT
#include "comma_filter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

QString WithoutCommas(QString text)
{
    return text.remove(QLatin1Char(','));
}

QString WithFullWidthCommas(QString text)
{
    return text.replace(QLatin1Char(','), QChar(0xFF0C));
}

CommaFilterTextEdit::CommaFilterTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
}

void CommaFilterTextEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (!text.contains(QLatin1Char(','))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A typed comma is dropped; whatever else the key carries still goes in.
    event->accept();
    const QString rest = WithoutCommas(text);
    if (!rest.isEmpty() && !isReadOnly())
        insertPlainText(rest);
}

void CommaFilterTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().contains(QLatin1Char(','))) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(WithFullWidthCommas(event->commitString()), event->replacementStart(),
        event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void CommaFilterTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Plain text only, so no comma can come in hidden in rich text.
    if (!source || !source->hasText())
        return;
    insertPlainText(WithFullWidthCommas(source->text()));
}
