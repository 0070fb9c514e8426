// SPDX-License-Identifier: MIT
// A discovery over 1,000 names, nearly all of them unresolvable, from the real board window:
// every computer that can be reached is asked and listed, and the window never stops answering
// for long. ctest runs it in a network namespace of its own (tests/lan/run-in-netns), where the
// name server is 127.0.0.1 and nothing leaves the machine.
#include "frm_board.h"
#include "frm_challenge.h"
#include "loop_probe.h"
#include "peer_session.h"
#include "peer_windows_qt.h"
#include "program_exit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr int kNames = 1000;

#if defined(__SANITIZE_ADDRESS__)
// ASan and UBSan make every call of the window code several times slower; the 50 ms bar is for
// the build that ships, this one only catches a hold that grows with the number of names.
constexpr qint64 kMaxGapMs = 100;
#else
constexpr qint64 kMaxGapMs = 50;
#endif

// The file: names that resolve without a name server (hosts file, numeric addresses), spread
// from the first line to the last, between unresolvable ones.
QByteArray CompnameLines(std::set<QString> &resolvable)
{
    QByteArray bytes;
    for (int line = 0; line < kNames; ++line) {
        QString name = QStringLiteral("nohost-%1.invalid").arg(line);
        if (line == 0)
            name = QStringLiteral("localhost");
        else if (line == kNames - 1)
            name = QStringLiteral("LOCALHOST");
        else if (line % 100 == 50)
            name = QStringLiteral("127.0.0.%1").arg(line / 100 + 2);
        if (!name.startsWith(QStringLiteral("nohost")))
            resolvable.insert(name);
        bytes += name.toUtf8() + "\r\n";
    }
    return bytes;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A copy of the game on every 127.x address: answers RUNCHECK with RUNNING from the address
// of its name, as the dispatcher of a running copy does. It listens on IPv4 only.
class RunningCopies final : public QObject
{
public:
    RunningCopies(quint16 port, quint16 boardPort) : mBoardPort(boardPort)
    {
        mSocket.bind(QHostAddress::AnyIPv4, port);
        connect(&mSocket, &QUdpSocket::readyRead, this, [this] {
            while (mSocket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = mSocket.receiveDatagram();
                const QStringList fields = QString::fromUtf8(datagram.data()).split(u',');
                if (fields.size() != 3 || fields[0] != QStringLiteral("RUNCHECK"))
                    continue;
                asked.insert(fields[1]);
                const QString reply = QStringLiteral("RUNNING,%1,%2").arg(fields[2], fields[1]);
                replier(fields[1]).writeDatagram(
                    reply.toUtf8(), QHostAddress::LocalHost, mBoardPort);
            }
        });
    }
    bool isBound() const { return mSocket.state() == QAbstractSocket::BoundState; }

    std::set<QString> asked;

private:
    // A socket on the address of `name`: a numeric one, else 127.0.0.1.
    QUdpSocket &replier(const QString &name)
    {
        QHostAddress address(name);
        if (address.isNull())
            address = QHostAddress::LocalHost;
        std::unique_ptr<QUdpSocket> &socket = mRepliers[address.toString()];
        if (!socket) {
            socket = std::make_unique<QUdpSocket>();
            socket->bind(address, 0);
        }
        return *socket;
    }

    QUdpSocket mSocket;
    std::map<QString, std::unique_ptr<QUdpSocket>> mRepliers;
    quint16 mBoardPort;
};

quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

class TestDiscoveryLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manyUnresolvableNames_data();
    void manyUnresolvableNames();

private:
    QTemporaryDir mConfig;
};

void TestDiscoveryLoad::initTestCase()
{
    SetExitHook([](int) {});
    QVERIFY(mConfig.isValid());
    // Compname.DAT is read from ~/.config/tekkoro when the program's folder has none.
    QVERIFY(QDir(mConfig.path()).mkpath(QStringLiteral("tekkoro")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mConfig.path()));
    QVERIFY2(
        !QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Compname.DAT")),
        "a Compname.DAT beside the test program would be read instead");
}

void TestDiscoveryLoad::manyUnresolvableNames_data()
{
    QTest::addColumn<bool>("silentNameServer");
    QTest::addColumn<int>("watchMs");

    // Nothing on port 53: every lookup fails at once, so the whole file is worked through.
    QTest::newRow("name server refuses") << false << 0;
    // A name server that never answers: each lookup waits for the resolver's timeout.
    QTest::newRow("name server silent") << true << 3000;
}

void TestDiscoveryLoad::manyUnresolvableNames()
{
    QFETCH(bool, silentNameServer);
    QFETCH(int, watchMs);

    QUdpSocket silent;
    if (silentNameServer)
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));

    const QString file = mConfig.path() + QStringLiteral("/tekkoro/Compname.DAT");
    QVERIFY(WriteFile(file, QByteArray()));
    const quint16 peerPort = FreePort();
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peerPort;
    frmBoard board(nullptr, ports);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    gstrCompName = "tekkoro-self";
    auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
    QVERIFY(udpRecv);
    sockaddr_in6 bound {};
    socklen_t boundLength = sizeof bound;
    QCOMPARE(
        ::getsockname(int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &boundLength),
        0);
    // sin_port and sin6_port share their place.
    RunningCopies copies(peerPort, ntohs(bound.sin6_port));
    QVERIFY(copies.isBound());

    // The window opened on an empty file, so that its first showing is not measured.
    board.Menu_File_Challenge_Click();
    frmChallenge *window = board.lan().windows().challengeWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::qWait(50);
    QCOMPARE(window->lstRunCompList->count(), 0);

    std::set<QString> resolvable;
    QVERIFY(WriteFile(file, CompnameLines(resolvable)));
    LoopProbe probe;
    QElapsedTimer run;
    qint64 runMs = -1;
    QTimer::singleShot(20, window, [&] {
        run.start();
        window->cmdListUpdate->click();
        runMs = run.elapsed();
    });
    QTRY_VERIFY(runMs >= 0);

    if (silentNameServer) {
        QTest::qWait(watchMs);
        std::printf("%s: %d computers listed after %d ms\n", QTest::currentDataTag(),
            window->lstRunCompList->count(), watchMs);
        // The server goes away: the names still waiting now fail at once.
        silent.close();
    }
    // Every computer that can be reached is asked and listed, the last line's too.
    QTRY_COMPARE_WITH_TIMEOUT(window->lstRunCompList->count(), int(resolvable.size()), 30000);
    QTest::qWait(200);
    QCOMPARE(copies.asked, resolvable);
    QCOMPARE(window->lstRunCompList->count(), int(resolvable.size()));
    std::printf("%s: discovery run %lld ms, longest event-loop hold %lld ms over %lld ms "
                "(bound %lld ms)\n",
        QTest::currentDataTag(), static_cast<long long>(runMs),
        static_cast<long long>(probe.longestMs), static_cast<long long>(run.elapsed()),
        static_cast<long long>(kMaxGapMs));
    QVERIFY2(probe.longestMs <= kMaxGapMs,
        qPrintable(QStringLiteral("the event loop was held for %1 ms").arg(probe.longestMs)));
    gstrCompName.clear();
}

int main(int argc, char *argv[])
{
    // Without a namespace of its own the lookups would reach the real name server.
    if (!qEnvironmentVariableIsSet("TEKKORO_NETNS")) {
        std::printf("SKIP: needs a network namespace (run by ctest as root)\n");
        return 77;
    }
    QApplication app(argc, argv);
    TestDiscoveryLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_discovery_load.moc"
