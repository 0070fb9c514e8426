// SPDX-License-Identifier: MIT
// The datagram link of the board window: udpRecv receives every peer message, udpSend sends
// them. Plain POSIX sockets watched by the event loop; names are resolved on a worker thread so
// that nothing blocks, and the messages to one name leave in order.
#pragma once

#include "peer_link.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class PeerSession;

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

    using Addresses = std::vector<sockaddr_storage>;
    // Turns a host name (ASCII, IDNA form) into its addresses; runs on a worker thread.
    using Resolver = std::function<Addresses(const std::string &host)>;
    // The system's name resolution (getaddrinfo), every IPv4 and IPv6 address in its order.
    static Addresses SystemResolve(const std::string &host);

    // Binds udpRecv to receivePort and udpSend to sendPort on `address`. Messages go to port
    // `peerPort` of the addressee.
    explicit UdpLink(QObject *parent = nullptr, quint16 receivePort = kReceivePort,
        quint16 sendPort = kSendPort, quint16 peerPort = kReceivePort,
        BindAddress address = BindAddress::Any, Resolver resolver = SystemResolve);
    ~UdpLink() override;

    // PeerLink. `text` is UTF-8; it travels in the locale's character set. It goes to the
    // name's first IPv4 address that takes it, to an IPv6 one only when the name has no IPv4
    // address: the message format was made for IPv4, and its peers may listen on IPv4 alone.
    void send(const std::string &name, const std::string &text, PeerTraffic traffic) override;
    std::vector<std::string> addressesOf(const std::string &name) const override;

    // False when a socket could not be bound; local play goes on, LAN play cannot.
    bool isBound() const { return mFailures.isEmpty(); }
    // One message for the user naming each port that failed and why; empty when both bound.
    QString bindFailureText() const;
    static QString bindFailureLine(quint16 port, BindError error);
    // The reason for the errno of a failed socket() or bind().
    static BindError bindErrorOf(int error);

    // The text form of an address used by cameFrom and datagramReceived: an IPv4 address
    // mapped into IPv6 is written as IPv4, and the interface scope is left off. Empty for a
    // family other than IPv4 and IPv6.
    static QString addressText(const sockaddr_storage &address);

    // Limits that keep a flood of sends to unknown names from piling up lookups and memory.
    // Query lookups beyond kMaxLookups wait for a free one, up to the most names one discovery
    // run can send; only sends beyond that are dropped. Peer sends start at once and are never
    // dropped: they come from the player's own steps and a match, never from a flood.
    static constexpr int kMaxLookups = 64;
    static constexpr int kMaxWaitingNames = 32767;
    static constexpr int kMaxQueuedPerName = 64;
    static constexpr int kMaxRememberedNames = 1024; // of queries; peers are always kept
    // Answers to RUNCHECK, whose names any sender chooses: beyond this many lookups in
    // flight, more are dropped.
    static constexpr int kMaxAnswerLookups = 4;
    // Datagrams handled in one turn of the event loop; the rest wait for the next turn, so
    // that painting and input are served between batches.
    static constexpr int kMaxDatagramsPerTurn = 32;
    static constexpr std::chrono::milliseconds kTurnBudget {5}; // or until this has passed

signals:
    // One arriving datagram as its bytes, with the sender's address in the form of addressText
    // and its port.
    void datagramReceived(const QByteArray &datagram, const QString &address, quint16 port);

private:
    struct Failure
    {
        quint16 port;
        BindError error;
    };
    struct Socket
    {
        int fd = -1;
        int family = 0;
        QSocketNotifier *notifier = nullptr;
    };
    struct LookupGuard;
    struct Remembered
    {
        QStringList addresses;
        bool peer = false; // never forgotten
    };
    struct Pending
    {
        QQueue<QByteArray> datagrams;
        bool peer = false;
        bool holdsSlot = false; // one of the kMaxLookups of queries
    };

    void bindSocket(Socket &socket, BindAddress address, quint16 port);
    // Resolves `name` off the event loop; `done` runs on it with the addresses.
    void resolve(const QString &name, std::function<void(const Addresses &)> done);
    void startLookup(const QString &name);
    void lookedUp(const QString &name, const Addresses &addresses);
    void sendAnswer(const QString &name, QByteArray datagram);
    void remember(const QString &name, const Addresses &addresses, bool peer);
    void sendToName(const QByteArray &datagram, const Addresses &addresses) const;
    bool sendTo(const QByteArray &datagram, const sockaddr_storage &address) const;
    void readDatagrams();
    void discardDatagrams();

    Socket udpRecv;
    Socket udpSend;
    quint16 mPeerPort;
    QList<Failure> mFailures;
    Resolver mResolver;
    QHash<QString, Pending> mPending; // names looked up or waiting, their datagrams
    QQueue<QString> mWaiting; // names of mPending whose lookup has not started, oldest first
    QHash<QString, Remembered> mResolved; // addresses of each name at its last send
    QQueue<QString> mResolvedOrder; // queried names only, oldest first, for forgetting
    int mQueryLookups = 0;
    int mAnswerLookups = 0;
    std::vector<char> mBuffer; // one datagram as it is read
    std::shared_ptr<LookupGuard> mGuard; // shared with the lookup threads
};

// Hands every datagram the link receives to the session's dispatcher; the session must outlive
// the link.
void ConnectLinkToSession(UdpLink &link, PeerSession &session);
