// SPDX-License-Identifier: MIT
#include "lan_window.h"

#include "twips_layout.h"

#include <QCloseEvent>
#include <QShowEvent>

LanWindow::LanWindow(QWidget *parent) : QWidget(parent)
{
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
