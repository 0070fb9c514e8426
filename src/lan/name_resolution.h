// SPDX-License-Identifier: MIT
// Computer names as the desktop resolves them: on a home network a computer is often known only
// as NAME.local, through mDNS (libnss-mdns), while the messages carry the bare name.
#pragma once

#include "udp_link.h"

#include <string>

// A lookup through `base` that tries a name as written first; a name without a dot that finds
// no address is looked up once more as NAME.local, through the same resolver.
UdpLink::Resolver WithLocalFallback(UdpLink::Resolver base);

// The name looked up when `host` as written found nothing; empty when there is none to try.
std::string LocalFallbackName(const std::string &host);
