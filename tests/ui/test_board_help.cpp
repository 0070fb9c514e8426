// SPDX-License-Identifier: MIT
// The help at the board, as it is seen and heard: the marks of where the side to move may play
// (設定 → 置ける場所を表示) and of the hint, drawn in the cells at the screen's scale, in their
// colours whatever the desktop's palette, on a human's unlocked turn only, and named for a
// screen reader; and a take-back (待った) through its shortcut.
#include "board.h"
#include "board_cells.h"
#include "engine.h"
#include "hint_search.h"
#include "move_history.h"
#include "painted.h"
#include "shown_board.h"

#include <QAccessible>
#include <QAction>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

constexpr QRgb kYellow = 0xffffff00;
constexpr int kSearchWaitMs = 300000;
constexpr QRgb kBlue = 0xff0000ff;

// What one cell of a grab shows of the legal-move mark: how much yellow (a pixel that is
// yellow over the mark's black edge counts for its share), its centre, the yellow pixels at
// full strength, and whether the face's corners are still the cell's blue. Neither the blue
// nor any stone holds yellow: red lacks green, white and its grey rim are blue as well.
struct MarkSeen
{
    double yellow = 0;
    int solid = 0;
    QPointF centre;
    bool blueCorners = false;
};

double YellowShare(QRgb pixel)
{
    return qBlue(pixel) < 64 ? std::min(qRed(pixel), qGreen(pixel)) / 255.0 : 0.0;
}

MarkSeen MarkIn(const QImage &shot, const QRect &face)
{
    MarkSeen seen;
    double sx = 0;
    double sy = 0;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x) {
            const double share = YellowShare(shot.pixel(x, y));
            // The brown of the red stone's shadow is not a mark.
            if (share < 0.3)
                continue;
            seen.yellow += share;
            seen.solid += (shot.pixel(x, y) | 0xff000000) == kYellow;
            sx += (x + 0.5) * share;
            sy += (y + 0.5) * share;
        }
    if (seen.yellow > 0)
        seen.centre = QPointF(sx / seen.yellow, sy / seen.yellow);
    const auto blue = [&](int x, int y) { return (shot.pixel(x, y) | 0xff000000) == kBlue; };
    seen.blueCorners = blue(face.left(), face.top()) && blue(face.right(), face.top())
        && blue(face.left(), face.bottom()) && blue(face.right(), face.bottom());
    return seen;
}

} // namespace

class TestBoardHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksShowWhereTheSideToMoveMayPlay_data();
    void marksShowWhereTheSideToMoveMayPlay();
    void marksOnlyOnAHumansUnlockedTurn();
    void namesAndTheTurnNoticeTellTheMarks();
    void takeBackByItsShortcut();
    void hintShowsTheMastersMove();
    void hintNeverHoldsTheWindow();

private:
    QAction *item(const char *name) const
    {
        return mBoard->findChild<QAction *>(QLatin1String(name));
    }
    QStringList shownNotices() const
    {
        QStringList said;
        for (QWidget *notice : mBoard->findChildren<QWidget *>(QStringLiteral("spokenNotice")))
            if (notice->isVisible())
                said << QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name);
        return said;
    }
    // The grab of the window checked cell by cell against the legal cells of `side`.
    void verifyMarks(std::int16_t side, const QString &artefact);

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBoardHelp::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBoardHelp::cleanup()
{
    QApplication::setPalette(QPalette());
    mBoard = nullptr;
    mFixture.reset();
}

void TestBoardHelp::verifyMarks(std::int16_t side, const QString &artefact)
{
    const std::vector<std::int16_t> legal = LegalCells(side, static_cast<std::int16_t>(3 - side));
    QVERIFY(!legal.empty());
    const QImage shot = mBoard->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/") + artefact + QStringLiteral(".png"));
    for (int index = 1; index <= 64; ++index) {
        BoardCell *cell = Cells(mBoard)->cell(index);
        if (cell->isHidden())
            continue;
        // The cell's inside, within its one-pixel border, in device pixels.
        const QRect logical(cell->mapTo(mBoard, QPoint(1, 1)), cell->size() - QSize(2, 2));
        const QRect face(std::lround(logical.left() * ratio), std::lround(logical.top() * ratio),
            std::lround(logical.width() * ratio), std::lround(logical.height() * ratio));
        const MarkSeen seen = MarkIn(shot, face);
        const bool marked = std::find(legal.begin(), legal.end(), index) != legal.end();
        const QString where = QStringLiteral("%1 cell %2").arg(artefact).arg(index);
        if (!marked) {
            QVERIFY2(seen.solid == 0, qPrintable(where + QStringLiteral(" is marked")));
            continue;
        }
        // A disc of 15 % of the face's width in radius, at the face's centre, drawn afresh at
        // the scale (a stretched picture would blur it or miss its area).
        const double radius = 0.15 * face.width();
        const double area = M_PI * radius * radius;
        QVERIFY2(seen.yellow > 0.9 * area && seen.yellow < 1.1 * area && seen.solid > area / 2,
            qPrintable(where
                + QStringLiteral(": %1 yellow pixels for a disc of %2")
                      .arg(seen.yellow)
                      .arg(area)));
        const QPointF centre = QRectF(face).center();
        QVERIFY2(std::abs(seen.centre.x() - centre.x()) <= 0.5
                && std::abs(seen.centre.y() - centre.y()) <= 0.5,
            qPrintable(where + QStringLiteral(": the mark is off centre")));
        QVERIFY2(seen.blueCorners, qPrintable(where + QStringLiteral(": the cell is not blue")));
        // A black edge parts the dot from the blue: just outside the yellow along a row.
        const int row = static_cast<int>(std::floor(seen.centre.y()));
        int x = static_cast<int>(std::floor(seen.centre.x()));
        while (YellowShare(shot.pixel(x, row)) >= 0.3)
            ++x;
        int darkest = 255;
        for (int i = 0; i < std::ceil(ratio); ++i)
            if (qBlue(shot.pixel(x + i, row)) < 128)
                darkest = std::min(darkest, qGray(shot.pixel(x + i, row)));
        QVERIFY2(darkest < 60,
            qPrintable(where + QStringLiteral(": no dark edge round the dot (%1)").arg(darkest)));
    }
}

void TestBoardHelp::marksShowWhereTheSideToMoveMayPlay_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<bool>("dark");
    for (int pattern = 1; pattern <= 4; ++pattern)
        for (bool dark : {false, true})
            QTest::addRow("pattern %d, %s palette", pattern, dark ? "dark" : "light")
                << pattern << dark;
}

// Two players: red's marks on the pattern's start, white's after red's first move.
void TestBoardHelp::marksShowWhereTheSideToMoveMayPlay()
{
    QFETCH(int, pattern);
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(DarkPalette());
    item("Menu_Setting_Marks")->trigger();
    QVERIFY(item("Menu_Setting_Marks")->isChecked());
    item(qPrintable(QStringLiteral("Menu_Setting_Player_Type3")))->trigger();
    item(qPrintable(QStringLiteral("Menu_Setting_Pattern_Type%1").arg(pattern)))->trigger();
    item("Menu_File_Start")->trigger();
    const QString name = QStringLiteral("marks-%1-%2-x%3")
                             .arg(pattern)
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(mBoard->devicePixelRatioF());
    verifyMarks(1, name + QStringLiteral("-red"));
    const std::int16_t first = LegalCells(1, 2).back();
    QTest::mouseClick(Cells(mBoard)->cell(first), Qt::LeftButton);
    QCOMPARE(gclsPlayer.GetPlayer(), std::int16_t {2});
    verifyMarks(2, name + QStringLiteral("-white"));
}

void TestBoardHelp::marksOnlyOnAHumansUnlockedTurn()
{
    const auto markedCells = [this] {
        int marked = 0;
        for (int index = 1; index <= 64; ++index)
            marked += Cells(mBoard)->cell(index)->legalMarked();
        return marked;
    };
    item("Menu_File_Start")->trigger();
    QCOMPARE(markedCells(), 0); // not chosen
    item("Menu_Setting_Marks")->trigger();
    QCOMPARE(markedCells(), 4); // chosen on the turn: shown at once
    int waitsSeen = 0;
    mFixture->clock.onWait = [&](double) {
        ++waitsSeen;
        QCOMPARE(markedCells(), 0);
    };
    QTest::mouseClick(Cells(mBoard)->cell(27), Qt::LeftButton); // and the computer's reply
    mFixture->clock.onWait = nullptr;
    QVERIFY(waitsSeen > 2);
    QCOMPARE(markedCells(), static_cast<int>(LegalCells(1, 2).size()));
    item("Menu_Setting_Marks")->trigger();
    QCOMPARE(markedCells(), 0);
    item("Menu_Setting_Marks")->trigger();
    item("Menu_File_Stop")->trigger();
    QCOMPARE(markedCells(), 0);
    // The computer opens: its turn shows nothing, the human's after it does.
    item("Menu_Setting_Player_Type2")->trigger();
    mFixture->clock.onWait = [&](double) { QCOMPARE(markedCells(), 0); };
    item("Menu_File_Start")->trigger();
    mFixture->clock.onWait = nullptr;
    QCOMPARE(markedCells(), static_cast<int>(LegalCells(2, 1).size()));
}

void TestBoardHelp::namesAndTheTurnNoticeTellTheMarks()
{
    item("Menu_Setting_Marks")->trigger();
    item("Menu_File_Start")->trigger();
    QTRY_COMPARE(shownNotices(),
        QStringList {QStringLiteral("先手(赤)の番です．置ける場所は 4 か所です．")});
    const std::vector<std::int16_t> legal = LegalCells(1, 2);
    for (int index = 1; index <= 64; ++index) {
        const QString name = QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(index))
                                 ->text(QAccessible::Name);
        const bool marked = std::find(legal.begin(), legal.end(), index) != legal.end();
        QCOMPARE(name.endsWith(QStringLiteral("、空き、置けます")), marked);
    }
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(27))->text(QAccessible::Name),
        QStringLiteral("3 の 4、空き、置けます"));
    // After the computer's reply, the count of the new position, said after the turn.
    QTest::mouseClick(Cells(mBoard)->cell(27), Qt::LeftButton);
    const QString count = QStringLiteral("先手(赤)の番です．置ける場所は %1 か所です．")
                              .arg(LegalCells(1, 2).size());
    QTRY_VERIFY2(shownNotices().filter(QStringLiteral("置き、")).value(0).endsWith(count),
        qPrintable(shownNotices().join(QLatin1Char('|'))));
    // Off: the names are the plain ones again.
    item("Menu_Setting_Marks")->trigger();
    QCOMPARE(QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(LegalCells(1, 2).front()))
                 ->text(QAccessible::Name)
                 .endsWith(QStringLiteral("、空き")),
        true);
}

void TestBoardHelp::takeBackByItsShortcut()
{
    QAction *undo = item("Menu_File_Undo");
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    item("Menu_File_Start")->trigger();
    QVERIFY(!undo->isEnabled());
    bool greyed = true;
    mFixture->clock.onWait = [&](double) { greyed = greyed && !undo->isEnabled(); };
    QTest::mouseClick(Cells(mBoard)->cell(27), Qt::LeftButton); // and the computer's reply
    mFixture->clock.onWait = nullptr;
    QVERIFY(greyed);
    QVERIFY(undo->isEnabled());
    QTRY_VERIFY(!shownNotices().filter(QStringLiteral("置き、")).isEmpty());

    QTest::keyClick(mBoard, Qt::Key_Z, Qt::ControlModifier);
    // The start again: stones, names, whose turn, and what is said.
    for (int index = 1; index <= 64; ++index) {
        const StonePicture expected = index == 29 || index == 36 ? StonePicture::MarkRed
            : index == 28 || index == 37                         ? StonePicture::MarkWhite
                                                                 : StonePicture::None;
        QCOMPARE(Cells(mBoard)->cell(index)->picture(), expected);
    }
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(27))->text(QAccessible::Name),
        QStringLiteral("3 の 4、空き"));
    QCOMPARE(StatusLabel(mBoard)->text(), QStringLiteral("先手(赤)の番です．"));
    QTRY_VERIFY2(
        shownNotices().contains(QStringLiteral("待ったで 2 手戻しました．先手(赤)の番です．")),
        qPrintable(shownNotices().join(QLatin1Char('|'))));
    QVERIFY2(!undo->isEnabled(), "nothing is left to take back");
    QVERIFY(Cells(mBoard)->cellsEnabled());
}

// The hint: the master level's move for the side to move, shown as a ring and said; gone at
// the next move.
void TestBoardHelp::hintShowsTheMastersMove()
{
    item("Menu_File_Start")->trigger();
    QAction *hint = item("Menu_File_Hint");
    QCOMPARE(hint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QVERIFY(hint->isEnabled());
    const Grid position = gintBoard;
    QTest::keyClick(mBoard, Qt::Key_H, Qt::ControlModifier);
    const auto hinted = [this] {
        for (int index = 1; index <= 64; ++index)
            if (Cells(mBoard)->cell(index)->hintMarked())
                return index;
        return 0;
    };
    // A master search takes its time on a slow or busy machine: waited for, generously.
    QTRY_VERIFY_WITH_TIMEOUT(hinted() != 0, kSearchWaitMs);
    const std::int16_t master = engine::ChooseMove(position, 1, engine::kMasterLevel).cell;
    QCOMPARE(hinted(), int {master});
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cell = master;
    ConvertPos(x, y, cell, 2);
    QTRY_VERIFY2(shownNotices().contains(QStringLiteral("ヒントは %1 の %2 です．").arg(x).arg(y)),
        qPrintable(shownNotices().join(QLatin1Char('|'))));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(master))->text(QAccessible::Name),
        QStringLiteral("%1 の %2、空き、ヒント").arg(x).arg(y));

    // The ring: green round the cell's centre, in this cell only, drawn at the screen's scale.
    const QImage shot = mBoard->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/hint-x%1.png").arg(ratio));
    for (int index = 1; index <= 64; ++index) {
        BoardCell *c = Cells(mBoard)->cell(index);
        const QRect logical(c->mapTo(mBoard, QPoint(1, 1)), c->size() - QSize(2, 2));
        const QRect face(std::lround(logical.left() * ratio), std::lround(logical.top() * ratio),
            std::lround(logical.width() * ratio), std::lround(logical.height() * ratio));
        double green = 0;
        double sx = 0;
        double sy = 0;
        for (int py = face.top(); py <= face.bottom(); ++py)
            for (int px = face.left(); px <= face.right(); ++px) {
                const QRgb p = shot.pixel(px, py);
                const double share = qRed(p) < 64 && qBlue(p) < 64 ? qGreen(p) / 255.0 : 0.0;
                green += share;
                sx += (px + 0.5) * share;
                sy += (py + 0.5) * share;
            }
        if (index != master) {
            QVERIFY2(green < 1, qPrintable(QStringLiteral("cell %1 shows green").arg(index)));
            continue;
        }
        // A ring of 35 % of the face's width in radius, a tenth of it wide.
        const double expected = 2 * M_PI * 0.35 * face.width() * 0.1 * face.width();
        QVERIFY2(green > 0.85 * expected && green < 1.15 * expected,
            qPrintable(QStringLiteral("%1 green for a ring of %2").arg(green).arg(expected)));
        const QPointF centre = QRectF(face).center();
        QVERIFY(
            std::abs(sx / green - centre.x()) <= 0.5 && std::abs(sy / green - centre.y()) <= 0.5);
    }

    // The next move takes it away, whichever move it is.
    const std::vector<std::int16_t> legal = LegalCells(1, 2);
    const std::int16_t other = legal.front() != master ? legal.front() : legal.back();
    QTest::mouseClick(Cells(mBoard)->cell(other), Qt::LeftButton);
    QCOMPARE(hinted(), 0);
    QVERIFY(hint->isEnabled()); // red's turn again, after the computer's answer
}

// The search runs off the window's thread: the window goes on handling events; a move made
// meanwhile cancels it, and so does closing the window, whose end waits for the thread.
void TestBoardHelp::hintNeverHoldsTheWindow()
{
    struct Probe
    {
        std::atomic<bool> running {false};
        std::atomic<bool> sawCancel {false};
        std::atomic<bool> returned {false};
        std::atomic<bool> onWindowThread {false};
    };
    auto probe = std::make_shared<Probe>();
    const std::thread::id windowThread = std::this_thread::get_id();
    const auto blocking = [probe, windowThread](const Grid &, std::int16_t,
                              const std::atomic<bool> &cancel) -> std::int16_t {
        probe->onWindowThread = std::this_thread::get_id() == windowThread;
        probe->running = true;
        while (!cancel.load())
            std::this_thread::yield();
        probe->sawCancel = true;
        probe->returned = true;
        return 20; // a legal cell, never to be shown
    };
    mBoard->hintSearch().setChooser(blocking);
    int found = 0;
    connect(&mBoard->hintSearch(), &HintSearch::found, this, [&] { ++found; });
    item("Menu_File_Start")->trigger();

    item("Menu_File_Hint")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->running.load(), kSearchWaitMs);
    QVERIFY(!probe->onWindowThread.load());
    bool timerFired = false;
    QTimer::singleShot(0, this, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired); // the window's events go on during the search
    QVERIFY(!probe->returned.load());
    QTest::mouseClick(Cells(mBoard)->cell(27), Qt::LeftButton);
    QVERIFY(probe->sawCancel.load());
    QCoreApplication::processEvents();
    QCOMPARE(found, 0);
    for (int index = 1; index <= 64; ++index)
        QVERIFY(!Cells(mBoard)->cell(index)->hintMarked());

    // Again, and the window goes while the search runs.
    probe->running = false;
    probe->sawCancel = false;
    probe->returned = false;
    item("Menu_File_Hint")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->running.load(), kSearchWaitMs);
    mFixture->window.reset();
    mBoard = nullptr;
    QVERIFY(probe->sawCancel.load());
    QVERIFY(probe->returned.load());
}

QTEST_MAIN(TestBoardHelp)
#include "test_board_help.moc"
