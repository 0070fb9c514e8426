// SPDX-License-Identifier: MIT
#include "lan_window.h"

#include "twips_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace {

// A plain top-level widget is told to a screen reader as a "filler" with no title of its own;
// these windows are dialogs, named by their title, and a screen reader says their description
// (what the window is about) as it enters them.
QAccessibleInterface *LanWindowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("LanWindow"))
        if (auto *window = qobject_cast<LanWindow *>(object))
            return new QAccessibleWidget(window, QAccessible::Dialog);
    return nullptr;
}

} // namespace

LanWindow::LanWindow(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(LanWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void LanWindow::showEvent(QShowEvent *event)
{
    // Later shows leave the window where the user moved it.
    if (!mCentred) {
        mCentred = true;
        CentreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void LanWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close emits nothing; on an accepted one, handlers still find the window alive.
    if (event->isAccepted())
        emit closed();
}

void LanWindow::keyPressEvent(QKeyEvent *event)
{
    // As the close box: a letter closed so sends no reply.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
