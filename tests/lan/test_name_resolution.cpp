// SPDX-License-Identifier: MIT
// The NAME.local fallback around a resolver: what is asked, in which order, and what is found.
#include "name_resolution.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Wraps a table-backed resolver with WithLocalFallback and compares both the hosts that were asked
// for and the addresses that came back, so a needless second lookup fails a case even when its
// result is right. Each Case carries the table, the host and both expected lists; the
// parameterised test copies the table into a FakeResolver, resolves through the wrapper and turns
// the addresses back into text. The rule that builds the second name is also checked alone at the
// end.
sockaddr_storage IPv4(const char *text)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
    // return void.
    EXPECT_EQ(::inet_pton(AF_INET, text, &address.sin_addr), 1);
    sockaddr_storage storage {};
    std::memcpy(&storage, &address, sizeof address);
    return storage;
}

std::string TextOf(const sockaddr_storage &storage)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(
        AF_INET, &reinterpret_cast<const sockaddr_in &>(storage).sin_addr, text, sizeof text);
    return text;
}

// A resolver that knows a few names and records every name it is asked for.
struct FakeResolver
{
    std::map<std::string, Names> known;
    Names asked;

    UdpLink::Resolver resolver()
    {
        // The function captures `this`, so the FakeResolver has to stay alive and in place for as
        // long as the resolver is used.
        return [this](const std::string &host) {
            asked.push_back(host);
            UdpLink::Addresses addresses;
            // A host missing from the table is still recorded and gives an empty list, which the
            // wrapper takes as a failed lookup.
            if (const auto it = known.find(host); it != known.end()) {
                for (const std::string &text : it->second)
                    addresses.push_back(IPv4(text.c_str()));
            }
            return addresses;
        };
    }
};

struct Case
{
    const char *title;
    std::map<std::string, Names> known;
    std::string host;
    Names asked;
    Names found;
};

// gtest finds this by argument-dependent lookup and prints the title for a failed case instead of
// the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.title;
}

class LocalFallback : public ::testing::TestWithParam<Case>
{
};

TEST_P(LocalFallback, AsksTheNameFirstAndNAMELocalOnlyForABareNameThatFailed)
{
    const Case &c = GetParam();
    FakeResolver base {c.known, {}};
    const UdpLink::Resolver resolve = WithLocalFallback(base.resolver());

    Names found;
    for (const sockaddr_storage &address : resolve(c.host))
        found.push_back(TextOf(address));

    // Whole lists are compared, so the order counts too: "bravo" has to be asked before
    // "bravo.local".
    EXPECT_EQ(base.asked, c.asked);
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(Names, LocalFallback,
    ::testing::Values(Case {"bare name found as written",
                          {{"bravo", {"10.0.0.2"}}, {"bravo.local", {"10.0.0.9"}}}, "bravo",
                          {"bravo"}, {"10.0.0.2"}},
        Case {"bare name found only as NAME.local", {{"bravo.local", {"10.0.0.9", "10.0.0.8"}}},
            "bravo", {"bravo", "bravo.local"}, {"10.0.0.9", "10.0.0.8"}},
        Case {"bare name found nowhere", {}, "bravo", {"bravo", "bravo.local"}, {}},
        Case {"letter case kept", {{"Bravo.local", {"10.0.0.9"}}}, "Bravo",
            {"Bravo", "Bravo.local"}, {"10.0.0.9"}},
        Case {"name with a dot is not tried again", {{"bravo.lan.local", {"10.0.0.9"}}},
            "bravo.lan", {"bravo.lan"}, {}},
        Case {"NAME.local itself is not tried again", {}, "bravo.local", {"bravo.local"}, {}},
        Case {"trailing dot counts as a dot", {{"bravo..local", {"10.0.0.9"}}}, "bravo.",
            {"bravo."}, {}},
        Case {"numeric address is not tried again", {}, "10.0.0.300", {"10.0.0.300"}, {}},
        Case {"IDNA form of a Japanese name", {{"xn--wgv71a.local", {"10.0.0.7"}}}, "xn--wgv71a",
            {"xn--wgv71a", "xn--wgv71a.local"}, {"10.0.0.7"}}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // gtest allows only letters, digits and underscores in a test name, and the names must
        // differ within the suite: "bare name found nowhere" becomes "bare_name_found_nowhere".
        std::string name;
        for (const char *c = info.param.title; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LocalFallbackName, OnlyForANonEmptyNameWithoutADot)
{
    EXPECT_EQ(LocalFallbackName("alpha"), "alpha.local");
    // An empty result means that there is no second name to try.
    EXPECT_EQ(LocalFallbackName(""), "");
    EXPECT_EQ(LocalFallbackName("alpha.example"), "");
}

} // namespace
