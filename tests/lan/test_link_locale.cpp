// SPDX-License-Identifier: MIT
// The datagram link in a Japanese locale that is not UTF-8 (EUC-JP): what it sends to a name
// and what it answers to an address leave in the locale's bytes, as a peer of that locale reads
// them. The locale is made for this process alone when the system has none.
#include "udp_link.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <langinfo.h>
#include <netinet/in.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char *kEucJp = "ja_JP.EUC-JP";

// A folder of this process's own locales, made before the C library first looks for one: it
// remembers which were missing.
std::unique_ptr<QTemporaryDir> gLocales;

void PrepareEucJp()
{
    if (std::setlocale(LC_ALL, kEucJp) != nullptr) {
        std::setlocale(LC_ALL, "C");
        return;
    }
    gLocales = std::make_unique<QTemporaryDir>();
    if (!gLocales->isValid())
        return;
    const QByteArray folder = QFile::encodeName(gLocales->path());
    const QByteArray make
        = "localedef -i ja_JP -f EUC-JP '" + folder + "/" + kEucJp + "' >/dev/null 2>&1";
    if (std::system(make.constData()) == 0)
        ::setenv("LOCPATH", folder.constData(), 1);
}

UdpLink::Addresses Loopback(const std::string &)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_storage storage {};
    std::memcpy(&storage, &address, sizeof address);
    return {storage};
}

} // namespace

class TestLinkLocale : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textLeavesInTheLocalesBytes_data();
    void textLeavesInTheLocalesBytes();

private:
    std::string mSaved;
};

void TestLinkLocale::init()
{
    mSaved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, kEucJp) == nullptr)
        QSKIP("no ja_JP.EUC-JP locale, and localedef could not make one (package locales)");
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("EUC-JP"));
}

void TestLinkLocale::cleanup()
{
    std::setlocale(LC_ALL, mSaved.c_str());
}

void TestLinkLocale::textLeavesInTheLocalesBytes_data()
{
    QTest::addColumn<bool>("answer"); // to an address, or sent to a name
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString letter = QStringLiteral("CHALLENGER,BRAVO,ALPHA,挑戦状");
    const QByteArray letterBytes("CHALLENGER,BRAVO,ALPHA,\xc4\xa9\xc0\xef\xbe\xf5");
    QTest::newRow("a letter sent to a name") << false << letter << letterBytes;
    QTest::newRow("an answer to an address")
        << true << QStringLiteral("RUNNING,BRAVO,ﾃｯｺﾛ")
        << QByteArray("RUNNING,BRAVO,\x8e\xc3\x8e\xaf\x8e\xba\x8e\xdb");
}

void TestLinkLocale::textLeavesInTheLocalesBytes()
{
    QFETCH(bool, answer);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    UdpLink link(nullptr, 0, 0, peer.localPort(), UdpLink::BindAddress::LocalHost, Loopback);
    QVERIFY(link.isBound());
    if (answer)
        link.answer("127.0.0.1", text.toStdString());
    else
        link.send("bravo", text.toStdString(), PeerTraffic::Peer);
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 10000);
    QCOMPARE(peer.receiveDatagram().data(), bytes);
}

int main(int argc, char *argv[])
{
    PrepareEucJp();
    QCoreApplication app(argc, argv);
    TestLinkLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_link_locale.moc"
