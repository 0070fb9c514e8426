// SPDX-License-Identifier: MIT
#include "board_cells.h"

#include "board_accessible.h"
#include "wait_time.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr int kOrigin = 7; // black margin round the block of cells
constexpr int kPitch = 21; // one pixel less than a cell: neighbours share their border
// The grid: black on the blue cells whatever the desktop's palette, as on the window's black
// margin, where a light window text colour would draw a white grid.
const QColor kCellBorder(Qt::black);
const QColor kCellFace(0x00, 0x00, 0xff);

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

void PaintLegalMark(QPainter &painter, const QRect &cell)
{
    // Sized by the cell, not in pixels, so the dot grows with the board.
    const QRectF face = QRectF(cell).adjusted(1, 1, -1, -1);
    const qreal radius = face.width() * 0.15;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(face.center(), radius + 1, radius + 1);
    painter.setBrush(QColor(0xff, 0xff, 0x00));
    painter.drawEllipse(face.center(), radius, radius);
    painter.restore();
}

void PaintHintMark(QPainter &painter, const QRect &cell)
{
    const QRectF face = QRectF(cell).adjusted(1, 1, -1, -1);
    const qreal radius = face.width() * 0.35;
    const qreal width = face.width() * 0.1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, width + 2));
    painter.drawEllipse(face.center(), radius, radius);
    painter.setPen(QPen(QColor(0x00, 0xff, 0x00), width));
    painter.drawEllipse(face.center(), radius, radius);
    painter.restore();
}

BoardCell::BoardCell(int index, QWidget *parent) : QWidget(parent), mIndex(index)
{
    setObjectName(QStringLiteral("picBoard%1").arg(index));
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

void BoardCell::setMarks(bool legal, bool hint)
{
    if (legal == mLegalMarked && hint == mHintMarked)
        return;
    mLegalMarked = legal;
    mHintMarked = hint;
    update();
    announceName();
}

QString BoardCell::accessibleCellName() const
{
    const int x = (mIndex - 1) % 8 + 1;
    const int y = (mIndex - 1) / 8 + 1;
    // A hidden cell is a wall of the board pattern.
    QString name = QStringLiteral("%1 の %2、%3")
                       .arg(x)
                       .arg(y)
                       .arg(isHidden() ? QStringLiteral("壁") : ContentName(mContent));
    if (mLegalMarked)
        name += QStringLiteral("、置けます");
    if (mHintMarked)
        name += QStringLiteral("、ヒント");
    return name;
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

namespace {

// Rounds a place on the device half up, also where a cell painted alone starts half a pixel
// before its widget, so that it meets the pixels it meets on the board.
qreal HalfUp(qreal place)
{
    return std::floor(place + 0.5);
}

// A cell's border on the device: edges placed on whole device pixels and equally wide. At a
// scale such as 1.25 a one-pixel pen would land on one pixel here and on two there; a
// neighbour that shares an edge finds it on the same pixels, since both round the same place.
class CellEdges
{
public:
    CellEdges(const QPainter &painter, int size, qreal ratio)
        : mToLogical(painter.deviceTransform().inverted()), mWidth(std::max(1.0, std::floor(ratio)))
    {
        const QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
        mLeft = HalfUp(origin.x());
        mTop = HalfUp(origin.y());
        mRight = HalfUp(origin.x() + (size - 1) * ratio);
        mBottom = HalfUp(origin.y() + (size - 1) * ratio);
    }

    void draw(QPainter &painter, const QColor &colour) const
    {
        const qreal across = mRight + mWidth - mLeft;
        const qreal down = mBottom + mWidth - mTop;
        fill(painter, mLeft, mTop, across, mWidth, colour);
        fill(painter, mLeft, mBottom, across, mWidth, colour);
        fill(painter, mLeft, mTop, mWidth, down, colour);
        fill(painter, mRight, mTop, mWidth, down, colour);
    }

private:
    void fill(QPainter &painter, qreal x, qreal y, qreal w, qreal h, const QColor &colour) const
    {
        painter.fillRect(mToLogical.mapRect(QRectF(x, y, w, h)), colour);
    }

    QTransform mToLogical;
    qreal mWidth;
    qreal mLeft = 0;
    qreal mTop = 0;
    qreal mRight = 0;
    qreal mBottom = 0;
};

} // namespace

void BoardCell::setPlace(const QRect &geometry, QPointF origin, int percent)
{
    mOrigin = origin;
    mPercent = percent;
    setFixedSize(geometry.size());
    move(geometry.topLeft());
    update();
}

QTransform BoardCell::cellTransform() const
{
    const qreal factor = ScaleFactor(mPercent);
    return QTransform::fromTranslate(mOrigin.x(), mOrigin.y()).scale(factor, factor);
}

void BoardCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The whole cell first: at a fractional scale the widget covers a device pixel more than
    // its picture and border on some sides, and that pixel must show the cell, not what lies
    // behind it.
    painter.fillRect(rect(), kCellFace);
    painter.setTransform(cellTransform());
    const qreal ratio = devicePixelRatioF() * ScaleFactor(mPercent);
    const CellEdges edges(painter, kSize, ratio);
    painter.save();
    painter.translate(1, 1);
    if (mPercent != kNormalBoardPercent) {
        // On a whole pixel, so that the picture is the same in every cell of a board whose
        // grid lines fall between pixels.
        const QPointF at = painter.deviceTransform().map(QPointF(0, 0));
        const QPointF whole(HalfUp(at.x()), HalfUp(at.y()));
        painter.translate((whole - at) / ratio);
    }
    PaintStonePicture(painter, mPicture);
    painter.restore();
    edges.draw(painter, kCellBorder);
    if (mHintMarked)
        PaintHintMark(painter, rect());
    if (mLegalMarked)
        PaintLegalMark(painter, QRect(0, 0, kSize, kSize));
    if (mFocusMarked)
        PaintFocusMark(painter, QRect(0, 0, kSize, kSize));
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
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    for (int index = 1; index <= 64; ++index) {
        auto *cell = new BoardCell(index, this);
        connect(cell, &BoardCell::clicked, this, &BoardCells::playCell);
        // Also disabled cells: any click on the board puts the keyboard's mark away.
        cell->installEventFilter(this);
        mCells[static_cast<std::size_t>(index - 1)] = cell;
    }
    setPercent(kNormalBoardPercent);
}

void BoardCells::setPercent(int percent)
{
    if (percent == mPercent)
        return;
    mPercent = percent;
    setFixedSize(ScaledPixels(kWidth, percent), ScaledPixels(kHeight, percent));
    const qreal factor = ScaleFactor(percent);
    // A grid line at 100 % lies on the pixel `at`; scaled, on the pixel where `at` falls,
    // rounded half up; every line as wide as the scale's whole pixels.
    const int line = std::max(1, percent / 100);
    for (BoardCell *cell : mCells) {
        const int x = (cell->index() - 1) % 8 + 1;
        const int y = (cell->index() - 1) / 8 + 1;
        const int left = kOrigin + (x - 1) * kPitch;
        const int top = kOrigin + (8 - y) * kPitch;
        const QPoint from(ScaledPixels(left, percent), ScaledPixels(top, percent));
        const QPoint to(ScaledPixels(left + kPitch, percent) + line - 1,
            ScaledPixels(top + kPitch, percent) + line - 1);
        cell->setPlace(
            QRect(from, to), QPointF(left * factor, top * factor) - QPointF(from), percent);
    }
    update();
}

BoardCell *BoardCells::cell(int index) const
{
    if (index < 1 || index > 64)
        return nullptr;
    return mCells[static_cast<std::size_t>(index - 1)];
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

void BoardCells::idleUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    // The window paints, the link reads and the banner's timer fires during the pause; clicks
    // find the cells locked and menu commands wait for the running move (GameController).
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left > milliseconds::zero()) {
        QEventLoop loop;
        QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // What the timer's milliseconds cannot count, and a loop that would not run (the
    // application is quitting), is slept.
    std::this_thread::sleep_until(deadline);
}

void BoardCells::playCell(int index)
{
    BoardCell *c = cell(index);
    // The same cells a mouse can click: shown, while the board takes moves.
    if (c && !c->isHidden() && mCellsEnabled)
        emit cellClicked(index);
}

void BoardCells::setMoveMarks(const std::vector<std::int16_t> &legal, int hint)
{
    for (int index = 1; index <= 64; ++index) {
        const bool marked = std::find(legal.begin(), legal.end(), index) != legal.end();
        cell(index)->setMarks(marked, index == hint);
    }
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
    // After Qt's own focus event for the board, which comes once this handler has returned:
    // the screen reader's focus then rests on the cell, not on the board.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                announceFocus();
        },
        Qt::QueuedConnection);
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
    painter.translate(c->pos());
    painter.setTransform(c->cellTransform(), true);
    PaintFocusMark(painter, QRect(0, 0, BoardCell::kSize, BoardCell::kSize));
}
