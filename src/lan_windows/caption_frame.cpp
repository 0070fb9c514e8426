// SPDX-License-Identifier: MIT
#include "caption_frame.h"

#include <QPainter>
#include <QStyle>

CaptionFrame::CaptionFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent)
{
}

void CaptionFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // An etched edge: a dark line with a light one inside it.
    const QRect edge = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(edge.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(edge.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    const int margin = metrics.horizontalAdvance(QLatin1Char(' '));
    const QRect caption(
        2 * margin, 0, metrics.horizontalAdvance(title()) + 2 * margin, metrics.height());
    painter.fillRect(caption, palette().window());
    style()->drawItemText(
        &painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
}
