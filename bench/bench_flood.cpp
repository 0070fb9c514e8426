// SPDX-License-Identifier: MIT
// The board window under floods from a hostile computer on the LAN: the real window, link and
// dispatcher, offscreen, and a sender thread on loopback. For each flood: the longest hold of
// the event loop (the gap between ticks of a 5 ms timer), the datagrams the link handed on per
// second, and VmRSS before and after; for the floods that open letter windows also VmRSS after
// those windows are closed. Then single letters built to be costly to lay out, each opened
// with "開封". The bar: the loop is never held 100 ms; memory stays within 10 MB of idle.
//   bench_flood [seconds per timed flood, default 5; the attack seen on a LAN lasted 20]
// The flood of strangers' RUNCHECKs needs a name server that never answers: the program runs
// itself again inside a network namespace of its own (tests/lan/run-in-netns, as root) and
// plays that server on 127.0.0.1:53; without a namespace that flood is left out.
#include "frm_board.h"
#include "frm_fight.h"
#include "loop_probe.h"
#include "peer_session.h"
#include "peer_windows_qt.h"
#include "program_exit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

long VmRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Runs the event loop for `ms`, so that timers, posted events and datagrams are served.
void Serve(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Sends datagrams made by `make` to 127.0.0.1:port from a thread of its own, `perSecond` of
// them a second (0: as fast as the socket takes them), until `count` are sent; from the
// loopback address `from` (another computer than 127.0.0.1 for the window).
class Flooder
{
public:
    Flooder(quint16 port, long count, long perSecond, std::function<std::string(long)> make,
        const char *from = "127.0.0.1")
    {
        mThread = std::thread([=, this] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const auto start = std::chrono::steady_clock::now();
            for (long i = 0; i < count; ++i) {
                if (perSecond > 0)
                    std::this_thread::sleep_until(
                        start + std::chrono::microseconds(i * 1000000 / perSecond));
                const std::string datagram = make(i);
                if (::sendto(fd, datagram.data(), datagram.size(), 0,
                        reinterpret_cast<const sockaddr *>(&to), sizeof to)
                    >= 0)
                    ++sent;
            }
            ::close(fd);
            done = true;
        });
    }
    ~Flooder() { mThread.join(); }
    std::atomic<long> sent {0};
    std::atomic<bool> done {false};

private:
    std::thread mThread;
};

struct Figures
{
    const char *name;
    long sent;
    long handled;
    double seconds;
    double longestMs;
    long rssBefore;
    long rssAfter;
    long rssClosed; // after the letter windows were closed; -1 when none opened
};

bool OverTheBar(double longestMs, long rss, long idle)
{
    return longestMs >= 100 || rss - idle > 10 * 1024;
}

void Print(const Figures &f, long idle)
{
    const bool over = OverTheBar(f.longestMs, f.rssAfter, idle)
        || (f.rssClosed >= 0 && f.rssClosed - idle > 10 * 1024);
    std::printf("%-38s sent %7ld  handled %7ld (%8.0f/s)  longest hold %6.1f ms  VmRSS %ld -> %ld "
                "kB",
        f.name, f.sent, f.handled, f.seconds > 0 ? double(f.handled) / f.seconds : 0.0, f.longestMs,
        f.rssBefore, f.rssAfter);
    if (f.rssClosed >= 0)
        std::printf(", %ld kB with its windows closed", f.rssClosed);
    std::printf(" (idle %ld)  %s\n", idle, over ? "OVER THE BAR" : "within the bar");
}

// The letter windows open now.
std::vector<frmFight *> Letters()
{
    std::vector<frmFight *> letters;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *letter = qobject_cast<frmFight *>(widget); letter && letter->isVisible())
            letters.push_back(letter);
    }
    return letters;
}

// Closes every letter window as its close box would, and lets them go.
void CloseLetters()
{
    for (frmFight *letter : Letters())
        letter->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("TEKKORO_NETNS") && ::geteuid() == 0
        && !qEnvironmentVariableIsSet("TEKKORO_FLOOD_NO_NETNS")) {
        // Again inside a namespace of its own, where 127.0.0.1 is the name server.
        qputenv("TEKKORO_FLOOD_NO_NETNS", "1");
        const std::string netns = TEKKORO_SOURCE_DIR "/tests/lan/run-in-netns";
        const std::string resolv = TEKKORO_SOURCE_DIR "/tests/lan/netns-resolv.conf";
        std::vector<char *> args {
            const_cast<char *>(netns.c_str()), const_cast<char *>(resolv.c_str())};
        std::string self = "/proc/self/exe";
        if (char *path = ::realpath("/proc/self/exe", nullptr)) {
            self = path;
            std::free(path);
        }
        args.push_back(self.data());
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(netns.c_str(), args.data());
        std::perror("run-in-netns");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetExitHook([](int) {});
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool silentNameServer = qEnvironmentVariableIsSet("TEKKORO_NETNS");

    // The silent name server: it takes every query and answers none.
    int silent = -1;
    if (silentNameServer) {
        silent = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(silent, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0)
            std::perror("bind 127.0.0.1:53");
    }

    frmBoard board(nullptr, LanPorts::anyFree());
    board.show();
    gstrCompName = "tekkoro-self";
    auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
    if (!udpRecv) {
        std::fprintf(stderr, "the board window's link is not bound\n");
        return 1;
    }
    sockaddr_in6 bound {};
    socklen_t boundLength = sizeof bound;
    ::getsockname(int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &boundLength);
    const quint16 port = ntohs(bound.sin6_port); // sin_port lies in the same place
    long handled = 0;
    QObject::connect(&board.lan().link(), &UdpLink::datagramReceived, [&] { ++handled; });

    LoopProbe probe;
    Serve(1000);
    const long idle = VmRssKb();
    std::printf("board window idle: VmRSS %ld kB; %d s per timed flood; strangers' lookups %s\n",
        idle, seconds,
        silentNameServer ? "against a silent name server" : "left out (no namespace)");

    auto run
        = [&](const char *name, long count, long perSecond, std::function<std::string(long)> make) {
              const long before = VmRssKb();
              handled = 0;
              probe.reset();
              QElapsedTimer timer;
              timer.start();
              long sent = 0;
              {
                  Flooder flooder(port, count, perSecond, std::move(make));
                  while (!flooder.done)
                      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                  sent = flooder.sent;
              }
              Serve(200); // what is still in the socket
              const double elapsed = double(timer.elapsed()) / 1000.0;
              const double longest = probe.longestMs;
              Serve(1000);
              const long after = VmRssKb();
              long closed = -1;
              if (!Letters().empty()) {
                  CloseLetters();
                  Serve(1000);
                  closed = VmRssKb();
              }
              Print({name, sent, handled, elapsed, longest, before, after, closed}, idle);
          };

    // One letter: the hold while it arrives and opens, then while "開封" shows its message.
    auto letter = [&](const char *name, const std::string &datagram) {
        const long before = VmRssKb();
        probe.reset();
        {
            Flooder flooder(port, 1, 0, [&](long) { return datagram; });
        }
        QElapsedTimer waited;
        waited.start();
        while (Letters().empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Serve(500);
        const double arriving = probe.longestMs;
        const std::vector<frmFight *> opened = Letters();
        if (opened.empty()) {
            std::printf("%-38s no letter window opened\n", name);
            return;
        }
        probe.reset();
        opened.front()->cmdReadMe->click(); // the only one: the others were closed
        Serve(500);
        const double reading = probe.longestMs;
        const long after = VmRssKb();
        CloseLetters();
        Serve(1000);
        const long closed = VmRssKb();
        const double longest = std::max(arriving, reading);
        std::printf("%-38s arrival hold %6.1f ms  開封 hold %6.1f ms  VmRSS %ld -> %ld kB, %ld kB "
                    "closed (idle %ld)  %s\n",
            name, arriving, reading, before, after, closed, idle,
            OverTheBar(longest, std::max(after, closed), idle) ? "OVER THE BAR" : "within the bar");
    };

    run("200,000 junk datagrams", 200000, 0,
        [](long i) { return "JUNK," + std::to_string(i) + ",xxxxxxxxxxxxxxxx"; });
    const std::string invalid(65507, '\xff');
    run("65,507-byte invalid UTF-8, 1,000/s", 1000L * seconds, 1000, [&](long) { return invalid; });
    const std::string addressed = "PUT,tekkoro-self,x," + invalid.substr(19);
    run("the same, addressed here, 1,000/s", 1000L * seconds, 1000,
        [&](long) { return addressed; });
    if (silentNameServer)
        run("strangers' RUNCHECKs, 10,000/s", 10000L * seconds, 10000,
            [](long i) { return "RUNCHECK,tekkoro-self,stranger-" + std::to_string(i); });
    const std::string header = "CHALLENGER,tekkoro-self,";
    run("addressed 65,507-byte CHALLENGERs, 1,000/s", 1000L * seconds, 1000, [&](long i) {
        const std::string head = header + "stranger-" + std::to_string(i) + ",";
        return head + invalid.substr(head.size());
    });

    // A real challenge, then a stranger's steady trickle of letters from another address under
    // ever new names, 2 a second of about 70 bytes: the real letter must stay until opened.
    {
        CloseLetters();
        Serve(500);
        {
            Flooder real(port, 1, 0,
                [](long) { return std::string("CHALLENGER,tekkoro-self,bravo,勝負だ"); });
        }
        QElapsedTimer waited;
        waited.start();
        while (Letters().empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::vector<frmFight *> first = Letters();
        const QPointer<frmFight> real = first.empty() ? nullptr : first.front();
        const long trickle = 2L * std::max(seconds, 10);
        QElapsedTimer timer;
        timer.start();
        qint64 closedAtMs = -1;
        {
            Flooder stranger(
                port, trickle, 2,
                [](long i) {
                    return "CHALLENGER,tekkoro-self,stranger-" + std::to_string(i)
                        + ",junk junk junk junk junk junk junk junk junk";
                },
                "127.0.0.2");
            while (!stranger.done) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (closedAtMs < 0 && (!real || !real->isVisible()))
                    closedAtMs = timer.elapsed();
            }
        }
        Serve(1000);
        if (closedAtMs < 0 && (!real || !real->isVisible()))
            closedAtMs = timer.elapsed();
        const bool stays = real && real->isVisible() && real->isSealed();
        std::printf("%-38s %ld letters in %.1f s beside a real one: the real letter %s; %zu "
                    "letter windows open\n",
            "a stranger's trickle of letters", trickle, double(timer.elapsed()) / 1000.0,
            !real       ? "never opened"
                : stays ? "stays sealed until opened"
                        : qPrintable(QStringLiteral("closed after %1 ms").arg(closedAtMs)),
            Letters().size());
        CloseLetters();
        Serve(500);
    }

    const std::size_t nameBytes = 65000;
    letter("sender of 65,000 newlines", header + std::string(nameBytes, '\n') + ",hi");
    letter("sender of 65,000 NULs", header + std::string(nameBytes, '\0') + ",hi");
    // Bytes of every value but the comma, in no order: invalid UTF-8, and as CP932 thousands of
    // different characters.
    std::string scrambled = header + "stranger,";
    for (unsigned state = 1; scrambled.size() < 65507;) {
        state = state * 1103515245u + 12345u;
        const char byte = char(state >> 24);
        if (byte != ',')
            scrambled += byte;
    }
    letter("65 KB message of scrambled bytes", scrambled);
    letter("65 KB message of 0xFF bytes", header + "stranger," + invalid.substr(header.size() + 9));
    if (silent >= 0)
        ::close(silent);
    gstrCompName.clear();
    return 0;
}
