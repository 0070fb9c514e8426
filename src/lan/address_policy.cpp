// SPDX-License-Identifier: MIT
#include "address_policy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

bool IsOneIPv4Computer(std::uint32_t address)
{
    const bool thisNetwork = (address >> 24) == 0; // 0.0.0.0/8, the unspecified address too
    const bool multicast = (address >> 28) == 0xE; // 224.0.0.0/4
    const bool broadcast = address == INADDR_BROADCAST;
    return !thisNetwork && !multicast && !broadcast;
}

bool IsOneComputer(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET) {
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        return IsOneIPv4Computer(ntohl(ipv4.sin_addr.s_addr));
    }
    if (address.ss_family != AF_INET6) {
        return false;
    }
    const in6_addr &ipv6 = reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&ipv6)) {
        std::uint32_t ipv4 = 0;
        std::memcpy(&ipv4, &ipv6.s6_addr[12], sizeof ipv4);
        return IsOneIPv4Computer(ntohl(ipv4));
    }
    return !IN6_IS_ADDR_MULTICAST(&ipv6) && !IN6_IS_ADDR_UNSPECIFIED(&ipv6);
}

std::string AddressText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &ipv4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto &ipv6 = reinterpret_cast<const sockaddr_in6 &>(address);
        if (IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) {
            ::inet_ntop(AF_INET, &ipv6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            // inet_ntop never writes the scope.
            ::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        }
    }
    return text;
}

bool IsSameHost(const sockaddr_storage &a, const sockaddr_storage &b)
{
    const std::string text = AddressText(a);
    return !text.empty() && text == AddressText(b);
}
