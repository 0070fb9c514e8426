// SPDX-License-Identifier: MIT
#include "udp_link.h"

#include "address_policy.h"
#include "lookup_threads.h"
#include "peer_text.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// Larger than any UDP payload, so a datagram that does not fit is not a real one.
constexpr std::size_t kBufferSize = 64 * 1024;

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
    // Nothing that arrives at the sending socket is read; it is thrown away so it cannot pile up.
    watch(udpRecv.ipv4, QStringLiteral("udpRecv"), false);
    watch(udpRecv.ipv6, QStringLiteral("udpRecv6"), false);
    watch(udpSend.ipv4, QStringLiteral("udpSend"), true);
    watch(udpSend.ipv6, QStringLiteral("udpSend6"), true);
}

UdpLink::~UdpLink()
{
    {
        const std::lock_guard lock(mGuard->mutex);
        mGuard->link = nullptr;
    }
    // A notifier must not outlive the descriptor it watches.
    for (Endpoint *endpoint : {&udpRecv.ipv4, &udpRecv.ipv6, &udpSend.ipv4, &udpSend.ipv6}) {
        delete endpoint->notifier;
        endpoint->notifier = nullptr;
        if (endpoint->fd >= 0) {
            ::close(endpoint->fd);
            endpoint->fd = -1;
        }
    }
}

void UdpLink::watch(Endpoint &endpoint, const QString &name, bool discard)
{
    if (endpoint.fd < 0) {
        return;
    }
    endpoint.notifier = new QSocketNotifier(endpoint.fd, QSocketNotifier::Read, this);
    endpoint.notifier->setObjectName(name);
    Endpoint *watched = &endpoint;
    connect(endpoint.notifier, &QSocketNotifier::activated, this, [this, watched, discard] {
        if (discard) {
            discardDatagrams(*watched);
        } else {
            readDatagrams(*watched);
        }
    });
}

namespace {

// A socket of one family bound to `port` (0: any free one); -1 with errno set on failure.
int BoundSocket(int family, bool localHost, quint16 port)
{
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_storage local {};
    socklen_t length = 0;
    if (family == AF_INET6) {
        // IPv6 alone: IPv4 has a socket of its own, so that no IPv4-mapped source can arrive
        // here and pass for an IPv4 computer.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto &any = reinterpret_cast<sockaddr_in6 &>(local);
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        length = sizeof any;
    } else {
        auto &any = reinterpret_cast<sockaddr_in &>(local);
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(localHost ? INADDR_LOOPBACK : INADDR_ANY);
        any.sin_port = htons(port);
        length = sizeof any;
    }
    // No SO_REUSEADDR: a second copy on the same port must fail, not share the datagrams.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

quint16 LocalPort(int fd)
{
    sockaddr_storage local {};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length);
    return ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port);
}

} // namespace

void UdpLink::bindSocket(Socket &socket, BindAddress address, quint16 port)
{
    const bool localHost = address == BindAddress::LocalHost;
    socket.ipv4.fd = BoundSocket(AF_INET, localHost, port);
    const bool sending = &socket == &udpSend;
    if (socket.ipv4.fd < 0) {
        mFailures.append({port, bindErrorOf(errno)});
        return;
    }
    if (sending) {
        // "Port unreachable" for a datagram sent comes back on the socket's error queue: the
        // player is told that a letter did not arrive.
        const int on = 1;
        ::setsockopt(socket.ipv4.fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    if (localHost) {
        return;
    }
    // The same port on IPv6, also when the system chose it; a system without IPv6 has IPv4 alone.
    socket.ipv6.fd = BoundSocket(AF_INET6, false, LocalPort(socket.ipv4.fd));
    if (sending && socket.ipv6.fd >= 0) {
        const int on = 1;
        ::setsockopt(socket.ipv6.fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
    }
    if (socket.ipv6.fd < 0 && errno != EAFNOSUPPORT) {
        mFailures.append({port, bindErrorOf(errno)});
        ::close(socket.ipv4.fd);
        socket.ipv4.fd = -1;
    }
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
    return QString::fromStdString(AddressText(address));
}

bool UdpLink::isOneComputer(const sockaddr_storage &address)
{
    return IsOneComputer(address);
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
        // A link-local address is reached through the interface its datagram came in on.
        if (IN6_IS_ADDR_LINKLOCAL(&ipv6.sin6_addr)) {
            const auto scope = mLinkLocalScopes.find(address);
            if (scope == mLinkLocalScopes.end()) {
                return;
            }
            ipv6.sin6_scope_id = scope->second;
        }
    } else {
        return;
    }
    sendTo(EncodePeerText(QString::fromStdString(text)).toStdString(), to);
}

void UdpLink::send(const std::string &name, const std::string &text, PeerTraffic traffic)
{
    if (name.empty() || udpSend.ipv4.fd < 0) {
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
    if (!LookupThreads::instance().run(std::move(thread))) {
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
    if (!isOneComputer(address)) {
        return false;
    }
    sockaddr_storage to = address;
    socklen_t length = sizeof(sockaddr_in);
    auto &ipv4 = reinterpret_cast<sockaddr_in &>(to);
    auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(to);
    if (to.ss_family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) {
        // An IPv4 computer, written as IPv6: it goes over IPv4.
        in_addr plain {};
        std::memcpy(&plain, &ipv6.sin6_addr.s6_addr[12], sizeof plain);
        to = {};
        ipv4.sin_family = AF_INET;
        ipv4.sin_addr = plain;
    }
    int fd = udpSend.ipv4.fd;
    if (to.ss_family == AF_INET6) {
        fd = udpSend.ipv6.fd;
        length = sizeof(sockaddr_in6);
    }
    if (fd < 0) {
        return false; // IPv6 on a system or a binding without it
    }
    // sin_port and sin6_port lie in the same place.
    ipv4.sin_port = htons(mPeerPort);
    ssize_t sent = -1;
    int tries = 0;
    do {
        sent = ::sendto(fd, datagram.data(), datagram.size(), 0,
            reinterpret_cast<const sockaddr *>(&to), length);
        // An earlier datagram's "port unreachable" may be reported here once instead.
    } while (sent < 0 && (errno == EINTR || errno == ECONNREFUSED) && ++tries < 4);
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

void UdpLink::readDatagrams(Endpoint &endpoint)
{
    // A handler may run a move that yields to events, during which the window can go away.
    const QPointer<UdpLink> self(this);
    const int fd = endpoint.fd;
    // The rest waits for the next turn of the event loop, where the notifier fires again.
    const auto start = std::chrono::steady_clock::now();
    for (int handled = 0; self && handled < kMaxDatagramsPerTurn
         && std::chrono::steady_clock::now() - start < kTurnBudget;
         ++handled) {
        sockaddr_storage from {};
        socklen_t length = sizeof from;
        // MSG_TRUNC gives the whole length, so a datagram that did not fit is seen and dropped.
        const ssize_t size = ::recvfrom(fd, mBuffer.data(), mBuffer.size(),
            MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // drained, or an error the next notification retries
        }
        // An IPv4-mapped source on the IPv6 socket is forged: real IPv4 arrives on the other.
        const auto &ipv6 = reinterpret_cast<const sockaddr_in6 &>(from);
        if (std::size_t(size) > mBuffer.size()
            || (from.ss_family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr))) {
            continue;
        }
        // sin_port and sin6_port lie in the same place.
        const quint16 port = ntohs(reinterpret_cast<const sockaddr_in &>(from).sin_port);
        const QString source = addressText(from);
        if (from.ss_family == AF_INET6 && IN6_IS_ADDR_LINKLOCAL(&ipv6.sin6_addr)) {
            // Remembered for an answer; a flood of sources starts the table afresh.
            if (mLinkLocalScopes.size() >= kMaxLinkLocalScopes) {
                mLinkLocalScopes.clear();
            }
            mLinkLocalScopes[source.toStdString()] = ipv6.sin6_scope_id;
        }
        emit datagramReceived(QByteArray(mBuffer.data(), qsizetype(size)), source, port);
    }
}

void UdpLink::readErrors(const Endpoint &endpoint)
{
    for (int handled = 0; handled < kMaxDatagramsPerTurn; ++handled) {
        sockaddr_storage to {};
        char control[512];
        char byte = 0;
        iovec data {&byte, sizeof byte};
        msghdr message {};
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(endpoint.fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // the queue is empty
        }
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            const bool ipv4 = c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR;
            const bool ipv6 = c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR;
            if (!ipv4 && !ipv6) {
                continue;
            }
            sock_extended_err error {};
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            const bool icmp
                = error.ee_origin == SO_EE_ORIGIN_ICMP || error.ee_origin == SO_EE_ORIGIN_ICMP6;
            if (icmp && error.ee_errno == ECONNREFUSED) {
                emit undeliverable(addressText(to));
            }
        }
    }
}

void UdpLink::discardDatagrams(const Endpoint &endpoint)
{
    readErrors(endpoint);
    char byte = 0;
    for (int handled = 0; handled < kMaxDatagramsPerTurn; ++handled) {
        const ssize_t size = ::recv(endpoint.fd, &byte, sizeof byte, MSG_DONTWAIT | MSG_TRUNC);
        if (size < 0 && errno != EINTR) {
            break;
        }
    }
}
