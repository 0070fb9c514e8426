// SPDX-License-Identifier: MIT
// The lookup scheduler's rules, with a resolver from a table and lookups that end only when a
// test lets them: a lookup the test never ends is a name server that never answers.
#include "lookup_scheduler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using Traffic = PeerTraffic;
constexpr int kQuerySlots = LookupScheduler::kMaxLookups;

sockaddr_storage Address(const std::string &text)
{
    sockaddr_storage storage {};
    sockaddr_in ipv4 {};
    sockaddr_in6 ipv6 {};
    if (::inet_pton(AF_INET, text.c_str(), &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
        std::memcpy(&storage, &ipv4, sizeof ipv4);
    } else if (::inet_pton(AF_INET6, text.c_str(), &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
        std::memcpy(&storage, &ipv6, sizeof ipv6);
    }
    return storage;
}

std::string Text(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        ::inet_ntop(
            AF_INET, &reinterpret_cast<const sockaddr_in &>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, text,
            sizeof text);
    return text;
}

std::string N(const char *prefix, int i)
{
    return prefix + std::to_string(i);
}

class Scheduler : public ::testing::Test
{
public:
    struct Running
    {
        std::string name;
        Addresses addresses;
        LookupScheduler::Done done;
    };
    struct Delivery
    {
        std::string datagram;
        std::vector<std::string> addresses;
        bool operator==(const Delivery &) const = default;
    };

    // Every name is 10.0.0.1 unless the table says otherwise; names starting "nowhere" have no
    // address.
    std::map<std::string, std::vector<std::string>> names;
    std::vector<std::string> asked; // names the resolver was given, in order
    std::deque<Running> running; // lookups the resolver has answered but not yet handed back
    std::vector<Delivery> delivered;
    // What the scheduler remembered of the name at each delivery, as it left.
    std::vector<std::vector<std::string>> knownAtDelivery;

    LookupScheduler scheduler {[this](const std::string &name) {
                                   asked.push_back(name);
                                   const auto it = names.find(name);
                                   std::vector<std::string> texts {"10.0.0.1"};
                                   if (it != names.end())
                                       texts = it->second;
                                   else if (name.rfind("nowhere", 0) == 0)
                                       texts.clear();
                                   Addresses addresses;
                                   for (const std::string &text : texts)
                                       addresses.push_back(Address(text));
                                   return addresses;
                               },
        [this](LookupScheduler::Lookup lookup, LookupScheduler::Done done) {
            Addresses addresses = lookup();
            running.push_back({asked.back(), std::move(addresses), std::move(done)});
        },
        [this](const std::string &datagram, const Addresses &addresses) {
            Delivery delivery {datagram, {}};
            for (const sockaddr_storage &address : addresses)
                delivery.addresses.push_back(Text(address));
            delivered.push_back(delivery);
            knownAtDelivery.push_back(known(datagram.substr(0, datagram.find(' '))));
        }};

    // Hands back the oldest running lookup of `name`; false when there is none.
    bool finish(const std::string &name)
    {
        const auto it = std::find_if(
            running.begin(), running.end(), [&](const Running &r) { return r.name == name; });
        if (it == running.end())
            return false;
        Running lookup = std::move(*it);
        running.erase(it);
        lookup.done(lookup.addresses);
        return true;
    }
    // Hands back every lookup, those that start meanwhile too.
    void finishAll()
    {
        while (!running.empty()) {
            Running lookup = std::move(running.front());
            running.pop_front();
            lookup.done(lookup.addresses);
        }
    }
    int lookupsOf(const std::string &name) const
    {
        return int(std::count(asked.begin(), asked.end(), name));
    }
    std::vector<std::string> known(const std::string &name) const
    {
        std::vector<std::string> texts;
        for (const sockaddr_storage &address : scheduler.addressesOf(name))
            texts.push_back(Text(address));
        return texts;
    }
    std::vector<std::string> datagrams() const
    {
        std::vector<std::string> texts;
        for (const Delivery &delivery : delivered)
            texts.push_back(delivery.datagram);
        return texts;
    }
    // Query names that take every slot and never end.
    void fillQuerySlots(const char *prefix = "stuck-")
    {
        const std::size_t before = asked.size();
        for (int i = 0; i < kQuerySlots; ++i)
            scheduler.send(N(prefix, i), "q", Traffic::Query);
        ASSERT_EQ(asked.size() - before, std::size_t(kQuerySlots));
    }
};

// --- one name: a lookup, its datagrams in order ---

TEST_F(Scheduler, DatagramsToOneNameShareItsLookupAndKeepTheirOrder)
{
    for (const Traffic traffic : {Traffic::Query, Traffic::Peer}) {
        const std::string name = traffic == Traffic::Peer ? "peer" : "query";
        const std::size_t before = delivered.size();
        for (const char *text : {" 1", " 2", " 3"})
            scheduler.send(name, name + text, traffic);
        EXPECT_EQ(lookupsOf(name), 1);
        EXPECT_EQ(delivered.size(), before) << "nothing leaves before the lookup ends";
        ASSERT_TRUE(finish(name));
    }
    EXPECT_EQ(datagrams(),
        (std::vector<std::string> {"query 1", "query 2", "query 3", "peer 1", "peer 2", "peer 3"}));
    // A later send looks the name up again: addresses may have changed.
    scheduler.send("peer", "peer 4", Traffic::Peer);
    EXPECT_EQ(lookupsOf("peer"), 2);
}

TEST_F(Scheduler, DatagramsGoToTheAddressesTheNameResolvedTo)
{
    names["dual"] = {"::1", "10.0.0.9"};
    scheduler.send("dual", "dual x", Traffic::Peer);
    scheduler.send("nowhere", "nowhere x", Traffic::Query);
    finishAll();
    EXPECT_EQ(delivered,
        (std::vector<Delivery> {
            {"dual x", {"::1", "10.0.0.9"}},
            {"nowhere x", {}},
        }));
}

// --- what is remembered, and for how long ---

TEST_F(Scheduler, AddressesAreRememberedBeforeTheDatagramsLeave)
{
    // An answer to a datagram is checked against what its name resolved to, so that must be
    // known by the time the datagram goes, not after.
    for (const Traffic traffic : {Traffic::Query, Traffic::Peer}) {
        const std::string name = traffic == Traffic::Peer ? "peer" : "query";
        names[name] = {"10.0.0.5"};
        scheduler.send(name, name + " x", traffic);
        EXPECT_TRUE(known(name).empty()) << name << " known before its lookup ended";
        finishAll();
        EXPECT_EQ(known(name), (std::vector<std::string> {"10.0.0.5"}));
    }
    EXPECT_EQ(
        knownAtDelivery, (std::vector<std::vector<std::string>> {{"10.0.0.5"}, {"10.0.0.5"}}));
}

TEST_F(Scheduler, AFailedLookupForgetsAQueriedNameAndKeepsAPeersAddresses)
{
    struct Case
    {
        const char *what;
        Traffic first, second; // the lookup that resolves, then the one that fails
        std::vector<std::string> afterFailure; // remembered, and where the second datagram went
    };
    const Case cases[] = {
        {"a queried name", Traffic::Query, Traffic::Query, {}},
        {"a peer that stops resolving in a match", Traffic::Peer, Traffic::Peer, {"10.0.0.5"}},
        {"a queried name that becomes a peer", Traffic::Query, Traffic::Peer, {"10.0.0.5"}},
        {"a peer queried again in a discovery run", Traffic::Peer, Traffic::Query, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("moved-") + std::to_string(&c - cases);
        names[name] = {"10.0.0.5"};
        scheduler.send(name, name + " x", c.first);
        finishAll();
        names[name] = {};
        delivered.clear();
        scheduler.send(name, name + " y", c.second);
        EXPECT_EQ(known(name), (std::vector<std::string> {"10.0.0.5"})) << "until it ends";
        finishAll();
        EXPECT_EQ(known(name), c.afterFailure);
        EXPECT_EQ(delivered, (std::vector<Delivery> {{name + " y", c.afterFailure}}));
    }
}

TEST_F(Scheduler, APeerThatNeverResolvedGoesNowhere)
{
    scheduler.send("nowhere", "x", Traffic::Peer);
    finishAll();
    EXPECT_TRUE(known("nowhere").empty());
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"x", {}}}));
}

TEST_F(Scheduler, TheLatestAnswerReplacesWhatWasRemembered)
{
    names["moved"] = {"10.0.0.5"};
    scheduler.send("moved", "x", Traffic::Query);
    finishAll();
    names["moved"] = {"10.0.0.6", "::6"};
    scheduler.send("moved", "y", Traffic::Query);
    finishAll();
    EXPECT_EQ(known("moved"), (std::vector<std::string> {"10.0.0.6", "::6"}));
}

TEST_F(Scheduler, QueriedNamesAreForgottenOldestFirst)
{
    const int limit = int(LookupScheduler::kMaxRememberedNames);
    for (int i = 0; i < limit; ++i) {
        scheduler.send(N("listed-", i), "q", Traffic::Query);
        finishAll();
    }
    EXPECT_FALSE(known("listed-0").empty()) << "the limit itself is kept";
    // Asked again, the oldest becomes the newest; the next new name pushes out listed-1.
    scheduler.send("listed-0", "q", Traffic::Query);
    scheduler.send("one-more", "q", Traffic::Query);
    finishAll();
    EXPECT_FALSE(known("listed-0").empty());
    EXPECT_TRUE(known("listed-1").empty());
    EXPECT_FALSE(known("listed-2").empty());
    EXPECT_FALSE(known("one-more").empty());
}

TEST_F(Scheduler, APeerIsNeverForgotten)
{
    struct Case
    {
        const char *what;
        std::vector<Traffic> sendsToOpp; // in order, each lookup ended before the next
    };
    const Case cases[] = {
        {"sent to as a peer", {Traffic::Peer}},
        {"queried first, then a peer", {Traffic::Query, Traffic::Peer}},
        {"a peer, then queried again in a discovery run", {Traffic::Peer, Traffic::Query}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Lookups that end at once, and a fresh scheduler for each case.
        LookupScheduler fresh {[](const std::string &) { return Addresses {Address("10.0.0.2")}; },
            [](LookupScheduler::Lookup lookup, LookupScheduler::Done done) { done(lookup()); },
            [](const std::string &, const Addresses &) {}};
        for (const Traffic traffic : c.sendsToOpp)
            fresh.send("opp", "x", traffic);
        // A flood of new names, far more than are remembered.
        for (int i = 0; i < 2 * int(LookupScheduler::kMaxRememberedNames); ++i)
            fresh.send(N("stranger-", i), "q", Traffic::Query);
        ASSERT_EQ(fresh.addressesOf("opp").size(), std::size_t(1));
        EXPECT_EQ(Text(fresh.addressesOf("opp").front()), "10.0.0.2");
        EXPECT_TRUE(fresh.addressesOf("stranger-0").empty());
    }
}

// --- the query path: its slots, its queue, its limits ---

TEST_F(Scheduler, QueriesBeyondTheirSlotsWaitAndStartOldestFirst)
{
    fillQuerySlots();
    scheduler.send("third", "third", Traffic::Query);
    scheduler.send("fourth", "fourth", Traffic::Query);
    scheduler.send("third", "third again", Traffic::Query);
    EXPECT_EQ(running.size(), std::size_t(kQuerySlots)) << "no lookup beyond the slots";
    EXPECT_EQ(lookupsOf("third"), 0);
    // One slot comes free: the oldest waiting name takes it, and only that one.
    ASSERT_TRUE(finish("stuck-5"));
    EXPECT_EQ(lookupsOf("third"), 1);
    EXPECT_EQ(lookupsOf("fourth"), 0);
    EXPECT_EQ(running.size(), std::size_t(kQuerySlots));
    ASSERT_TRUE(finish("third"));
    EXPECT_EQ(lookupsOf("fourth"), 1);
    EXPECT_EQ(datagrams(), (std::vector<std::string> {"q", "third", "third again"}));
}

TEST_F(Scheduler, SlotsComeBackWhenNothingWaits)
{
    // Every slot taken and given back, over and over: none may be lost or counted twice.
    for (int round = 0; round < 3; ++round) {
        fillQuerySlots(round == 1 ? "nowhere" : "round-");
        finishAll();
    }
    fillQuerySlots("after-");
    scheduler.send("one-too-many", "x", Traffic::Query);
    EXPECT_EQ(lookupsOf("one-too-many"), 0);
}

TEST_F(Scheduler, AFailedQueryGivesItsSlotToTheNextName)
{
    fillQuerySlots("nowhere-");
    scheduler.send("waiting", "waiting", Traffic::Query);
    ASSERT_TRUE(finish("nowhere-0"));
    ASSERT_TRUE(finish("waiting"));
    EXPECT_EQ(delivered.back(), (Delivery {"waiting", {"10.0.0.1"}}));
}

TEST_F(Scheduler, OnlyTheMostNamesOfOneRunMayWait)
{
    fillQuerySlots("nowhere-stuck-");
    // Names without an address, so that their many lookups are cheap to end.
    const int waiting = int(LookupScheduler::kMaxWaitingNames);
    for (int i = 0; i < waiting; ++i)
        scheduler.send(N("nowhere-", i), "w", Traffic::Query);
    scheduler.send("dropped", "dropped", Traffic::Query);
    scheduler.send("nowhere-7", "joins its name", Traffic::Query);
    scheduler.send("peer", "peer", Traffic::Peer);
    EXPECT_EQ(lookupsOf("peer"), 1) << "a peer is never dropped for queries";
    // Let every lookup end, one after another: the dropped name never starts.
    finishAll();
    EXPECT_EQ(lookupsOf("dropped"), 0);
    EXPECT_EQ(lookupsOf(N("nowhere-", waiting - 1)), 1);
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), Delivery {"joins its name", {}}), 1);
}

TEST_F(Scheduler, AQueryNameQueuesSoManyDatagramsAPeerAll)
{
    struct Case
    {
        Traffic traffic;
        std::size_t sent;
        std::size_t leaving;
    };
    const std::size_t most = LookupScheduler::kMaxQueuedPerName;
    for (const Case c : {Case {Traffic::Query, most + 5, most}, Case {Traffic::Query, most, most},
             Case {Traffic::Peer, 3 * most, 3 * most}}) {
        delivered.clear();
        for (std::size_t i = 0; i < c.sent; ++i)
            scheduler.send("name", "name " + std::to_string(i), c.traffic);
        finishAll();
        ASSERT_EQ(delivered.size(), c.leaving);
        EXPECT_EQ(delivered.back().datagram, "name " + std::to_string(c.leaving - 1));
    }
}

// --- a peer never waits behind queries ---

TEST_F(Scheduler, APeerStartsAtOnceBesideStuckQueries)
{
    fillQuerySlots();
    scheduler.send("waiting", "waiting", Traffic::Query);
    scheduler.send("opp", "PUT 1", Traffic::Peer);
    scheduler.send("opp", "PUT 2", Traffic::Peer);
    ASSERT_TRUE(finish("opp"));
    EXPECT_EQ(datagrams(), (std::vector<std::string> {"PUT 1", "PUT 2"}));
    EXPECT_EQ(lookupsOf("waiting"), 0) << "a peer takes no query slot, and frees none";
}

TEST_F(Scheduler, APeerTakesItsWaitingQueryAlong)
{
    // The opponent is listed in a discovery run whose first names are stuck; a move to it goes
    // at once, behind the query to it, which leaves first.
    fillQuerySlots();
    scheduler.send("opp", "RUNCHECK opp", Traffic::Query);
    scheduler.send("other", "RUNCHECK other", Traffic::Query);
    EXPECT_EQ(lookupsOf("opp"), 0);
    scheduler.send("opp", "PUT 20", Traffic::Peer);
    EXPECT_EQ(lookupsOf("opp"), 1);
    ASSERT_TRUE(finish("opp"));
    EXPECT_EQ(datagrams(), (std::vector<std::string> {"RUNCHECK opp", "PUT 20"}));
    // Now a peer: a flood of names cannot make it forgotten.
    EXPECT_FALSE(known("opp").empty());
    // The slot it never held is not given back: "other" still waits for a stuck one.
    EXPECT_EQ(lookupsOf("other"), 0);
    ASSERT_TRUE(finish("stuck-0"));
    EXPECT_EQ(lookupsOf("other"), 1);
}

TEST_F(Scheduler, ARunningQueryBecomesAPeersLookup)
{
    scheduler.send("opp", "RUNCHECK opp", Traffic::Query);
    for (int i = 0; i < 2 * int(LookupScheduler::kMaxQueuedPerName); ++i)
        scheduler.send("opp", "PUT", Traffic::Peer);
    EXPECT_EQ(lookupsOf("opp"), 1);
    ASSERT_TRUE(finish("opp"));
    EXPECT_EQ(delivered.size(), 1 + 2 * LookupScheduler::kMaxQueuedPerName);
    for (int i = 0; i < 2 * int(LookupScheduler::kMaxRememberedNames); ++i)
        scheduler.send(N("stranger-", i), "q", Traffic::Query);
    finishAll();
    EXPECT_FALSE(known("opp").empty());
}

} // namespace

// --- a match's peer held to its addresses ---

TEST_F(Scheduler, AHeldNameKeepsItsAddressesWhateverLookupsSay)
{
    names["bravo"] = {"10.0.0.2"};
    scheduler.send("bravo", "bravo 1", Traffic::Peer);
    finishAll();
    names["bravo"] = {"10.0.0.9"}; // another computer answers for the name from now on
    scheduler.send("bravo", "bravo 2", Traffic::Peer); // its lookup ends after the hold
    scheduler.hold("bravo");
    finishAll();
    scheduler.send("bravo", "bravo 3", Traffic::Peer);
    scheduler.send("bravo", "bravo 4", Traffic::Query);
    EXPECT_TRUE(running.empty()) << "a held name is not looked up";
    EXPECT_EQ(delivered,
        (std::vector<Delivery> {{"bravo 1", {"10.0.0.2"}}, {"bravo 2", {"10.0.0.2"}},
            {"bravo 3", {"10.0.0.2"}}, {"bravo 4", {"10.0.0.2"}}}));
    EXPECT_EQ(known("bravo"), std::vector<std::string> {"10.0.0.2"});
    // Released, the name resolves again.
    scheduler.release();
    scheduler.send("bravo", "bravo 5", Traffic::Peer);
    finishAll();
    EXPECT_EQ(delivered.back(), (Delivery {"bravo 5", {"10.0.0.9"}}));
    EXPECT_EQ(known("bravo"), std::vector<std::string> {"10.0.0.9"});
}

TEST_F(Scheduler, OneNameIsHeldAtATimeAndOnlyWithAnAddress)
{
    names["bravo"] = {"10.0.0.2"};
    names["charlie"] = {"10.0.0.3"};
    for (const char *name : {"bravo", "charlie"})
        scheduler.send(name, std::string(name) + " x", Traffic::Peer);
    finishAll();
    scheduler.hold("bravo");
    scheduler.hold("charlie");
    EXPECT_EQ(scheduler.heldName(), "charlie");
    names["bravo"] = {"10.0.0.9"};
    scheduler.send("bravo", "bravo y", Traffic::Peer);
    EXPECT_EQ(lookupsOf("bravo"), 2) << "the earlier hold was released";
    scheduler.hold("nowhere-known");
    EXPECT_EQ(scheduler.heldName(), "") << "a name with no address is not held";
}

// --- one query per address in a run ---

TEST_F(Scheduler, ARunSendsOneQueryToEachAddressAServiceGave)
{
    std::map<std::string, std::vector<std::string>> found;
    for (const char *name : {"bravo", "flood-1", "flood-2", "flood-3", "flood-7"})
        found[name] = {"10.0.0.2"};
    found["charlie"] = {"10.0.0.3", "::3"};
    found["flood-6"] = {"::3"};
    scheduler.setDirectory([&](const std::string &name) {
        Addresses addresses;
        if (const auto it = found.find(name); it != found.end())
            for (const std::string &text : it->second)
                addresses.push_back(Address(text));
        return addresses;
    });
    // Names that are looked up, as the player's own list gives them, are all asked.
    names["localhost"] = names["LOCALHOST"] = {"10.0.0.2"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        delivered.clear();
        scheduler.beginRun();
        for (const char *name : {"localhost", "LOCALHOST", "bravo", "flood-1", "flood-2", "charlie",
                 "flood-3", "flood-6", "bravo"})
            scheduler.send(name, std::string(name) + " q", Traffic::Query);
        scheduler.send("flood-7", "flood-7 p", Traffic::Peer); // a peer is never held back
        finishAll();
        EXPECT_EQ(datagrams(),
            (std::vector<std::string> {
                "bravo q", "charlie q", "bravo q", "flood-7 p", "localhost q", "LOCALHOST q"}));
    }
}

// --- names a browse found, at the addresses their services gave ---

TEST_F(Scheduler, AFoundNameGoesWhereItsServiceSaidWithNoLookup)
{
    std::map<std::string, std::vector<std::string>> found {
        {"bravo", {"fe80::12"}}, {"flood-1", {"10.0.0.13"}}, {"flood-2", {"10.0.0.13"}}};
    scheduler.setDirectory([&](const std::string &name) {
        Addresses addresses;
        const auto it = found.find(name);
        if (it != found.end())
            for (const std::string &text : it->second)
                addresses.push_back(Address(text));
        return addresses;
    });
    names["bravo"] = {}; // the system's resolution knows no address (IPv4-only mDNS)
    scheduler.beginRun();
    for (const char *name : {"bravo", "flood-1", "flood-2", "charlie"})
        scheduler.send(name, std::string(name) + " q", Traffic::Query);
    EXPECT_EQ(asked, std::vector<std::string> {"charlie"})
        << "only the name not found is looked up";
    finishAll();
    EXPECT_EQ(delivered,
        (std::vector<Delivery> {
            {"bravo q", {"fe80::12"}}, {"flood-1 q", {"10.0.0.13"}}, {"charlie q", {"10.0.0.1"}}}));
    EXPECT_EQ(known("bravo"), std::vector<std::string> {"fe80::12"}) << "its answer is taken";
    // A held name keeps its addresses whatever the browse says later.
    scheduler.hold("bravo");
    found["bravo"] = {"10.0.0.9"};
    scheduler.send("bravo", "bravo p", Traffic::Peer);
    EXPECT_EQ(delivered.back(), (Delivery {"bravo p", {"fe80::12"}}));
}
