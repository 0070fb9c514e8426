// SPDX-License-Identifier: MIT
// One running copy at a time: the lock file in the runtime folder.
#include "single_instance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
