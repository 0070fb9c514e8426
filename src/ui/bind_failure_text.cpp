// SPDX-License-Identifier: MIT
#include "bind_failure_text.h"

QString BindFailureLine(quint16 port, UdpLink::BindError error)
{
    switch (error) {
    case UdpLink::BindError::AddressInUse:
        return QStringLiteral("UDP ポート %1 はほかのプログラムが使っています．").arg(port);
    case UdpLink::BindError::NoPermission:
        return QStringLiteral("UDP ポート %1 を使う権限がありません"
                              "（cap_net_bind_service が必要です）．")
            .arg(port);
    case UdpLink::BindError::Other:
        break;
    }
    return QStringLiteral("UDP ポート %1 を開けませんでした．").arg(port);
}

QString BindFailureText(const QList<UdpLink::BindFailure> &failures)
{
    if (failures.isEmpty()) {
        return {};
    }
    QString text = QStringLiteral("LAN対戦の準備ができませんでした．");
    for (const UdpLink::BindFailure &failure : failures) {
        text += u'\r' + BindFailureLine(failure.port, failure.error);
    }
    text += QStringLiteral("\r\rLAN対戦はできませんが，このコンピュータでの対戦はできます．");
    return text;
}
