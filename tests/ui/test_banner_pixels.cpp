// SPDX-License-Identifier: MIT
// The banner's raised lettering as painted: black text over grey, light grey and white copies.
#include "painted.h"
#include "shown_board.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct Copy
{
    const char *name;
    QRgb colour;
};

// lblMessage(0..3); copy i lies i pixels right of and below the black text.
constexpr Copy kCopies[] = {
    {"black", 0xff000000},
    {"grey", 0xff808080},
    {"light grey", 0xffe0e0e0},
    {"white", 0xffffffff},
};

QRgb Opaque(QRgb pixel)
{
    return pixel | 0xff000000;
}

int CountOf(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += Opaque(image.pixel(x, y)) == colour;
    return count;
}

int Distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Where one copy painted on the face: pixels at least half covered by its colour, and the
// colour of the most covered one.
struct Ink
{
    QRect box;
    QRgb strongest = 0;
};

Ink InkOf(const QImage &image, const QRect &area, QRgb face, QRgb colour)
{
    Ink ink;
    const int full = Distance(colour, face);
    int strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = Opaque(image.pixel(x, y));
            const int distance = Distance(pixel, face);
            if (2 * distance >= full)
                ink.box |= QRect(x, y, 1, 1);
            if (distance > strongest) {
                strongest = distance;
                ink.strongest = pixel;
            }
        }
    return ink;
}

// Contrast ratio of two colours, as for text on its background (1 to 21).
qreal Contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const qreal s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean grey of a row or a column of the image.
int MeanGrey(const QImage &image, bool row, int at)
{
    const int length = row ? image.width() : image.height();
    int sum = 0;
    for (int i = 0; i < length; ++i)
        sum += qGray(row ? image.pixel(i, at) : image.pixel(at, i));
    return sum / length;
}

QString Hex(QRgb colour)
{
    return QString::number(colour & 0xffffff, 16).rightJustified(6, QLatin1Char('0'));
}

} // namespace

class TestBannerPixels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void raisedLettering_data();
    void raisedLettering();
    void letteringReadsOnItsFaceInARaisedFrame_data();
    void letteringReadsOnItsFaceInARaisedFrame();

private:
    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBannerPixels::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBannerPixels::cleanup()
{
    QApplication::setPalette(QPalette());
    mBoard = nullptr;
    mFixture.reset();
}

void TestBannerPixels::raisedLettering_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("match_start") << QStringLiteral("ゲームをスタートします．");
    QTest::newRow("pass_notice") << QStringLiteral("後手(白)が手詰まりです．");
}

void TestBannerPixels::raisedLettering()
{
    QFETCH(QString, text);
    frmMsgBoard::showText(mBoard, text, 2000);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(QTest::qWaitForWindowExposed(banner));
    const QImage shot = banner->grab().toImage();
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/banner_%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag())));

    // The face inside the sunken frame of picMessageBase.
    const QRect face = banner->findChild<QWidget *>(QStringLiteral("picMessageBase"))
                           ->geometry()
                           .adjusted(1, 1, -1, -1);
    const QRgb faceColour = Opaque(shot.pixel(face.topLeft()));
    for (const Copy &copy : kCopies) {
        QVERIFY2(copy.colour != faceColour, "the face must differ from every copy");
        // All four colours show: the copies peek out below and right of the black text.
        const int count = CountOf(shot, face, copy.colour);
        QVERIFY2(count >= 5,
            qPrintable(QStringLiteral("%1: %2 pixels of %3")
                           .arg(QLatin1String(copy.name))
                           .arg(count)
                           .arg(Hex(copy.colour))));
    }

    // Each copy painted alone: its ink in its own colour, i pixels further right and down.
    QList<QLabel *> labels;
    for (int i = 0; i < 4; ++i)
        labels << banner->findChild<QLabel *>(QStringLiteral("lblMessage%1").arg(i));
    QRect blackBox;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            labels[j]->setVisible(i == j);
        const Ink ink = InkOf(banner->grab().toImage(), face, faceColour, kCopies[i].colour);
        QVERIFY(!ink.box.isEmpty());
        QCOMPARE(Hex(ink.strongest), Hex(kCopies[i].colour));
        if (i == 0)
            blackBox = ink.box;
        // Descenders may be cut by the copy's own label; the top and the sides are not.
        QCOMPARE(ink.box.topLeft(), blackBox.topLeft() + QPoint(i, i));
        QCOMPARE(ink.box.width(), blackBox.width());
    }
}

// Under the desktop's palette and a dark one, at whatever scale (run also at 1.25): the black
// lettering reads on the face, its grey and white trail shows there, and the outer frame is
// a raised button's, light at the top and left, dark at the bottom and right.
void TestBannerPixels::letteringReadsOnItsFaceInARaisedFrame_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("system palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestBannerPixels::letteringReadsOnItsFaceInARaisedFrame()
{
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(DarkPalette());
    frmMsgBoard::showText(mBoard, QStringLiteral("先手(赤)が手詰まりです．"), 2000);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(QTest::qWaitForWindowExposed(banner));
    const QImage shot = banner->grab().toImage();
    const qreal ratio = banner->devicePixelRatioF();
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/banner_%1_x%2.png")
                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("system"))
                  .arg(ratio));

    const QRect logicalFace = banner->findChild<QWidget *>(QStringLiteral("picMessageBase"))
                                  ->geometry()
                                  .adjusted(2, 2, -2, -2);
    const QRect face(QPoint(int(std::ceil(logicalFace.left() * ratio)),
                         int(std::ceil(logicalFace.top() * ratio))),
        QPoint(int(logicalFace.right() * ratio), int(logicalFace.bottom() * ratio)));
    const QRgb faceColour = Opaque(shot.pixel(face.topLeft()));
    QVERIFY2(Contrast(faceColour, 0xff000000) >= 4.5,
        qPrintable(QStringLiteral("black on %1").arg(Hex(faceColour))));
    for (const Copy &copy : kCopies) {
        const int count = CountOf(shot, face, copy.colour);
        QVERIFY2(count >= 5,
            qPrintable(QStringLiteral("%1: %2 pixels").arg(QLatin1String(copy.name)).arg(count)));
    }

    const int top = MeanGrey(shot, true, 0);
    const int left = MeanGrey(shot, false, 0);
    const int bottom = MeanGrey(shot, true, shot.height() - 1);
    const int right = MeanGrey(shot, false, shot.width() - 1);
    QVERIFY2(bottom < 128 && right < 128,
        qPrintable(QStringLiteral("bottom %1, right %2").arg(bottom).arg(right)));
    QVERIFY2(top > bottom + 60 && left > right + 60,
        qPrintable(QStringLiteral("top %1, left %2, bottom %3, right %4")
                       .arg(top)
                       .arg(left)
                       .arg(bottom)
                       .arg(right)));
}

QTEST_MAIN(TestBannerPixels)
#include "test_banner_pixels.moc"
