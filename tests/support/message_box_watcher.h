// SPDX-License-Identifier: MIT
// Confirms every message box that comes up while it lives, blocking or not, and records it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class MessageBoxWatcher
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int buttonCount; // standard or not
    };

    MessageBoxWatcher()
    {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || box->property("watched").toBool())
                    continue;
                box->setProperty("watched", true);
                seen.push_back({box->windowTitle(), box->text(), box->icon(),
                    box->standardButtons(), int(box->buttons().size())});
                if (onShown)
                    onShown(box);
                if (!box)
                    return; // gone with its window
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
                return; // the list may have changed
            }
        });
        mTimer.start();
    }
    MessageBoxWatcher(const MessageBoxWatcher &) = delete;
    MessageBoxWatcher &operator=(const MessageBoxWatcher &) = delete;

    std::vector<Seen> seen;
    std::function<void(QMessageBox *box)> onShown; // runs while the box is up

private:
    QTimer mTimer;
};
