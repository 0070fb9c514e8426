// SPDX-License-Identifier: MIT
// Lines for a screen reader to say unasked: the moves, the passes, whose turn it is. Orca
// speaks an object of the role Notification when it is shown, and drops the name changes of
// cells and labels; so each line is the name of a hidden notification that is then shown.
#pragma once

#include <QObject>
#include <QString>

#include <array>

class QWidget;

class SpokenNotices final : public QObject
{
    Q_OBJECT

public:
    // The notices are children of `window`, never seen: they take no room and no input.
    explicit SpokenNotices(QWidget *window);

    void say(const QString &text);

private:
    // Several in turn: a screen reader reads a notice's name some time after its showing was
    // told, and must not find it changed to the next line by then.
    std::array<QWidget *, 4> mNotices {};
    std::size_t mNext = 0;
};
