// SPDX-License-Identifier: MIT
// How long the board window goes without answering over whole games, with the real pauses: the
// event-loop probe's longest gap (a 5 ms timer) over a game against the computer and over a
// LAN match with a peer on loopback, and the length of every pause the games made.
//   bench_window_holds [games]   (default 1 of each)
#include "board.h"
#include "board_widgets.h"
#include "cls_player.h"
#include "frm_board.h"
#include "loop_probe.h"
#include "peer_session.h"
#include "program_exit.h"
#include "wait_time.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// The steady clock's pauses, each timed as it really lasted, by the length asked for.
class TimedClock final : public WaitClock
{
public:
    TimedClock() { SetWaitClock(this); }
    ~TimedClock() override { SetWaitClock(nullptr); }
    void waitFor(double seconds) override
    {
        const auto start = std::chrono::steady_clock::now();
        mSteady.waitFor(seconds);
        lasted[seconds].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::map<double, std::vector<double>> lasted;

private:
    SteadyWaitClock mSteady;
};

std::int16_t LegalCell(std::int16_t side, std::int16_t other)
{
    for (std::int16_t y = 1; y <= 8; ++y)
        for (std::int16_t x = 1; x <= 8; ++x)
            if (CountReverse(x, y, side, other) != 0)
                return static_cast<std::int16_t>((y - 1) * 8 + x);
    return 0;
}

quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Closes the result box as a player would.
void CloseBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
}

void Report(const char *what, const LoopProbe &probe, TimedClock &clock, int moves)
{
    std::printf("%s: %d moves, longest hold of the window %.1f ms (probe ticks every 5 ms)\n", what,
        moves, probe.longestMs);
    for (auto &[asked, lasted] : clock.lasted) {
        std::sort(lasted.begin(), lasted.end());
        std::printf("  pauses of %.3f s: %zu, lasted %.4f .. %.4f s, median %.4f s\n", asked,
            lasted.size(), lasted.front(), lasted.back(), lasted[lasted.size() / 2]);
    }
    clock.lasted.clear();
}

// Plays until the board is stopped again; `step` is asked every 10 ms what to do next.
template<typename Step>
int PlayOut(frmBoard &board, Step step)
{
    QEventLoop loop;
    QElapsedTimer stuck;
    stuck.start();
    int moves = 0;
    // A timer of its own: the driver's is still in its handler while the box is open.
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, &CloseBoxes);
    boxCloser.start(20);
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (stuck.elapsed() > 60000) {
            std::fprintf(stderr, "no progress for 60 s\n");
            loop.exit(1);
            return;
        }
        switch (step()) {
        case 0:
            break;
        case 1:
            ++moves;
            stuck.restart();
            break;
        default:
            loop.quit();
        }
    });
    driver.start(10);
    return loop.exec() == 0 ? moves : -1;
}

int ComputerGame(frmBoard &board)
{
    board.findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type1"))->trigger();
    QAction *start = board.findChild<QAction *>(QStringLiteral("Menu_File_Start"));
    bool started = false;
    return PlayOut(board, [&]() -> int {
        GameController &controller = board.controller();
        if (controller.busy())
            return 0;
        if (!started) {
            started = true;
            // Triggered from the driver: the whole cycle runs inside this timer event.
            start->trigger();
            return 0;
        }
        if (start->isEnabled())
            return 2; // the game has ended
        const std::int16_t cell = LegalCell(gclsPlayer.GetPlayer(), gclsPlayer.GetMatchPlayer());
        if (cell == 0)
            return 0;
        controller.picBoard_Click(cell);
        return 1;
    });
}

int LanMatch(frmBoard &board, QUdpSocket &peerPuts, quint16 boardPort)
{
    bool challenged = false;
    bool inMatch = false;
    return PlayOut(board, [&]() -> int {
        GameController &controller = board.controller();
        if (controller.busy())
            return 0;
        if (controller.playerType() < 4) {
            if (inMatch)
                return 2; // the match has ended
            if (!challenged) {
                challenged = true;
                board.lan().session().sendChallenger("localhost", "");
            }
            return 0;
        }
        inMatch = true;
        const std::int16_t cell = LegalCell(gclsPlayer.GetPlayer(), gclsPlayer.GetMatchPlayer());
        if (cell == 0)
            return 0;
        if (controller.waitingForPeer()) {
            peerPuts.writeDatagram(QStringLiteral("PUT,localhost,localhost,%1").arg(cell).toUtf8(),
                QHostAddress::LocalHost, boardPort);
        } else {
            controller.picBoard_Click(cell);
        }
        return 1;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetExitHook([](int) {});
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    const quint16 peerPort = FreePort();
    QUdpSocket peerPuts;
    peerPuts.bind(QHostAddress::LocalHost, 0);
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peerPort;
    ports.peerSend = peerPuts.localPort();
    frmBoard board(nullptr, ports);
    board.show();
    gstrCompName = "localhost";
    auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
    if (!board.lan().link().isBound() || !udpRecv) {
        std::fprintf(stderr, "the board window's link is not bound\n");
        return 1;
    }
    sockaddr_in6 bound {};
    socklen_t boundLength = sizeof bound;
    ::getsockname(int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &boundLength);
    const quint16 boardPort = ntohs(bound.sin6_port);
    // The peer accepts every challenge and lets the board move first on the normal pattern.
    UdpLink peer(nullptr, peerPort, 0, boardPort, UdpLink::BindAddress::LocalHost);
    QObject::connect(&peer, &UdpLink::datagramReceived, [&](const QByteArray &datagram) {
        if (datagram.startsWith("CHALLENGER,localhost,localhost,"))
            peerPuts.writeDatagram(
                QStringLiteral("RESPONSE,localhost,localhost,1,1,1,よろしく").toUtf8(),
                QHostAddress::LocalHost, boardPort);
    });

    TimedClock clock;
    for (int game = 0; game < games; ++game) {
        LoopProbe probe;
        const int moves = ComputerGame(board);
        if (moves < 0)
            return 1;
        Report("a game against the computer", probe, clock, moves);
    }
    for (int game = 0; game < games; ++game) {
        LoopProbe probe;
        const int moves = LanMatch(board, peerPuts, boardPort);
        if (moves < 0)
            return 1;
        Report("a LAN match with a peer on loopback", probe, clock, moves);
    }
    SetExitHook({});
    return 0;
}
