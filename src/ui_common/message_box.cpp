// SPDX-License-Identifier: MIT
#include "message_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

QString MessageBoxText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void ShowMessageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon, BoxBlocks blocks,
    BoxStacking stacking, qreal textScale)
{
    QPointer<QMessageBox> box = new QMessageBox(
        icon, QStringLiteral("Tekkoro"), MessageBoxText(text), QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setTextFormat(Qt::PlainText);
    if (textScale != 1.0) {
        QFont font = QApplication::font(box);
        font.setPointSizeF(font.pointSizeF() * textScale);
        box->setFont(font);
    }
    // No description: Orca reads a box's text from its label, and a description holding the
    // same text made it say everything twice.
    if (blocks == BoxBlocks::Owner)
        box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    else
        box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Above a board window that is kept on top.
    if (stacking == BoxStacking::OnTop
        || (owner && owner->windowHandle()
            && owner->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QEventLoop loop;
    QObject::connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    if (box)
        box->close();
}
