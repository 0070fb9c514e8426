// SPDX-License-Identifier: MIT
// Which addresses the datagram link sends to and how it writes them: plain functions over the
// socket address, tested without a socket.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

// The IPv4 rules of IsOneComputer, on an address in host order: not this network (0.0.0.0/8),
// multicast or the broadcast address.
bool IsOneIPv4Computer(std::uint32_t address);

// True for an address of one computer: every send is checked, and nothing goes to a multicast,
// broadcast or unspecified address (nor their IPv4-mapped forms), whatever a name resolved to
// or a field said.
bool IsOneComputer(const sockaddr_storage &address);

// The text form of an address used for the sources of datagrams: an IPv4 address mapped into
// IPv6 is written as IPv4, and the interface scope is left off. Empty for a family other than
// IPv4 and IPv6.
std::string AddressText(const sockaddr_storage &address);

// Whether two addresses name the same host, whatever their ports (an IPv4-mapped IPv6 address
// is the IPv4 one).
bool IsSameHost(const sockaddr_storage &a, const sockaddr_storage &b);
