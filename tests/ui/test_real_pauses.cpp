// SPDX-License-Identifier: MIT
// The real half-second pauses and frame times, seen on the screen's paints: each pause is there,
// at least as long as it should be. How close to it they come is a figure of bench_pauses.
#include "opening_pauses.h"
#include "program_exit.h"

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

    const OpeningPauses pauses = TimeComputerOpening(board);
    QVERIFY2(pauses.seen, "no computer stone with nine frames of a turned one");
    QVERIFY2(pauses.beforeMove >= 0.5, qPrintable(QString::number(pauses.beforeMove)));
    // The reversal's own first frame wait comes on top of the half second.
    QVERIFY2(pauses.beforeReversal >= 0.5 + kFrameSeconds,
        qPrintable(QString::number(pauses.beforeReversal)));
    for (const double gap : pauses.frameGaps)
        QVERIFY2(gap >= kFrameSeconds, qPrintable(QString::number(gap)));
    QCOMPARE(board.cursor().shape(), Qt::ArrowCursor);
    SetExitHook({});
}

QTEST_MAIN(TestRealPauses)
#include "test_real_pauses.moc"
