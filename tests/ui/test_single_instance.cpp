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
};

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
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance held(dir.path());
        const char answer = held.acquire() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    QCOMPARE(read(ready[0], &answer, 1), 1);
    QCOMPARE(answer, 'y');
    SingleInstance next(dir.path());
    QVERIFY(!next.acquire());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    QVERIFY(next.acquire());
    close(ready[0]);
    close(ready[1]);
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
