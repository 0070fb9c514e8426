// SPDX-License-Identifier: MIT
// The board window at each of its sizes: what the player sees is the 100 % window scaled, drawn
// afresh; only sizes that fit the screen are offered; 100 % again is the window as it was.
#include "board_cells.h"
#include "board_scale.h"
#include "frm_board.h"
#include "frm_msg_board.h"
#include "message_box_watcher.h"
#include "painted.h"
#include "shown_board.h"
#include "stone_pictures.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr QRgb kBlue = 0xff0000ff;

QRgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

// Where a scan along one row (or column) of the board changes between the cells' blue and
// anything else: the edges of every grid line.
std::vector<int> BlueEdges(const QImage &shot, bool across, int at)
{
    const int length = across ? shot.width() : shot.height();
    const auto blue = [&](int i) { return (across ? At(shot, i, at) : At(shot, at, i)) == kBlue; };
    std::vector<int> edges;
    for (int i = 1; i < length; ++i)
        if (blue(i) != blue(i - 1))
            edges.push_back(i);
    return edges;
}

// The bounding box of what is not blue inside `area`.
QRect InkBox(const QImage &shot, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(shot, x, y) != kBlue)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The bounding box of the dark pixels of an image: its lettering.
QRect DarkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The inside of the cell of square (x, y) on the 100 % board (from its border's pixel to the
// next one's), scaled by `factor`; the pixels that hold a scaled border only in part are left
// out.
QRect InsideAt(int x, int y, qreal factor)
{
    const int left = 7 + (x - 1) * 21;
    const int top = 7 + (8 - y) * 21;
    return QRect(QPoint(int(std::ceil((left + 1) * factor)), int(std::ceil((top + 1) * factor))),
        QPoint(
            int(std::floor((left + 21) * factor)) - 1, int(std::floor((top + 21) * factor)) - 1));
}

QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Near(qreal seen, qreal expected)
{
    return std::abs(seen - expected) <= 1.0;
}

constexpr int Index(int x, int y)
{
    return (y - 1) * 8 + x;
}

// The starting stones, and the squares where red may play then, marked.
constexpr QPoint kStones[] = {{4, 5}, {5, 4}, {4, 4}, {5, 5}};
constexpr QPoint kMarked[] = {{3, 4}, {4, 3}, {5, 6}, {6, 5}};

} // namespace

class TestBoardScale : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizesThatFit_data();
    void sizesThatFit();
    void sizeMenuCaptionsAndChecks();
    void boardIsTheNormalBoardScaled_data();
    void boardIsTheNormalBoardScaled();
    void picturesAreDrawnAfreshAtTheSize_data();
    void picturesAreDrawnAfreshAtTheSize();
    void textsGrowWithTheBoard_data();
    void textsGrowWithTheBoard();
    void bannerAndBoxGrowWithTheBoard_data();
    void bannerAndBoxGrowWithTheBoard();
    void backToNormalSizeIsTheWindowAsItWas();
    void offeredSizesFitTheScreen();

private:
    void choose(int percent);
    QAction *sizeItem(int percent) const
    {
        return mBoard->findChild<QAction *>(QStringLiteral("Menu_Setting_Size%1").arg(percent));
    }

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBoardScale::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBoardScale::cleanup()
{
    mBoard = nullptr;
    mFixture.reset();
}

void TestBoardScale::choose(int percent)
{
    QAction *item = sizeItem(percent);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(mBoard->boardPercent(), percent);
}

// The sizes offered on a screen: each row's window at the edge of fitting, a pixel either way.
void TestBoardScale::sizesThatFit_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("menuBar");
    QTest::addColumn<QString>("offered");
    // 300 %: 549 x (57 + 555 + 66) = 549 x 678 inside its frame.
    QTest::newRow("1366x768 below a panel")
        << QSize(1366, 736) << QSize(2, 26) << 19 << QStringLiteral("100 150 200 300");
    QTest::newRow("300 % exactly")
        << QSize(551, 704) << QSize(2, 26) << 19 << QStringLiteral("100 150 200 300");
    QTest::newRow("a pixel too low for 300 %")
        << QSize(1366, 703) << QSize(2, 26) << 19 << QStringLiteral("100 150 200");
    QTest::newRow("a pixel too narrow for 300 %")
        << QSize(550, 768) << QSize(2, 26) << 19 << QStringLiteral("100 150 200");
    // 200 %: 366 x (38 + 370 + 44) = 366 x 452.
    QTest::newRow("800x600") << QSize(800, 600) << QSize(2, 26) << 19
                             << QStringLiteral("100 150 200");
    QTest::newRow("640x480 below a panel")
        << QSize(640, 452) << QSize(0, 0) << 19 << QStringLiteral("100 150 200");
    QTest::newRow("a pixel too low for 200 %")
        << QSize(640, 451) << QSize(0, 0) << 19 << QStringLiteral("100 150");
    // A taller menu bar (a larger desktop font) takes its share at every size.
    QTest::newRow("1366x768 with a tall menu bar")
        << QSize(1366, 736) << QSize(2, 26) << 30 << QStringLiteral("100 150 200");
    QTest::newRow("smaller than the board")
        << QSize(100, 100) << QSize(2, 26) << 19 << QStringLiteral("100");
}

void TestBoardScale::sizesThatFit()
{
    QFETCH(QSize, available);
    QFETCH(QSize, frame);
    QFETCH(int, menuBar);
    QFETCH(QString, offered);
    const auto fits = BoardPercentsThatFit(available, frame, menuBar);
    QStringList seen;
    for (std::size_t i = 0; i < kBoardPercents.size(); ++i)
        if (fits[i])
            seen << QString::number(kBoardPercents[i]);
    QCOMPARE(seen.join(QLatin1Char(' ')), offered);
}

void TestBoardScale::sizeMenuCaptionsAndChecks()
{
    auto *setting = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting"));
    QVERIFY(setting);
    const QList<QAction *> items = setting->actions();
    // After the specified items, a submenu of its own.
    QVERIFY(items.size() > 4);
    QAction *submenu = nullptr;
    for (QAction *item : items.mid(4))
        if (item->menu() && item->menu()->objectName() == QStringLiteral("Menu_Setting_Size"))
            submenu = item;
    QVERIFY(submenu);
    QCOMPARE(submenu->text(), QStringLiteral("盤の大きさ(&Z)"));
    // Its mnemonic is no other item's of 設定.
    for (QAction *item : items)
        if (item != submenu)
            QVERIFY2(!item->text().contains(QStringLiteral("&Z"), Qt::CaseInsensitive),
                qPrintable(item->text()));
    QStringList captions;
    QSet<QChar> mnemonics;
    for (QAction *item : submenu->menu()->actions()) {
        captions << QString(item->text()).remove(QLatin1Char('&'));
        const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
        QVERIFY(amp >= 0 && amp + 1 < item->text().size());
        mnemonics.insert(item->text().at(amp + 1));
        QVERIFY(item->isCheckable());
    }
    QCOMPARE(captions,
        QStringList({QStringLiteral("100 %"), QStringLiteral("150 %"), QStringLiteral("200 %"),
            QStringLiteral("300 %")}));
    QCOMPARE(mnemonics.size(), captions.size());
    // 100 % at every start; the check follows the choice, and a click on the checked size
    // leaves it checked.
    for (int percent : {100, 200, 200, 150, 100}) {
        if (percent != mBoard->boardPercent() || percent == 200)
            choose(percent);
        for (int other : kBoardPercents)
            QCOMPARE(sizeItem(other)->isChecked(), other == percent);
    }
}

void TestBoardScale::boardIsTheNormalBoardScaled_data()
{
    QTest::addColumn<int>("percent");
    for (int percent : {150, 200, 300})
        QTest::addRow("%d %%", percent) << percent;
}

// Square borders, the centres and sizes of stones and of the marks of legal moves, each within
// a pixel of the 100 % board's, scaled; a walled cell shows the black behind it at every size.
void TestBoardScale::boardIsTheNormalBoardScaled()
{
    QFETCH(int, percent);
    const qreal factor = ScaleFactor(percent);
    BoardCells *cells = Cells(mBoard);
    const QImage unmarked = Grab(cells);
    auto *marks = mBoard->findChild<QAction *>(QStringLiteral("Menu_Setting_Marks"));
    QVERIFY(marks);
    marks->trigger();
    mBoard->controller().Menu_File_Start_Click();
    QCoreApplication::processEvents();
    const QImage normal = Grab(cells);
    QVERIFY(normal != unmarked);
    choose(percent);
    const QImage scaled = Grab(cells);
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    scaled.save(QStringLiteral(TEKKORO_ARTEFACTS "/board_%1.png").arg(percent));
    QCOMPARE(scaled.size(),
        QSize(qRound(normal.width() * factor + 0.01), qRound(normal.height() * factor + 0.01)));

    // Along the top row and down the left column, where no stone lies.
    for (bool across : {true, false}) {
        const std::vector<int> before = BlueEdges(normal, across, 17);
        const std::vector<int> after = BlueEdges(scaled, across, int(17 * factor));
        QCOMPARE(before.size(), std::size_t(16)); // the first blue to the last, past 7 lines
        QCOMPARE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QVERIFY2(Near(after[i], before[i] * factor),
                qPrintable(QStringLiteral("%1 edge %2 at %3, not near %4")
                               .arg(across ? QStringLiteral("across") : QStringLiteral("down"))
                               .arg(i)
                               .arg(after[i])
                               .arg(before[i] * factor)));
    }

    std::vector<QPoint> drawn(std::begin(kStones), std::end(kStones));
    drawn.insert(drawn.end(), std::begin(kMarked), std::end(kMarked));
    for (QPoint square : drawn) {
        const QRect was = InkBox(normal, InsideAt(square.x(), square.y(), 1));
        const QRect is = InkBox(scaled, InsideAt(square.x(), square.y(), factor));
        QVERIFY(was.width() > 3);
        const QPointF wasCentre(
            (was.left() + was.right() + 1) / 2.0, (was.top() + was.bottom() + 1) / 2.0);
        const QPointF isCentre(
            (is.left() + is.right() + 1) / 2.0, (is.top() + is.bottom() + 1) / 2.0);
        const QString where = QStringLiteral("(%1,%2): ").arg(square.x()).arg(square.y());
        QVERIFY2(Near(isCentre.x(), wasCentre.x() * factor)
                && Near(isCentre.y(), wasCentre.y() * factor),
            qPrintable(where + QStringLiteral("centre %1,%2").arg(isCentre.x()).arg(isCentre.y())));
        QVERIFY2(Near(is.width(), was.width() * factor) && Near(is.height(), was.height() * factor),
            qPrintable(where
                + QStringLiteral("size %1x%2 from %3x%4")
                      .arg(is.width())
                      .arg(is.height())
                      .arg(was.width())
                      .arg(was.height())));
    }

    // A wall of ﾊﾞｯﾃﾝ: the corner shows the window's black where its cell would be.
    mBoard->controller().Menu_File_Stop_Click();
    mBoard->controller().Menu_Setting_Pattern_Type_Click(2);
    QCoreApplication::processEvents();
    const QImage walled = Grab(cells);
    const QRect corner = InsideAt(1, 8, factor);
    QCOMPARE(PixelsOf(walled.copy(corner), Qt::black), corner.width() * corner.height());
    QCOMPARE(InkBox(walled, InsideAt(2, 8, factor)), QRect());
}

void TestBoardScale::picturesAreDrawnAfreshAtTheSize_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("index");
    // Cells whose grid lines fall on whole pixels and, at 150 %, between them.
    for (int percent : {150, 200, 300})
        for (int index : {Index(1, 8), Index(2, 7), Index(8, 1)})
            QTest::addRow("%d %% cell %d", percent, index) << percent << index;
}

// Each stone and each reversal frame in a cell is the picture painted at the scale itself (the
// thinning on the 20 x 20 logical grid, never a stretched bitmap), where the cell's picture
// lies scaled.
void TestBoardScale::picturesAreDrawnAfreshAtTheSize()
{
    QFETCH(int, percent);
    QFETCH(int, index);
    const qreal factor = ScaleFactor(percent);
    choose(percent);
    BoardCell *cell = Cells(mBoard)->cell(index);
    // The picture's place on the 100 % board, scaled, from the board's corner.
    const int x = (index - 1) % 8 + 1;
    const int y = (index - 1) / 8 + 1;
    const QPointF expected((7 + (x - 1) * 21 + 1) * factor, (7 + (8 - y) * 21 + 1) * factor);
    const QPoint cellAt = cell->pos();
    for (int picture = static_cast<int>(StonePicture::MarkRed);
         picture <= static_cast<int>(StonePicture::Frame9); ++picture) {
        const auto shown = static_cast<StonePicture>(picture);
        cell->setPicture(shown);
        const QImage drawn = Grab(cell);
        const QImage wanted
            = RenderStonePicture(shown, factor).convertToFormat(QImage::Format_RGB32);
        std::optional<QPoint> found;
        for (int dy = 0; dy + wanted.height() <= drawn.height() && !found; ++dy)
            for (int dx = 0; dx + wanted.width() <= drawn.width() && !found; ++dx)
                if (drawn.copy(dx, dy, wanted.width(), wanted.height()) == wanted)
                    found = QPoint(dx, dy);
        QVERIFY2(found, qPrintable(QStringLiteral("picture %1 not found").arg(picture)));
        QVERIFY2(Near(cellAt.x() + found->x(), expected.x())
                && Near(cellAt.y() + found->y(), expected.y()),
            qPrintable(QStringLiteral("picture %1 at %2,%3")
                           .arg(picture)
                           .arg(cellAt.x() + found->x())
                           .arg(cellAt.y() + found->y())));
    }
}

void TestBoardScale::textsGrowWithTheBoard_data()
{
    QTest::addColumn<int>("percent");
    for (int percent : {150, 200, 300})
        QTest::addRow("%d %%", percent) << percent;
}

// The status text and the menu titles grow with the board, the bar round them too, and every
// menu title still has its place in the bar.
void TestBoardScale::textsGrowWithTheBoard()
{
    QFETCH(int, percent);
    const qreal factor = ScaleFactor(percent);
    mBoard->controller().Menu_File_Start_Click();
    QCoreApplication::processEvents();
    QLabel *status = StatusLabel(mBoard);
    QVERIFY(!status->text().isEmpty());
    const QRect statusText = DarkBox(Grab(status));
    const QRect menuText = DarkBox(Grab(mBoard->menuBar()));
    const int menuHeight = mBoard->menuBar()->height();
    const QSize normalSize = mBoard->size();
    choose(percent);

    QCOMPARE(mBoard->statusBar()->height(), ScaledPixels(22, percent));
    QCOMPARE(Cells(mBoard)->size(), QSize(ScaledPixels(183, percent), ScaledPixels(185, percent)));
    QCOMPARE(mBoard->width(), ScaledPixels(normalSize.width(), percent));
    QCOMPARE(mBoard->height(),
        mBoard->menuBar()->height() + ScaledPixels(185, percent) + ScaledPixels(22, percent));
    QVERIFY(mBoard->menuBar()->height() > menuHeight);
    // Glyphs are hinted: within a fifth of the scaled size.
    const auto grown = [factor](const QRect &was, const QRect &is) {
        return std::abs(is.height() - was.height() * factor) <= was.height() * factor / 5
            && std::abs(is.width() - was.width() * factor) <= was.width() * factor / 5;
    };
    const QRect statusNow = DarkBox(Grab(status));
    QVERIFY2(grown(statusText, statusNow),
        qPrintable(QStringLiteral("status text %1x%2 from %3x%4")
                       .arg(statusNow.width())
                       .arg(statusNow.height())
                       .arg(statusText.width())
                       .arg(statusText.height())));
    const QRect menuNow = DarkBox(Grab(mBoard->menuBar()));
    QVERIFY2(grown(menuText, menuNow),
        qPrintable(QStringLiteral("menu titles %1x%2 from %3x%4")
                       .arg(menuNow.width())
                       .arg(menuNow.height())
                       .arg(menuText.width())
                       .arg(menuText.height())));
    for (QAction *title : mBoard->menuBar()->actions())
        QVERIFY2(mBoard->menuBar()->rect().contains(mBoard->menuBar()->actionGeometry(title)),
            qPrintable(title->text()));
    // The menus' own items too.
    auto *setting = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting"));
    QCOMPARE(setting->font().pointSizeF(), QApplication::font(setting).pointSizeF() * factor);
    Grab(mBoard).save(QStringLiteral(TEKKORO_ARTEFACTS "/window_%1.png").arg(percent));
    auto *sizes = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting_Size"));
    sizes->popup(mBoard->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(sizes));
    const QRect tick = DarkBox(Grab(sizes).copy(sizes->actionGeometry(sizeItem(percent))));
    Grab(sizes).save(QStringLiteral(TEKKORO_ARTEFACTS "/size_menu_%1.png").arg(percent));
    sizes->close();
    // The checked size shows its tick and its caption.
    QVERIFY(tick.width() > 20 * factor);
}

void TestBoardScale::bannerAndBoxGrowWithTheBoard_data()
{
    QTest::addColumn<int>("percent");
    for (int percent : {100, 150, 200, 300})
        QTest::addRow("%d %%", percent) << percent;
}

// A pass notice at a size: the banner and its lettering scaled, centred on the board's screen
// as at 100 %; the result box's text scaled.
void TestBoardScale::bannerAndBoxGrowWithTheBoard()
{
    QFETCH(int, percent);
    const qreal factor = ScaleFactor(percent);
    const QString text = QStringLiteral("先手(赤)が手詰まりです．");
    mBoard->showBanner(text.toStdString(), 2000);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(banner);
    QVERIFY(QTest::qWaitForWindowExposed(banner));
    const QRect lettering = DarkBox(Grab(banner).copy(4, 4, 190, 62));
    QVERIFY(lettering.width() > 100);
    banner->close();
    QTRY_VERIFY(!frmMsgBoard::loaded());

    if (percent != 100)
        choose(percent);
    mBoard->showBanner(text.toStdString(), 2000);
    banner = frmMsgBoard::loaded();
    QVERIFY(banner);
    QVERIFY(QTest::qWaitForWindowExposed(banner));
    QCOMPARE(banner->size(), QSize(ScaledPixels(198, percent), ScaledPixels(70, percent)));
    QVERIFY(
        std::abs(banner->geometry().center().x() - mBoard->screen()->geometry().center().x()) <= 1);
    QVERIFY(
        std::abs(banner->geometry().center().y() - mBoard->screen()->geometry().center().y()) <= 1);
    const QImage shot = Grab(banner);
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/banner_%1.png").arg(percent));
    // Inside the frames, as at 100 %.
    const QRect face(ScaledPixels(4, percent), ScaledPixels(4, percent), ScaledPixels(190, percent),
        ScaledPixels(62, percent));
    const QRect letteringNow = DarkBox(shot.copy(face));
    QVERIFY2(std::abs(letteringNow.width() - lettering.width() * factor)
            <= lettering.width() * factor / 5,
        qPrintable(QStringLiteral("lettering %1 wide from %2")
                       .arg(letteringNow.width())
                       .arg(lettering.width())));
    // Where it lay across the banner at 100 %, scaled: centred, but for the glyphs' own room.
    const qreal offCentre = (lettering.left() + lettering.right() + 1) / 2.0 + 4 - 99;
    const qreal offCentreNow
        = (letteringNow.left() + letteringNow.right() + 1) / 2.0 + face.left() - shot.width() / 2.0;
    QVERIFY2(std::abs(offCentreNow - offCentre * factor) <= 1 + factor,
        qPrintable(QStringLiteral("lettering %1 off the middle, from %2")
                       .arg(offCentreNow)
                       .arg(offCentre)));
    banner->close();

    MessageBoxWatcher watcher;
    qreal boxPoints = 0;
    watcher.onShown = [&](QMessageBox *box) { boxPoints = box->font().pointSizeF(); };
    mBoard->showMessageBox("勝負は引き分けです．", MessageIcon::Information);
    QCOMPARE(watcher.seen.size(), std::size_t(1));
    QCOMPARE(boxPoints, QApplication::font("QMessageBox").pointSizeF() * factor);
}

// From 300 % back to 100 %, the window is again the one that was shown at start, pixel for
// pixel: cells, menu bar, status bar.
void TestBoardScale::backToNormalSizeIsTheWindowAsItWas()
{
    mBoard->controller().Menu_File_Start_Click();
    QCoreApplication::processEvents();
    const QImage before = Grab(mBoard);
    const QSize size = mBoard->size();
    for (int percent : {300, 150, 100}) {
        if (sizeItem(percent)->isEnabled())
            choose(percent);
    }
    QCOMPARE(mBoard->boardPercent(), 100);
    QCOMPARE(mBoard->size(), size);
    QCOMPARE(Grab(mBoard), before);
}

// On the screen the test runs on (TEKKORO_SCREEN_SIZES names the sizes that must be offered
// there): the others are greyed when the menu opens, and each offered size keeps the whole
// window on the screen, also from the screen's far corner.
void TestBoardScale::offeredSizesFitTheScreen()
{
    const QString wanted = qEnvironmentVariable("TEKKORO_SCREEN_SIZES");
    if (wanted.isEmpty())
        QSKIP("run with TEKKORO_SCREEN_SIZES on a screen of a known size");
    const QRect area = mBoard->screen()->availableGeometry();
    auto *sizes = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting_Size"));
    QVERIFY(sizes);
    sizes->popup(mBoard->geometry().topLeft());
    QVERIFY(QTest::qWaitForWindowExposed(sizes));
    QStringList offered;
    for (int percent : kBoardPercents)
        if (sizeItem(percent)->isEnabled())
            offered << QString::number(percent);
    sizes->close();
    QCOMPARE(offered.join(QLatin1Char(' ')), wanted);
    for (const QString &percent : offered) {
        mBoard->move(area.bottomRight()
            - QPoint(mBoard->frameGeometry().width(), mBoard->frameGeometry().height()));
        QCoreApplication::processEvents();
        choose(percent.toInt());
        QTRY_VERIFY2(area.contains(mBoard->frameGeometry()),
            qPrintable(percent + QStringLiteral(" %: the window leaves the screen")));
    }
}

QTEST_MAIN(TestBoardScale)
#include "test_board_scale.moc"
