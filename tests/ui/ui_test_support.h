// SPDX-License-Identifier: MIT
// Helpers for the window tests: the recording clock, and a catcher that reads and closes the
// next message box.
#pragma once

#include "recording_clock.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

struct CaughtBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Polls for an open message box, records it and presses its OK button.
class MessageBoxCatcher final : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&mTimer, &QTimer::timeout, this, &MessageBoxCatcher::poll);
        mTimer.start(5);
    }

    std::vector<CaughtBox> boxes;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->property("caught").toBool())
                continue;
            box->setProperty("caught", true);
            boxes.push_back(
                {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
        }
    }

    QTimer mTimer;
};
