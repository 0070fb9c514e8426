// SPDX-License-Identifier: MIT
// The datagram link of the board window: udpRecv receives every peer message, udpSend sends
// them. Plain POSIX sockets watched by the event loop; names are looked up on threads, never on
// the event loop, in the order and within the limits the lookup scheduler sets.
//
// Why POSIX sockets and not Qt Network. Measured on Debian 12, Qt 6.4, in a network namespace:
//  - start-up: a QCoreApplication program that binds one QUdpSocket peaks at 12.5 MiB resident
//    against 8.8 MiB for one that binds a POSIX socket (3.7 MiB more), and takes 4-7 ms more per
//    start (median of 10 runs, mean of 100, on a busy 15-core machine);
//  - lookups: QHostInfo runs every lookup of the program in one shared pool; behind 20 lookups
//    that a silent name server never answers, "localhost" from the hosts file took 5,008 ms,
//    the resolver's timeout. Behind 64 such lookups of the link (every query lookup taken, 20
//    more waiting) a datagram to a peer left in 32 ms, since a peer never waits behind them
//    (bench_lan_lookups: "behind ... stuck lookups").
#pragma once

#include "lookup_scheduler.h"
#include "peer_link.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class UdpLink final : public QObject, public PeerLink
{
    Q_OBJECT

public:
    static constexpr quint16 kReceivePort = 1002;
    static constexpr quint16 kSendPort = 1001;

    // Where both sockets are bound: every IPv4 and IPv6 address, or 127.0.0.1 alone.
    enum class BindAddress { Any, LocalHost };
    // Why a socket could not be bound.
    enum class BindError { AddressInUse, NoPermission, Other };
    struct BindFailure
    {
        quint16 port;
        BindError error;
        bool operator==(const BindFailure &) const = default;
    };

    using Addresses = ::Addresses;
    using Resolver = ::Resolver;
    // The system's name resolution (getaddrinfo), every IPv4 and IPv6 address in its order.
    static Addresses SystemResolve(const std::string &host);

    // Binds udpRecv to receivePort and udpSend to sendPort on `address`. Messages go to port
    // `peerPort` of the addressee. `resolver` is given names in their ASCII (IDNA) form.
    explicit UdpLink(QObject *parent = nullptr, quint16 receivePort = kReceivePort,
        quint16 sendPort = kSendPort, quint16 peerPort = kReceivePort,
        BindAddress address = BindAddress::Any, Resolver resolver = SystemResolve);
    ~UdpLink() override;

    // PeerLink. `text` is UTF-8; it travels in the locale's character set. It goes to the
    // name's first IPv4 address that takes it, to an IPv6 one only when the name has no IPv4
    // address: the message format was made for IPv4, and its peers may listen on IPv4 alone.
    void send(const std::string &name, const std::string &text, PeerTraffic traffic) override;
    std::vector<std::string> addressesOf(const std::string &name) const override;
    void answer(const std::string &address, const std::string &text) override;
    void holdAddresses(const std::string &name) override { mScheduler.hold(name); }
    void releaseAddresses() override { mScheduler.release(); }
    void beginQueries() override { mScheduler.beginRun(); }
    // Names known without a lookup (see LookupScheduler::setDirectory).
    void setDirectory(LookupScheduler::Directory directory)
    {
        mScheduler.setDirectory(std::move(directory));
    }

    // False when a socket could not be bound; local play goes on, LAN play cannot.
    bool isBound() const { return mFailures.isEmpty(); }
    // Each port that could not be bound and why, in the order they were tried.
    const QList<BindFailure> &bindFailures() const { return mFailures; }
    // The reason for the errno of a failed socket() or bind().
    static BindError bindErrorOf(int error);

    // The text form of an address used by cameFrom and datagramReceived: an IPv4 address
    // mapped into IPv6 is written as IPv4, and the interface scope is left off. Empty for a
    // family other than IPv4 and IPv6.
    static QString addressText(const sockaddr_storage &address);
    // True for an address of one computer: every send is checked, and nothing goes to a
    // multicast, broadcast or unspecified address (nor their IPv4-mapped forms), whatever a
    // name resolved to or a field said.
    static bool isOneComputer(const sockaddr_storage &address);

    // Datagrams handled in one turn of the event loop; the rest wait for the next turn, so
    // that painting and input are served between batches.
    static constexpr int kMaxDatagramsPerTurn = 32;
    static constexpr std::chrono::milliseconds kTurnBudget {5}; // or until this has passed

signals:
    // One arriving datagram as its bytes, with the sender's address in the form of addressText
    // and its port.
    void datagramReceived(const QByteArray &datagram, const QString &address, quint16 port);
    // A datagram sent to `address` (addressText's form) came back "port unreachable": no copy
    // of the game listens there.
    void undeliverable(const QString &address);

private:
    // One family's socket and the notifier that watches it.
    struct Endpoint
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
    };
    // A port on both families: an IPv4 socket, and an IPv6 one that takes IPv6 alone (none
    // when bound to 127.0.0.1, or on a system without IPv6).
    struct Socket
    {
        Endpoint ipv4;
        Endpoint ipv6;
    };
    struct LookupGuard;

    void bindSocket(Socket &socket, BindAddress address, quint16 port);
    void watch(Endpoint &endpoint, const QString &name, bool discard);
    // Runs a lookup on a lookup thread; `done` runs on the event loop unless the link is gone.
    void runLookup(LookupScheduler::Lookup lookup, LookupScheduler::Done done);
    void sendToName(const std::string &datagram, const Addresses &addresses) const;
    bool sendTo(const std::string &datagram, const sockaddr_storage &address) const;
    void readDatagrams(Endpoint &endpoint);
    void discardDatagrams(const Endpoint &endpoint);
    void readErrors(const Endpoint &endpoint);

    Socket udpRecv;
    Socket udpSend;
    quint16 mPeerPort;
    QList<BindFailure> mFailures;
    std::vector<char> mBuffer; // one datagram as it is read
    // The interface each recent link-local source came in on (addressText leaves it off).
    static constexpr std::size_t kMaxLinkLocalScopes = 1024;
    std::map<std::string, std::uint32_t> mLinkLocalScopes;
    std::shared_ptr<LookupGuard> mGuard; // shared with the lookup threads
    LookupScheduler mScheduler;
};
