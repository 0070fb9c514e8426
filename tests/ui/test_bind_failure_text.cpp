// SPDX-License-Identifier: MIT
// The message the board window shows when the LAN ports could not be bound.
#include "bind_failure_text.h"

#include <QTest>

// Checks the Japanese wording built from failed UDP binds, first one line per port and reason,
// then the whole message. Both tests compare the returned strings exactly, so a change to a
// character, a port's place or a line break fails them. No window is opened, and the runner starts
// without a GUI.
class TestBindFailureText : public QObject
{
    Q_OBJECT

private slots:
    void eachReasonHasItsLine_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("line");
        using Error = UdpLink::BindError;
        QTest::newRow("in use") << 1002 << int(Error::AddressInUse)
                                << QStringLiteral(
                                       "UDP ポート 1002 はほかのプログラムが使っています．");
        QTest::newRow("no permission")
            << 1001 << int(Error::NoPermission)
            << QStringLiteral(
                   "UDP ポート 1001 を使う権限がありません（cap_net_bind_service が必要です）．");
        QTest::newRow("other") << 1001 << int(Error::Other)
                               << QStringLiteral("UDP ポート 1001 を開けませんでした．");
    }

    void eachReasonHasItsLine()
    {
        QFETCH(int, port);
        QFETCH(int, error);
        QFETCH(QString, line);
        QCOMPARE(BindFailureLine(quint16(port), UdpLink::BindError(error)), line);
    }

    void theMessageNamesEveryFailedPortInOrder()
    {
        using Error = UdpLink::BindError;
        QCOMPARE(BindFailureText({}), QString());
        // The ports are given as 1002 then 1001 and must come out that way, not sorted. A single
        // \r parts the lines, and a double one sets off the closing sentence.
        QCOMPARE(BindFailureText({{1002, Error::AddressInUse}, {1001, Error::Other}}),
            QStringLiteral("LAN対戦の準備ができませんでした．\r"
                           "UDP ポート 1002 はほかのプログラムが使っています．\r"
                           "UDP ポート 1001 を開けませんでした．\r\r"
                           "LAN対戦はできませんが，このコンピュータでの対戦はできます．"));
    }
};

QTEST_GUILESS_MAIN(TestBindFailureText)
#include "test_bind_failure_text.moc"
