// SPDX-License-Identifier: MIT
// Finding computers as the board window wires it: the desktop's DNS-SD daemon (a fake one,
// FakeAvahi) tells the challenge window it runs and which computers it found, and the window
// asks them through the NAME.local fallback of the name lookup. No Compname.DAT anywhere.
#include "fake_avahi.h"
#include "message_box_watcher.h"
#include "own_name.h"
#include "shown_board.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Knows one name, as libnss-mdns knows it: only with .local; records every name asked.
class LocalOnlyNames
{
public:
    explicit LocalOnlyNames(std::string known) : mKnown(std::move(known)) { }
    UdpLink::Resolver resolver()
    {
        return [this](const std::string &host) {
            const std::lock_guard lock(mMutex);
            mAsked << QString::fromStdString(host);
            UdpLink::Addresses addresses;
            if (host == mKnown) {
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                sockaddr_storage storage {};
                std::memcpy(&storage, &address, sizeof address);
                addresses.push_back(storage);
            }
            return addresses;
        };
    }
    QStringList asked() const
    {
        const std::lock_guard lock(mMutex);
        return mAsked;
    }

private:
    std::string mKnown;
    mutable std::mutex mMutex;
    QStringList mAsked;
};

} // namespace

class TestBoardFinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void foundComputerIsAskedAsNameDotLocal();
    void withoutTheDaemonOrAFileThereIsNothingToAsk();

private:
    QTemporaryDir mConfig; // no user's Compname.DAT
};

void TestBoardFinding::initTestCase()
{
    QVERIFY(mConfig.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mConfig.path()));
}

void TestBoardFinding::foundComputerIsAskedAsNameDotLocal()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    FakeAvahi avahi;
    avahi.addRemote({"bravo's game", "_tekkoro._udp", 1002, "compname=bravo"});
    LocalOnlyNames names("bravo.local");
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peer.localPort();
    ports.dnsSd = true;
    ports.avahi = &avahi;
    ports.resolve = names.resolver();
    ShownBoard fixture;
    QVERIFY(fixture.open(ports));
    frmBoard &board = *fixture.window;
    // This copy is published under its computer name, as it holds its ports.
    QTRY_COMPARE(int(avahi.published().size()), 1);
    QCOMPARE(QString::fromStdString(avahi.published()[0].txt),
        QString::fromStdString("compname=" + gstrCompName));
    QTRY_VERIFY(board.lan().found().names() == std::vector<std::string> {"bravo"});

    MessageBoxWatcher boxes;
    board.Menu_File_Challenge_Click();
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 10000);
    const QNetworkDatagram datagram = peer.receiveDatagram();
    QCOMPARE(
        datagram.data(), QByteArray("RUNCHECK,bravo,") + QByteArray::fromStdString(gstrCompName));
    QCOMPARE(names.asked(), (QStringList {QStringLiteral("bravo"), QStringLiteral("bravo.local")}));
    QCOMPARE(boxes.seen.size(), std::size_t(0));
}

// Without a file of names, only a daemon that runs gives the window computers to ask.
void TestBoardFinding::withoutTheDaemonOrAFileThereIsNothingToAsk()
{
    FakeAvahi avahi(false);
    LanPorts ports = LanPorts::anyFree();
    ports.dnsSd = true;
    ports.avahi = &avahi;
    ShownBoard fixture;
    QVERIFY(fixture.open(ports));
    QTRY_COMPARE(avahi.clientsAlive(), 1);
    QVERIFY(!fixture.window->lan().found().serviceIsRunning());
    MessageBoxWatcher boxes;
    fixture.window->Menu_File_Challenge_Click();
    QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text, QStringLiteral("端末名ファイルが存在しません．[COMPNAME.DAT]"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
}

QTEST_MAIN(TestBoardFinding)
#include "test_board_finding.moc"
