// SPDX-License-Identifier: MIT
// The DNS-SD client against a daemon of the test's own (FakeAvahi): what this copy publishes,
// what it finds and hands to the challenge window's list, and a daemon that goes away and
// comes back, as a package upgrade restarts avahi-daemon.
#include "dns_sd.h"
#include "fake_avahi.h"
#include "found_computers.h"

#include <QCoreApplication>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Service = FakeAvahi::Service;

Service Remote(const std::string &name, const std::string &compName, AvahiIfIndex interface = 1)
{
    return {name, DnsSd::kServiceType, 1002, std::string(DnsSd::kNameKey) + '=' + compName,
        interface, AVAHI_PROTO_INET};
}

// The computers found, sorted.
QStringList Names(const FoundComputers &found)
{
    QStringList names;
    for (const std::string &name : found.names())
        names << QString::fromStdString(name);
    names.sort();
    return names;
}

QString Misuse(const FakeAvahi &avahi)
{
    QStringList lines;
    for (const std::string &line : avahi.misuse())
        lines << QString::fromStdString(line);
    return lines.join(QLatin1Char('|'));
}

QString Text(const std::vector<Service> &services)
{
    QStringList lines;
    for (const Service &s : services)
        lines << QString::fromStdString(
            s.name + ' ' + s.type + ' ' + std::to_string(s.port) + ' ' + s.txt);
    return lines.join(QLatin1Char('|'));
}

// This copy's service as the daemon should hold it.
QString Own(const std::string &instance, const std::string &compName)
{
    Service service;
    service.name = instance;
    service.type = DnsSd::kServiceType;
    service.port = 1002;
    service.txt = std::string(DnsSd::kNameKey) + '=' + compName;
    return Text({service});
}

// One client on one fake daemon, its results in the list the challenge window reads.
struct Copy
{
    explicit Copy(const std::string &compName, bool daemonRunning = true)
        : avahi(daemonRunning), compName(compName)
    {
    }
    void start() { dnsSd = std::make_unique<DnsSd>(found, compName, 1002, avahi); }
    // Waits until the browse has seen `name`, another computer put on the network to be found:
    // by then the client has done all it does when the daemon runs.
    bool settled(const std::string &name = "zulu")
    {
        avahi.addRemote(Remote(name + "-service", name));
        const auto names = [this] { return found.names(); };
        if (!QTest::qWaitFor(
                [&] {
                    const auto now = names();
                    return std::find(now.begin(), now.end(), name) != now.end();
                },
                10000))
            return false;
        avahi.removeRemote(name + "-service");
        return QTest::qWaitFor(
            [&] {
                const auto now = names();
                return std::find(now.begin(), now.end(), name) == now.end();
            },
            10000);
    }

    FakeAvahi avahi; // outlives the client's thread
    FoundComputers found;
    std::string compName;
    std::unique_ptr<DnsSd> dnsSd;
};

} // namespace

class TestDnsSdDaemon : public QObject
{
    Q_OBJECT

private slots:
    void publishesTheComputerNameInTheTxtRecord_data();
    void publishesTheComputerNameInTheTxtRecord();
    void findsOtherComputersButNotItself();
    void floodIsResolvedAFewAtATime();
    void servicesThatNeverResolveHoldUpNoComputer();
    void nameTakenByAnotherComputerIsPublishedUnderTheNext();
    void daemonThatStartsLateIsReportedRunning();
    void daemonThatGoesAndComesBackIsUsedAgain();
    void goingAwayWithdrawsWhatWasPublished();
};

void TestDnsSdDaemon::publishesTheComputerNameInTheTxtRecord_data()
{
    QTest::addColumn<QString>("compName");
    QTest::addColumn<QString>("instance"); // the service's name; empty: nothing published
    // 91 bytes of UTF-8, whose 63rd byte is inside a character.
    const QString longName = QLatin1Char('a') + QString(30, QChar(u'あ'));
    QTest::newRow("plain") << QStringLiteral("alpha") << QStringLiteral("alpha");
    QTest::newRow("Japanese") << QStringLiteral("居間のパソコン")
                              << QStringLiteral("居間のパソコン");
    // The service's name holds 63 bytes, cut between characters; the TXT record the whole name.
    QTest::newRow("longer than a service name")
        << longName << QLatin1Char('a') + QString(20, QChar(u'あ'));
    // A copy that could not bind its ports is not published.
    QTest::newRow("not reachable") << QString() << QString();
    QTest::newRow("longer than a TXT string") << QString(250, QLatin1Char('a')) << QString();
}

void TestDnsSdDaemon::publishesTheComputerNameInTheTxtRecord()
{
    QFETCH(QString, compName);
    QFETCH(QString, instance);
    Copy copy(compName.toStdString());
    copy.start();
    QVERIFY(copy.settled());
    QVERIFY(copy.found.serviceIsRunning());
    const std::vector<Service> published = copy.avahi.published();
    if (instance.isEmpty()) {
        QCOMPARE(Text(copy.avahi.added()), QString());
        return;
    }
    // Added, and committed: only then do the other computers see it.
    QCOMPARE(Text(published), Own(instance.toStdString(), compName.toStdString()));
    QCOMPARE(Text(copy.avahi.added()), Own(instance.toStdString(), compName.toStdString()));
    QCOMPARE(Misuse(copy.avahi), QString());
}

// Each computer once, by the name in its TXT record, whichever interfaces it is seen on; this
// copy's own service is not among them, nor a service without the name.
void TestDnsSdDaemon::findsOtherComputersButNotItself()
{
    Copy copy("alpha");
    copy.avahi.addRemote(Remote("bravo", "bravo"));
    copy.avahi.addRemote(Remote("bravo", "bravo", 2));
    copy.avahi.addRemote(Remote("living room", "居間のパソコン"));
    copy.avahi.addRemote({"nameless", DnsSd::kServiceType, 1002, "other=x", 1, AVAHI_PROTO_INET});
    copy.avahi.addRemote({"printer", "_ipp._tcp", 631, "compname=printer", 1, AVAHI_PROTO_INET});
    copy.start();
    QVERIFY(copy.settled());
    QCOMPARE(Names(copy.found),
        (QStringList {QStringLiteral("bravo"), QStringLiteral("居間のパソコン")}));

    // A computer that leaves is no longer listed, once it has left every interface.
    copy.avahi.removeRemote("living room");
    QTRY_COMPARE(Names(copy.found), QStringList {QStringLiteral("bravo")});
    QCOMPARE(Misuse(copy.avahi), QString());
}

// Many computers at once are all found, resolved a few at a time.
void TestDnsSdDaemon::floodIsResolvedAFewAtATime()
{
    Copy copy("alpha");
    QStringList expected;
    for (int i = 0; i < 3 * DnsSd::kMaxResolving; ++i) {
        const std::string name = "host" + std::to_string(100 + i);
        copy.avahi.addRemote(Remote(name, name));
        expected << QString::fromStdString(name);
    }
    copy.start();
    QTRY_COMPARE(Names(copy.found), expected);
    QCOMPARE(copy.avahi.mostResolving(), DnsSd::kMaxResolving);
    QCOMPARE(Misuse(copy.avahi), QString());
}

// Services announced by a PTR record alone, more than the resolutions at once, and a real
// computer after them: it is found, at the address its service gave.
void TestDnsSdDaemon::servicesThatNeverResolveHoldUpNoComputer()
{
    Copy copy("alpha");
    for (int i = 0; i < 3 * DnsSd::kMaxResolving; ++i) {
        Service silent = Remote("flood" + std::to_string(i), "flood" + std::to_string(i));
        silent.answers = false;
        copy.avahi.addRemote(silent);
    }
    copy.start();
    QTRY_COMPARE(copy.avahi.mostResolving(), DnsSd::kMaxResolving);
    Service bravo = Remote("bravo", "bravo");
    bravo.address = "10.77.0.12";
    copy.avahi.addRemote(bravo);
    QTRY_COMPARE_WITH_TIMEOUT(Names(copy.found), QStringList {QStringLiteral("bravo")}, 30000);
    const std::vector<sockaddr_storage> at = copy.found.addressesOf("bravo");
    QCOMPARE(at.size(), std::size_t(1));
    QCOMPARE(reinterpret_cast<const sockaddr_in &>(at[0]).sin_addr.s_addr, inet_addr("10.77.0.12"));
    QCOMPARE(Misuse(copy.avahi), QString());
}

// Another computer publishes under this copy's name: this one takes the next free name, and
// its TXT record still carries its own computer name.
void TestDnsSdDaemon::nameTakenByAnotherComputerIsPublishedUnderTheNext()
{
    Copy copy("alpha");
    copy.avahi.addRemote(Remote("alpha", "alpha.example"));
    copy.start();
    QTRY_COMPARE(Text(copy.avahi.published()), Own("alpha #2", "alpha"));
    QVERIFY(copy.settled());
    QCOMPARE(Names(copy.found), QStringList {QStringLiteral("alpha.example")});
}

void TestDnsSdDaemon::daemonThatStartsLateIsReportedRunning()
{
    Copy copy("alpha", false);
    copy.start();
    QTRY_COMPARE(copy.avahi.clientsAlive(), 1);
    QVERIFY(!copy.found.serviceIsRunning());
    copy.avahi.setDaemonRunning(true);
    QTRY_VERIFY(copy.found.serviceIsRunning());
    QVERIFY(copy.settled());
    QCOMPARE(Text(copy.avahi.published()), Own("alpha", "alpha"));
    // Waiting for the daemon is not failing: the client made first is the one that connected.
    QCOMPARE(copy.avahi.clientsMade(), 1);
}

// A daemon that stops takes its client with it: a new client is made, waits for the daemon,
// and once it is back publishes and browses again, twice as well as once.
void TestDnsSdDaemon::daemonThatGoesAndComesBackIsUsedAgain()
{
    Copy copy("alpha");
    copy.avahi.addRemote(Remote("bravo", "bravo"));
    copy.start();
    QVERIFY(copy.settled());
    QCOMPARE(Names(copy.found), QStringList {QStringLiteral("bravo")});
    for (int restart = 1; restart <= 2; ++restart) {
        copy.avahi.setDaemonRunning(false);
        QTRY_VERIFY(!copy.found.serviceIsRunning());
        QCOMPARE(Names(copy.found), QStringList());
        QVERIFY(copy.avahi.published().empty());
        copy.avahi.setDaemonRunning(true);
        QTRY_VERIFY_WITH_TIMEOUT(copy.found.serviceIsRunning(), 10000);
        QTRY_COMPARE(Names(copy.found), QStringList {QStringLiteral("bravo")});
        QTRY_COMPARE(Text(copy.avahi.published()), Own("alpha", "alpha"));
        QCOMPARE(copy.avahi.clientsMade(), 1 + restart);
        QCOMPARE(copy.avahi.clientsAlive(), 1);
    }
    QCOMPARE(Misuse(copy.avahi), QString());
}

void TestDnsSdDaemon::goingAwayWithdrawsWhatWasPublished()
{
    Copy copy("alpha");
    copy.start();
    QVERIFY(copy.settled());
    QVERIFY(!copy.avahi.published().empty());
    copy.dnsSd.reset();
    QVERIFY(copy.avahi.published().empty());
    QCOMPARE(copy.avahi.clientsAlive(), 0);
    QCOMPARE(Misuse(copy.avahi), QString());
}

QTEST_GUILESS_MAIN(TestDnsSdDaemon)
#include "test_dns_sd_daemon.moc"
