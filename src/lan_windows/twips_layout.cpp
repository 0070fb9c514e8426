// SPDX-License-Identifier: MIT
#include "twips_layout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void SetFixedWindow(QWidget *window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(Twips(clientWidth), Twips(clientHeight));
}

void SetOuterHeight(QWidget *window, int outerHeight)
{
    window->setFixedHeight(Twips(outerHeight - kOuterFrameTwips));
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
