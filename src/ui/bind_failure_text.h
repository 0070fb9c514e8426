// SPDX-License-Identifier: MIT
// What the board window tells the user when the LAN ports could not be bound.
#pragma once

#include "udp_link.h"

#include <QList>
#include <QString>

// One line naming the port and why it failed.
QString BindFailureLine(quint16 port, UdpLink::BindError error);
// The whole message: a line for each port that failed, and that local play goes on. Empty when
// nothing failed.
QString BindFailureText(const QList<UdpLink::BindFailure> &failures);
