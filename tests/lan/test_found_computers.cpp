// SPDX-License-Identifier: MIT
// The computers found on the network: which names are taken, how many, and when they go.
#include "found_computers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>
#include <ostream>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct NameCase
{
    const char *title;
    std::string name;
    bool taken;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.title;
}

class FoundName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FoundName, IsTakenOnlyWhenItCanBeAskedAndShown)
{
    const NameCase &c = GetParam();
    FoundComputers found;
    found.serviceRunning(true);
    Names told;
    QObject::connect(&found, &FoundComputers::computerFound,
        [&](const QString &name) { told.push_back(name.toStdString()); });

    found.serviceFound("service", c.name);

    const Names expected = c.taken ? Names {c.name} : Names {};
    EXPECT_EQ(found.names(), expected);
    EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, FoundName,
    ::testing::Values(NameCase {"plain", "bravo", true},
        NameCase {"Japanese in UTF-8", "\xe7\xab\xaf\xe6\x9c\xab\xef\xbc\x91", true},
        NameCase {"spaces kept", " bravo ", true},
        NameCase {"longest host name", std::string(253, 'b'), true},
        NameCase {"one byte too long", std::string(254, 'b'), false}, NameCase {"empty", "", false},
        NameCase {"line feed", "bra\nvo", false}, NameCase {"carriage return", "bravo\r", false},
        NameCase {"tab", "\tbravo", false},
        NameCase {"NUL inside", std::string("bra\0vo", 6), false},
        NameCase {"DEL", "bravo\x7f", false},
        NameCase {"C1 control in UTF-8", "bravo\xc2\x85", false},
        NameCase {"line separator", "bravo\xe2\x80\xa8", false},
        NameCase {"not UTF-8", "\x92\x5b\x96\x96", false}),
    [](const ::testing::TestParamInfo<NameCase> &info) {
        std::string name;
        for (const char *c = info.param.title; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(FoundComputers, KeepsAtMostTheLimitAndTakesNewOnesWhenOthersGo)
{
    FoundComputers found;
    found.serviceRunning(true);
    int told = 0;
    QObject::connect(&found, &FoundComputers::computerFound, [&](const QString &) { ++told; });
    for (std::size_t i = 0; i < FoundComputers::kMaxComputers + 10; ++i)
        found.serviceFound("s" + std::to_string(i), "pc" + std::to_string(i));

    ASSERT_EQ(found.names().size(), FoundComputers::kMaxComputers);
    EXPECT_EQ(told, int(FoundComputers::kMaxComputers));
    EXPECT_EQ(found.names().back(), "pc" + std::to_string(FoundComputers::kMaxComputers - 1));

    found.serviceRemoved("s0");
    found.serviceFound("late", "latecomer");
    EXPECT_EQ(found.names().size(), FoundComputers::kMaxComputers);
    EXPECT_EQ(found.names().back(), "latecomer");
    EXPECT_EQ(found.names().front(), "pc1");
}

TEST(FoundComputers, ManyServicesOfOneNameAreBoundedToo)
{
    FoundComputers found;
    found.serviceRunning(true);
    for (std::size_t i = 0; i < FoundComputers::kMaxServices + 10; ++i)
        found.serviceFound("s" + std::to_string(i), "bravo");
    found.serviceFound("other", "charlie");
    // The services table is full: a new computer is not taken until some go.
    EXPECT_EQ(found.names(), (Names {"bravo"}));
    found.serviceRemoved("s3");
    found.serviceFound("other", "charlie");
    EXPECT_EQ(found.names(), (Names {"bravo", "charlie"}));
}

TEST(FoundComputers, AComputerGoesWithItsLastServiceAndIsToldAgainWhenBack)
{
    FoundComputers found;
    found.serviceRunning(true);
    Names told;
    QObject::connect(&found, &FoundComputers::computerFound,
        [&](const QString &name) { told.push_back(name.toStdString()); });

    found.serviceFound("bravo IPv4", "bravo");
    found.serviceFound("bravo IPv6", "bravo");
    found.serviceFound("charlie", "charlie");
    found.serviceFound("bravo IPv4", "bravo"); // the same again
    EXPECT_EQ(found.names(), (Names {"bravo", "charlie"}));
    EXPECT_EQ(told, (Names {"bravo", "charlie"}));

    found.serviceRemoved("bravo IPv4");
    EXPECT_EQ(found.names(), (Names {"bravo", "charlie"}));
    found.serviceRemoved("bravo IPv6");
    found.serviceRemoved("never seen");
    EXPECT_EQ(found.names(), (Names {"charlie"}));

    found.serviceFound("bravo IPv4", "bravo");
    EXPECT_EQ(found.names(), (Names {"charlie", "bravo"}));
    EXPECT_EQ(told, (Names {"bravo", "charlie", "bravo"}));
}

TEST(FoundComputers, AServiceThatChangesItsNameLeavesTheOldOne)
{
    FoundComputers found;
    found.serviceRunning(true);
    found.serviceFound("service", "bravo");
    found.serviceFound("service", "charlie");
    EXPECT_EQ(found.names(), (Names {"charlie"}));
    found.serviceFound("service", "bad\nname");
    EXPECT_EQ(found.names(), Names {});
}

TEST(FoundComputers, EverythingGoesWithTheDaemon)
{
    FoundComputers found;
    EXPECT_FALSE(found.serviceIsRunning());
    found.serviceRunning(true);
    found.serviceFound("bravo", "bravo");
    EXPECT_TRUE(found.serviceIsRunning());

    found.serviceRunning(false);
    EXPECT_FALSE(found.serviceIsRunning());
    EXPECT_EQ(found.names(), Names {});
    found.serviceRunning(true);
    EXPECT_EQ(found.names(), Names {});
}

sockaddr_storage At(const char *text)
{
    sockaddr_storage storage {};
    auto &ipv4 = reinterpret_cast<sockaddr_in &>(storage);
    auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(storage);
    if (::inet_pton(AF_INET, text, &ipv4.sin_addr) == 1)
        ipv4.sin_family = AF_INET;
    else if (::inet_pton(AF_INET6, text, &ipv6.sin6_addr) == 1)
        ipv6.sin6_family = AF_INET6;
    return storage;
}

Names Texts(const std::vector<sockaddr_storage> &addresses)
{
    Names texts;
    for (const sockaddr_storage &address : addresses) {
        char text[INET6_ADDRSTRLEN] = {};
        const void *bytes = address.ss_family == AF_INET
            ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in &>(address).sin_addr)
            : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr);
        ::inet_ntop(address.ss_family, bytes, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

TEST(FoundComputers, AComputerIsReachedWhereItsServicesSaid)
{
    FoundComputers found;
    found.serviceRunning(true);
    found.serviceFound("bravo IPv4", "bravo");
    found.serviceAddress("bravo IPv4", At("10.77.0.12"));
    found.serviceFound("bravo IPv6", "bravo");
    found.serviceAddress("bravo IPv6", At("fe80::12"));
    found.serviceFound("charlie", "charlie"); // no address told
    found.serviceAddress("never found", At("10.77.0.99"));
    EXPECT_EQ(Texts(found.addressesOf("bravo")), (Names {"fe80::12", "10.77.0.12"}));
    EXPECT_EQ(Texts(found.addressesOf("charlie")), Names {});
    EXPECT_EQ(Texts(found.addressesOf("nobody")), Names {});
    // Two computers that publish the same name: both are reached.
    found.serviceFound("bravo-2", "bravo");
    found.serviceAddress("bravo-2", At("10.77.0.13"));
    EXPECT_EQ(Texts(found.addressesOf("bravo")), (Names {"10.77.0.13", "fe80::12", "10.77.0.12"}));
    found.serviceRemoved("bravo IPv6");
    EXPECT_EQ(Texts(found.addressesOf("bravo")), (Names {"10.77.0.13", "10.77.0.12"}));
}

TEST(FoundComputers, AComputerIsToldFoundWithItsAddressKnown)
{
    FoundComputers found;
    found.serviceRunning(true);
    Names seen;
    QObject::connect(&found, &FoundComputers::computerFound, [&](const QString &name) {
        for (const std::string &text : Texts(found.addressesOf(name.toStdString())))
            seen.push_back(name.toStdString() + " " + text);
    });
    found.serviceFoundAt("bravo", "bravo", At("fe80::12"));
    EXPECT_EQ(seen, Names {"bravo fe80::12"});
    Names changed;
    QObject::connect(&found, &FoundComputers::computerChanged,
        [&](const QString &name) { changed.push_back(name.toStdString()); });
    found.serviceFoundAt("bravo", "bravo", At("fe80::13")); // moved
    EXPECT_EQ(Texts(found.addressesOf("bravo")), Names {"fe80::13"});
    // Another computer's service of the same name: the computer is told changed.
    found.serviceFoundAt("bravo #2", "bravo", At("10.77.0.13"));
    EXPECT_EQ(Texts(found.addressesOf("bravo")), (Names {"10.77.0.13", "fe80::13"}));
    EXPECT_EQ(changed, (Names {"bravo", "bravo"}));
    EXPECT_EQ(seen, Names {"bravo fe80::12"}) << "found once";
}

TEST(FoundComputers, AComputerThatQuitsIsToldGone)
{
    FoundComputers found;
    found.serviceRunning(true);
    Names gone;
    QObject::connect(&found, &FoundComputers::computerGone,
        [&](const QString &name) { gone.push_back(name.toStdString()); });
    found.serviceFound("bravo IPv4", "bravo");
    found.serviceFound("bravo IPv6", "bravo");
    found.serviceFound("charlie", "charlie");
    found.serviceFound("delta", "delta");
    found.serviceRemoved("bravo IPv4");
    EXPECT_EQ(gone, Names {});
    found.serviceRemoved("bravo IPv6");
    EXPECT_EQ(gone, Names {"bravo"});
    found.serviceFound("charlie", "charlie-renamed");
    EXPECT_EQ(gone, (Names {"bravo", "charlie"}));
    found.serviceRunning(false);
    EXPECT_EQ(gone, (Names {"bravo", "charlie", "delta", "charlie-renamed"}));
}

} // namespace
