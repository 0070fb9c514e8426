// SPDX-License-Identifier: MIT
#include "name_resolution.h"

#include <utility>

std::string LocalFallbackName(const std::string &host)
{
    // A name with a dot is already as the user meant it (a full name, an address, NAME.local).
    if (host.empty() || host.find('.') != std::string::npos)
        return {};
    return host + ".local";
}

UdpLink::Resolver WithLocalFallback(UdpLink::Resolver base)
{
    return [base = std::move(base)](const std::string &host) {
        UdpLink::Addresses addresses = base(host);
        if (!addresses.empty())
            return addresses;
        const std::string local = LocalFallbackName(host);
        return local.empty() ? addresses : base(local);
    };
}
