// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString RuntimeFolder(const QString &folder)
{
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                            : folder;
}

// False when the path does not fit a socket address.
bool SocketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return true;
}

} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : mPath(QDir(RuntimeFolder(folder)).filePath(QStringLiteral("tekkoro.lock"))),
      mSocketPath(QDir(RuntimeFolder(folder)).filePath(QStringLiteral("tekkoro.socket")))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    if (mFd >= 0)
        return true;
    // O_NOFOLLOW: a link planted in the folder cannot point the lock at another file.
    const int fd = ::open(
        QFile::encodeName(mPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // nothing to check against: the game still starts
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held elsewhere means another copy; a file system without locks does not.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    mFd = fd;
    return true;
}

void SingleInstance::release()
{
    if (mListenFd >= 0) {
        mNotifier.reset();
        ::close(mListenFd);
        mListenFd = -1;
        // Still under the lock: no other copy listens there yet.
        ::unlink(QFile::encodeName(mSocketPath).constData());
    }
    // The lock file stays: unlinking it could leave two copies holding locks on two different
    // files of the same name.
    if (mFd < 0)
        return;
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}

bool SingleInstance::listen(std::function<bool()> bringToFront)
{
    sockaddr_un address;
    if (mFd < 0 || mListenFd >= 0 || !SocketAddress(mSocketPath, address))
        return false;
    const QByteArray path = QFile::encodeName(mSocketPath);
    // What a copy that ended without clean-up left; the lock says no copy listens on it. Only
    // a socket is removed, never a file planted under its name.
    struct stat left
    {
    };
    if (::lstat(path.constData(), &left) == 0 && S_ISSOCK(left.st_mode))
        ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Owner-only from the moment it exists.
    const mode_t mask = ::umask(0077);
    const bool bound
        = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    mListenFd = fd;
    mBringToFront = std::move(bringToFront);
    mNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(
        mNotifier.get(), &QSocketNotifier::activated, mNotifier.get(), [this] { onKnock(); });
    return true;
}

void SingleInstance::onKnock()
{
    for (;;) {
        const int peer = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            return;
        // Only this user's own copies; the folder is the user's alone anyway.
        ucred credentials {};
        socklen_t length = sizeof credentials;
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
            && credentials.uid == ::getuid()) {
            const char answer = mBringToFront && mBringToFront() ? 'T' : 'N';
            // A knocking copy that has already gone must not end this one (no SIGPIPE).
            (void)::send(peer, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(peer);
    }
}

RunningCopy SingleInstance::knock(int waitMs) const
{
    sockaddr_un address;
    if (!SocketAddress(mSocketPath, address))
        return RunningCopy::Unheard;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return RunningCopy::Unheard;
    RunningCopy heard = RunningCopy::Unheard;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        pollfd wait {fd, POLLIN, 0};
        char answer = 0;
        if (::poll(&wait, 1, waitMs) == 1 && ::recv(fd, &answer, 1, 0) == 1)
            heard = answer == 'T' ? RunningCopy::OnTop : RunningCopy::Normal;
    }
    ::close(fd);
    return heard;
}
