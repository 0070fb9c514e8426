// SPDX-License-Identifier: MIT
// The datagram link on real loopback sockets. ctest runs this inside a network namespace of its
// own (see run-in-netns), where only loopback exists and the name server is 127.0.0.1.
#include "udp_link.h"

#include "board.h"
#include "cls_player.h"
#include "game_controller.h"
#include "lan_harness.h"
#include "lan_play.h"
#include "peer_message.h"
#include "peer_session.h"
#include "peer_text.h"
#include "wait_time.h"
#include "witness_lookup.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Ports the system has just handed out as free.
std::vector<quint16> FreePorts(int count)
{
    // The sockets stay in this vector until the function returns, so the system cannot hand out
    // the same port twice within one call. They close on return, which leaves the ports free for
    // the caller to bind.
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QUdpSocket>();
        // Port 0 asks the system to pick a free port. The number is known only after the bind, so
        // localPort() has to come second.
        socket->bind(QHostAddress::LocalHost, 0);
        ports.push_back(socket->localPort());
        sockets.push_back(std::move(socket));
    }
    return ports;
}

// Tells whether the program runs in a network namespace made for it. Being set is enough: the
// variable's value is not looked at. Tests that bind port 53, alter loopback or ask a name server
// skip themselves when this is false.
bool InOwnNamespace()
{
    return qEnvironmentVariableIsSet("TEKKORO_NETNS");
}

// Reads the payload of the i-th recorded datagramReceived signal. Argument 0 is the raw bytes,
// which are decoded here as the program would. Argument 1 is the sender's address as text and
// argument 2 its port. The caller must have seen more than i signals, since at() does not allow an
// index past the end.
QString TextAt(const QSignalSpy &spy, int i)
{
    return DecodePeerText(spy.at(i).at(0).toByteArray());
}

// An address as the system hands it over, from its text form.
sockaddr_storage SocketAddress(const char *text, std::uint32_t scope = 0)
{
    // Zeroed first, so text that is neither IPv4 nor IPv6 comes back with address family 0 and not
    // with stray bytes. The filled address is copied in with memcpy, as sockaddr_storage has room
    // for either kind.
    sockaddr_storage storage {};
    sockaddr_in ipv4 {};
    sockaddr_in6 ipv6 {};
    if (::inet_pton(AF_INET, text, &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
        // A filler port. Links given addresses made here still deliver to the peer port of their
        // own constructor, as the tests with FixedNames show by listening on ports[2].
        ipv4.sin_port = htons(1002);
        std::memcpy(&storage, &ipv4, sizeof ipv4);
    } else if (::inet_pton(AF_INET6, text, &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(1002);
        // The scope names the network interface of a link-local address such as fe80::1. IPv4 has
        // no such field, so `scope` has no effect in the branch above.
        ipv6.sin6_scope_id = scope;
        std::memcpy(&storage, &ipv6, sizeof ipv6);
    }
    return storage;
}

bool HasIPv6Loopback()
{
    // Looks at the addresses the interfaces have now, since IPv6 may be compiled in and yet
    // switched off. indexOf gives -1 when ::1 is not among them.
    return QNetworkInterface::allAddresses().indexOf(QHostAddress::LocalHostIPv6) >= 0;
}

// Names resolved from a table, as a hosts file would, whatever the machine's own says.
UdpLink::Resolver FixedNames(std::map<std::string, QStringList> names)
{
    // The table is moved into the returned function, which then owns it and can outlive this call.
    // A name missing from the table gives an empty list, which stands for a failed lookup.
    // Addresses keep the order of the table, and tests rely on that to put an IPv6 or a group
    // address first.
    return [names = std::move(names)](const std::string &host) {
        UdpLink::Addresses addresses;
        const auto it = names.find(host);
        if (it != names.end())
            for (const QString &address : it->second)
                addresses.push_back(SocketAddress(address.toLatin1().constData()));
        return addresses;
    };
}

// Counts the lookups that have returned, per name, around the resolver the link is given: a
// test waits for a lookup to end, not for time to pass. Shared, so that it outlives the link.
struct LookupsEnded
{
    std::mutex mutex;
    std::map<std::string, int> counts;

    static UdpLink::Resolver watching(
        const std::shared_ptr<LookupsEnded> &ended, UdpLink::Resolver base = UdpLink::SystemResolve)
    {
        return [ended, base](const std::string &host) {
            UdpLink::Addresses addresses = base(host);
            const std::lock_guard lock(ended->mutex);
            ++ended->counts[host];
            return addresses;
        };
    }
    int of(const std::string &host)
    {
        const std::lock_guard lock(mutex);
        return counts[host];
    }
};

// The address texts of a name, sorted.
QStringList Texts(const UdpLink::Addresses &addresses)
{
    QStringList texts;
    for (const sockaddr_storage &address : addresses)
        texts.append(UdpLink::addressText(address));
    texts.sort();
    return texts;
}

// Sends `payload` in an IPv6 datagram from a source of the test's choosing (a raw socket, as
// root), from port `fromPort` to ::1 port `toPort`.
bool SendIPv6From(const char *source, quint16 fromPort, quint16 toPort, const QByteArray &payload)
{
    // Builds the IPv6 and UDP headers by hand, because an ordinary socket cannot send from an
    // address the machine does not own. Returns false if the source is not an IPv6 address, if no
    // raw socket can be opened, as without root, or if the packet was not sent in full.
    in6_addr from {};
    in6_addr to = in6addr_loopback;
    if (::inet_pton(AF_INET6, source, &from) != 1)
        return false;
    // The UDP length counts its own 8-byte header. For the payload "PUT,self,opp,27" of 15 bytes
    // it is 23, and the packet with its 40-byte IPv6 header is 63 bytes.
    const auto udpLength = std::uint16_t(8 + payload.size());
    QByteArray packet(40 + udpLength, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(packet.data());
    // The high four bits hold the version. The low four bits and the next three bytes are traffic
    // class and flow label, left at zero.
    bytes[0] = 0x60; // version 6
    bytes[4] = std::uint8_t(udpLength >> 8);
    bytes[5] = std::uint8_t(udpLength);
    bytes[6] = IPPROTO_UDP;
    bytes[7] = 64; // hop limit
    // The source address takes bytes 8 to 23 and the destination bytes 24 to 39. The checksum loop
    // below depends on the two lying next to each other.
    std::memcpy(bytes + 8, &from, 16);
    std::memcpy(bytes + 24, &to, 16);
    unsigned char *udp = bytes + 40;
    // Ports and length are in the machine's own byte order here, and the loop writes them high
    // byte first, as the network expects. Port 1001, which is 0x03E9, becomes the bytes 03 and E9.
    const std::uint16_t header[] = {fromPort, toPort, udpLength};
    for (int i = 0; i < 3; ++i) {
        udp[2 * i] = std::uint8_t(header[i] >> 8);
        udp[2 * i + 1] = std::uint8_t(header[i]);
    }
    std::memcpy(udp + 8, payload.constData(), std::size_t(payload.size()));
    // The checksum over the pseudo-header (both addresses, length, next header) and the datagram.
    std::uint32_t sum = udpLength + IPPROTO_UDP;
    // Adds both addresses as sixteen 16-bit words, read straight from the IPv6 header built above.
    for (int i = 8; i < 40; i += 2)
        sum += std::uint32_t(bytes[i] << 8 | bytes[i + 1]);
    // The checksum field, bytes 6 and 7 of the UDP header, must still be zero while this runs, so
    // it is filled in afterwards. With an odd length the last byte counts as the high half of a
    // word whose low half is zero: of 23 bytes, byte 22 is paired with 0.
    for (int i = 0; i < udpLength; i += 2)
        sum += std::uint32_t(udp[i] << 8 | (i + 1 < udpLength ? udp[i + 1] : 0));
    // Folds the carries back into 16 bits. One pass may produce a new carry: 0x2FFFF gives 0xFFFF
    // + 2 = 0x10001, and the second pass gives 2.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    // The complement of the folded sum. UDP over IPv6 requires a checksum, and the receiving
    // system drops a datagram whose checksum is wrong without telling the sender, so a mistake
    // here would look like a lost packet.
    const auto checksum = std::uint16_t(~sum);
    udp[6] = std::uint8_t(checksum >> 8);
    udp[7] = std::uint8_t(checksum);
    // With IPPROTO_RAW the caller supplies the IPv6 header, which is what lets the source address
    // be chosen.
    const int fd = ::socket(AF_INET6, SOCK_RAW, IPPROTO_RAW);
    if (fd < 0)
        return false;
    // The port of the destination stays zero: the packet's own UDP header already says where it
    // goes, and this address serves just to route it.
    sockaddr_in6 destination {};
    destination.sin6_family = AF_INET6;
    destination.sin6_addr = to;
    const bool sent = ::sendto(fd, packet.constData(), std::size_t(packet.size()), 0,
                          reinterpret_cast<const sockaddr *>(&destination), sizeof destination)
        == packet.size();
    ::close(fd);
    return sent;
}

} // namespace

class TestUdpLink : public QObject
{
    Q_OBJECT

    // Two links that talk to each other's receiving port.
    struct Pair
    {
        // Crosses the ports so that two links can share one machine: a receives on p[0], sends
        // from p[1] and delivers to p[2], while b receives on p[2], sends from p[3] and delivers
        // to p[0]. Both use the same resolver, which by default is the system's.
        explicit Pair(UdpLink::BindAddress address = UdpLink::BindAddress::LocalHost,
            const UdpLink::Resolver &resolver = UdpLink::SystemResolve)
        {
            const std::vector<quint16> p = FreePorts(4);
            a = std::make_unique<UdpLink>(nullptr, p[0], p[1], p[2], address, resolver);
            b = std::make_unique<UdpLink>(nullptr, p[2], p[3], p[0], address, resolver);
            receivePortB = p[2];
            sendPortA = p[1];
        }
        std::unique_ptr<UdpLink> a;
        std::unique_ptr<UdpLink> b;
        // Where raw sockets aim when a test bypasses a and writes its own bytes to b.
        quint16 receivePortB = 0;
        // The port a's datagrams come from. Tests in which a plays the opponent hand it to the
        // LinkedSession built on b.
        quint16 sendPortA = 0;
    };

private slots:
    void twoLinksTalk()
    {
        Pair pair;
        QVERIFY(pair.a->isBound());
        QVERIFY(pair.b->isBound());
        QVERIFY(pair.a->bindFailures().isEmpty());
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        pair.a->send("localhost", "RUNCHECK,BRAVO,ALPHA", PeerTraffic::Query);
        // The name is looked up and the datagram read through the event loop, so the count is
        // polled and not read once.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("RUNCHECK,BRAVO,ALPHA"));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("127.0.0.1"));
        // cameFrom compares an address with those found for a name this link has sent to. The name
        // must be spelled as it was in send(), so "LOCALHOST" does not match here, and b knows no
        // address for "localhost" because it has sent nothing.
        QVERIFY(pair.a->cameFrom("localhost", "127.0.0.1"));
        QVERIFY(!pair.a->cameFrom("localhost", "127.0.0.2"));
        QVERIFY(!pair.a->cameFrom("LOCALHOST", "127.0.0.1"));
        QVERIFY2(!pair.b->cameFrom("localhost", "127.0.0.1"), "b never sent to it");
    }

    void japaneseTextTravelsInTheLocaleCharset()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        // The std::string is UTF-8, while the datagram carries the locale's bytes. Decoding at the
        // far end and comparing as QString checks both conversions, with a line break inside the
        // message.
        const std::string text = "CHALLENGER,BRAVO,ALPHA,よろしく\r\nお願いします";
        pair.a->send("localhost", text, PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QString::fromStdString(text));
    }

    void cp932DatagramIsDecoded()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        // A plain socket, so that the bytes reach b without passing through EncodePeerText. In
        // UTF-8 the byte 0x82 cannot start a character, so the text is read as CP932, where 82 B1
        // and 82 F1 are "こ" and "ん".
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
        // As many messages per name as the scheduler's queue limit, all sent before the event loop
        // runs again, so they can pile up behind the first lookup. None may be lost.
        const int count = int(LookupScheduler::kMaxQueuedPerName);
        for (int i = 0; i < count; ++i) {
            pair.a->send("localhost", "PUT,B,A," + std::to_string(i), PeerTraffic::Query);
            pair.a->send("127.0.0.1", "other " + std::to_string(i), PeerTraffic::Query);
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
        // The text is 15 + 20000 = 20015 bytes, far more than one Ethernet frame holds, and must
        // still arrive as one datagram. Since it is plain ASCII, the number of characters equals
        // the number of bytes.
        const std::string big = "CHALLENGER,B,A," + std::string(20000, 'x');
        pair.a->send("localhost", big, PeerTraffic::Query);
        // An empty datagram is still a datagram: it has to be reported with empty text, and
        // reading must go on to the one behind it.
        pair.a->send("localhost", "", PeerTraffic::Query);
        pair.a->send("localhost", "PUT,B,A,1", PeerTraffic::Query);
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
        pair.a->send("127.0.0.1", "over IPv4", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 1);
        // The sender is reported in dotted form and not as ::ffff:127.0.0.1. Otherwise it would
        // not match the address the name was resolved to, and cameFrom would refuse a genuine
        // peer.
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(pair.a->cameFrom("127.0.0.1", "127.0.0.1"));
        pair.a->send("::1", "over IPv6", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(1).toString(), QStringLiteral("::1"));
        QVERIFY(pair.a->cameFrom("::1", "::1"));
    }

    // The counts are for the three messages the test sends. IPv4 is used whenever the name has
    // such an address, wherever it stands in the list, and IPv6 when there is no other. A link
    // sending to every address would give 3 and 3 in the dual-stack rows.
    void nameOfBothFamiliesGetsOneDatagramOverIPv4_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("overIPv4");
        QTest::addColumn<int>("overIPv6");
        const QString v4 = QStringLiteral("127.0.0.1");
        const QString v6 = QStringLiteral("::1");
        QTest::newRow("IPv4 only") << QStringList {v4} << 3 << 0;
        // What getaddrinfo gives for a standard hosts file: IPv6 first.
        QTest::newRow("dual-stack, IPv6 first") << QStringList {v6, v4} << 3 << 0;
        QTest::newRow("dual-stack, IPv4 first") << QStringList {v4, v6} << 3 << 0;
        QTest::newRow("IPv6 only") << QStringList {v6} << 0 << 3;
    }

    void nameOfBothFamiliesGetsOneDatagramOverIPv4()
    {
        QFETCH(QStringList, addresses);
        QFETCH(int, overIPv4);
        QFETCH(int, overIPv6);
        if (!HasIPv6Loopback())
            QSKIP("no IPv6 loopback here");
        // A peer on each family, on the same port, each listening on its family alone.
        const std::vector<quint16> ports = FreePorts(3);
        QUdpSocket ipv4;
        QUdpSocket ipv6;
        QVERIFY(ipv4.bind(QHostAddress::LocalHost, ports[2]));
        QVERIFY(ipv6.bind(QHostAddress::LocalHostIPv6, ports[2]));
        UdpLink link(nullptr, ports[0], ports[1], ports[2], UdpLink::BindAddress::Any,
            FixedNames({{"peer", addresses}}));
        QVERIFY(link.isBound());
        int seen4 = 0;
        int seen6 = 0;
        connect(&ipv4, &QUdpSocket::readyRead, this, [&] {
            while (ipv4.hasPendingDatagrams())
                seen4 += ipv4.receiveDatagram().isValid() ? 1 : 0;
        });
        connect(&ipv6, &QUdpSocket::readyRead, this, [&] {
            while (ipv6.hasPendingDatagrams())
                seen6 += ipv6.receiveDatagram().isValid() ? 1 : 0;
        });
        for (const char *text : {"one", "two", "three"})
            link.send("peer", text, PeerTraffic::Peer);
        QTRY_COMPARE(seen4 + seen6, 3);
        // A second copy of any of them left before this one, which shows they have all arrived.
        link.send("peer", "last", PeerTraffic::Peer);
        QTRY_COMPARE(seen4 + seen6, 4);
        while (ipv4.hasPendingDatagrams())
            seen4 += ipv4.receiveDatagram().isValid() ? 1 : 0;
        while (ipv6.hasPendingDatagrams())
            seen6 += ipv6.receiveDatagram().isValid() ? 1 : 0;
        QCOMPARE(seen4, overIPv4 > 0 ? overIPv4 + 1 : 0);
        QCOMPARE(seen6, overIPv6 > 0 ? overIPv6 + 1 : 0);
        // The sender check takes every address of the name, of either family.
        for (const QString &address : addresses)
            QVERIFY(link.cameFrom("peer", address.toStdString()));
        QVERIFY(!link.cameFrom("peer", "127.0.0.2"));
    }

    void hostsFileLaidOverTheMachinesOwn()
    {
        // ctest runs this program twice, each time with one of the two shapes of hosts file
        // (tests/lan/hosts-*) laid over /etc/hosts in a mount namespace of its own.
        const QByteArray shape = qgetenv("TEKKORO_HOSTS_SHAPE");
        if (shape.isEmpty() || !InOwnNamespace())
            QSKIP("needs a hosts file laid over /etc/hosts: ctest runs this as root");
        const QStringList localhost = Texts(UdpLink::SystemResolve("localhost"));
        const bool dualStack = shape == "dual-stack";
        QCOMPARE(localhost,
            dualStack ? (QStringList {QStringLiteral("127.0.0.1"), QStringLiteral("::1")})
                      : QStringList {QStringLiteral("127.0.0.1")});
        // A peer that listens on IPv4 alone gets each datagram to "localhost" once.
        const std::vector<quint16> ports = FreePorts(3);
        QUdpSocket ipv4;
        QVERIFY(ipv4.bind(QHostAddress::LocalHost, ports[2]));
        UdpLink link(nullptr, ports[0], ports[1], ports[2], UdpLink::BindAddress::Any);
        int seen = 0;
        connect(&ipv4, &QUdpSocket::readyRead, this, [&] {
            while (ipv4.hasPendingDatagrams())
                seen += ipv4.receiveDatagram().isValid() ? 1 : 0;
        });
        link.send("localhost", "RUNCHECK,localhost,x", PeerTraffic::Query);
        link.send("localhost", "PUT,localhost,x,20", PeerTraffic::Peer);
        QTRY_COMPARE(seen, 2);
        link.send("localhost", "PUT,localhost,x,21", PeerTraffic::Peer); // after any second copy
        QTRY_COMPARE(seen, 3);
        while (ipv4.hasPendingDatagrams())
            seen += ipv4.receiveDatagram().isValid() ? 1 : 0;
        QCOMPARE(seen, 3);
        QVERIFY(link.cameFrom("localhost", "127.0.0.1"));
        QCOMPARE(link.cameFrom("localhost", "::1"), dualStack);
    }

    void aDatagramNoGameReceivesIsToldUndelivered()
    {
        // Nobody listens on the peer port: loopback answers "port unreachable".
        const std::vector<quint16> ports = FreePorts(3);
        UdpLink link(nullptr, ports[0], ports[1], ports[2], UdpLink::BindAddress::LocalHost);
        QVERIFY(link.isBound());
        QSignalSpy undelivered(&link, &UdpLink::undeliverable);
        link.answer("127.0.0.1", "RESPONSE,x,y,1,1,1,");
        QTRY_COMPARE(undelivered.count(), 1);
        QCOMPARE(undelivered.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
        // The link sends on as before once a game listens there.
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, ports[2]));
        link.answer("127.0.0.1", "PUT,x,y,20");
        QTRY_VERIFY(peer.hasPendingDatagrams());
        QCOMPARE(peer.receiveDatagram().data(), QByteArray("PUT,x,y,20"));
        QCOMPARE(undelivered.count(), 1);
    }

    void opponentOutlivesAFloodOfNewNames()
    {
        // Every name is on loopback; b plays the opponent "opp", whose link is a.
        Pair pair(UdpLink::BindAddress::LocalHost,
            [](const std::string &) { return UdpLink::Addresses {SocketAddress("127.0.0.1")}; });
        // The session runs on b, while a plays the outside world and is driven by plain send()
        // calls. The port is a's sending port.
        LinkedSession b(*pair.b, pair.sendPortA);
        GameController &controller = b.controller;
        PeerSession &session = b.session;
        ConnectLinkToSession(*pair.b, session);
        gstrCompName = "self";
        controller.Menu_Setting_Player_Type_Click(1);
        controller.Menu_Setting_Pattern_Type_Click(1);
        // The peer sends BATTLE only once the RESPONSE has reached it, and so does this test:
        // until then the RESPONSE's lookup may still run, and a BATTLE from "opp" is refused.
        QSignalSpy atPeer(pair.a.get(), &UdpLink::datagramReceived);
        session.sendResponse("opp", 1, 1, 2, ""); // this computer moves second
        QTRY_COMPARE(atPeer.count(), 1);
        QVERIFY(TextAt(atPeer, 0).startsWith(QStringLiteral("RESPONSE,opp,self,1,")));
        pair.a->send("self", "BATTLE,self,opp", PeerTraffic::Peer);
        // The BATTLE was accepted, and 5 is the player type for a match in which this computer
        // moves second. In sessionAnswersThroughTheLink the last two numbers of the RESPONSE are
        // swapped and the result is 4.
        QTRY_COMPARE(controller.playerType(), std::int16_t {5});

        // 1,100 strangers' queries with new names, and a discovery run over 1,100 more.
        for (int i = 0; i < 1100; ++i) {
            const std::string text = "RUNCHECK,self,stranger-" + std::to_string(i);
            // Handed straight to the session with a made-up sender, without going through a
            // socket. The result of ReadPeerMessage is dereferenced unchecked, so the text has to
            // be a well-formed message.
            session.dispatch(*ReadPeerMessage(text), {"127.0.0.7", 1001});
            session.sendRunCheck("listed-" + std::to_string(i));
        }
        // Waits for the last of the new names to be known, so that the flood has passed through
        // the link before the opponent moves.
        QTRY_VERIFY_WITH_TIMEOUT(pair.b->cameFrom("listed-1099", "127.0.0.1"), 20000);
        // If the oldest listed name were still known, the flood would not have filled the link's
        // memory of names, and the opponent's survival would prove nothing.
        QVERIFY2(!pair.b->cameFrom("listed-0", "127.0.0.1"), "queries are forgotten in turn");

        // This move counts just if the link still knows "opp" at 127.0.0.1. When it is played, the
        // turn passes to player 2, this computer.
        pair.a->send("self", "PUT,self,opp,20", PeerTraffic::Peer);
        QTRY_COMPARE(gclsPlayer.GetPlayer(), std::int16_t {2});
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::int16_t index = 20;
        // Turns the position number of the PUT message into board coordinates, written to x and y.
        // The value 1 found there is the stone of the side that moved first, the opponent.
        ConvertPos(x, y, index, 2);
        QCOMPARE(gintBoard[x][y], std::int16_t {1});
        gstrCompName.clear();
    }

    void aFloodIsReadInBatches()
    {
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        QUdpSocket raw;
        // Three full batches, so that a single turn of the event loop cannot take them all. They
        // are in the receiving socket's buffer before the loop runs.
        const int total = 3 * UdpLink::kMaxDatagramsPerTurn;
        for (int i = 0; i < total; ++i)
            QCOMPARE(
                raw.writeDatagram(QByteArray("junk"), QHostAddress::LocalHost, pair.receivePortB),
                qint64(4));
        // One turn of the event loop handles one batch; the rest come in the next turns.
        QCoreApplication::processEvents();
        QVERIFY(received.count() > 0);
        QVERIFY(received.count() <= UdpLink::kMaxDatagramsPerTurn);
        QTRY_COMPARE(received.count(), total);
        // The unbound socket was given its port at the first write and kept it, so it can be
        // compared with the source port the signal carries.
        QCOMPARE(received.at(0).at(2).value<quint16>(), raw.localPort());
    }

    void unresolvableNameIsDroppedAtOnce()
    {
        if (!InOwnNamespace())
            QSKIP("would ask the real name server");
        auto ended = std::make_shared<LookupsEnded>();
        Pair pair(UdpLink::BindAddress::LocalHost, LookupsEnded::watching(ended));
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        pair.a->send("tekkoro-no-such-host", "lost", PeerTraffic::Query);
        pair.a->send("", "lost too", PeerTraffic::Query);
        pair.a->send("localhost", "after", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("after"));
        // Once the failed lookup has ended, a datagram sent after it shows what it sent.
        QTRY_COMPARE(ended->of("tekkoro-no-such-host"), 1);
        pair.a->send("localhost", "last", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(TextAt(received, 1), QStringLiteral("last"));
        QVERIFY(!pair.a->cameFrom("tekkoro-no-such-host", "127.0.0.1"));
    }

    void longRunOfNamesWithoutAnAddressFormWaitsOnTheEventLoop()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // Slow names take every lookup; behind them wait many names that fail at once (no
        // IDNA form: a label far over 63 letters). When the slow ones end, those failures must
        // not pile up on the stack, one inside the next.
        QUdpSocket silent;
        // Bound but not read, so queries are swallowed. Without a socket on port 53 the system
        // would refuse them and the lookups would fail quickly instead of waiting.
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        Pair pair;
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        // Takes up every lookup slot, so that all the names sent after these have to wait in the
        // queue.
        for (int i = 0; i < LookupScheduler::kMaxLookups; ++i)
            pair.a->send("tekkoro-slow-" + std::to_string(i), "slow", PeerTraffic::Query);
        // A hundred times "ä", which has no valid encoding as one label. The number added in the
        // loop makes the names differ, so each needs a lookup of its own and does not share one
        // queue.
        const std::string tooLong = QString(100, QChar(0xE4)).toStdString();
        for (int i = 0; i < 30000; ++i)
            pair.a->send(tooLong + std::to_string(i), "none", PeerTraffic::Query);
        pair.a->send("localhost", "after them", PeerTraffic::Query);
        // The slow lookups must time out before "after them" gets its turn, hence a limit well
        // above the default of five seconds.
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
        auto ended = std::make_shared<LookupsEnded>();
        Pair pair(UdpLink::BindAddress::LocalHost, LookupsEnded::watching(ended));
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        QElapsedTimer timer;
        timer.start();
        {
            const WitnessLookup witness("tekkoro-slow-host");
            pair.a->send("tekkoro-slow-host", "waits", PeerTraffic::Query);
            pair.a->send("localhost", "goes", PeerTraffic::Query);
            QVERIFY2(!witness.returned(), "sending waited for the lookup");
            QTRY_COMPARE(received.count(), 1);
            QVERIFY2(!witness.returned(), "the slow lookup held up another name");
        }
        // The lookup really was slow, and its datagram is dropped when it fails.
        QVERIFY(timer.elapsed() >= 1500);
        QTRY_COMPARE_WITH_TIMEOUT(ended->of("tekkoro-slow-host"), 1, 15000);
        pair.a->send("localhost", "last", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(TextAt(received, 0), QStringLiteral("goes"));
        QCOMPARE(TextAt(received, 1), QStringLiteral("last"));
    }

    void linkGoneBeforeItsLookupEnds()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // The lookup's answer comes after the link is destroyed: it must be dropped, not run.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        const std::vector<quint16> ports = FreePorts(2);
        auto ended = std::make_shared<LookupsEnded>();
        auto link = std::make_unique<UdpLink>(nullptr, ports[0], ports[1], 9,
            UdpLink::BindAddress::LocalHost, LookupsEnded::watching(ended));
        QVERIFY(link->isBound());
        link->send("tekkoro-slow-host", "never sent", PeerTraffic::Query);
        link.reset();
        // The lookup ends; whatever it hands back to the event loop runs now.
        QTRY_COMPARE_WITH_TIMEOUT(ended->of("tekkoro-slow-host"), 1, 15000);
        QCoreApplication::processEvents();
    }

    void portInUseIsReported()
    {
        Pair pair;
        // Taken while the pair holds its ports, so the spare cannot be one of them. That leaves
        // the receiving port as the one bind that fails.
        const std::vector<quint16> spare = FreePorts(1);
        UdpLink third(nullptr, pair.receivePortB, spare[0]);
        // One failed port is enough to make the link unbound, although its sending port was free.
        // The list of failures names just the port that was refused, with the reason.
        QVERIFY(!third.isBound());
        QCOMPARE(third.bindFailures(),
            (QList<UdpLink::BindFailure> {{pair.receivePortB, UdpLink::BindError::AddressInUse}}));
        // The link that kept its port still receives; the broken one sends nothing.
        QSignalSpy received(pair.b.get(), &UdpLink::datagramReceived);
        third.send("localhost", "from the third", PeerTraffic::Query);
        pair.a->send("localhost", "from a", PeerTraffic::Query);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(TextAt(received, 0), QStringLiteral("from a"));
    }

    void bindErrorsAreSorted()
    {
        using Error = UdpLink::BindError;
        // What the system reports, sorted into the three reasons.
        QCOMPARE(UdpLink::bindErrorOf(EADDRINUSE), Error::AddressInUse);
        // EACCES and EPERM are both refusals for lack of rights and share one reason. Errors that
        // say neither this nor that the port is taken fall under Other.
        QCOMPARE(UdpLink::bindErrorOf(EACCES), Error::NoPermission);
        QCOMPARE(UdpLink::bindErrorOf(EPERM), Error::NoPermission);
        QCOMPARE(UdpLink::bindErrorOf(EMFILE), Error::Other);
        QCOMPARE(UdpLink::bindErrorOf(EADDRNOTAVAIL), Error::Other);
    }

    void noDatagramGoesToAGroupWhateverAFieldOrNameSays()
    {
        if (!InOwnNamespace())
            QSKIP("needs a network namespace of its own to route multicast over loopback");
        // Multicast over loopback, as a LAN has it: a datagram to 224.0.0.1 reaches every
        // member of the group.
        QCOMPARE(QProcess::execute(QStringLiteral("ip"),
                     {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                         QStringLiteral("multicast"), QStringLiteral("on")}),
            0);
        QProcess::execute(QStringLiteral("ip"),
            {QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("224.0.0.0/4"),
                QStringLiteral("dev"), QStringLiteral("lo")});
        const std::vector<quint16> ports = FreePorts(3);
        const quint16 peerPort = ports[2];
        QUdpSocket group;
        QVERIFY(group.bind(QHostAddress(QStringLiteral("224.0.0.1")), peerPort));
        QUdpSocket unicast;
        QVERIFY(unicast.bind(QHostAddress::LocalHost, peerPort));
        // Names that resolve to a group or a broadcast address first, then to a computer.
        UdpLink link(nullptr, ports[0], ports[1], peerPort, UdpLink::BindAddress::Any,
            FixedNames({{"group", {QStringLiteral("224.0.0.1"), QStringLiteral("127.0.0.1")}},
                {"broadcast", {QStringLiteral("255.255.255.255"), QStringLiteral("127.0.0.1")}},
                {"unspecified", {QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1")}}}));
        QVERIFY(link.isBound());
        LinkedSession game(link);
        ConnectLinkToSession(link, game.session);
        gstrCompName = "self";
        QUdpSocket asker;
        QVERIFY(asker.bind(QHostAddress::LocalHost, 0));
        asker.writeDatagram(
            QByteArray("RUNCHECK,self,224.0.0.1"), QHostAddress::LocalHost, ports[0]);
        for (const char *name : {"group", "broadcast", "unspecified"})
            link.send(name, std::string("CHALLENGER,x,self,") + name, PeerTraffic::Peer);
        QStringList atComputer;
        // Drains the socket and returns the total so far. QTRY_COMPARE calls it again and again
        // until there are four: three CHALLENGERs and one RUNNING.
        const auto read = [&] {
            while (unicast.hasPendingDatagrams())
                atComputer.append(DecodePeerText(unicast.receiveDatagram().data()));
            return atComputer.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(read(), 4, 10000);
        // The answers and lookups may finish in any order, so the texts are sorted before they are
        // compared.
        atComputer.sort();
        QCOMPARE(atComputer,
            (QStringList {QStringLiteral("CHALLENGER,x,self,broadcast"),
                QStringLiteral("CHALLENGER,x,self,group"),
                QStringLiteral("CHALLENGER,x,self,unspecified"),
                QStringLiteral("RUNNING,224.0.0.1,self")}));
        QCoreApplication::processEvents();
        QVERIFY2(!group.hasPendingDatagrams(),
            qPrintable(QString::fromLatin1(group.receiveDatagram().data())));
        gstrCompName.clear();
    }

    void aFloodOfRunChecksCannotSilenceTheAnswerToAPeer()
    {
        if (!InOwnNamespace())
            QSKIP("needs the namespace's silent name server");
        // A stranger's RUNCHECKs name hosts that the name server never answers.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));
        Pair pair;
        LinkedSession game(*pair.b);
        ConnectLinkToSession(*pair.b, game.session);
        gstrCompName = "self";
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        // Two hundred different names, so an answer that waited for a lookup of each would keep
        // the lookup slots busy for a long time.
        for (int i = 0; i < 200; ++i)
            stranger.writeDatagram("RUNCHECK,self,tekkoro-slow-" + QByteArray::number(i),
                QHostAddress::LocalHost, pair.receivePortB);
        // The peer asks from its own sending port, as a discovery run does.
        QSignalSpy atPeer(pair.a.get(), &UdpLink::datagramReceived);
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
        peer.writeDatagram(
            QByteArray("RUNCHECK,self,peer"), QHostAddress::LocalHost, pair.receivePortB);
        const auto answered = [&] {
            for (int i = 0; i < atPeer.count(); ++i)
                if (TextAt(atPeer, i) == QStringLiteral("RUNNING,peer,self"))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
        gstrCompName.clear();
    }

    void anIPv4MappedSourceOverIPv6IsNotTheOpponent()
    {
        if (!InOwnNamespace() || !HasIPv6Loopback())
            QSKIP("needs a network namespace of its own with IPv6 loopback");
        // The game's sockets on every address; the opponent "opp" is 127.0.0.1, sending from
        // the peers' port.
        const std::vector<quint16> ports = FreePorts(3);
        UdpLink link(nullptr, ports[0], ports[1], ports[2], UdpLink::BindAddress::Any,
            FixedNames({{"opp", {QStringLiteral("127.0.0.1")}}}));
        QVERIFY(link.isBound());
        QUdpSocket opponent;
        // No sending port is passed to LinkedSession in this test, so the opponent uses the
        // standard one, PeerSession::kPeerSendPort.
        QVERIFY(opponent.bind(QHostAddress::LocalHost, PeerSession::kPeerSendPort));
        QUdpSocket opponentReceives;
        QVERIFY(opponentReceives.bind(QHostAddress::LocalHost, ports[2]));
        LinkedSession game(link);
        ConnectLinkToSession(link, game.session);
        gstrCompName = "self";
        game.controller.Menu_Setting_Player_Type_Click(1);
        game.controller.Menu_Setting_Pattern_Type_Click(1);
        game.session.sendResponse("opp", 1, 1, 2, ""); // this computer moves second
        // The RESPONSE must have left before BATTLE is sent, since a BATTLE is refused while the
        // lookup of "opp" may still be running.
        QTRY_VERIFY(opponentReceives.hasPendingDatagrams()); // the RESPONSE
        opponent.writeDatagram(QByteArray("BATTLE,self,opp"), QHostAddress::LocalHost, ports[0]);
        QTRY_COMPARE(game.controller.playerType(), std::int16_t {5});

        // A move from the opponent's address written as IPv6, and after it, on the same path,
        // a datagram from ::1 that shows the first has been read.
        QSignalSpy received(&link, &UdpLink::datagramReceived);
        QVERIFY(SendIPv6From("::ffff:127.0.0.1", PeerSession::kPeerSendPort, ports[0],
            QByteArray("PUT,self,opp,27")));
        // The wait is for this second datagram and not for the first, which the system may discard
        // before the link sees it. Either outcome is fine as long as the move is not played.
        QVERIFY(SendIPv6From("::1", PeerSession::kPeerSendPort, ports[0], QByteArray("after")));
        QTRY_VERIFY(
            !received.isEmpty() && received.last().at(1).toString() == QStringLiteral("::1"));
        // The opponent's own move, over IPv4, is the first one played.
        opponent.writeDatagram(QByteArray("PUT,self,opp,20"), QHostAddress::LocalHost, ports[0]);
        // The two moves name different squares, 27 and 20. Had the first been accepted, it would
        // have used up the opponent's turn, so the board shows which of them was played.
        QTRY_COMPARE(gclsPlayer.GetPlayer(), std::int16_t {2});
        // Reads the board at a position number, converted as for the PUT message. 0 is an empty
        // square and 1 a stone of the opponent, who moves first here.
        const auto stone = [](std::int16_t index) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            ConvertPos(x, y, index, 2);
            return gintBoard[x][y];
        };
        QCOMPARE(stone(20), std::int16_t {1});
        QCOMPARE(stone(27), std::int16_t {0});
        gstrCompName.clear();
    }

    void sessionAnswersThroughTheLink()
    {
        // The receiving side as the program wires it: link -> dispatcher -> link.
        Pair pair;
        LinkedSession b(*pair.b, pair.sendPortA);
        GameController &controller = b.controller;
        PeerSession &session = b.session;
        ConnectLinkToSession(*pair.b, session);
        gstrCompName = "localhost";
        QSignalSpy answers(pair.a.get(), &UdpLink::datagramReceived);
        pair.a->send("localhost", "RUNCHECK,localhost,127.0.0.1", PeerTraffic::Query);
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(TextAt(answers, 0), QStringLiteral("RUNNING,127.0.0.1,localhost"));
        // A forged BATTLE: the address is right but nothing was accepted.
        pair.a->send("localhost", "BATTLE,localhost,127.0.0.1", PeerTraffic::Query);
        // A question after it, on the same path: its answer shows the BATTLE was handled.
        pair.a->send("localhost", "RUNCHECK,localhost,127.0.0.1", PeerTraffic::Query);
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(controller.playerType(), std::int16_t {0});
        // Accepted: the BATTLE from the address 127.0.0.1 resolved to starts the match.
        // As a real peer does, the BATTLE leaves once the RESPONSE has arrived: until then the
        // RESPONSE's lookup may still run, and a BATTLE from 127.0.0.1 is refused.
        session.sendResponse("127.0.0.1", 1, 2, 1, "");
        QTRY_COMPARE(answers.count(), 3);
        QVERIFY(TextAt(answers, 2).startsWith(QStringLiteral("RESPONSE,127.0.0.1,localhost,1,")));
        pair.a->send("localhost", "BATTLE,localhost,127.0.0.1", PeerTraffic::Query);
        QTRY_COMPARE(controller.playerType(), std::int16_t {4});
        QCOMPARE(session.matchCompName(), std::string("127.0.0.1"));
        gstrCompName.clear();
    }
};

// Creates a QCoreApplication without any GUI. The sockets and the QTRY macros need its event loop,
// but no display is required.
QTEST_GUILESS_MAIN(TestUdpLink)
#include "test_udp_link.moc"
