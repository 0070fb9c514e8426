// SPDX-License-Identifier: MIT
// Which addresses the link sends to and how it writes them, with no socket.
#include "address_policy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <cstring>
#include <string>

namespace {

// Tries the text as IPv4, then as IPv6. The port is given in host order, and the scope reaches
// only an IPv6 result. Text that is neither records a test failure and yields the zeroed storage,
// whose family is AF_UNSPEC.
sockaddr_storage Address(const char *text, std::uint32_t scope = 0, std::uint16_t port = 0)
{
    sockaddr_storage storage {};
    sockaddr_in ipv4 {};
    sockaddr_in6 ipv6 {};
    if (::inet_pton(AF_INET, text, &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        std::memcpy(&storage, &ipv4, sizeof ipv4);
    } else if (::inet_pton(AF_INET6, text, &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_scope_id = scope;
        ipv6.sin6_port = htons(port);
        std::memcpy(&storage, &ipv6, sizeof ipv6);
    } else {
        // ADD_FAILURE lets the test go on; FAIL would not compile in a function that returns a
        // value.
        ADD_FAILURE() << "not an address: " << text;
    }
    return storage;
}

TEST(AddressPolicy, OnlyOneComputersAddressIsSentTo)
{
    struct Case
    {
        const char *address;
        bool sent;
    };
    for (const Case &c : {
             // The first element names Case so that the braced list has a type to deduce; the rest
             // follow it.
             Case {"192.168.1.5", true},
             {"127.0.0.1", true},
             {"2001:db8::5", true},
             {"fe80::1", true},
             {"::ffff:192.168.1.5", true},
             {"224.0.0.1", false}, // all hosts
             {"239.255.255.255", false}, // the highest group
             {"255.255.255.255", false}, // broadcast
             {"0.0.0.0", false},
             {"0.1.2.3", false}, // this network
             {"::", false},
             {"ff02::1", false}, // all nodes
             {"::ffff:224.0.0.1", false},
             {"::ffff:255.255.255.255", false},
             {"::ffff:0.0.0.0", false},
         })
        EXPECT_EQ(IsOneComputer(Address(c.address)), c.sent) << c.address;
    // A family that is neither IPv4 nor IPv6 must be refused.
    sockaddr_storage local {};
    local.ss_family = AF_UNIX;
    EXPECT_FALSE(IsOneComputer(local));
}

TEST(AddressPolicy, AddressTextIsNormalised)
{
    struct Case
    {
        const char *address;
        std::uint32_t scope;
        const char *text;
    };
    for (const Case &c : {
             Case {"192.168.1.5", 0, "192.168.1.5"},
             {"::ffff:192.168.1.5", 0, "192.168.1.5"},
             {"fe80::1", 1, "fe80::1"}, // the scope left off
             {"2001:db8::5", 0, "2001:db8::5"},
             {"::1", 0, "::1"},
         })
        EXPECT_EQ(AddressText(Address(c.address, c.scope)), c.text) << c.address;
    // For a family without an IP address the text is empty.
    sockaddr_storage local {};
    local.ss_family = AF_UNIX;
    EXPECT_EQ(AddressText(local), "");
}

TEST(AddressPolicy, SameHostWhateverThePortOrTheMappedForm)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    for (const Case &c : {
             Case {"10.0.0.2", "10.0.0.2", true},
             {"10.0.0.2", "::ffff:10.0.0.2", true},
             {"10.0.0.2", "10.0.0.3", false},
             {"fe80::2", "fe80::2", true},
             {"fe80::2", "fe80::3", false},
             {"::2", "0.0.0.2", false},
         }) {
        EXPECT_EQ(IsSameHost(Address(c.a, 0, 1001), Address(c.b, 0, 1002)), c.same)
            << c.a << " " << c.b;
    }
    // Both arguments are the same zeroed storage, so comparing bytes alone would wrongly report a
    // match.
    const sockaddr_storage none {};
    EXPECT_FALSE(IsSameHost(none, none)) << "no address is no host";
}

} // namespace
