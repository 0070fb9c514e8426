// SPDX-License-Identifier: MIT
// The banner's raised lettering as painted: black text over grey, light grey and white copies.
#include "shown_board.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QtTest>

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

QTEST_MAIN(TestBannerPixels)
#include "test_banner_pixels.moc"
