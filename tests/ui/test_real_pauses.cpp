// SPDX-License-Identifier: MIT
// The real half-second pauses and frame times, seen on the screen's paints: each pause is there,
// at least as long as it should be. How close to it they come is a figure of bench_pauses.
#include "board_cells.h"
#include "frm_board.h"
#include "program_exit.h"

#include <QAction>
#include <QElapsedTimer>
#include <QtTest>

class TestRealPauses : public QObject
{
    Q_OBJECT

private slots:
    void computerOpeningKeepsItsPauses();
};

void TestRealPauses::computerOpeningKeepsItsPauses()
{
    SetExitHook([](int) {});
    frmBoard board(nullptr, LanPorts::anyFree());
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    struct Paint
    {
        int index;
        StonePicture picture;
        qint64 ns;
    };
    std::vector<Paint> paints;
    QElapsedTimer clock;
    for (int index = 1; index <= 64; ++index) {
        BoardCell *cell = board.cells()->cell(index);
        connect(cell, &BoardCell::painted, this, [&paints, &clock, index](StonePicture p) {
            paints.push_back({index, p, clock.nsecsElapsed()});
        });
    }
    board.findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type2"))->trigger();
    paints.clear();
    clock.start();
    board.findChild<QAction *>(QStringLiteral("Menu_File_Start"))->trigger();

    // The computer's red stone on an empty square, then the frames of the stone it turns.
    auto stone = std::find_if(paints.begin(), paints.end(), [](const Paint &p) {
        return p.picture == StonePicture::MarkRed && p.index != 29 && p.index != 36;
    });
    QVERIFY(stone != paints.end());
    std::vector<qint64> frames;
    int turned = 0;
    for (auto p = stone; p != paints.end(); ++p) {
        if (p->picture >= StonePicture::Frame1 && p->picture <= StonePicture::Frame9
            && (turned == 0 || p->index == turned)) {
            turned = p->index;
            frames.push_back(p->ns);
        }
    }
    QCOMPARE(frames.size(), std::size_t(9));
    const double pauseBeforeMove = stone->ns / 1e9;
    const double pauseBeforeReversal = (frames.front() - stone->ns) / 1e9;
    QVERIFY2(pauseBeforeMove >= 0.5, qPrintable(QString::number(pauseBeforeMove)));
    // The reversal's own first frame wait comes on top of the half second.
    QVERIFY2(pauseBeforeReversal >= 0.5 + kFrameSeconds,
        qPrintable(QString::number(pauseBeforeReversal)));
    for (std::size_t i = 1; i < frames.size(); ++i)
        QVERIFY2((frames[i] - frames[i - 1]) / 1e9 >= kFrameSeconds,
            qPrintable(QString::number((frames[i] - frames[i - 1]) / 1e9)));
    QCOMPARE(board.cursor().shape(), Qt::ArrowCursor);
    SetExitHook({});
}

QTEST_MAIN(TestRealPauses)
#include "test_real_pauses.moc"
