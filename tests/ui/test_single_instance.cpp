// SPDX-License-Identifier: MIT
// One running copy at a time: the lock file in the runtime folder.
#include "single_instance.h"
#include "ui_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <functional>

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
    void refusedCopyTellsTheUser();
    void killedCopyLeavesNothingThatBlocks();
    void leftoverFileDoesNotBlock_data();
    void leftoverFileDoesNotBlock();
    void plantedLinkIsNotFollowed();
    void folderWithoutALockFileStarts();
    void fileSystemWithoutLocksStarts();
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

// The copy that is refused says why, in a box that waits to be closed; the first says nothing.
void TestSingleInstance::refusedCopyTellsTheUser()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    SingleInstance second(dir.path());
    MessageBoxCatcher catcher;
    QVERIFY(AcquireOrTellRunning(first));
    QVERIFY(catcher.boxes.empty());
    QVERIFY(!AcquireOrTellRunning(second));
    QCOMPARE(catcher.boxes.size(), std::size_t(1));
    const CaughtBox &box = catcher.boxes[0];
    QCOMPARE(box.title, QStringLiteral("Tekkoro"));
    QCOMPARE(box.text, QStringLiteral("既に起動されています。"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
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

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
