// SPDX-License-Identifier: MIT
// A received datagram, read once into a message: the addressee and the command word are read
// from its bytes first, so that what is not for this computer is dropped before it is decoded.
#pragma once

#include "peer_message.h"

#include <QByteArray>

#include <optional>
#include <string>

// The message in `bytes` when it is addressed to `ownName` (UTF-8); nullopt otherwise.
std::optional<PeerMessage> ReadPeerDatagram(const QByteArray &bytes, const std::string &ownName);
