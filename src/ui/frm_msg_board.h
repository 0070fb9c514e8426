// SPDX-License-Identifier: MIT
// The timed banner with raised lettering: a pass notice or the start of a network match.
#pragma once

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QTimer;

class frmMsgBoard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultShowTimeMs = 3000;

    // The loaded banner, or nullptr.
    static frmMsgBoard *loaded();
    // Loads the banner (no effect when it is loaded) above `owner`; the countdown starts here.
    static frmMsgBoard *load(QWidget *owner);
    // Shows the banner with its current texts and countdown (the default ones when it was not
    // loaded); the match start does this. `percent`: the size of the board window that shows it.
    static void showDefault(QWidget *owner, int percent = 100);
    // Loads, sets the interval (which restarts the countdown) and the text, then shows.
    static void showText(QWidget *owner, const QString &text, int intervalMs, int percent = 100);

    QString message() const;
    void setMessage(const QString &text);
    int showTime() const;
    void setShowTime(int intervalMs);
    void showCentred();
    // The banner, its frames and its lettering at a size of the board window.
    void setPercent(int percent);
    int percent() const { return mPercent; }

private:
    explicit frmMsgBoard(QWidget *owner);

    std::array<QLabel *, 4> mLabels {};
    QTimer *mTimer = nullptr;
    QWidget *mButton = nullptr;
    QFrame *mBase = nullptr;
    int mPercent = 0;
};
