// SPDX-License-Identifier: MIT
// A copy started while another runs: the box it shows, and the running board brought to the
// front from wherever the player left it (minimized, covered by another window).
#include "message_box_watcher.h"
#include "second_copy.h"
#include "shown_board.h"
#include "single_instance.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RunningCopy)

namespace {

// A running copy on a thread of its own, so that this thread can be the refused one: holds
// the lock and answers each knock as a board kept on top or not would.
class RunningCopyThread final : public QThread
{
public:
    RunningCopyThread(const QString &folder, bool onTop) : mFolder(folder), mOnTop(onTop) { }
    ~RunningCopyThread() override
    {
        quit();
        wait();
    }
    // False when it could not take the lock or listen.
    bool begin()
    {
        start();
        mReady.acquire();
        return mListening;
    }
    int knocks() const { return mKnocks; }

protected:
    void run() override
    {
        SingleInstance running(mFolder);
        mListening = running.acquire() && running.listen([this] {
            ++mKnocks;
            return mOnTop;
        });
        mReady.release();
        exec();
    }

private:
    QString mFolder;
    bool mOnTop;
    QSemaphore mReady;
    std::atomic<bool> mListening = false;
    std::atomic<int> mKnocks = 0;
};

// A refused copy in a child process, knocking while this one runs its event loop: its answer
// as the child's exit code ('U', 'N', 'T'), or 0 when it did not end.
char KnockFromChild(const SingleInstance &refused)
{
    const pid_t pid = fork();
    if (pid == 0) {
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

} // namespace

class TestSecondCopy : public QObject
{
    Q_OBJECT

private slots:
    void refusedStartSaysSoOverTheRunningBoard_data();
    void refusedStartSaysSoOverTheRunningBoard();
    void runningBoardComesToTheFront_data();
    void runningBoardComesToTheFront();
};

void TestSecondCopy::refusedStartSaysSoOverTheRunningBoard_data()
{
    QTest::addColumn<int>("running"); // 0: none listens, 1: a board, 2: a board kept on top
    QTest::addColumn<bool>("boxOnTop");
    // A copy that does not answer may be kept on top: the box must not go under it.
    QTest::newRow("running copy unheard") << 0 << true;
    QTest::newRow("board not kept on top") << 1 << false;
    QTest::newRow("board kept on top") << 2 << true;
}

void TestSecondCopy::refusedStartSaysSoOverTheRunningBoard()
{
    QFETCH(int, running);
    QFETCH(bool, boxOnTop);
    QTemporaryDir dir;
    std::unique_ptr<RunningCopyThread> copy;
    SingleInstance silent(dir.path()); // holds the lock, listens nowhere
    if (running == 0) {
        QVERIFY(silent.acquire());
    } else {
        copy = std::make_unique<RunningCopyThread>(dir.path(), running == 2);
        QVERIFY(copy->begin());
    }
    SingleInstance refused(dir.path());
    QVERIFY(!refused.acquire());

    MessageBoxWatcher watcher;
    bool onTop = false;
    watcher.onShown
        = [&](QMessageBox *box) { onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QCOMPARE(RefuseSecondStart(refused), 0);
    QCOMPARE(watcher.seen.size(), std::size_t(1));
    QCOMPARE(watcher.seen[0].text, QStringLiteral("既に起動されています。"));
    QCOMPARE(watcher.seen[0].title, QStringLiteral("Tekkoro"));
    QCOMPARE(watcher.seen[0].icon, QMessageBox::Information);
    QCOMPARE(watcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(onTop, boxOnTop);
    if (copy)
        QCOMPARE(copy->knocks(), 1);
}

void TestSecondCopy::runningBoardComesToTheFront_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("covered"); // another window active over it
    QTest::addColumn<bool>("keptOnTop");
    QTest::newRow("minimized") << true << false << true;
    QTest::newRow("minimized, not kept on top") << true << false << false;
    QTest::newRow("covered") << false << true << true;
    QTest::newRow("minimized under another window") << true << true << false;
}

// Through the knock a refused copy makes, as the program wires it: the board is shown as it
// was before it was minimized, active, and answers whether it is kept on top.
void TestSecondCopy::runningBoardComesToTheFront()
{
    QFETCH(bool, minimized);
    QFETCH(bool, covered);
    QFETCH(bool, keptOnTop);
    QTemporaryDir dir;
    ShownBoard fixture;
    QVERIFY(fixture.open());
    frmBoard &board = *fixture.window;
    if (!keptOnTop)
        board.findChild<QAction *>(QStringLiteral("Menu_Setting_Viewtop"))->trigger();
    SingleInstance running(dir.path());
    QVERIFY(running.acquire());
    QVERIFY(AnswerSecondStarts(running, board));

    QWidget other;
    if (covered) {
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(400, 300);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    if (minimized) {
        board.showMinimized();
        QTRY_VERIFY(board.windowState().testFlag(Qt::WindowMinimized));
    }
    // (Minimized alone it stays the active window here: the offscreen platform has no desktop
    // to hand the focus to.)
    if (covered)
        QTRY_VERIFY(!board.isActiveWindow());
    const QSize size = board.size();

    SingleInstance refused(dir.path());
    QVERIFY(!refused.acquire());
    QCOMPARE(KnockFromChild(refused), keptOnTop ? 'T' : 'N');
    QTRY_VERIFY(!board.isMinimized());
    QVERIFY(board.isVisible());
    QCOMPARE(board.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowStates());
    QTRY_VERIFY(board.isActiveWindow());
    QCOMPARE(board.size(), size);
    QCOMPARE(board.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), keptOnTop);
}

QTEST_MAIN(TestSecondCopy)
#include "test_second_copy.moc"
