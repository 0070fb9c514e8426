// SPDX-License-Identifier: MIT
// Refuses a second running copy: an exclusive lock on a file in the user's runtime folder.
// The system drops the lock when its process ends in any way, so a copy that crashed or was
// killed never blocks the next start, and a running copy is never taken for a dead one.
// The running copy also listens on a socket beside the lock, owner-only, so that a refused
// copy can bring it to the front: a connection is the whole request, nothing sent is read.
//
// Why flock and a POSIX socket and not QLockFile and QLocalServer: QLocalServer is Qt Network,
// which the program does not link (udp_link.h says what it would cost), and QLockFile takes a
// lock for stale by the process id written in it, which another process may have by then,
// while the system itself drops a flock with its process.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// What the running copy answered a refused one.
enum class RunningCopy : unsigned char {
    Unheard, // no answer: no socket, or a copy that did not answer in time
    Normal, // brought to the front
    OnTop, // brought to the front, and kept above other windows
};

class SingleInstance final
{
public:
    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another running copy holds the lock. A folder where no lock file can be
    // made refuses nothing.
    bool acquire();
    void release();
    QString lockPath() const { return mPath; }
    QString socketPath() const { return mSocketPath; }

    // Once acquired: runs `bringToFront` for each refused copy that knocks, and answers it
    // whether the window is kept on top (the callback's result). False when no socket could
    // be made; the game runs all the same.
    bool listen(std::function<bool()> bringToFront);
    // In a refused copy: asks the running one to come to the front and waits for it, at most
    // `waitMs`, so that what this copy shows next stacks above it.
    RunningCopy knock(int waitMs = 3000) const;

private:
    void onKnock();

    QString mPath;
    QString mSocketPath;
    int mFd = -1;
    int mListenFd = -1;
    std::unique_ptr<QSocketNotifier> mNotifier;
    std::function<bool()> mBringToFront;
};
