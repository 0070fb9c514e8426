// SPDX-License-Identifier: MIT
// One running copy at a time: the lock file in the runtime folder.
#include "single_instance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyIsRefusedWhileTheFirstHoldsIt();
    void killedCopyLeavesNothingThatBlocks();
    void leftoverFileDoesNotBlock_data();
    void leftoverFileDoesNotBlock();
    void plantedLinkIsNotFollowed();
    void folderWithoutALockFileStarts();
    void fileSystemWithoutLocksStarts();
};

namespace {

// A forked child that is killed and reaped when the test leaves, whether it passes or fails.
class Child final
{
public:
    explicit Child(pid_t pid) : mPid(pid) { }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    void end()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid;
};

// Both ends of a pipe, closed on leaving.
struct Pipe
{
    Pipe() { ok = pipe(ends) == 0; }
    ~Pipe()
    {
        if (ok) {
            close(ends[0]);
            close(ends[1]);
        }
    }
    int ends[2] = {-1, -1};
    bool ok = false;
};

// From here on, in this process, every flock fails with ENOLCK, as on a file system that
// keeps no locks.
bool FailEveryFlock()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

} // namespace

void TestSingleInstance::secondCopyIsRefusedWhileTheFirstHoldsIt()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    SingleInstance second(dir.path());
    QCOMPARE(first.lockPath(), dir.filePath(QStringLiteral("tekkoro.lock")));
    QVERIFY(first.acquire());
    QVERIFY(!second.acquire());
    QVERIFY(!second.acquire());
    first.release();
    QVERIFY(second.acquire());
    QVERIFY(QFile::exists(first.lockPath()));
    QVERIFY(!first.acquire());
}

// Another process takes the lock and is killed with SIGKILL: no clean-up ran, yet the next
// copy starts.
void TestSingleInstance::killedCopyLeavesNothingThatBlocks()
{
    QTemporaryDir dir;
    Pipe ready;
    QVERIFY(ready.ok);
    const pid_t pid = fork();
    if (pid == 0) {
        SingleInstance held(dir.path());
        const char answer = held.acquire() ? 'y' : 'n';
        (void)!write(ready.ends[1], &answer, 1);
        pause();
        _exit(0);
    }
    QVERIFY(pid > 0);
    Child child(pid);
    char answer = 0;
    QCOMPARE(read(ready.ends[0], &answer, 1), 1);
    QCOMPARE(answer, 'y');
    SingleInstance next(dir.path());
    QVERIFY(!next.acquire());
    child.end();
    QVERIFY(next.acquire());
}

void TestSingleInstance::leftoverFileDoesNotBlock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an older copy's pid and host") << QByteArray("12345\nTekkoro\nhost\n");
}

void TestSingleInstance::leftoverFileDoesNotBlock()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tekkoro.lock")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner));
    SingleInstance instance(dir.path());
    QVERIFY(instance.acquire());
}

void TestSingleInstance::plantedLinkIsNotFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("tekkoro.lock"))));
    SingleInstance instance(dir.path());
    instance.acquire();
    QVERIFY(!QFile::exists(target));
}

// No folder to put the lock file in: nothing to check against, so the game starts (twice).
void TestSingleInstance::folderWithoutALockFileStarts()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no such folder"));
    SingleInstance first(missing);
    SingleInstance second(missing);
    QVERIFY(first.acquire());
    QVERIFY(second.acquire());
    QVERIFY(!QFile::exists(first.lockPath()));
}

// Locks that fail for any reason but another holder refuse nothing. Run in a child, whose
// flock calls all fail.
void TestSingleInstance::fileSystemWithoutLocksStarts()
{
    QTemporaryDir dir;
    Pipe report;
    QVERIFY(report.ok);
    const pid_t pid = fork();
    if (pid == 0) {
        char answer = 'f'; // the filter could not be installed
        if (FailEveryFlock()) {
            const int probe = ::open("/dev/null", O_RDONLY);
            const bool failing = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == ENOLCK;
            SingleInstance instance(dir.path());
            answer = !failing ? 'p' : instance.acquire() ? 'y' : 'n';
        }
        (void)!write(report.ends[1], &answer, 1);
        _exit(0);
    }
    QVERIFY(pid > 0);
    Child child(pid);
    char answer = 0;
    QCOMPARE(read(report.ends[0], &answer, 1), 1);
    QVERIFY2(answer != 'f' && answer != 'p', "flock could not be made to fail");
    QCOMPARE(answer, 'y');
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
