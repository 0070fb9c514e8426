// SPDX-License-Identifier: MIT
#include "udp_link.h"

#include "peer_text.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Larger than any UDP payload, so a datagram that does not fit is not a real one.
constexpr std::size_t kBufferSize = 64 * 1024;

// The IPv4 rules of isOneComputer, on an address in host order.
bool IsOneIPv4Computer(std::uint32_t address)
{
    const bool thisNetwork = (address >> 24) == 0; // 0.0.0.0/8, the unspecified address too
    const bool multicast = (address >> 28) == 0xE; // 224.0.0.0/4
    const bool broadcast = address == INADDR_BROADCAST;
    return !thisNetwork && !multicast && !broadcast;
}

// A name that is not plain ASCII is looked up in its IDNA form; one that has none fails.
Resolver InAsciiForm(Resolver resolver)
{
    return [resolver = std::move(resolver)](const std::string &name) {
        const QString text = QString::fromStdString(name);
        bool ascii = true;
        for (const QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        const std::string host = ascii ? name : QUrl::toAce(text).toStdString();
        return host.empty() ? Addresses {} : resolver(host);
    };
}

} // namespace

// The lookup threads post their answers through this; the link clears it when it goes away.
struct UdpLink::LookupGuard
{
    std::mutex mutex;
    UdpLink *link = nullptr;
};

UdpLink::UdpLink(QObject *parent, quint16 receivePort, quint16 sendPort, quint16 peerPort,
    BindAddress address, Resolver resolver)
    : QObject(parent), mPeerPort(peerPort), mBuffer(kBufferSize),
      mGuard(std::make_shared<LookupGuard>()),
      mScheduler(
          InAsciiForm(std::move(resolver)),
          [this](LookupScheduler::Lookup lookup, LookupScheduler::Done done) {
              runLookup(std::move(lookup), std::move(done));
          },
          [this](const std::string &datagram, const Addresses &addresses) {
              sendToName(datagram, addresses);
          })
{
    mGuard->link = this;
    bindSocket(udpRecv, address, receivePort);
    bindSocket(udpSend, address, sendPort);
    if (udpRecv.fd >= 0) {
        udpRecv.notifier = new QSocketNotifier(udpRecv.fd, QSocketNotifier::Read, this);
        udpRecv.notifier->setObjectName(QStringLiteral("udpRecv"));
        connect(udpRecv.notifier, &QSocketNotifier::activated, this, &UdpLink::readDatagrams);
    }
    if (udpSend.fd >= 0) {
        // Nothing that arrives at the sending socket is read; throw it away so it cannot pile up.
        udpSend.notifier = new QSocketNotifier(udpSend.fd, QSocketNotifier::Read, this);
        udpSend.notifier->setObjectName(QStringLiteral("udpSend"));
        connect(udpSend.notifier, &QSocketNotifier::activated, this, &UdpLink::discardDatagrams);
    }
}

UdpLink::~UdpLink()
{
    {
        const std::lock_guard lock(mGuard->mutex);
        mGuard->link = nullptr;
    }
    // A notifier must not outlive the descriptor it watches.
    for (Socket *socket : {&udpRecv, &udpSend}) {
        delete socket->notifier;
        socket->notifier = nullptr;
        if (socket->fd >= 0) {
            ::close(socket->fd);
            socket->fd = -1;
        }
    }
}

void UdpLink::bindSocket(Socket &socket, BindAddress address, quint16 port)
{
    constexpr int kType = SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK;
    int fd = -1;
    int family = AF_INET;
    if (address == BindAddress::Any) {
        // One dual-stack socket takes IPv4 and IPv6; a system without IPv6 gets an IPv4 one.
        fd = ::socket(AF_INET6, kType, 0);
        family = AF_INET6;
        if (fd < 0 && errno == EAFNOSUPPORT) {
            fd = ::socket(AF_INET, kType, 0);
            family = AF_INET;
        }
    } else {
        fd = ::socket(AF_INET, kType, 0);
    }
    if (fd < 0) {
        mFailures.append({port, bindErrorOf(errno)});
        return;
    }
    sockaddr_storage local {};
    socklen_t length = 0;
    if (family == AF_INET6) {
        const int off = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        std::memcpy(&local, &any, sizeof any);
        length = sizeof any;
    } else {
        sockaddr_in any {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(address == BindAddress::Any ? INADDR_ANY : INADDR_LOOPBACK);
        any.sin_port = htons(port);
        std::memcpy(&local, &any, sizeof any);
        length = sizeof any;
    }
    // No SO_REUSEADDR: a second copy on the same port must fail, not share the datagrams.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), length) != 0) {
        mFailures.append({port, bindErrorOf(errno)});
        ::close(fd);
        return;
    }
    socket.fd = fd;
    socket.family = family;
}

UdpLink::BindError UdpLink::bindErrorOf(int error)
{
    switch (error) {
    case EADDRINUSE:
        return BindError::AddressInUse;
    case EACCES:
    case EPERM:
        return BindError::NoPermission;
    default:
        return BindError::Other;
    }
}

QString UdpLink::addressText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto &ipv6 = reinterpret_cast<const sockaddr_in6 &>(address);
        if (IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) {
            ::inet_ntop(AF_INET, &ipv6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            // inet_ntop never writes the scope.
            ::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        }
    }
    return QString::fromLatin1(text);
}

bool UdpLink::isOneComputer(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET) {
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        return IsOneIPv4Computer(ntohl(ipv4.sin_addr.s_addr));
    }
    if (address.ss_family != AF_INET6) {
        return false;
    }
    const in6_addr &ipv6 = reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&ipv6)) {
        std::uint32_t ipv4 = 0;
        std::memcpy(&ipv4, &ipv6.s6_addr[12], sizeof ipv4);
        return IsOneIPv4Computer(ntohl(ipv4));
    }
    return !IN6_IS_ADDR_MULTICAST(&ipv6) && !IN6_IS_ADDR_UNSPECIFIED(&ipv6);
}

void UdpLink::answer(const std::string &address, const std::string &text)
{
    sockaddr_storage to {};
    auto &ipv4 = reinterpret_cast<sockaddr_in &>(to);
    auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(to);
    if (::inet_pton(AF_INET, address.c_str(), &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
    } else if (::inet_pton(AF_INET6, address.c_str(), &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
    } else {
        return;
    }
    sendTo(EncodePeerText(QString::fromStdString(text)).toStdString(), to);
}

void UdpLink::send(const std::string &name, const std::string &text, PeerTraffic traffic)
{
    if (name.empty() || udpSend.fd < 0) {
        return;
    }
    const QByteArray datagram = EncodePeerText(QString::fromStdString(text));
    mScheduler.send(name, datagram.toStdString(), traffic);
}

UdpLink::Addresses UdpLink::SystemResolve(const std::string &host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *list = nullptr;
    Addresses addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) {
        for (const addrinfo *entry = list; entry != nullptr; entry = entry->ai_next) {
            if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6)
                && entry->ai_addrlen <= sizeof(sockaddr_storage)) {
                sockaddr_storage address {};
                std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
                addresses.push_back(address);
            }
        }
        ::freeaddrinfo(list);
    }
    return addresses;
}

void UdpLink::runLookup(LookupScheduler::Lookup lookup, LookupScheduler::Done done)
{
    auto thread = [guard = mGuard, lookup = std::move(lookup), done] {
        Addresses addresses = lookup();
        // Under the lock the link cannot be destroyed; a call posted to it is dropped with it.
        const std::lock_guard lock(guard->mutex);
        if (guard->link != nullptr) {
            QMetaObject::invokeMethod(
                guard->link, [done, addresses = std::move(addresses)] { done(addresses); },
                Qt::QueuedConnection);
        }
    };
    try {
        // A thread of its own: a name server that does not answer holds up only this name.
        std::thread(std::move(thread)).detach();
    } catch (const std::system_error &) {
        // Fails from the event loop, like any lookup.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
    }
}

void UdpLink::sendToName(const std::string &datagram, const Addresses &addresses) const
{
    bool hasIPv4 = false;
    for (const sockaddr_storage &address : addresses) {
        hasIPv4 = hasIPv4 || address.ss_family == AF_INET;
    }
    // The first address of the chosen family that takes the datagram; a failed send is ignored.
    const int family = hasIPv4 ? AF_INET : AF_INET6;
    for (const sockaddr_storage &address : addresses) {
        if (address.ss_family == family && sendTo(datagram, address)) {
            return;
        }
    }
}

bool UdpLink::sendTo(const std::string &datagram, const sockaddr_storage &address) const
{
    if (udpSend.fd < 0 || !isOneComputer(address)) {
        return false;
    }
    sockaddr_storage to {};
    socklen_t length = 0;
    if (address.ss_family == AF_INET && udpSend.family == AF_INET6) {
        // A dual-stack socket reaches IPv4 through the mapped address.
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        sockaddr_in6 mapped {};
        mapped.sin6_family = AF_INET6;
        mapped.sin6_port = htons(mPeerPort);
        mapped.sin6_addr.s6_addr[10] = 0xff;
        mapped.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&mapped.sin6_addr.s6_addr[12], &ipv4.sin_addr, 4);
        std::memcpy(&to, &mapped, sizeof mapped);
        length = sizeof mapped;
    } else if (address.ss_family == AF_INET && udpSend.family == AF_INET) {
        auto ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        ipv4.sin_port = htons(mPeerPort);
        std::memcpy(&to, &ipv4, sizeof ipv4);
        length = sizeof ipv4;
    } else if (address.ss_family == AF_INET6 && udpSend.family == AF_INET6) {
        auto ipv6 = reinterpret_cast<const sockaddr_in6 &>(address);
        ipv6.sin6_port = htons(mPeerPort);
        std::memcpy(&to, &ipv6, sizeof ipv6);
        length = sizeof ipv6;
    } else {
        return false; // IPv6 from an IPv4 socket
    }
    ssize_t sent = -1;
    do {
        sent = ::sendto(udpSend.fd, datagram.data(), datagram.size(), 0,
            reinterpret_cast<const sockaddr *>(&to), length);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0;
}

std::vector<std::string> UdpLink::addressesOf(const std::string &name) const
{
    std::vector<std::string> texts;
    for (const sockaddr_storage &address : mScheduler.addressesOf(name)) {
        texts.push_back(addressText(address).toStdString());
    }
    return texts;
}

void UdpLink::readDatagrams()
{
    // A handler may run a move that yields to events, during which the window can go away.
    const QPointer<UdpLink> self(this);
    // The rest waits for the next turn of the event loop, where the notifier fires again.
    const auto start = std::chrono::steady_clock::now();
    for (int handled = 0; self && udpRecv.fd >= 0 && handled < kMaxDatagramsPerTurn
         && std::chrono::steady_clock::now() - start < kTurnBudget;
         ++handled) {
        sockaddr_storage from {};
        socklen_t length = sizeof from;
        // MSG_TRUNC gives the whole length, so a datagram that did not fit is seen and dropped.
        const ssize_t size = ::recvfrom(udpRecv.fd, mBuffer.data(), mBuffer.size(),
            MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // drained, or an error the next notification retries
        }
        if (std::size_t(size) > mBuffer.size()) {
            continue;
        }
        // sin_port and sin6_port lie in the same place.
        const quint16 port = ntohs(reinterpret_cast<const sockaddr_in &>(from).sin_port);
        emit datagramReceived(QByteArray(mBuffer.data(), qsizetype(size)), addressText(from), port);
    }
}

void UdpLink::discardDatagrams()
{
    char byte = 0;
    for (int handled = 0; udpSend.fd >= 0 && handled < kMaxDatagramsPerTurn; ++handled) {
        const ssize_t size = ::recv(udpSend.fd, &byte, sizeof byte, MSG_DONTWAIT | MSG_TRUNC);
        if (size < 0 && errno != EINTR) {
            break;
        }
    }
}
