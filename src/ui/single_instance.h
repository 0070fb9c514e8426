// SPDX-License-Identifier: MIT
// Refuses a second running copy: an exclusive lock on a file in the user's runtime folder.
// The system drops the lock when its process ends in any way, so a copy that crashed or was
// killed never blocks the next start, and a running copy is never taken for a dead one.
#pragma once

#include <QString>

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

private:
    QString mPath;
    int mFd = -1;
};

// Acquires `instance`; when another copy holds it, tells the user so in a box (which returns
// when closed) and returns false: this copy is then to end.
bool AcquireOrTellRunning(SingleInstance &instance);
