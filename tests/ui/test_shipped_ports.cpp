// SPDX-License-Identifier: MIT
// The board window as it ships, with the LAN ports it is built with, in a network namespace of
// its own: its datagrams leave UDP 1001 for UDP 1002 of the peer, and a peer's reply is taken
// only from UDP 1001. No peer on this one host can bind those ports beside the window, so the
// peer is a raw socket that reads every UDP datagram and writes its own headers (root).
#include "board.h"
#include "frm_board.h"
#include "message_box_watcher.h"
#include "peer_session.h"
#include "program_exit.h"
#include "recording_clock.h"

#include <QLabel>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every UDP datagram over IPv4 that reaches this namespace, and datagrams from any port.
class RawPeer final : public QObject
{
public:
    struct Datagram
    {
        quint16 from;
        quint16 to;
        QByteArray payload;
    };

    RawPeer() : mFd(::socket(AF_INET, SOCK_RAW, IPPROTO_UDP))
    {
        if (mFd < 0)
            return;
        mNotifier = std::make_unique<QSocketNotifier>(mFd, QSocketNotifier::Read);
        connect(mNotifier.get(), &QSocketNotifier::activated, this, &RawPeer::read);
    }
    ~RawPeer() override
    {
        mNotifier.reset();
        if (mFd >= 0)
            ::close(mFd);
    }
    bool isOpen() const { return mFd >= 0; }

    // From 127.0.0.1 `from` to 127.0.0.1 `to`; no checksum, which IPv4 allows.
    bool send(quint16 from, quint16 to, const QByteArray &payload) const
    {
        QByteArray packet(sizeof(udphdr), '\0');
        udphdr header {};
        header.source = htons(from);
        header.dest = htons(to);
        header.len = htons(quint16(sizeof header + payload.size()));
        std::memcpy(packet.data(), &header, sizeof header);
        packet += payload;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(mFd, packet.constData(), size_t(packet.size()), 0,
                   reinterpret_cast<const sockaddr *>(&address), sizeof address)
            == packet.size();
    }

    // Those whose text starts with `command` and a comma.
    std::vector<Datagram> seen(const char *command) const
    {
        std::vector<Datagram> found;
        for (const Datagram &d : mSeen)
            if (d.payload.startsWith(QByteArray(command) + ','))
                found.push_back(d);
        return found;
    }

private:
    void read()
    {
        char buffer[2048];
        const ssize_t length = ::recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (length < ssize_t(sizeof(iphdr)))
            return;
        iphdr ip {};
        std::memcpy(&ip, buffer, sizeof ip);
        const size_t start = size_t(ip.ihl) * 4;
        if (size_t(length) < start + sizeof(udphdr))
            return;
        udphdr udp {};
        std::memcpy(&udp, buffer + start, sizeof udp);
        mSeen.push_back({ntohs(udp.source), ntohs(udp.dest),
            QByteArray(
                buffer + start + sizeof udp, qsizetype(size_t(length) - start - sizeof udp))});
    }

    int mFd;
    std::unique_ptr<QSocketNotifier> mNotifier;
    std::vector<Datagram> mSeen;
};

} // namespace

class TestShippedPorts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void challengeAndReplyOnTheShippedPorts_data();
    void challengeAndReplyOnTheShippedPorts();

private:
    std::unique_ptr<frmBoard> mBoard;
};

void TestShippedPorts::init()
{
    SetExitHook([](int) {});
}

void TestShippedPorts::cleanup()
{
    mBoard.reset();
    SetExitHook({});
}

void TestShippedPorts::challengeAndReplyOnTheShippedPorts_data()
{
    QTest::addColumn<quint16>("firstReplyFrom");
    QTest::newRow("only from the peer's sending port") << quint16(0);
    QTest::newRow("first from its receiving port") << quint16(1002);
    QTest::newRow("first from another port") << quint16(1003);
}

void TestShippedPorts::challengeAndReplyOnTheShippedPorts()
{
    QFETCH(quint16, firstReplyFrom);
    RawPeer peer;
    QVERIFY2(peer.isOpen(), "no raw socket");
    MessageBoxWatcher watcher;
    mBoard = std::make_unique<frmBoard>();
    mBoard->show();
    QVERIFY(QTest::qWaitForWindowExposed(mBoard.get()));
    gstrCompName = "tekkoro-self";

    // The peer, named by its address so that no hosts file is read.
    mBoard->lan().session().sendChallenger("127.0.0.1", "x");
    QTRY_COMPARE(peer.seen("CHALLENGER").size(), std::size_t(1));
    const RawPeer::Datagram challenge = peer.seen("CHALLENGER").front();
    QCOMPARE(challenge.from, quint16(1001));
    QCOMPARE(challenge.to, quint16(1002));
    QCOMPARE(challenge.payload, QByteArray("CHALLENGER,127.0.0.1,tekkoro-self,x"));

    // A reply from a port other than the peer's sending port is dropped: had it been taken, the
    // match would be played on its pattern 3, and the reply after it would find no challenge.
    if (firstReplyFrom != 0)
        QVERIFY(peer.send(firstReplyFrom, 1002, "RESPONSE,tekkoro-self,127.0.0.1,1,3,2,no"));
    // It accepts and takes the second side: this computer moves first.
    QVERIFY(peer.send(1001, 1002, "RESPONSE,tekkoro-self,127.0.0.1,1,1,2,ok"));
    QTRY_COMPARE(peer.seen("BATTLE").size(), std::size_t(1));
    const RawPeer::Datagram battle = peer.seen("BATTLE").front();
    QCOMPARE(battle.from, quint16(1001));
    QCOMPARE(battle.to, quint16(1002));
    QCOMPARE(battle.payload, QByteArray("BATTLE,127.0.0.1,tekkoro-self"));
    QLabel *status = mBoard->statusBar()->findChild<QLabel *>();
    QVERIFY(status);
    QTRY_COMPARE(status->text(), QStringLiteral("先手(赤)の番です．"));
    int walls = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            walls += gintBoard[x][y] == kWall;
    QCOMPARE(walls, 0);
    QVERIFY(watcher.seen.empty());
}

int main(int argc, char *argv[])
{
    // The shipped ports are privileged and the machine's own: only in a namespace, as root.
    if (!qEnvironmentVariableIsSet("TEKKORO_NETNS") || ::geteuid() != 0) {
        std::printf("SKIP: needs a network namespace and root (run by ctest as root)\n");
        return 77;
    }
    QApplication app(argc, argv);
    TestShippedPorts test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shipped_ports.moc"
