// SPDX-License-Identifier: MIT
#include "twips_layout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void SetFixedWindow(QWidget *window, int clientWidth, int clientHeight)
{
    // A dialog, so that a window with an owner is transient for it: the window manager keeps
    // it above its owner, even an owner kept on top of every other window.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(Twips(clientWidth), Twips(clientHeight));
}

void SetOuterHeight(QWidget *window, int outerHeight)
{
    window->setFixedHeight(Twips(outerHeight - kOuterFrameTwips));
}

void GrowOnScreen(QWidget *window, int outerHeight)
{
    SetOuterHeight(window, outerHeight);
    const QScreen *screen = window->screen();
    if (!window->isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    // The title bar and borders, from what the window has now; the new client height as set.
    const QRect frame = window->frameGeometry();
    const int frameHeight
        = Twips(outerHeight - kOuterFrameTwips) + frame.height() - window->height();
    const int overhang = frame.top() + frameHeight - (area.bottom() + 1);
    if (overhang > 0)
        window->move(frame.left(), std::max(area.top(), frame.top() - overhang));
}

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QFrame *NewLine(QWidget *parent, int left, int y, int right)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setGeometry(Twips(left), Twips(y), Twips(right - left), 1);
    return line;
}
