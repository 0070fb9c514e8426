// SPDX-License-Identifier: MIT
// The cell pictures and the program icon, pixel by pixel.
#include "program_icon.h"
#include "stone_pictures.h"

#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QSet<QRgb> kRedColours {kCellBlue, 0xffff0000, 0xff800000, 0xff804000, 0xff800080};
const QSet<QRgb> kWhiteColours {kCellBlue, 0xffffffff, 0xffc0c0c0, 0xff808080, 0xff000000};
const QSet<QRgb> kRedShadows {0xff800000, 0xff804000, 0xff800080};

QRgb Pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

// Thinning of a frame in quarters of the stone it shows.
int QuartersOf(int frame)
{
    return frame < 5 ? 5 - frame : frame - 5;
}

} // namespace

class TestStonePictures : public QObject
{
    Q_OBJECT

private slots:
    void picturesUseOnlyTheirColours_data();
    void picturesUseOnlyTheirColours();
    void framesThinOnTheLogicalGrid_data();
    void framesThinOnTheLogicalGrid();
    void endFramesAreTheStonesAndTheMiddleIsEmpty();
    void shadowsLieAlongTheLowerRightEdge();
    void thinningMasksNestAndKeepTheirShare();
    void iconHasTransparentCornersAndAllSizes();
    void iconSvgDrawsTheSameArtwork();
};

void TestStonePictures::picturesUseOnlyTheirColours_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("red");
    QTest::addColumn<qreal>("dpr");
    const struct
    {
        const char *name;
        StonePicture picture;
        bool red;
    } rows[] = {
        {"none", StonePicture::None, true},
        {"mark red", StonePicture::MarkRed, true},
        {"mark white", StonePicture::MarkWhite, false},
        {"frame 1", AnimationFrame(1), true},
        {"frame 2", AnimationFrame(2), true},
        {"frame 3", AnimationFrame(3), true},
        {"frame 4", AnimationFrame(4), true},
        {"frame 5", AnimationFrame(5), true},
        {"frame 6", AnimationFrame(6), false},
        {"frame 7", AnimationFrame(7), false},
        {"frame 8", AnimationFrame(8), false},
        {"frame 9", AnimationFrame(9), false},
    };
    for (qreal dpr : {1.0, 1.5, 2.0, 3.0})
        for (const auto &row : rows)
            QTest::addRow("%s @%.1f", row.name, dpr)
                << static_cast<int>(row.picture) << row.red << dpr;
}

void TestStonePictures::picturesUseOnlyTheirColours()
{
    QFETCH(int, picture);
    QFETCH(bool, red);
    QFETCH(qreal, dpr);
    const QImage image = RenderStonePicture(static_cast<StonePicture>(picture), dpr);
    QCOMPARE(image.width(), qRound(20 * dpr));
    const QSet<QRgb> &allowed = red ? kRedColours : kWhiteColours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!allowed.contains(Pixel(image, x, y)))
                QFAIL(qPrintable(QStringLiteral("colour %1 at %2,%3")
                                     .arg(Pixel(image, x, y), 8, 16)
                                     .arg(x)
                                     .arg(y)));
    // The border pixels are the cell's blue, so the picture meets the cell without an edge.
    QCOMPARE(Pixel(image, 0, 0), kCellBlue);
}

void TestStonePictures::framesThinOnTheLogicalGrid_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2, 3})
        for (int frame : {2, 3, 4, 6, 7, 8})
            QTest::addRow("frame %d @%d", frame, scale) << frame << scale;
}

void TestStonePictures::framesThinOnTheLogicalGrid()
{
    QFETCH(int, frame);
    QFETCH(int, scale);
    const QImage thinned = RenderStonePicture(AnimationFrame(frame), scale);
    const QImage whole
        = RenderStonePicture(frame < 5 ? StonePicture::MarkRed : StonePicture::MarkWhite, scale);
    const int quarters = QuartersOf(frame);
    int keptStonePixels = 0;
    for (int ly = 0; ly < 20; ++ly) {
        for (int lx = 0; lx < 20; ++lx) {
            const bool kept = ThinningKeeps(quarters, lx, ly);
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const int x = lx * scale + dx;
                    const int y = ly * scale + dy;
                    const QRgb expected = kept ? Pixel(whole, x, y) : kCellBlue;
                    if (Pixel(thinned, x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("logical %1,%2").arg(lx).arg(ly)));
                    keptStonePixels += kept && expected != kCellBlue;
                }
            }
        }
    }
    QVERIFY(keptStonePixels > 0);
}

void TestStonePictures::endFramesAreTheStonesAndTheMiddleIsEmpty()
{
    for (qreal dpr : {1.0, 2.0}) {
        QCOMPARE(RenderStonePicture(AnimationFrame(1), dpr),
            RenderStonePicture(StonePicture::MarkRed, dpr));
        QCOMPARE(RenderStonePicture(AnimationFrame(9), dpr),
            RenderStonePicture(StonePicture::MarkWhite, dpr));
        QImage blue(qRound(20 * dpr), qRound(20 * dpr), QImage::Format_RGB32);
        blue.setDevicePixelRatio(dpr);
        blue.fill(QColor::fromRgb(kCellBlue));
        QCOMPARE(RenderStonePicture(AnimationFrame(5), dpr), blue);
        QCOMPARE(RenderStonePicture(StonePicture::None, dpr), blue);
    }
    QCOMPARE(MarkPicture(1), StonePicture::MarkRed);
    QCOMPARE(MarkPicture(2), StonePicture::MarkWhite);
    const QImage red = RenderStonePicture(StonePicture::MarkRed);
    const QImage white = RenderStonePicture(StonePicture::MarkWhite);
    QCOMPARE(Pixel(red, 9, 9), QRgb(0xffff0000));
    QCOMPARE(Pixel(white, 9, 9), QRgb(0xffffffff));
}

void TestStonePictures::shadowsLieAlongTheLowerRightEdge()
{
    const QImage red = RenderStonePicture(StonePicture::MarkRed);
    const QImage white = RenderStonePicture(StonePicture::MarkWhite);
    int redShadow = 0;
    int whiteShadow = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (kRedShadows.contains(Pixel(red, x, y))) {
                QVERIFY2(x + y >= 19, qPrintable(QStringLiteral("red %1,%2").arg(x).arg(y)));
                ++redShadow;
            }
            if (Pixel(white, x, y) == 0xff000000) {
                QVERIFY2(x + y >= 19, qPrintable(QStringLiteral("white %1,%2").arg(x).arg(y)));
                ++whiteShadow;
            }
        }
    }
    QVERIFY(redShadow >= 10);
    QVERIFY(whiteShadow >= 10);
}

void TestStonePictures::thinningMasksNestAndKeepTheirShare()
{
    for (int quarters = 0; quarters <= 4; ++quarters) {
        int kept = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool keeps = ThinningKeeps(quarters, x, y);
                kept += keeps;
                if (keeps && quarters < 4)
                    QVERIFY(ThinningKeeps(quarters + 1, x, y));
            }
        }
        QCOMPARE(kept, quarters * 100);
    }
    // A quarter: nothing on odd rows; three quarters: even rows whole.
    for (int x = 0; x < 20; ++x) {
        QVERIFY(!ThinningKeeps(1, x, 1));
        QVERIFY(ThinningKeeps(3, x, 0));
    }
}

void TestStonePictures::iconHasTransparentCornersAndAllSizes()
{
    for (int pixels : {16, 32, 48, 256}) {
        const QImage icon = RenderProgramIcon(pixels);
        QCOMPARE(icon.size(), QSize(pixels, pixels));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(pixels - 1, pixels - 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(pixels / 2, pixels / 2)), 255);
    }
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    for (int pixels : {16, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(pixels, pixels)), qPrintable(QString::number(pixels)));
}

// Draws the SVG's rects and circles itself and compares the result with the raster icon:
// the two outputs must describe one artwork.
void TestStonePictures::iconSvgDrawsTheSameArtwork()
{
    const QByteArray svg = ProgramIconSvg();
    for (int pixels : {32, 64}) {
        QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QXmlStreamReader xml(svg);
        int shapes = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            auto number
                = [&a](const char *name) { return a.value(QLatin1String(name)).toDouble(); };
            if (xml.name() == QLatin1String("svg")) {
                QCOMPARE(a.value(QLatin1String("viewBox")).toString(), QStringLiteral("0 0 32 32"));
                painter.scale(pixels / 32.0, pixels / 32.0);
                continue;
            }
            painter.setBrush(QColor(a.value(QLatin1String("fill")).toString()));
            if (xml.name() == QLatin1String("circle")) {
                painter.drawEllipse(QPointF(number("cx"), number("cy")), number("r"), number("r"));
            } else if (xml.name() == QLatin1String("rect")) {
                painter.drawRoundedRect(
                    QRectF(number("x"), number("y"), number("width"), number("height")),
                    number("rx"), number("rx"));
            } else {
                QFAIL(qPrintable(xml.name().toString()));
            }
            ++shapes;
        }
        painter.end();
        QVERIFY(!xml.hasError());
        QVERIFY(shapes >= 5);
        QCOMPARE(drawn, RenderProgramIcon(pixels));
    }
}

QTEST_MAIN(TestStonePictures)
#include "test_stone_pictures.moc"
