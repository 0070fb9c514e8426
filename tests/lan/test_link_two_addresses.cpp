// SPDX-License-Identifier: MIT
// A name with more than one address: each message goes to one of them, the first that takes
// it, never to every one, or the computer behind them would get each letter twice.
#include "udp_link.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

sockaddr_storage IPv4(const QString &text)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, text.toLatin1().constData(), &address.sin_addr);
    sockaddr_storage storage {};
    std::memcpy(&storage, &address, sizeof address);
    return storage;
}

} // namespace

class TestLinkTwoAddresses : public QObject
{
    Q_OBJECT

private slots:
    void eachMessageGoesToOneAddress_data();
    void eachMessageGoesToOneAddress();
};

void TestLinkTwoAddresses::eachMessageGoesToOneAddress_data()
{
    QTest::addColumn<QStringList>("addresses"); // as the name resolves, in order
    QTest::addColumn<QString>("reached");
    QTest::newRow("two addresses")
        << QStringList {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}
        << QStringLiteral("127.0.0.1");
    QTest::newRow("three, the second first") << QStringList {QStringLiteral("127.0.0.2"),
        QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3")}
                                             << QStringLiteral("127.0.0.2");
    // A group address takes nothing from the link: the next one does.
    QTest::newRow("a group address first") << QStringList {QStringLiteral("224.0.0.1"),
        QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.1")}
                                           << QStringLiteral("127.0.0.3");
}

void TestLinkTwoAddresses::eachMessageGoesToOneAddress()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, reached);
    QUdpSocket peer; // hears every loopback address
    QVERIFY(peer.bind(QHostAddress::AnyIPv4, 0));
    UdpLink link(nullptr, 0, 0, peer.localPort(), UdpLink::BindAddress::Any,
        [addresses](const std::string &) {
            UdpLink::Addresses found;
            for (const QString &address : addresses)
                found.push_back(IPv4(address));
            return found;
        });
    QVERIFY(link.isBound());
    const QStringList sent {QStringLiteral("CHALLENGER,bravo,alpha,first"),
        QStringLiteral("CHALLENGER,bravo,alpha,second")};
    for (const QString &text : sent)
        link.send("bravo", text.toStdString(), PeerTraffic::Peer);
    // Until the last message has come: what came before it is all that was sent.
    QStringList received;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            while (peer.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = peer.receiveDatagram();
                received << QString::fromLatin1(datagram.data());
                if (datagram.destinationAddress() != QHostAddress(reached))
                    received << QStringLiteral("to ") + datagram.destinationAddress().toString();
            }
            return received.contains(sent.last());
        }(),
        10000);
    QCOMPARE(received, sent);
}

QTEST_GUILESS_MAIN(TestLinkTwoAddresses)
#include "test_link_two_addresses.moc"
