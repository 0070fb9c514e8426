// SPDX-License-Identifier: MIT
// The levels in the board window: the submenu after the specified items of 設定, one check
// mark, and a search that leaves the window live and ends at once on 中断 or when the window
// closes.
#include "cls_player.h"
#include "engine.h"
#include "shown_board.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The character after '&' in a caption, upper-cased; 0 without one.
QChar Mnemonic(const QString &caption)
{
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    return at < 0 || at + 1 >= caption.size() ? QChar() : caption[at + 1].toUpper();
}

int Stones()
{
    int stones = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            stones += gintBoard[x][y] == 1 || gintBoard[x][y] == 2;
    return stones;
}

} // namespace

class TestLevelsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void levelsFollowTheSpecifiedItems();
    void choosingALevelMovesTheCheck_data();
    void choosingALevelMovesTheCheck();
    void theWindowRunsItsEventsWhileASearchRuns();
    void stopOrClosingEndsTheMastersSearch_data();
    void stopOrClosingEndsTheMastersSearch();

private:
    QAction *item(const QString &name) { return mBoard->findChild<QAction *>(name); }
    QAction *level(int number)
    {
        return item(QStringLiteral("Menu_Setting_Level_Type%1").arg(number));
    }
    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestLevelsWindow::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestLevelsWindow::cleanup()
{
    mBoard = nullptr;
    mFixture.reset();
}

void TestLevelsWindow::levelsFollowTheSpecifiedItems()
{
    auto *setting = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting"));
    QVERIFY(setting);
    const QList<QAction *> items = setting->actions();
    QVERIFY(items.size() >= 6);
    QCOMPARE(items[0]->objectName(), QStringLiteral("Menu_Setting_Viewtop"));
    QCOMPARE(items[3]->text(), QStringLiteral("桝目(&T)"));
    auto *levels = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting_Level"));
    QVERIFY(levels);
    const qsizetype at = items.indexOf(levels->menuAction());
    QVERIFY2(at > 3, "the levels come after the specified items");
    QCOMPARE(levels->title(), QStringLiteral("ﾚﾍﾞﾙ(&L)"));
    // No addition answers a key that another item of 設定 answers (the specified items share
    // their T between them).
    QList<QChar> keys;
    for (QAction *action : items)
        if (!action->isSeparator())
            keys << Mnemonic(action->text());
    for (qsizetype i = 4; i < items.size(); ++i) {
        if (items[i]->isSeparator())
            continue;
        const QChar key = Mnemonic(items[i]->text());
        QVERIFY2(!key.isNull(), qPrintable(items[i]->text()));
        QVERIFY2(keys.count(key) == 1, qPrintable(items[i]->text()));
    }

    const QString captions[] = {QStringLiteral("入門(&0)"), QStringLiteral("初級(&1)"),
        QStringLiteral("中級(&2)"), QStringLiteral("上級(&3)"), QStringLiteral("名人(&4)")};
    QCOMPARE(levels->actions().size(), engine::kMasterLevel + 1);
    QCOMPARE(int(std::size(captions)), engine::kMasterLevel + 1);
    QSet<QChar> levelKeys;
    for (int number = 0; number <= engine::kMasterLevel; ++number) {
        QAction *action = levels->actions()[number];
        QCOMPARE(action, level(number));
        QCOMPARE(action->text(), captions[number]);
        QVERIFY(action->isCheckable());
        QCOMPARE(action->isChecked(), number == 0); // the original computer at every start
        QVERIFY(action->isEnabled());
        levelKeys.insert(Mnemonic(action->text()));
    }
    QCOMPARE(levelKeys.size(), engine::kMasterLevel + 1);
    QCOMPARE(mBoard->controller().level(), 0);
}

void TestLevelsWindow::choosingALevelMovesTheCheck_data()
{
    QTest::addColumn<int>("chosen");
    for (int number = engine::kMasterLevel; number >= 0; --number)
        QTest::addRow("level %d", number) << number;
}

void TestLevelsWindow::choosingALevelMovesTheCheck()
{
    QFETCH(int, chosen);
    // Chosen during a game too: the levels stay enabled while one runs.
    item(QStringLiteral("Menu_File_Start"))->trigger();
    QVERIFY(level(chosen)->isEnabled());
    level(engine::kMasterLevel - chosen)->trigger();
    level(chosen)->trigger();
    level(chosen)->trigger(); // a second click keeps the check
    QCOMPARE(mBoard->controller().level(), chosen);
    for (int number = 0; number <= engine::kMasterLevel; ++number)
        QCOMPARE(level(number)->isChecked(), number == chosen);
}

void TestLevelsWindow::theWindowRunsItsEventsWhileASearchRuns()
{
    // The job ends only when cancelled, and only a timer event of the window cancels it: the
    // wait returns only if the window's events run meanwhile.
    SearchRunner search;
    bool gaveUp = false;
    search.start([&gaveUp](const std::atomic<bool> &cancel) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!cancel.load()) {
            if (std::chrono::steady_clock::now() > end) {
                gaveUp = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (++ticks == 3)
            search.cancel();
    });
    timer.start(1);
    mBoard->awaitSearch(search);
    search.wait();
    QVERIFY2(!gaveUp, "no event ran while the search ran");
    QVERIFY(ticks >= 3);
}

void TestLevelsWindow::stopOrClosingEndsTheMastersSearch_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("中断") << false;
    QTest::newRow("closing the window") << true;
}

void TestLevelsWindow::stopOrClosingEndsTheMastersSearch()
{
    QFETCH(bool, closing);
    level(engine::kMasterLevel)->trigger();
    item(QStringLiteral("Menu_Setting_Player_Type1"))->trigger();
    GameController &controller = mBoard->controller();
    // Red plays until one of the master's searches has been caught running: the window's
    // events run while it thinks, so a timer of it sees the search.
    bool caught = false;
    bool endedAtOnce = false;
    int stonesWhenCaught = 0;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (caught || !controller.searching())
            return;
        caught = true;
        stonesWhenCaught = Stones();
        if (closing)
            mBoard->close();
        else
            item(QStringLiteral("Menu_File_Stop"))->trigger();
        // 中断 tells the search to end; closing waits for its thread too.
        endedAtOnce = closing ? controller.search().finished() : controller.search().cancelled();
    });
    watcher.start(0);
    item(QStringLiteral("Menu_File_Start"))->trigger();
    for (int turn = 0;
         turn < 40 && !caught && !item(QStringLiteral("Menu_File_Start"))->isEnabled(); ++turn) {
        std::int16_t cell = 0;
        for (std::int16_t index = 1; index <= 64 && cell == 0; ++index) {
            std::int16_t x = 0, y = 0, i = index;
            ConvertPos(x, y, i, 2);
            if (CountReverse(x, y, 1, 2) > 0)
                cell = index;
        }
        if (cell == 0)
            break;
        controller.picBoard_Click(cell);
    }
    watcher.stop();
    QVERIFY2(caught, "no search of the master was seen running");
    QVERIFY(endedAtOnce);
    QVERIFY(!controller.busy());
    QVERIFY(controller.search().finished());
    if (closing) {
        QCOMPARE(mFixture->exits, std::vector<int>({0}));
    } else {
        // The move being thought was never played: the board is laid out afresh.
        QVERIFY(stonesWhenCaught > 4);
        QCOMPARE(Stones(), 4);
        QVERIFY(item(QStringLiteral("Menu_File_Start"))->isEnabled());
        QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);
    }
}

QTEST_MAIN(TestLevelsWindow)
#include "test_levels_window.moc"
