// SPDX-License-Identifier: MIT
#include "board_cells.h"

#include "board_accessible.h"
#include "wait_time.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kOrigin = 7; // black margin round the block of cells
constexpr int kPitch = 21; // one pixel less than a cell: neighbours share their border

QString ContentName(StonePicture content)
{
    switch (content) {
    case StonePicture::MarkRed:
        return QStringLiteral("赤");
    case StonePicture::MarkWhite:
        return QStringLiteral("白");
    default:
        return QStringLiteral("空き");
    }
}

} // namespace

void PaintFocusMark(QPainter &painter, const QRect &cell)
{
    // Rectangles on half pixels: a one-pixel pen then fills whole rows and columns, scaled with
    // the device pixel ratio.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(0xff, 0xff, 0x00), 1.0));
    painter.drawRect(outer);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
    painter.restore();
}

BoardCell::BoardCell(int index, QWidget *parent) : QWidget(parent), mIndex(index)
{
    setObjectName(QStringLiteral("picBoard%1").arg(index));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    mAnnouncedName = accessibleCellName();
}

void BoardCell::setPicture(StonePicture picture)
{
    if (picture == mPicture)
        return;
    mPicture = picture;
    if (picture == StonePicture::None || picture == StonePicture::MarkRed
        || picture == StonePicture::MarkWhite)
        mContent = picture;
    update();
    announceName();
}

void BoardCell::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    announceName();
}

void BoardCell::setFocusMarked(bool marked)
{
    if (marked == mFocusMarked)
        return;
    mFocusMarked = marked;
    update();
}

QString BoardCell::accessibleCellName() const
{
    const int x = (mIndex - 1) % 8 + 1;
    const int y = (mIndex - 1) / 8 + 1;
    // A hidden cell is a wall of the board pattern.
    return QStringLiteral("%1 の %2、%3")
        .arg(x)
        .arg(y)
        .arg(isHidden() ? QStringLiteral("壁") : ContentName(mContent));
}

void BoardCell::announceName()
{
    const QString name = accessibleCellName();
    if (name == mAnnouncedName)
        return;
    mAnnouncedName = name;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void BoardCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The active colour also when disabled: a locked board looks the same.
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kSize - 1, kSize - 1);
    painter.translate(1, 1);
    PaintStonePicture(painter, mPicture);
    painter.resetTransform();
    if (mFocusMarked)
        PaintFocusMark(painter, rect());
    painter.end();
    emit painted(mPicture);
}

void BoardCell::mousePressEvent(QMouseEvent *event)
{
    mPressed = event->button() == Qt::LeftButton;
}

void BoardCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = mPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    mPressed = false;
    if (click)
        emit clicked(mIndex);
}

BoardCells::BoardCells(QWidget *parent) : QWidget(parent)
{
    InstallBoardAccessibility();
    setObjectName(QStringLiteral("BoardCells"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    for (int index = 1; index <= 64; ++index) {
        const int x = (index - 1) % 8 + 1;
        const int y = (index - 1) / 8 + 1;
        auto *cell = new BoardCell(index, this);
        cell->move(kOrigin + (x - 1) * kPitch, kOrigin + (8 - y) * kPitch);
        // The border takes the window text colour of a normal palette, not the black one.
        cell->setPalette(QPalette());
        connect(cell, &BoardCell::clicked, this, &BoardCells::cellClicked);
        // Also disabled cells: any click on the board puts the keyboard's mark away.
        cell->installEventFilter(this);
        mCells[static_cast<std::size_t>(index - 1)] = cell;
    }
}

BoardCell *BoardCells::cell(int index) const
{
    if (index < 1 || index > 64)
        return nullptr;
    return mCells[static_cast<std::size_t>(index - 1)];
}

void BoardCells::setCellsEnabled(bool enabled)
{
    for (BoardCell *c : mCells)
        c->setEnabled(enabled);
}

void BoardCells::showCell(std::int16_t index)
{
    if (BoardCell *c = cell(index))
        c->show();
}

void BoardCells::hideCell(std::int16_t index)
{
    if (BoardCell *c = cell(index))
        c->hide();
}

void BoardCells::drawCell(std::int16_t index, std::int16_t value)
{
    BoardCell *c = cell(index);
    if (!c)
        return;
    if (value == 0)
        c->setPicture(StonePicture::None);
    else if (value == 1 || value == 2)
        c->setPicture(MarkPicture(value));
}

void BoardCells::animateReversal(std::int16_t index, std::int16_t side)
{
    BoardCell *c = cell(index);
    if (!c || (side != 1 && side != 2))
        return;
    // Towards red the frames run back from the white stone, towards white forward.
    for (int step = 0; step < 9; ++step) {
        const int frame = side == 1 ? 9 - step : 1 + step;
        WaitTime(kFrameSeconds);
        c->setPicture(AnimationFrame(frame));
        c->repaint();
    }
    // The last frame is this picture; the cell now holds it as SetStone would.
    c->setPicture(MarkPicture(side));
}

void BoardCells::yieldEvents()
{
    QCoreApplication::processEvents();
}

void BoardCells::playCell(int index)
{
    BoardCell *c = cell(index);
    // The same cells a mouse can click: shown and enabled.
    if (c && !c->isHidden() && c->isEnabled())
        emit cellClicked(index);
}

void BoardCells::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocusCell(-1, 0);
        break;
    case Qt::Key_Right:
        moveFocusCell(1, 0);
        break;
    case Qt::Key_Up: // rows count from the bottom
        moveFocusCell(0, 1);
        break;
    case Qt::Key_Down:
        moveFocusCell(0, -1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            playCell(mFocusIndex);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void BoardCells::moveFocusCell(int dx, int dy)
{
    const int x = std::clamp((mFocusIndex - 1) % 8 + 1 + dx, 1, 8);
    const int y = std::clamp((mFocusIndex - 1) / 8 + 1 + dy, 1, 8);
    cell(mFocusIndex)->setFocusMarked(false);
    update(cell(mFocusIndex)->geometry());
    mFocusIndex = (y - 1) * 8 + x;
    showFocusMark(true);
    announceFocus();
}

void BoardCells::showFocusMark(bool shown)
{
    mFocusShown = shown;
    BoardCell *c = cell(mFocusIndex);
    c->setFocusMarked(shown);
    // A wall's cell is hidden: its mark is painted on the board behind it.
    update(c->geometry());
}

void BoardCells::announceFocus()
{
    // Called on a key this board received, or on taking the focus: the focus is here, even
    // while the application has not yet seen its window become active again after a menu.
    QAccessibleEvent event(cell(mFocusIndex), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void BoardCells::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    announceFocus();
}

void BoardCells::mousePressEvent(QMouseEvent *event)
{
    if (mFocusShown)
        showFocusMark(false);
    QWidget::mousePressEvent(event);
}

bool BoardCells::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && mFocusShown)
        showFocusMark(false);
    return QWidget::eventFilter(watched, event);
}

void BoardCells::paintEvent(QPaintEvent *)
{
    BoardCell *c = cell(mFocusIndex);
    if (!mFocusShown || !c->isHidden())
        return;
    QPainter painter(this);
    PaintFocusMark(painter, c->geometry());
}
