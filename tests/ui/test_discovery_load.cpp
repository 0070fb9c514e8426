// SPDX-License-Identifier: MIT
// A discovery over 1,000 names, nearly all of them unresolvable, from the real board window:
// every computer that can be reached is asked and listed, and the window handles a click while
// lookups hang. ctest runs it in a network namespace of its own (tests/lan/run-in-netns), where
// the name server is 127.0.0.1 and nothing leaves the machine. How long the event loop is held
// is a figure of bench_lan_lookups.
#include "discovery_fixture.h"
#include "program_exit.h"
#include "witness_lookup.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace discovery;

class TestDiscoveryLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manyUnresolvableNames_data();
    void manyUnresolvableNames();

private:
    QTemporaryDir mConfig;
};

void TestDiscoveryLoad::initTestCase()
{
    SetExitHook([](int) {});
    QVERIFY(mConfig.isValid());
    // Compname.DAT is read from ~/.config/tekkoro when the program's folder has none.
    QVERIFY(QDir(mConfig.path()).mkpath(QStringLiteral("tekkoro")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mConfig.path()));
    QVERIFY2(
        !QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Compname.DAT")),
        "a Compname.DAT beside the test program would be read instead");
}

void TestDiscoveryLoad::manyUnresolvableNames_data()
{
    QTest::addColumn<bool>("silentNameServer");

    // Nothing on port 53: every lookup fails at once, so the whole file is worked through.
    QTest::newRow("name server refuses") << false;
    // A name server that never answers: each lookup waits for the resolver's timeout.
    QTest::newRow("name server silent") << true;
}

void TestDiscoveryLoad::manyUnresolvableNames()
{
    QFETCH(bool, silentNameServer);

    QUdpSocket silent;
    if (silentNameServer)
        QVERIFY(silent.bind(QHostAddress::LocalHost, 53));

    DiscoveryBoard setup(mConfig.path() + QStringLiteral("/tekkoro/Compname.DAT"));
    const QString failure = setup.open();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QListWidget *list = setup.window->lstRunCompList;

    std::set<QString> resolvable;
    QVERIFY(WriteFile(setup.compname, CompnameLines(resolvable)));
    if (silentNameServer) {
        {
            // While lookups hang, the window lists what resolves without a name server and
            // handles a click: neither the update nor the list waited for a lookup.
            const WitnessLookup witness("nohost-witness.invalid");
            setup.window->cmdListUpdate->click();
            QTRY_VERIFY(list->count() >= 1);
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QCOMPARE(list->currentRow(), 0);
            QVERIFY2(!witness.returned(), "the window waited for a lookup");
            QVERIFY(list->count() < int(resolvable.size()));
        }
        // The server goes away: the names still waiting now fail at once.
        silent.close();
    } else {
        setup.window->cmdListUpdate->click();
    }
    // Every computer that can be reached is asked and listed, the last line's too. (A failing
    // QTRY goes on watching for twice its time, and both rows must fail within the test's.)
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), int(resolvable.size()), 15000);
    QTest::qWait(200);
    QCOMPARE(setup.copies->asked, resolvable);
    QCOMPARE(list->count(), int(resolvable.size()));
}

int main(int argc, char *argv[])
{
    // Without a namespace of its own the lookups would reach the real name server.
    if (!qEnvironmentVariableIsSet("TEKKORO_NETNS")) {
        std::printf("SKIP: needs a network namespace (run by ctest as root)\n");
        return 77;
    }
    QApplication app(argc, argv);
    TestDiscoveryLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_discovery_load.moc"
