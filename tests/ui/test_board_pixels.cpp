// SPDX-License-Identifier: MIT
// The board as the player sees it: each cell of a grab of the window holds the blue of an
// empty cell, the red stone, the white stone, or (walled off) the black of the window.
#include "board_cells.h"
#include "frm_board.h"
#include "frm_msg_board.h"
#include "message_box_watcher.h"
#include "painted.h"
#include "program_exit.h"
#include "shown_board.h"

#include <QtTest>

#include <map>
#include <memory>
#include <vector>

namespace {

enum class Look { Empty, Red, White, Hidden, Other };

const char *Name(Look look)
{
    switch (look) {
    case Look::Empty:
        return "empty";
    case Look::Red:
        return "red";
    case Look::White:
        return "white";
    case Look::Hidden:
        return "hidden";
    default:
        return "something else";
    }
}

constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

// What the 20 x 20 inside of a cell shows. A stone is a disc of its own colour on blue (its
// corners stay blue) with not a pixel of the other stone's colour.
Look LookOf(const QImage &shot, QPoint inside)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ++counts[shot.pixel(inside + QPoint(x, y)) | 0xff000000];
    const auto at = [&](int x, int y) { return shot.pixel(inside + QPoint(x, y)) | 0xff000000; };
    const bool blueCorners = at(0, 0) == kBlue && at(19, 0) == kBlue && at(0, 19) == kBlue;
    if (counts[kBlue] == 400)
        return Look::Empty;
    if (counts[kBlack] == 400)
        return Look::Hidden;
    // A disc of radius 8 (red) or 7 (white) covers well over a hundred pixels.
    if (blueCorners && at(9, 9) == kRed && counts[kRed] > 100 && counts[kWhite] == 0)
        return Look::Red;
    if (blueCorners && at(9, 9) == kWhite && counts[kWhite] > 100 && counts[kRed] == 0)
        return Look::White;
    return Look::Other;
}

// Cell index of square (x, y): 1 bottom left, 64 top right.
constexpr int Index(int x, int y)
{
    return (y - 1) * 8 + x;
}

// A grid line crossed by a scan: its width in device pixels and its lightest grey.
struct Line
{
    int width = 0;
    int lightest = 0;
};

// The lines a scan through one row (or column) of cells crosses between its first and its
// last blue pixel, and the pixel just outside each end: the outer edges, on the black margin.
struct Scan
{
    std::vector<Line> inner;
    int outerBefore = 255;
    int outerAfter = 255;
};

Scan ScanLines(const QImage &shot, bool across, int at)
{
    const int length = across ? shot.width() : shot.height();
    const auto pixel
        = [&](int i) { return (across ? shot.pixel(i, at) : shot.pixel(at, i)) | 0xff000000; };
    int first = 0;
    while (first < length && pixel(first) != kBlue)
        ++first;
    int last = length - 1;
    while (last > first && pixel(last) != kBlue)
        --last;
    Scan scan;
    if (first >= length)
        return scan;
    scan.outerBefore = first > 0 ? qGray(pixel(first - 1)) : 255;
    scan.outerAfter = last + 1 < length ? qGray(pixel(last + 1)) : 255;
    for (int i = first; i <= last;) {
        if (pixel(i) == kBlue) {
            ++i;
            continue;
        }
        Line line;
        for (; i <= last && pixel(i) != kBlue; ++i) {
            ++line.width;
            line.lightest = std::max(line.lightest, qGray(pixel(i)));
        }
        scan.inner.push_back(line);
    }
    return scan;
}

} // namespace

class TestBoardPixels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startingPositionAfterLoad();
    void movesByClicksAndStop();
    void walledSquaresShowTheWindowBehind();
    void gridLinesAreEvenAndBlack_data();
    void gridLinesAreEvenAndBlack();

private:
    // Grabs the window and compares every cell with `stones` (cell index -> look; any other
    // cell is expected empty). Returns the first difference, or nothing.
    QString boardDiffers(const std::map<int, Look> &stones) const;
    void click(int index) { QTest::mouseClick(Cells(mBoard)->cell(index), Qt::LeftButton); }

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBoardPixels::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBoardPixels::cleanup()
{
    QApplication::setPalette(QPalette());
    mBoard = nullptr;
    mFixture.reset();
}

QString TestBoardPixels::boardDiffers(const std::map<int, Look> &stones) const
{
    // At one image pixel per window pixel, whatever scale the screen has.
    const QImage shot = mBoard->grab().toImage().scaled(
        mBoard->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The block of cells starts 7 pixels (105 twips) into the black board area; cells lie
    // 21 pixels apart and show their picture inside a one-pixel border.
    const QPoint board = Cells(mBoard)->mapTo(mBoard, QPoint(0, 0));
    if ((shot.pixel(board + QPoint(3, 3)) | 0xff000000) != kBlack)
        return QStringLiteral("the margin is not black");
    for (int y = 1; y <= 8; ++y) {
        for (int x = 1; x <= 8; ++x) {
            const QPoint cell = board + QPoint(7 + (x - 1) * 21, 7 + (8 - y) * 21);
            const auto listed = stones.find(Index(x, y));
            const Look expected = listed == stones.end() ? Look::Empty : listed->second;
            const Look seen = LookOf(shot, cell + QPoint(1, 1));
            if (seen != expected) {
                shot.save(QDir::temp().filePath(QStringLiteral("tekkoro-board-pixels.png")));
                return QStringLiteral("(%1,%2) shows %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(QLatin1String(Name(seen)), QLatin1String(Name(expected)));
            }
        }
    }
    return {};
}

namespace {

// The starting stones: upper left and lower right of the centre block red, the others white.
const std::map<int, Look> kStart = {{Index(4, 5), Look::Red}, {Index(5, 4), Look::Red},
    {Index(4, 4), Look::White}, {Index(5, 5), Look::White}};

} // namespace

void TestBoardPixels::startingPositionAfterLoad()
{
    QCOMPARE(boardDiffers(kStart), QString());
}

void TestBoardPixels::movesByClicksAndStop()
{
    mBoard->controller().Menu_Setting_Player_Type_Click(3);
    mBoard->controller().Menu_File_Start_Click();
    // Red on (3,4) turns (4,4); white on (3,3) turns it back along the diagonal.
    click(Index(3, 4));
    std::map<int, Look> position = kStart;
    position[Index(3, 4)] = Look::Red;
    position[Index(4, 4)] = Look::Red;
    QCOMPARE(boardDiffers(position), QString());
    click(Index(3, 3));
    position[Index(3, 3)] = Look::White;
    position[Index(4, 4)] = Look::White;
    QCOMPARE(boardDiffers(position), QString());
    // An illegal click changes nothing on the board.
    MessageBoxWatcher watcher;
    click(Index(1, 1));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.seen.size(), std::size_t(1), 5000);
    QCOMPARE(boardDiffers(position), QString());
    mBoard->controller().Menu_File_Stop_Click();
    QCOMPARE(boardDiffers(kStart), QString());
}

void TestBoardPixels::walledSquaresShowTheWindowBehind()
{
    std::map<int, Look> walled = kStart;
    for (int index : {Index(1, 1), Index(1, 8), Index(8, 1), Index(8, 8)})
        walled[index] = Look::Hidden;
    mBoard->controller().Menu_Setting_Pattern_Type_Click(2);
    QCOMPARE(boardDiffers(walled), QString());
    mBoard->controller().Menu_Setting_Pattern_Type_Click(1);
    QCOMPARE(boardDiffers(kStart), QString());
}

// The seven inner lines of each way are equally wide at whatever scale the screen has (run also
// at 1.25, 1.5 and 2), and black, as the outer edges are, under a dark palette too.
void TestBoardPixels::gridLinesAreEvenAndBlack_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("system palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestBoardPixels::gridLinesAreEvenAndBlack()
{
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(DarkPalette());
    Cells(mBoard)->update();
    QCoreApplication::processEvents();
    const QImage shot = Cells(mBoard)->grab().toImage();
    const qreal ratio = Cells(mBoard)->devicePixelRatioF();
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/grid_%1_x%2.png")
                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("system"))
                  .arg(ratio));
    // Through the top row and through the left column: no stones there at the start.
    const int inside = int((7 + 10) * ratio);
    for (bool across : {true, false}) {
        const Scan scan = ScanLines(shot, across, inside);
        const QString way = across ? QStringLiteral("across") : QStringLiteral("down");
        QCOMPARE(scan.inner.size(), std::size_t(7));
        QString widths;
        for (const Line &line : scan.inner)
            widths += QString::number(line.width);
        QCOMPARE(
            way + QLatin1Char(' ') + widths, way + QLatin1Char(' ') + QString(7, widths.front()));
        for (const Line &line : scan.inner)
            QVERIFY2(line.lightest < 64, qPrintable(way + QStringLiteral(": a light grid line")));
        QVERIFY2(scan.outerBefore < 64 && scan.outerAfter < 64,
            qPrintable(way + QStringLiteral(": a light outer edge")));
    }
}

QTEST_MAIN(TestBoardPixels)
#include "test_board_pixels.moc"
