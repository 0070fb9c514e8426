// SPDX-License-Identifier: MIT
// The levels through the real board window (offscreen):
// - the think time of the computer's moves at every level over a whole game (the pauses are
//   skipped: they are the same at every level);
// - over a whole game against the master with the real pauses, the longest time the window
//   went without answering while the master searched (a 5 ms timer's longest gap);
// - the time from 中断, chosen while the master searches, to the board stopped and usable.
//   bench_levels [stops]   (default 20)
#include "board.h"
#include "cls_player.h"
#include "engine.h"
#include "frm_board.h"
#include "program_exit.h"
#include "wait_time.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class NoPauses final : public WaitClock
{
public:
    void waitFor(double) override { }
};

std::int16_t LegalCell(std::int16_t side, std::int16_t other)
{
    for (std::int16_t y = 1; y <= 8; ++y)
        for (std::int16_t x = 1; x <= 8; ++x)
            if (CountReverse(x, y, side, other) != 0)
                return static_cast<std::int16_t>((y - 1) * 8 + x);
    return 0;
}

void CloseBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Max(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Watches the controller on a precise 1 ms timer: each search's length, and the longest gap
// between two ticks while a search ran.
class SearchWatch final : public QObject
{
public:
    explicit SearchWatch(GameController &controller) : mController(controller)
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        connect(&mTimer, &QTimer::timeout, this, [this] { tick(); });
        mClock.start();
        mTimer.start(1);
    }
    std::vector<double> searchMs;
    double longestHoldMs = 0;
    int ticksWhileSearching = 0;
    int overAFrame = 0; // gaps longer than a frame at 60 Hz

private:
    void tick()
    {
        const qint64 now = mClock.nsecsElapsed();
        const bool searching = mController.searching();
        if (searching && mWasSearching) {
            const double gap = (now - mLast) / 1e6;
            longestHoldMs = std::max(longestHoldMs, gap);
            ++ticksWhileSearching;
            overAFrame += gap > 1000.0 / 60;
        }
        if (searching && !mWasSearching)
            mStart = now;
        if (!searching && mWasSearching)
            searchMs.push_back((now - mStart) / 1e6);
        mWasSearching = searching;
        mLast = now;
    }
    GameController &mController;
    QElapsedTimer mClock;
    QTimer mTimer;
    qint64 mLast = 0;
    qint64 mStart = 0;
    bool mWasSearching = false;
};

// A whole game, red played here by the first legal square, white by the computer.
bool PlayGame(frmBoard &board)
{
    board.findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type1"))->trigger();
    QAction *start = board.findChild<QAction *>(QStringLiteral("Menu_File_Start"));
    QEventLoop loop;
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, &CloseBoxes);
    boxCloser.start(20);
    bool started = false;
    QElapsedTimer stuck;
    stuck.start();
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        GameController &controller = board.controller();
        if (stuck.elapsed() > 120000) {
            loop.exit(1);
            return;
        }
        if (controller.busy())
            return;
        if (!started) {
            started = true;
            start->trigger();
            return;
        }
        if (start->isEnabled()) {
            loop.quit();
            return;
        }
        const std::int16_t cell = LegalCell(gclsPlayer.GetPlayer(), gclsPlayer.GetMatchPlayer());
        if (cell != 0) {
            stuck.restart();
            controller.picBoard_Click(cell);
        }
    });
    driver.start(5);
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetExitHook([](int) {});
    const int stops = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    frmBoard board(nullptr, LanPorts::anyFree());
    board.show();
    QAction *stop = board.findChild<QAction *>(QStringLiteral("Menu_File_Stop"));
    QAction *start = board.findChild<QAction *>(QStringLiteral("Menu_File_Start"));
    auto chooseLevel = [&board](int level) {
        board.findChild<QAction *>(QStringLiteral("Menu_Setting_Level_Type%1").arg(level))
            ->trigger();
    };

    {
        NoPauses noPauses;
        SetWaitClock(&noPauses);
        for (int level = 1; level <= engine::kMasterLevel; ++level) {
            chooseLevel(level);
            SearchWatch watch(board.controller());
            if (!PlayGame(board))
                return 1;
            std::printf("level %d: %zu computer moves, think time median %.1f ms, max %.1f ms\n",
                level, watch.searchMs.size(), Median(watch.searchMs), Max(watch.searchMs));
        }
        SetWaitClock(nullptr);
    }

    chooseLevel(engine::kMasterLevel);
    {
        SearchWatch watch(board.controller());
        if (!PlayGame(board))
            return 1;
        std::printf("a game against the master, real pauses: %zu searches, longest hold of the "
                    "window while it searched %.1f ms (a 1 ms timer; %d of %d gaps over a "
                    "60 Hz frame)\n",
            watch.searchMs.size(), watch.longestHoldMs, watch.overAFrame,
            watch.ticksWhileSearching);
    }

    // 中断 as soon as the master is seen thinking about its opening move.
    board.findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type2"))->trigger();
    std::vector<double> stopMs;
    for (int i = 0; i < stops; ++i) {
        QElapsedTimer clock;
        bool stopped = false;
        QTimer watcher;
        watcher.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (stopped || !board.controller().searching())
                return;
            stopped = true;
            clock.start();
            stop->trigger();
        });
        watcher.start(0);
        start->trigger(); // returns once the queued Stop has run
        if (!stopped || !start->isEnabled() || board.controller().busy()) {
            std::fprintf(stderr, "the master's search was not caught or not stopped\n");
            return 1;
        }
        stopMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("中断 during the master's search to the board stopped: median %.1f ms, max %.1f "
                "ms (n = %zu)\n",
        Median(stopMs), Max(stopMs), stopMs.size());
    SetExitHook({});
    return 0;
}
