// SPDX-License-Identifier: MIT
// The text box of a message that travels in a peer message. The comma separates the fields of
// the message, so an ASCII comma never enters the box: a typed one is dropped, and in pasted,
// dropped or input-method text each one becomes the full-width comma "，", which keeps the
// text's meaning. The full-width comma is an ordinary character.
#pragma once

#include <QPlainTextEdit>

QString WithoutCommas(QString text);
QString WithFullWidthCommas(QString text);

class CommaFilterTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CommaFilterTextEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
