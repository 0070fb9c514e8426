// SPDX-License-Identifier: MIT
// What this copy's DNS-SD browse finds, as it finds it: "<wall-clock ms> found|gone <name>" on
// standard output for each computer found and gone, and every 5 s "<ms> table <n>" with how
// many are listed. For bench/discovery_flood.sh, on a computer of the LAN lab.
//   discovery_watch
#include "address_policy.h"
#include "dns_sd.h"
#include "found_computers.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FoundComputers found;
    QObject::connect(&found, &FoundComputers::computerFound, [](const QString &name) {
        std::printf("%lld found %s\n", NowMs(), qPrintable(name));
        std::fflush(stdout);
    });
    QTimer table;
    QObject::connect(&table, &QTimer::timeout, [&] {
        std::printf("%lld table %zu\n", NowMs(), found.names().size());
        for (const std::string &name : found.names()) {
            if (found.names().size() > 8)
                break;
            std::printf("  %s at", name.c_str());
            for (const sockaddr_storage &address : found.addressesOf(name))
                std::printf(" %s", AddressText(address).c_str());
            std::printf("\n");
        }
        std::fflush(stdout);
    });
    QObject::connect(&found, &FoundComputers::computerGone, [](const QString &name) {
        std::printf("%lld gone %s\n", NowMs(), qPrintable(name));
        std::fflush(stdout);
    });
    table.start(1000);
    DnsSd browse(found, {}, 0);
    return app.exec();
}
