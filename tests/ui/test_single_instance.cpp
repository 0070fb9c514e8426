// SPDX-License-Identifier: MIT
// One running copy at a time: the lock file in the runtime folder.
#include "single_instance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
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
    void refusedCopyBringsTheRunningOneToTheFront_data();
    void refusedCopyBringsTheRunningOneToTheFront();
    void knockWithoutARunningCopyIsUnheard_data();
    void knockWithoutARunningCopyIsUnheard();
    void socketIsTheOwnersOnly();
    void leftoverSocketIsReplacedButNoOtherFile();
    void copyThatLeavesAtOnceHarmsNothing();
};

namespace {

// Runs `body` in a forked child, which reports its one-letter answer and then waits. The
// child is killed and reaped when this object goes, whether the test passes or fails.
class ChildAnswer final
{
public:
    explicit ChildAnswer(const std::function<char()> &body)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            const char answer = body();
            (void)!write(ends[1], &answer, 1);
            pause();
            _exit(0);
        }
        close(ends[1]); // a child that dies unheard gives end of file, not a hang
        if (mPid > 0 && read(ends[0], &mAnswer, 1) != 1)
            mAnswer = 0;
        close(ends[0]);
    }
    ~ChildAnswer() { end(); }
    ChildAnswer(const ChildAnswer &) = delete;
    ChildAnswer &operator=(const ChildAnswer &) = delete;

    char answer() const { return mAnswer; } // 0: no child, or no answer
    void end()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    char mAnswer = 0;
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

// A refused copy in a child process, knocking while this one runs its event loop: its answer
// as the child's exit code ('U', 'N', 'T'), or 0 when it did not end.
char KnockFromChild(const QString &folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        SingleInstance refused(folder);
        if (refused.acquire())
            _exit('A'); // not refused at all
        switch (refused.knock()) {
        case RunningCopy::Unheard:
            _exit('U');
        case RunningCopy::Normal:
            _exit('N');
        case RunningCopy::OnTop:
            _exit('T');
        }
        _exit('?');
    }
    if (pid < 0)
        return 0;
    int status = 0;
    bool ended = false;
    (void)QTest::qWaitFor([&] { return ended = waitpid(pid, &status, WNOHANG) == pid; }, 30000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    return WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : 0;
}

// A socket at `path` that nobody listens on any more, as a killed copy leaves it.
bool LeaveDeadSocket(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made
        = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return made;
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
    ChildAnswer child([&] {
        // Held until the child is killed.
        auto *held = new SingleInstance(dir.path());
        return held->acquire() ? 'y' : 'n';
    });
    QCOMPARE(child.answer(), 'y');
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
    const ChildAnswer child([&] {
        if (!FailEveryFlock())
            return 'f';
        const int probe = ::open("/dev/null", O_RDONLY);
        if (::flock(probe, LOCK_EX | LOCK_NB) == 0 || errno != ENOLCK)
            return 'f';
        SingleInstance instance(dir.path());
        return instance.acquire() ? 'y' : 'n';
    });
    QVERIFY2(child.answer() != 'f', "flock could not be made to fail");
    QCOMPARE(child.answer(), 'y');
}

void TestSingleInstance::refusedCopyBringsTheRunningOneToTheFront_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<char>("answer");
    QTest::newRow("kept on top") << true << 'T';
    QTest::newRow("not kept on top") << false << 'N';
}

void TestSingleInstance::refusedCopyBringsTheRunningOneToTheFront()
{
    QFETCH(bool, onTop);
    QFETCH(char, answer);
    QTemporaryDir dir;
    SingleInstance running(dir.path());
    QVERIFY(running.acquire());
    int brought = 0;
    QVERIFY(running.listen([&] {
        ++brought;
        return onTop;
    }));
    QCOMPARE(KnockFromChild(dir.path()), answer);
    QCOMPARE(brought, 1);
    QCOMPARE(KnockFromChild(dir.path()), answer);
    QCOMPARE(brought, 2);
}

// No running copy, or one that holds the lock but does not listen: the refused copy hears
// nothing and goes on (to show its box).
void TestSingleInstance::knockWithoutARunningCopyIsUnheard_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("released");
    QTest::newRow("holds the lock, no socket") << false << false;
    QTest::newRow("listened, then released") << true << true;
}

void TestSingleInstance::knockWithoutARunningCopyIsUnheard()
{
    QFETCH(bool, listening);
    QFETCH(bool, released);
    QTemporaryDir dir;
    SingleInstance running(dir.path());
    QVERIFY(running.acquire());
    if (listening)
        QVERIFY(running.listen([] { return true; }));
    if (released) {
        running.release();
        QVERIFY(!QFile::exists(running.socketPath()));
        SingleInstance refused(dir.path());
        QCOMPARE(refused.knock(), RunningCopy::Unheard);
        return;
    }
    QCOMPARE(KnockFromChild(dir.path()), 'U');
}

void TestSingleInstance::socketIsTheOwnersOnly()
{
    QTemporaryDir dir;
    SingleInstance running(dir.path());
    QVERIFY(running.acquire());
    QVERIFY(running.listen([] { return false; }));
    struct stat info
    {
    };
    QCOMPARE(lstat(QFile::encodeName(running.socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 077, 0u);
}

// A killed copy's socket is taken over; a file of another kind under its name is left alone
// (and the game runs without the socket).
void TestSingleInstance::leftoverSocketIsReplacedButNoOtherFile()
{
    QTemporaryDir dir;
    {
        SingleInstance running(dir.path());
        QVERIFY(LeaveDeadSocket(running.socketPath()));
        QVERIFY(running.acquire());
        QVERIFY(running.listen([] { return true; }));
        QCOMPARE(KnockFromChild(dir.path()), 'T');
    }
    SingleInstance running(dir.path());
    QFile planted(running.socketPath());
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("keep");
    planted.close();
    QVERIFY(running.acquire());
    QVERIFY(!running.listen([] { return true; }));
    QVERIFY(planted.open(QIODevice::ReadOnly));
    QCOMPARE(planted.readAll(), QByteArray("keep"));
}

// A copy that connects and goes before the answer: the answer finds nobody, and the running
// copy (no SIGPIPE) answers the next one.
void TestSingleInstance::copyThatLeavesAtOnceHarmsNothing()
{
    QTemporaryDir dir;
    SingleInstance running(dir.path());
    QVERIFY(running.acquire());
    int brought = 0;
    QVERIFY(running.listen([&] { return ++brought > 0; }));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(running.socketPath());
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int gone = socket(AF_UNIX, SOCK_STREAM, 0);
    QCOMPARE(::connect(gone, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    close(gone);
    QTRY_COMPARE_WITH_TIMEOUT(brought, 1, 30000);
    QCOMPARE(KnockFromChild(dir.path()), 'T');
    QCOMPARE(brought, 2);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
