// SPDX-License-Identifier: MIT
// The browse's table under the floods a stranger can send: services announced by a PTR record
// alone, valid services enough to fill the table, and a real computer among them.
#include "service_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using State = ServiceTable::State;

std::string F(int i)
{
    return "flood-" + std::to_string(i);
}

// Resolutions in `slots` parallel slots: `answers` says whether a key resolves.
struct Browse
{
    ServiceTable table;
    int slots;
    std::deque<std::string> resolving;
    std::vector<std::string> started; // in order
    std::vector<std::string> gone; // resolved services the table let go

    explicit Browse(std::size_t capacity, int slots = 8) : table(capacity), slots(slots) { }

    void add(const std::string &key)
    {
        for (const ServiceTable::Change &change : table.add(key)) {
            if (change.was == State::Resolving)
                std::erase(resolving, change.key);
            if (change.was == State::Resolved)
                gone.push_back(change.key);
        }
        fill();
    }
    void fill()
    {
        while (int(resolving.size()) < slots) {
            const auto key = table.next();
            if (!key)
                return;
            started.push_back(*key);
            resolving.push_back(*key);
        }
    }
    // Ends the oldest resolution; real computers answer, the flood's PTR-only ones do not.
    void endOne(bool floodAnswers)
    {
        const std::string key = resolving.front();
        resolving.pop_front();
        if (key.rfind("flood-", 0) != 0 || floodAnswers)
            table.resolved(key);
        else
            table.failed(key);
        fill();
    }
    // Resolutions started from now until `key` starts; -1 if it never does.
    int startsUntil(const std::string &key, bool floodAnswers)
    {
        const std::size_t from = started.size();
        for (int ended = 0; ended < 100000 && !resolving.empty(); ++ended) {
            const auto it = std::find(started.begin() + long(from), started.end(), key);
            if (it != started.end())
                return int(it - started.begin() - long(from));
            endOne(floodAnswers);
        }
        return -1;
    }
};

TEST(ServiceTable, ARealComputerIsResolvedSoonAfterAFlood)
{
    // Both floods, each of 2,000 services, seen before the real computer starts.
    for (const bool floodAnswers : {false, true}) {
        SCOPED_TRACE(floodAnswers ? "valid services" : "PTR records alone");
        Browse browse(1024);
        for (int i = 0; i < 2000; ++i)
            browse.add(F(i));
        browse.add("bravo");
        // The next free slot or the one after it.
        const int starts = browse.startsUntil("bravo", floodAnswers);
        EXPECT_GE(starts, 0);
        EXPECT_LE(starts, 1);
        EXPECT_LE(browse.table.active(), 1024u);
    }
}

TEST(ServiceTable, UnresolvedServicesLeaveTheTableAndAreTriedAgainOnlyWhenNothingWaits)
{
    Browse browse(1024);
    for (int i = 0; i < 300; ++i)
        browse.add(F(i));
    while (!browse.resolving.empty())
        browse.endOne(false);
    // Each was tried kMaxAttempts times, then forgotten; nothing is held for its TTL.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(std::count(browse.started.begin(), browse.started.end(), F(i)),
            ServiceTable::kMaxAttempts)
            << F(i);
    EXPECT_EQ(browse.table.active(), 0u);
    EXPECT_EQ(browse.table.aside(), 0u);
    // A retry never goes before a service that waits for its first try.
    Browse again(1024, 1);
    again.add(F(1));
    again.add("bravo");
    again.endOne(false);
    again.endOne(false);
    EXPECT_EQ(again.started, (std::vector<std::string> {F(1), "bravo", F(1)}));
}

TEST(ServiceTable, AComputerPushedOutComesBackWhenTheFloodIsWithdrawn)
{
    Browse browse(4);
    browse.add("bravo");
    browse.endOne(false);
    ASSERT_EQ(browse.table.stateOf("bravo"), State::Resolved);
    for (int i = 0; i < 6; ++i) {
        browse.add(F(i));
        while (!browse.resolving.empty())
            browse.endOne(true);
    }
    EXPECT_EQ(browse.gone.front(), "bravo") << "the oldest listed one gave way";
    EXPECT_EQ(browse.table.stateOf("bravo"), State::Aside);
    for (int i = 0; i < 6; ++i)
        browse.table.remove(F(i));
    browse.fill();
    while (!browse.resolving.empty())
        browse.endOne(true);
    EXPECT_EQ(browse.table.stateOf("bravo"), State::Resolved);
    EXPECT_EQ(browse.started.back(), "bravo");
}

TEST(ServiceTable, TheOldestSetAsideIsForgottenFirst)
{
    ServiceTable table(1, 2);
    std::vector<std::string> forgotten;
    for (int i = 0; i < 5; ++i) {
        for (const ServiceTable::Change &change : table.add(F(i))) {
            if (change.forgotten)
                forgotten.push_back(change.key);
        }
    }
    EXPECT_EQ(forgotten, (std::vector<std::string> {F(0), F(1)}));
    EXPECT_EQ(table.stateOf(F(4)), State::Waiting);
    EXPECT_EQ(table.aside(), 2u);
    EXPECT_EQ(table.remove(F(3)), State::Aside);
    EXPECT_EQ(table.remove(F(3)), std::nullopt);
}

} // namespace
