// SPDX-License-Identifier: MIT
#include "frm_msg_board.h"

#include "board_scale.h"
#include "japanese_fonts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

QPointer<frmMsgBoard> gBanner;

struct LabelPlace
{
    QRect geometry;
    QRgb colour;
};

// Top of the stack first: black text over a trail of grey, light grey and white copies,
// each one pixel further right and down.
constexpr LabelPlace kLabels[] = {
    {{0, 25, 189, 14}, 0xff000000},
    {{1, 26, 189, 15}, 0xff808080},
    {{2, 27, 189, 14}, 0xffe0e0e0},
    {{3, 28, 189, 14}, 0xffffffff},
};

// The relative luminance of a colour, as contrast ratios are reckoned.
qreal Luminance(const QColor &colour)
{
    const auto linear
        = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

// The desktop's button face, when the black lettering reads on it (a contrast of 4.5:1, as
// for any text); otherwise, as under a dark palette, the classic light grey face with its own
// light and dark edges, on which the grey and white trail still shows.
QPalette BannerPalette(const QPalette &desktop)
{
    const qreal face = Luminance(desktop.color(QPalette::Active, QPalette::Button));
    if ((face + 0.05) / 0.05 >= 4.5)
        return desktop;
    QPalette light(QColor(0xc0, 0xc0, 0xc0));
    light.setColor(QPalette::Light, Qt::white);
    light.setColor(QPalette::Shadow, Qt::black);
    return light;
}

// A command button that only shows its raised frame: light top and left edges, dark bottom
// and right ones, whatever the style draws for a push button.
class RaisedButton final : public QPushButton
{
public:
    explicit RaisedButton(QWidget *parent) : QPushButton(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QBrush face = palette().brush(QPalette::Active, QPalette::Button);
        qDrawWinButton(&painter, rect(), palette(), false, &face);
    }
};

} // namespace

frmMsgBoard *frmMsgBoard::loaded()
{
    return gBanner;
}

frmMsgBoard *frmMsgBoard::load(QWidget *owner)
{
    if (!gBanner)
        gBanner = new frmMsgBoard(owner);
    return gBanner;
}

void frmMsgBoard::showDefault(QWidget *owner, int percent)
{
    frmMsgBoard *banner = load(owner);
    banner->setPercent(percent);
    banner->showCentred();
}

void frmMsgBoard::showText(QWidget *owner, const QString &text, int intervalMs, int percent)
{
    frmMsgBoard *banner = load(owner);
    banner->setPercent(percent);
    banner->setShowTime(intervalMs);
    banner->setMessage(text);
    banner->showCentred();
}

// Transparent for input: a click on the banner goes to what lies beneath it, the board's cells
// or a letter's 開封, as if the banner were not there. Under X11 the window manager would put
// it in a frame of its own that takes the clicks, so it is left unmanaged; it is placed by
// this code anyway and shows for two or three seconds.
frmMsgBoard::frmMsgBoard(QWidget *owner)
    : QWidget(owner,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
            | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("frmMsgBoard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setPalette(BannerPalette(QGuiApplication::palette()));

    auto *button = new RaisedButton(this);
    button->setObjectName(QStringLiteral("cmdMessageBase"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    mButton = button;

    auto *base = new QFrame(this);
    base->setObjectName(QStringLiteral("picMessageBase"));
    base->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    base->setAutoFillBackground(true);
    base->setBackgroundRole(QPalette::Button);
    mBase = base;

    // Created bottom first, so lblMessage(0) ends on top.
    for (int i = 3; i >= 0; --i) {
        auto *label = new QLabel(QStringLiteral("ゲームをスタートします．"), base);
        label->setObjectName(QStringLiteral("lblMessage%1").arg(i));
        // Centred across, from the top: the taller grey copy must not sink a further pixel.
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(kLabels[i].colour));
        label->setPalette(palette);
        // Inside the button-coloured base a label would paint in ButtonText.
        label->setForegroundRole(QPalette::WindowText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        mLabels[static_cast<std::size_t>(i)] = label;
    }

    setPercent(100);
    setAccessibleName(mLabels[0]->text());

    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("tmrShowTime"));
    mTimer->setTimerType(Qt::PreciseTimer);
    mTimer->setInterval(kDefaultShowTimeMs);
    connect(mTimer, &QTimer::timeout, this, &QWidget::close);
    mTimer->start();
}

void frmMsgBoard::setPercent(int percent)
{
    if (percent == mPercent)
        return;
    mPercent = percent;
    const auto scaled = [percent](int pixels) { return ScaledPixels(pixels, percent); };
    setFixedSize(scaled(198), scaled(70));
    mButton->setGeometry(0, 0, scaled(198), scaled(70));
    mBase->setGeometry(scaled(2), scaled(2), scaled(193), scaled(65));
    mBase->setLineWidth(std::max(1, percent / 100));
    // Each copy of the lettering a whole pixel (or the scale's whole pixels) from the next.
    const int trail = std::max(1, percent / 100);
    const QPoint inside = mBase->contentsRect().topLeft();
    for (int i = 0; i < 4; ++i) {
        const QRect &at = kLabels[i].geometry;
        mLabels[static_cast<std::size_t>(i)]->setGeometry(QRect(
            i * trail, scaled(at.y() - i) + i * trail, scaled(at.width()), scaled(at.height()))
                                                              .translated(inside));
        QFont font = GothicFont(9.75 * percent / 100);
        font.setBold(true);
        mLabels[static_cast<std::size_t>(i)]->setFont(font);
    }
}

QString frmMsgBoard::message() const
{
    return mLabels[0]->text();
}

void frmMsgBoard::setMessage(const QString &text)
{
    for (QLabel *label : mLabels)
        label->setText(text);
    // One name for the window, for a screen reader, instead of four copies of a label.
    setAccessibleName(text);
}

int frmMsgBoard::showTime() const
{
    return mTimer->interval();
}

void frmMsgBoard::setShowTime(int intervalMs)
{
    // Also on a running timer: the countdown starts again with the new interval.
    mTimer->start(intervalMs);
}

void frmMsgBoard::showCentred()
{
    const QWidget *owner = parentWidget();
    QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(), size());
        area.moveCenter(screen->geometry().center());
        move(area.topLeft());
    }
    show();
    raise();
}
