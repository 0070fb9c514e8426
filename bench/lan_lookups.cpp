// SPDX-License-Identifier: MIT
// What name lookups cost the window, in a network namespace of its own (make bench runs it
// through tests/lan/run-in-netns; the name server is 127.0.0.1, refusing or silent):
//  - the link: how long send() takes for names that fail, and how soon a datagram to a name
//    that resolves arrives while a slow name's lookup waits;
//  - a peer behind stuck lookups: how soon a name in the hosts file resolves while 20 lookups
//    of names the silent name server never answers wait, in Qt's shared lookup pool
//    (QHostInfo) and in the link (every query lookup taken, more queries waiting);
//  - a discovery over 1,000 names from the real board window: how long the click on 更新
//    takes, the longest hold of the event loop (between ticks of a 5 ms timer), and how long
//    until every reachable computer is listed.
#include "discovery_fixture.h"
#include "loop_probe.h"
#include "program_exit.h"
#include "udp_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace discovery;

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void LinkFigures()
{
    const quint16 a = FreePort(), b = FreePort(), c = FreePort(), d = FreePort();
    UdpLink sender(nullptr, a, b, c, UdpLink::BindAddress::LocalHost);
    UdpLink receiver(nullptr, c, d, a, UdpLink::BindAddress::LocalHost);
    QElapsedTimer clock;
    clock.start();
    sender.send("tekkoro-no-such-host", "lost", PeerTraffic::Query);
    sender.send("", "lost too", PeerTraffic::Query);
    std::printf(
        "link: send() of 2 names that fail            %8.3f ms\n", Ms(clock.nsecsElapsed()));

    QUdpSocket silent;
    silent.bind(QHostAddress::LocalHost, 53);
    qint64 arrived = -1;
    QObject::connect(
        &receiver, &UdpLink::datagramReceived, [&] { arrived = clock.nsecsElapsed(); });
    clock.restart();
    sender.send("tekkoro-slow-host", "waits", PeerTraffic::Query);
    sender.send("localhost", "goes", PeerTraffic::Query);
    const qint64 sent = clock.nsecsElapsed();
    if (!QTest::qWaitFor([&] { return arrived >= 0; }, 10000))
        std::printf("link: the datagram to localhost never arrived\n");
    std::printf("link: send() beside a silent name server      %8.3f ms\n", Ms(sent));
    std::printf("link: datagram arrives while a lookup waits   %8.3f ms\n", Ms(arrived));
}

void BehindStuckLookups()
{
    QUdpSocket silent;
    silent.bind(QHostAddress::LocalHost, 53);
    constexpr int kStuck = 20;
    QElapsedTimer clock;
    {
        QObject context;
        for (int i = 0; i < kStuck; ++i)
            QHostInfo::lookupHost(
                QStringLiteral("tekkoro-stuck-%1").arg(i), &context, [](const QHostInfo &) {});
        qint64 answered = -1;
        clock.start();
        QHostInfo::lookupHost(QStringLiteral("localhost"), &context,
            [&](const QHostInfo &) { answered = clock.nsecsElapsed(); });
        static_cast<void>(QTest::qWaitFor([&] { return answered >= 0; }, 30000));
        std::printf("Qt lookup pool: localhost behind %d stuck lookups %8.1f ms\n", kStuck,
            answered < 0 ? -1.0 : Ms(answered));
    }
    const quint16 a = FreePort(), b = FreePort(), c = FreePort(), d = FreePort();
    UdpLink sender(nullptr, a, b, c, UdpLink::BindAddress::LocalHost);
    UdpLink receiver(nullptr, c, d, a, UdpLink::BindAddress::LocalHost);
    qint64 arrived = -1;
    QObject::connect(
        &receiver, &UdpLink::datagramReceived, [&] { arrived = clock.nsecsElapsed(); });
    for (int i = 0; i < LookupScheduler::kMaxLookups + kStuck; ++i)
        sender.send("tekkoro-stuck-query-" + std::to_string(i), "q", PeerTraffic::Query);
    clock.restart();
    sender.send("localhost", "PUT", PeerTraffic::Peer);
    static_cast<void>(QTest::qWaitFor([&] { return arrived >= 0; }, 30000));
    std::printf("link: peer behind %d stuck lookups            %8.1f ms\n",
        LookupScheduler::kMaxLookups, arrived < 0 ? -1.0 : Ms(arrived));
}

void DiscoveryFigures(const QString &file, bool silentNameServer)
{
    const char *row = silentNameServer ? "name server silent " : "name server refuses";
    QUdpSocket silent;
    if (silentNameServer)
        silent.bind(QHostAddress::LocalHost, 53);
    DiscoveryBoard setup(file);
    const QString failure = setup.open();
    if (!failure.isEmpty()) {
        std::printf("discovery (%s): %s\n", row, qPrintable(failure));
        return;
    }
    std::set<QString> resolvable;
    WriteFile(file, CompnameLines(resolvable));
    QListWidget *list = setup.window->lstRunCompList;
    LoopProbe probe;
    QElapsedTimer clock;
    qint64 clickNs = -1;
    QTimer::singleShot(20, setup.window, [&] {
        clock.start();
        setup.window->cmdListUpdate->click();
        clickNs = clock.nsecsElapsed();
    });
    if (!QTest::qWaitFor([&] { return clickNs >= 0; }, 10000)) {
        std::printf("discovery (%s): the click never ran\n", row);
        return;
    }
    if (silentNameServer) {
        // As the test does: three seconds of hanging lookups, then the server goes away.
        QTest::qWait(3000);
        std::printf(
            "discovery (%s): %d of %zu listed after 3 s\n", row, list->count(), resolvable.size());
        silent.close();
    }
    if (!QTest::qWaitFor([&] { return list->count() == int(resolvable.size()); }, 60000))
        std::printf("discovery (%s): only %d of %zu listed after 60 s\n", row, list->count(),
            resolvable.size());
    const qint64 listedNs = clock.nsecsElapsed();
    std::printf("discovery (%s): click %.3f ms, all %d listed after %.0f ms, "
                "longest event-loop hold %.1f ms\n",
        row, Ms(clickNs), list->count(), Ms(listedNs), probe.longestMs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("TEKKORO_NETNS")) {
        std::printf("bench_lan_lookups: skipped, needs a network namespace (as root)\n");
        return 0;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetExitHook([](int) {});
    QTemporaryDir config;
    QDir(config.path()).mkpath(QStringLiteral("tekkoro"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString file = config.path() + QStringLiteral("/tekkoro/Compname.DAT");

    LinkFigures();
    BehindStuckLookups();
    DiscoveryFigures(file, false);
    DiscoveryFigures(file, true);
    return 0;
}
