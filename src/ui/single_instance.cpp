// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include "message_box.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString LockPath(const QString &folder)
{
    const QString dir = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        : folder;
    return QDir(dir).filePath(QStringLiteral("tekkoro.lock"));
}

} // namespace

SingleInstance::SingleInstance(const QString &folder) : mPath(LockPath(folder))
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
    // The file stays: unlinking it could leave two copies holding locks on two different
    // files of the same name.
    if (mFd < 0)
        return;
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}

bool AcquireOrTellRunning(SingleInstance &instance)
{
    if (instance.acquire())
        return true;
    ShowMessageBox(nullptr, QStringLiteral("既に起動されています。"), MessageIcon::Information);
    return false;
}
