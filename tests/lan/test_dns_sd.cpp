// SPDX-License-Identifier: MIT
// The DNS-SD client without a daemon: the game never waits for the system bus, whether there is
// none or one that takes the connection and never answers, and nothing is reported as found.
// Run one case per process: the D-Bus library keeps the first bus address it reads.
#include "dns_sd.h"

#include "found_computers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingResults final : public BrowseResults
{
public:
    void serviceRunning(bool running) override { states.push_back(running); }
    void serviceFound(const std::string &, const std::string &name) override
    {
        found.push_back(name);
    }
    void serviceRemoved(const std::string &) override { }
    std::vector<bool> states;
    std::vector<std::string> found;
};

// A listening socket that accepts connections and never says a word.
class SilentBus
{
public:
    explicit SilentBus(const QString &path)
    {
        mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
        mListening = mFd >= 0
            && ::bind(mFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(mFd, 8) == 0;
    }
    ~SilentBus()
    {
        for (int fd : mAccepted)
            ::close(fd);
        if (mFd >= 0)
            ::close(fd());
    }
    bool listening() const { return mListening; }
    int fd() const { return mFd; }
    // Takes the connections waiting; true once one has come.
    bool accept()
    {
        for (;;) {
            const int client = ::accept4(mFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0)
                return !mAccepted.empty();
            mAccepted.push_back(client);
        }
    }

private:
    int mFd = -1;
    bool mListening = false;
    std::vector<int> mAccepted;
};

} // namespace

class TestDnsSd : public QObject
{
    Q_OBJECT

private slots:
    void noSystemBus();
    void aBusThatNeverAnswersHoldsUpNothing();
};

void TestDnsSd::noSystemBus()
{
    QTemporaryDir dir;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
        (QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/none")).toLocal8Bit());
    RecordingResults results;
    {
        DnsSd dnsSd(results, "alpha", 1002);
        QTest::qWait(200);
    }
    // Nothing runs, so nothing is found and the challenge window falls back to the file alone.
    QVERIFY(results.found.empty());
    for (const bool running : results.states)
        QVERIFY(!running);
}

void TestDnsSd::aBusThatNeverAnswersHoldsUpNothing()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/system_bus_socket");
    SilentBus bus(path);
    QVERIFY(bus.listening());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", (QStringLiteral("unix:path=") + path).toLocal8Bit());
    RecordingResults results;
    auto dnsSd = std::make_unique<DnsSd>(results, "alpha", 1002);

    // The client is connecting, on its own thread: the event loop here keeps turning while
    // the bus holds the connection without a word.
    QTRY_VERIFY_WITH_TIMEOUT(bus.accept(), 10000);
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    QTRY_VERIFY(turns >= 100);
    QVERIFY(results.states.empty() || !results.states.back());
    QVERIFY(results.found.empty());

    // Going away does not wait for the bus either; the thread ends when the bus does.
    dnsSd.reset();
}

QTEST_GUILESS_MAIN(TestDnsSd)
#include "test_dns_sd.moc"
