// SPDX-License-Identifier: MIT
// The datagram link on real loopback sockets. ctest runs this inside a network namespace of its
// own (see run-in-netns), where only loopback exists and the name server is 127.0.0.1.
#include "udp_link.h"

#include "game_controller.h"
#include "lan_harness.h"
#include "peer_session.h"
#include "witness_lookup.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Ports the system has just handed out as free.
std::vector<quint16> FreePorts(int count)
{
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QUdpSocket>();
        socket->bind(QHostAddress::LocalHost, 0);
        ports.push_back(socket->localPort());
        sockets.push_back(std::move(socket));
    }
    return ports;
}

bool InOwnNamespace()
{
    return qEnvironmentVariableIsSet("TEKKORO_NETNS");
}

QString TextAt(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).toString();
}

// An address as the system hands it over, from its text form.
sockaddr_storage SocketAddress(const char *text, std::uint32_t scope = 0)
{
    sockaddr_storage storage {};
    sockaddr_in ipv4 {};
    sockaddr_in6 ipv6 {};
    if (::inet_pton(AF_INET, text, &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(1002);
        std::memcpy(&storage, &ipv4, sizeof ipv4);
    } else if (::inet_pton(AF_INET6, text, &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(1002);
        ipv6.sin6_scope_id = scope;
        std::memcpy(&storage, &ipv6, sizeof ipv6);
    }
    return storage;
}

} // namespace

class TestUdpLink : public QObject
{
    Q_OBJECT

    // Two links that talk to each other's receiving port.
    struct Pair
    {
        explicit Pair(UdpLink::BindAddress address = UdpLink::BindAddress::LocalHost)
        {
            const std::vector<quint16> p = FreePorts(4);
            a = std::make_unique<UdpLink>(nullptr, p[0], p[1], p[2], address);
            b = std::make_unique<UdpLink>(nullptr, p[2], p[3], p[0], address);
            receivePortB = p[2];
        }
        std::unique_ptr<UdpLink> a;
        std::unique_ptr<UdpLink> b;
        quint16 receivePortB = 0;
    };

private slots:
    void twoLinksTalk()
    {
        Pair pair;
        QVERIFY(pair.a->isBound());
        QVERIFY(pair.b->isBound());
        QVERIFY(pair.a->bindFailureText().isEmpty());
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        pair.a->send("localhost", "RUNCHECK,BRAVO,ALPHA");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("RUNCHECK,BRAVO,ALPHA"));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(pair.a->cameFrom("localhost", "127.0.0.1"));
        QVERIFY(!pair.a->cameFrom("localhost", "127.0.0.2"));
        QVERIFY(!pair.a->cameFrom("LOCALHOST", "127.0.0.1"));
        QVERIFY2(!pair.b->cameFrom("localhost", "127.0.0.1"), "b never sent to it");
    }

    void japaneseTextTravelsInTheLocaleCharset()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        const std::string text = "CHALLENGER,BRAVO,ALPHA,よろしく\r\nお願いします";
        pair.a->send("localhost", text);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QString::fromStdString(text));
    }

    void cp932DatagramIsDecoded()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        QUdpSocket raw;
        raw.writeDatagram(QByteArray("CHALLENGER,B,A,\x82\xb1\x82\xf1"), QHostAddress::LocalHost,
            pair.receivePortB);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("CHALLENGER,B,A,こん"));
    }

    void messagesToOneNameKeepTheirOrder()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        const int count = UdpLink::kMaxQueuedPerName;
        for (int i = 0; i < count; ++i) {
            pair.a->send("localhost", "PUT,B,A," + std::to_string(i));
            pair.a->send("127.0.0.1", "other " + std::to_string(i));
        }
        QTRY_COMPARE(received.count(), 2 * count);
        int next = 0;
        for (int i = 0; i < received.count(); ++i) {
            const QString text = TextAt(received, i);
            if (text.startsWith(QStringLiteral("PUT")))
                QCOMPARE(text, QStringLiteral("PUT,B,A,%1").arg(next++));
        }
        QCOMPARE(next, count);
    }

    void datagramIsReadWhole()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        const std::string big = "CHALLENGER,B,A," + std::string(20000, 'x');
        pair.a->send("localhost", big);
        pair.a->send("localhost", "");
        pair.a->send("localhost", "PUT,B,A,1");
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(TextAt(received, 0).size(), qsizetype(big.size()));
        QCOMPARE(TextAt(received, 1), QString());
        QCOMPARE(TextAt(received, 2), QStringLiteral("PUT,B,A,1"));
    }

    void dualStackSocketWritesIPv4Plainly()
    {
        if (!QHostAddress(QHostAddress::LocalHostIPv6).isLoopback()
            || QNetworkInterface::allAddresses().indexOf(QHostAddress::LocalHostIPv6) < 0)
            QSKIP("no IPv6 loopback here");
        Pair pair(UdpLink::BindAddress::Any);
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        pair.a->send("127.0.0.1", "over IPv4");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(pair.a->cameFrom("127.0.0.1", "127.0.0.1"));
        pair.a->send("::1", "over IPv6");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(1).toString(), QStringLiteral("::1"));
        QVERIFY(pair.a->cameFrom("::1", "::1"));
    }

    void addressTextIsNormalised_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<uint>("scope");
        QTest::addColumn<QString>("text");
        QTest::newRow("IPv4") << QStringLiteral("192.168.1.5") << 0u
                              << QStringLiteral("192.168.1.5");
        QTest::newRow("IPv4 mapped into IPv6")
            << QStringLiteral("::ffff:192.168.1.5") << 0u << QStringLiteral("192.168.1.5");
        QTest::newRow("scope left off")
            << QStringLiteral("fe80::1") << 1u << QStringLiteral("fe80::1");
        QTest::newRow("IPv6") << QStringLiteral("2001:db8::5") << 0u
                              << QStringLiteral("2001:db8::5");
        QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << 0u << QStringLiteral("::1");
    }

    void addressTextIsNormalised()
    {
        QFETCH(QString, address);
        QFETCH(uint, scope);
        QFETCH(QString, text);
        QCOMPARE(UdpLink::addressText(SocketAddress(address.toLatin1().constData(), scope)), text);
        // The same text Qt's own form gives, so both sides of a match agree.
        QCOMPARE(text, QHostAddress(address).toString().remove(QStringLiteral("::ffff:")));
    }

    void addressTextOfAnotherFamilyIsEmpty()
    {
        sockaddr_storage local {};
        local.ss_family = AF_UNIX;
        QCOMPARE(UdpLink::addressText(local), QString());
    }

    void unresolvableNameIsDroppedAtOnce()
    {
        if (!InOwnNamespace())
            QSKIP("would ask the real name server");
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        pair.a->send("tekkoro-no-such-host", "lost");
        pair.a->send("", "lost too");
        pair.a->send("localhost", "after");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("after"));
        QTest::qWait(100);
        QCOMPARE(received.count(), 1);
        QVERIFY(!pair.a->cameFrom("tekkoro-no-such-host", "127.0.0.1"));
    }

    void namesBeyondTheLookupLimitWaitTheirTurn()
    {
        if (!InOwnNamespace())
            QSKIP("would ask the real name server");
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        // Far more unknown names than lookups may run at once, then two that resolve.
        for (int i = 0; i < 3 * UdpLink::kMaxLookups; ++i)
            pair.a->send("tekkoro-no-such-host-" + std::to_string(i), "lost");
        pair.a->send("localhost", "first");
        pair.a->send("127.0.0.1", "second");
        pair.a->send("localhost", "third");
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 20000);
        QStringList texts;
        for (int i = 0; i < received.count(); ++i)
            texts.append(TextAt(received, i));
        texts.sort();
        QCOMPARE(texts,
            (QStringList {
                QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        QVERIFY(pair.a->cameFrom("localhost", "127.0.0.1"));
    }

    void longRunOfNamesWithoutAnAddressFormWaitsOnTheEventLoop()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // Slow names take every lookup; behind them wait many names that fail at once (no
        // IDNA form: a label far over 63 letters). When the slow ones end, those failures must
        // not pile up on the stack, one inside the next.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        for (int i = 0; i < UdpLink::kMaxLookups; ++i)
            pair.a->send("tekkoro-slow-" + std::to_string(i), "slow");
        const std::string tooLong = QString(100, QChar(0xE4)).toStdString();
        for (int i = 0; i < 30000; ++i)
            pair.a->send(tooLong + std::to_string(i), "none");
        pair.a->send("localhost", "after them");
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 30000);
        QCOMPARE(TextAt(received, 0), QStringLiteral("after them"));
    }

    void slowNameHoldsUpOnlyItself()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // A name server that never answers: lookups wait for the resolver's timeout (5 s).
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        QElapsedTimer timer;
        timer.start();
        {
            const WitnessLookup witness("tekkoro-slow-host");
            pair.a->send("tekkoro-slow-host", "waits");
            pair.a->send("localhost", "goes");
            QVERIFY2(!witness.returned(), "sending waited for the lookup");
            QTRY_COMPARE(received.count(), 1);
            QVERIFY2(!witness.returned(), "the slow lookup held up another name");
        }
        // The lookup really was slow, and its datagram is dropped when it fails.
        QVERIFY(timer.elapsed() >= 1500);
        QTest::qWait(300);
        QCOMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("goes"));
    }

    void linkGoneBeforeItsLookupEnds()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // The lookup's answer comes after the link is destroyed: it must be dropped, not run.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        const std::vector<quint16> ports = FreePorts(2);
        auto link = std::make_unique<UdpLink>(
            nullptr, ports[0], ports[1], 9, UdpLink::BindAddress::LocalHost);
        QVERIFY(link->isBound());
        link->send("tekkoro-slow-host", "never sent");
        bool done = false;
        QHostInfo::lookupHost(
            QStringLiteral("tekkoro-slow-host"), this, [&](const QHostInfo &) { done = true; });
        link.reset();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // Time for the link's own lookup, started first, to end and post its answer.
        QTest::qWait(300);
    }

    void portInUseIsReported()
    {
        Pair pair;
        const std::vector<quint16> spare = FreePorts(1);
        UdpLink third(nullptr, pair.receivePortB, spare[0]);
        QVERIFY(!third.isBound());
        const QString text = third.bindFailureText();
        QVERIFY(text.contains(QString::number(pair.receivePortB)));
        QVERIFY(text.contains(QStringLiteral("ほかのプログラムが使っています")));
        QVERIFY(!text.contains(QString::number(spare[0])));
        QVERIFY(text.contains(QStringLiteral("このコンピュータでの対戦はできます")));
        // The link that kept its port still receives; the broken one sends nothing.
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        third.send("localhost", "from the third");
        pair.a->send("localhost", "from a");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("from a"));
    }

    void bindFailureTexts()
    {
        using Error = UdpLink::BindError;
        QCOMPARE(UdpLink::bindFailureLine(1002, Error::AddressInUse),
            QStringLiteral("UDP ポート 1002 はほかのプログラムが使っています．"));
        QVERIFY(UdpLink::bindFailureLine(1001, Error::NoPermission)
                    .contains(QStringLiteral("cap_net_bind_service")));
        QCOMPARE(UdpLink::bindFailureLine(1001, Error::Other),
            QStringLiteral("UDP ポート 1001 を開けませんでした．"));
        // What the system reports, sorted into the three reasons.
        QCOMPARE(UdpLink::bindErrorOf(EADDRINUSE), Error::AddressInUse);
        QCOMPARE(UdpLink::bindErrorOf(EACCES), Error::NoPermission);
        QCOMPARE(UdpLink::bindErrorOf(EPERM), Error::NoPermission);
        QCOMPARE(UdpLink::bindErrorOf(EMFILE), Error::Other);
        QCOMPARE(UdpLink::bindErrorOf(EADDRNOTAVAIL), Error::Other);
    }

    void sessionAnswersThroughTheLink()
    {
        // The receiving side as the program wires it: link -> dispatcher -> link.
        Pair pair;
        Log log;
        RecordingView view(log);
        GameController controller(view);
        FakeWindows windows;
        PeerSession session(*pair.b, windows, controller);
        ConnectLinkToSession(*pair.b, session);
        gstrCompName = "localhost";
        QSignalSpy answers(pair.a.get(), &UdpLink::datagramReceived);
        pair.a->send("localhost", "RUNCHECK,localhost,127.0.0.1");
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(TextAt(answers, 0), QStringLiteral("RUNNING,127.0.0.1,localhost"));
        // A forged BATTLE: the address is right but nothing was accepted.
        pair.a->send("localhost", "BATTLE,localhost,127.0.0.1");
        QTest::qWait(100);
        QCOMPARE(controller.playerType(), std::int16_t {0});
        // Accepted: the BATTLE from the address 127.0.0.1 resolved to starts the match.
        session.sendResponse("127.0.0.1", 1, 2, 1, "");
        pair.a->send("localhost", "BATTLE,localhost,127.0.0.1");
        QTRY_COMPARE(controller.playerType(), std::int16_t {4});
        QCOMPARE(session.matchCompName(), std::string("127.0.0.1"));
        gstrCompName.clear();
    }
};

QTEST_GUILESS_MAIN(TestUdpLink)
#include "test_udp_link.moc"
