// SPDX-License-Identifier: MIT
// The real pauses of a move let the window live: events queued before the computer's opening
// move run before its stone is drawn, the link reads a datagram that arrives then, and a Stop
// chosen in the pause ends the game there, with no stone of the computer's.
#include "board.h"
#include "board_widgets.h"
#include "program_exit.h"

#include <QAction>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

int Stones()
{
    int stones = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            stones += gintBoard[x][y] == 1 || gintBoard[x][y] == 2;
    return stones;
}

quint16 ReceivePort(frmBoard &board)
{
    auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
    if (!udpRecv)
        return 0;
    sockaddr_in6 bound {};
    socklen_t length = sizeof bound;
    ::getsockname(int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &length);
    return ntohs(bound.sin6_port); // sin_port and sin6_port share their place
}

} // namespace

class TestLivePauses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eventsRunBeforeTheComputersStone();
    void datagramOfThePauseIsReadInIt();
    void stopInThePauseEndsTheGameThere();

private:
    QAction *action(const char *name) { return mBoard->findChild<QAction *>(QLatin1String(name)); }
    std::unique_ptr<frmBoard> mBoard;
};

void TestLivePauses::init()
{
    SetExitHook([](int) {});
    mBoard = std::make_unique<frmBoard>(nullptr, LanPorts::anyFree());
    mBoard->show();
    QVERIFY(QTest::qWaitForWindowExposed(mBoard.get()));
    action("Menu_Setting_Player_Type2")->trigger(); // the computer opens
}

void TestLivePauses::cleanup()
{
    mBoard.reset();
    SetExitHook({});
}

void TestLivePauses::eventsRunBeforeTheComputersStone()
{
    // Queued now, run at the first event the program handles after Start: that is the pause
    // before the computer's move, while the board is locked and holds only the four stones.
    int stonesSeen = -1;
    bool busySeen = false;
    QTimer::singleShot(0, mBoard.get(), [&] {
        stonesSeen = Stones();
        busySeen = mBoard->controller().busy();
    });
    action("Menu_File_Start")->trigger();
    QCOMPARE(stonesSeen, 4);
    QVERIFY(busySeen);
    QCOMPARE(Stones(), 5); // then the computer moved: its stone, one turned
}

void TestLivePauses::datagramOfThePauseIsReadInIt()
{
    const quint16 port = ReceivePort(*mBoard);
    QVERIFY(port != 0);
    int stonesAtArrival = -1;
    connect(
        &mBoard->lan().link(), &UdpLink::datagramReceived, mBoard.get(), [&](const QByteArray &) {
            if (stonesAtArrival < 0)
                stonesAtArrival = Stones();
        });
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    // Nobody's message: dropped by the dispatcher, but read by the link all the same.
    QCOMPARE(peer.writeDatagram(
                 QByteArrayLiteral("RUNCHECK,nobody,nobody"), QHostAddress::LocalHost, port),
        qint64(22));
    action("Menu_File_Start")->trigger();
    QCOMPARE(stonesAtArrival, 4);
}

void TestLivePauses::stopInThePauseEndsTheGameThere()
{
    QTimer::singleShot(0, mBoard.get(), [this] { action("Menu_File_Stop")->trigger(); });
    action("Menu_File_Start")->trigger();
    QCOMPARE(Stones(), 4);
    QVERIFY(action("Menu_File_Start")->isEnabled());
    QVERIFY(!action("Menu_File_Stop")->isEnabled());
    QVERIFY(!mBoard->controller().busy());
    QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(StatusLabel(mBoard.get())->text(), QString());
}

QTEST_MAIN(TestLivePauses)
#include "test_live_pauses.moc"
