// SPDX-License-Identifier: MIT
// A Compname.DAT of 1,000 names, nearly all of them unresolvable, and a copy of the game on
// every 127.x address that answers RUNCHECK: what the discovery test and its benchmark share.
#pragma once

#include "frm_board.h"
#include "frm_challenge.h"
#include "peer_session.h"
#include "peer_windows_qt.h"

#include <QByteArray>
#include <QFile>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <set>

namespace discovery {

constexpr int kNames = 1000;

// The file: names that resolve without a name server (hosts file, numeric addresses), spread
// from the first line to the last, between unresolvable ones.
inline QByteArray CompnameLines(std::set<QString> &resolvable)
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

inline bool WriteFile(const QString &path, const QByteArray &bytes)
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

inline quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

inline LanPorts PortsTo(quint16 peer)
{
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peer;
    return ports;
}

// The real board window, its challenge window open on an empty Compname.DAT (so that its first
// showing is behind), and the copies that answer it.
struct DiscoveryBoard
{
    explicit DiscoveryBoard(QString compnameFile)
        : compname(std::move(compnameFile)), peerPort(FreePort()), board(nullptr, PortsTo(peerPort))
    {
    }
    // Empty when ready, else what went wrong.
    QString open()
    {
        if (!WriteFile(compname, QByteArray()))
            return QStringLiteral("cannot write ") + compname;
        board.show();
        if (!QTest::qWaitForWindowExposed(&board))
            return QStringLiteral("board window not shown");
        gstrCompName = "tekkoro-self";
        auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
        sockaddr_in6 bound {};
        socklen_t boundLength = sizeof bound;
        if (!udpRecv
            || ::getsockname(
                   int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &boundLength)
                != 0)
            return QStringLiteral("no udpRecv socket");
        // sin_port and sin6_port share their place.
        copies = std::make_unique<RunningCopies>(peerPort, ntohs(bound.sin6_port));
        if (!copies->isBound())
            return QStringLiteral("the running copies could not bind");
        board.Menu_File_Challenge_Click();
        window = board.lan().windows().challengeWindow();
        if (!window || !QTest::qWaitForWindowActive(window))
            return QStringLiteral("no challenge window");
        QTest::qWait(50);
        if (window->lstRunCompList->count() != 0)
            return QStringLiteral("computers listed from an empty file");
        return {};
    }
    ~DiscoveryBoard() { gstrCompName.clear(); }

    QString compname;
    quint16 peerPort;
    frmBoard board;
    std::unique_ptr<RunningCopies> copies;
    frmChallenge *window = nullptr;
};

} // namespace discovery
