// SPDX-License-Identifier: MIT
// A desktop DNS-SD daemon of the test's own, behind the calls DnsSd makes of libavahi-client:
// it starts, goes away and comes back when the test says, keeps what its clients publish and
// shows them the services of other computers. It answers as the library does: the client's
// first state from inside clientNew, every other result later, from the client's own poll loop
// (woken through a pipe), so that DnsSd's thread sees what it sees with the real daemon.
#pragma once

#include "avahi_calls.h"

#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

class FakeAvahi final : public AvahiCalls
{
public:
    // A service as the network sees it.
    struct Service
    {
        std::string name;
        std::string type;
        std::uint16_t port = 0;
        std::string txt; // the one TXT string, "key=value"
        AvahiIfIndex interface = 1;
        AvahiProtocol protocol = AVAHI_PROTO_INET;
        std::string address = {}; // IPv4, as a resolution gives it; empty: none
        bool answers = true; // false: announced by a PTR record alone, a resolution never ends
        bool operator==(const Service &) const = default;
    };

    // `daemonRunning`: whether the daemon is there when the first client comes.
    explicit FakeAvahi(bool daemonRunning = true) : mDaemonRunning(daemonRunning)
    {
        if (::pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0)
            mWake[0] = mWake[1] = -1;
    }
    ~FakeAvahi() override
    {
        for (const int fd : mWake)
            if (fd >= 0)
                ::close(fd);
    }
    FakeAvahi(const FakeAvahi &) = delete;
    FakeAvahi &operator=(const FakeAvahi &) = delete;

    // --- the test's side (any thread) ---

    // The daemon stops (its clients fail, as when avahi-daemon is restarted) or starts (the
    // clients waiting for it connect). One DnsSd at a time may use a fake.
    void setDaemonRunning(bool running)
    {
        later([this, running] {
            std::vector<std::function<void()>> calls;
            {
                const std::lock_guard lock(mMutex);
                if (mDaemonRunning == running)
                    return;
                mDaemonRunning = running;
                for (auto &client : mClients) {
                    if (!client->alive)
                        continue;
                    if (!running && client->state != AVAHI_CLIENT_FAILURE) {
                        client->state = AVAHI_CLIENT_FAILURE;
                        calls.push_back(stateCall(*client));
                    } else if (running && client->state == AVAHI_CLIENT_CONNECTING) {
                        client->state = AVAHI_CLIENT_S_RUNNING;
                        calls.push_back(stateCall(*client));
                    }
                }
            }
            for (const auto &call : calls)
                call();
            refresh();
        });
    }
    // Another computer's service appears on the network, or goes.
    void addRemote(const Service &service)
    {
        later([this, service] {
            {
                const std::lock_guard lock(mMutex);
                mRemote.push_back(service);
            }
            refresh();
        });
    }
    void removeRemote(const std::string &name)
    {
        later([this, name] {
            {
                const std::lock_guard lock(mMutex);
                std::erase_if(mRemote, [&name](const Service &s) { return s.name == name; });
            }
            refresh();
        });
    }

    // What this machine's clients have published, committed and established, on a daemon that
    // runs.
    std::vector<Service> published() const
    {
        const std::lock_guard lock(mMutex);
        std::vector<Service> services;
        for (const auto &group : mGroups)
            if (visible(*group))
                services.insert(services.end(), group->entries.begin(), group->entries.end());
        return services;
    }
    // Services added to an entry group, committed or not.
    std::vector<Service> added() const
    {
        const std::lock_guard lock(mMutex);
        std::vector<Service> services;
        for (const auto &group : mGroups)
            if (group->alive)
                services.insert(services.end(), group->entries.begin(), group->entries.end());
        return services;
    }
    int clientsMade() const
    {
        const std::lock_guard lock(mMutex);
        return int(mClients.size());
    }
    int clientsAlive() const
    {
        const std::lock_guard lock(mMutex);
        int alive = 0;
        for (const auto &client : mClients)
            alive += client->alive;
        return alive;
    }
    // The most resolvers alive at once.
    int mostResolving() const
    {
        const std::lock_guard lock(mMutex);
        return mMostResolving;
    }
    // Calls made on a client, browser, resolver or group that was freed or whose client was:
    // each one a use after free with the real library.
    std::vector<std::string> misuse() const
    {
        const std::lock_guard lock(mMutex);
        return mMisuse;
    }

    // --- libavahi-client's side (the DnsSd thread) ---

    AvahiClient *clientNew(const AvahiPoll *poll, AvahiClientFlags flags,
        AvahiClientCallback callback, void *data, int *error) override
    {
        Client *client = nullptr;
        {
            const std::lock_guard lock(mMutex);
            if (poll != mWatchedPoll) {
                // A new loop (a new DnsSd): it is woken from now on.
                mWatchedPoll = poll;
                poll->watch_new(poll, mWake[0], AVAHI_WATCH_IN, &FakeAvahi::OnWake, this);
                const std::lock_guard waiting(mLaterMutex);
                if (!mLater.empty())
                    wake();
            }
            if (!mDaemonRunning && (flags & AVAHI_CLIENT_NO_FAIL) == 0) {
                if (error != nullptr)
                    *error = AVAHI_ERR_NO_DAEMON;
                return nullptr;
            }
            mClients.push_back(std::make_unique<Client>());
            client = mClients.back().get();
            client->callback = callback;
            client->data = data;
            client->state = mDaemonRunning ? AVAHI_CLIENT_S_RUNNING : AVAHI_CLIENT_CONNECTING;
        }
        // As the library does, before returning the client.
        callback(handle(client), client->state, data);
        return handle(client);
    }

    void clientFree(AvahiClient *handle) override
    {
        {
            const std::lock_guard lock(mMutex);
            Client *client = find(mClients, handle, "clientFree");
            if (client == nullptr)
                return;
            client->alive = false;
            for (auto &browser : mBrowsers)
                browser->alive &= browser->client != client;
            for (auto &resolver : mResolvers)
                resolver->alive &= resolver->client != client;
            for (auto &group : mGroups)
                group->alive &= group->client != client;
        }
        refresh();
    }

    AvahiServiceBrowser *browserNew(AvahiClient *handle, AvahiIfIndex, AvahiProtocol,
        const char *type, const char *, AvahiLookupFlags, AvahiServiceBrowserCallback callback,
        void *data) override
    {
        Browser *browser = nullptr;
        {
            const std::lock_guard lock(mMutex);
            Client *client = find(mClients, handle, "browserNew");
            if (client == nullptr || client->state != AVAHI_CLIENT_S_RUNNING)
                return nullptr;
            mBrowsers.push_back(std::make_unique<Browser>());
            browser = mBrowsers.back().get();
            browser->client = client;
            browser->type = type;
            browser->callback = callback;
            browser->data = data;
        }
        later([this] { refresh(); });
        return reinterpret_cast<AvahiServiceBrowser *>(browser);
    }

    AvahiServiceResolver *resolverNew(AvahiClient *handle, AvahiIfIndex interface,
        AvahiProtocol protocol, const char *name, const char *type, const char *domain,
        AvahiProtocol, AvahiLookupFlags, AvahiServiceResolverCallback callback, void *data) override
    {
        Resolver *resolver = nullptr;
        {
            const std::lock_guard lock(mMutex);
            Client *client = find(mClients, handle, "resolverNew");
            if (client == nullptr || client->state != AVAHI_CLIENT_S_RUNNING)
                return nullptr;
            mResolvers.push_back(std::make_unique<Resolver>());
            resolver = mResolvers.back().get();
            resolver->client = client;
            resolver->wanted = {name, type, 0, {}, interface, protocol};
            resolver->domain = domain;
            resolver->callback = callback;
            resolver->data = data;
            int alive = 0;
            for (const auto &other : mResolvers)
                alive += other->alive;
            mMostResolving = std::max(mMostResolving, alive);
        }
        later([this, resolver] { resolve(*resolver); });
        return reinterpret_cast<AvahiServiceResolver *>(resolver);
    }

    void resolverFree(AvahiServiceResolver *handle) override
    {
        const std::lock_guard lock(mMutex);
        if (Resolver *resolver = find(mResolvers, handle, "resolverFree"))
            resolver->alive = false;
    }

    AvahiEntryGroup *groupNew(
        AvahiClient *handle, AvahiEntryGroupCallback callback, void *data) override
    {
        const std::lock_guard lock(mMutex);
        Client *client = find(mClients, handle, "groupNew");
        if (client == nullptr || client->state != AVAHI_CLIENT_S_RUNNING)
            return nullptr;
        mGroups.push_back(std::make_unique<Group>());
        Group &group = *mGroups.back();
        group.client = client;
        group.callback = callback;
        group.data = data;
        return reinterpret_cast<AvahiEntryGroup *>(&group);
    }

    bool groupIsEmpty(AvahiEntryGroup *handle) override
    {
        const std::lock_guard lock(mMutex);
        Group *group = find(mGroups, handle, "groupIsEmpty");
        return group == nullptr || group->entries.empty();
    }

    int groupAddService(AvahiEntryGroup *handle, AvahiIfIndex, AvahiProtocol, AvahiPublishFlags,
        const char *name, const char *type, std::uint16_t port, const char *txt) override
    {
        const std::lock_guard lock(mMutex);
        Group *group = find(mGroups, handle, "groupAddService");
        if (group == nullptr || group->client->state != AVAHI_CLIENT_S_RUNNING)
            return AVAHI_ERR_BAD_STATE;
        // The daemon refuses at once a name another of its own clients holds.
        for (const auto &other : mGroups)
            if (other->alive)
                for (const Service &entry : other->entries)
                    if (entry.name == name && entry.type == type)
                        return AVAHI_ERR_COLLISION;
        group->entries.push_back({name, type, port, txt});
        return AVAHI_OK;
    }

    int groupCommit(AvahiEntryGroup *handle) override
    {
        Group *group = nullptr;
        {
            const std::lock_guard lock(mMutex);
            group = find(mGroups, handle, "groupCommit");
            if (group == nullptr || group->client->state != AVAHI_CLIENT_S_RUNNING)
                return AVAHI_ERR_BAD_STATE;
            group->committed = true;
            group->established = false;
        }
        // Another computer that holds the name takes it: known only once the probe is done.
        later([this, group] {
            bool collided = false;
            {
                const std::lock_guard lock(mMutex);
                if (!group->alive || !group->committed)
                    return;
                for (const Service &remote : mRemote)
                    for (const Service &entry : group->entries)
                        collided |= remote.name == entry.name && remote.type == entry.type;
                group->established = !collided;
            }
            group->callback(reinterpret_cast<AvahiEntryGroup *>(group),
                collided ? AVAHI_ENTRY_GROUP_COLLISION : AVAHI_ENTRY_GROUP_ESTABLISHED,
                group->data);
            refresh();
        });
        return AVAHI_OK;
    }

    int groupReset(AvahiEntryGroup *handle) override
    {
        {
            const std::lock_guard lock(mMutex);
            Group *group = find(mGroups, handle, "groupReset");
            if (group == nullptr)
                return AVAHI_ERR_BAD_STATE;
            group->entries.clear();
            group->committed = false;
            group->established = false;
        }
        later([this] { refresh(); });
        return AVAHI_OK;
    }

private:
    struct Client
    {
        AvahiClientCallback callback = nullptr;
        void *data = nullptr;
        AvahiClientState state = AVAHI_CLIENT_CONNECTING;
        bool alive = true;
    };
    struct Browser
    {
        Client *client = nullptr;
        std::string type;
        AvahiServiceBrowserCallback callback = nullptr;
        void *data = nullptr;
        bool alive = true;
        std::vector<std::tuple<Service, bool>> told; // and whether it was the client's own
        bool allForNow = false;
    };
    struct Resolver
    {
        Client *client = nullptr;
        Service wanted;
        std::string domain;
        AvahiServiceResolverCallback callback = nullptr;
        void *data = nullptr;
        bool alive = true;
    };
    struct Group
    {
        Client *client = nullptr;
        AvahiEntryGroupCallback callback = nullptr;
        void *data = nullptr;
        std::vector<Service> entries;
        bool committed = false;
        bool established = false; // probed, and no other computer holds its names
        bool alive = true;
    };

    static AvahiClient *handle(Client *client) { return reinterpret_cast<AvahiClient *>(client); }

    // The object behind a handle; a freed one is recorded as misuse.
    template<typename T, typename Handle>
    T *find(std::vector<std::unique_ptr<T>> &objects, Handle *handle, const char *call)
    {
        for (auto &object : objects)
            if (reinterpret_cast<Handle *>(object.get()) == handle) {
                if (object->alive && (!hasClient(*object) || clientOf(*object)->alive))
                    return object.get();
                mMisuse.push_back(std::string(call) + " on a freed object");
                return nullptr;
            }
        mMisuse.push_back(std::string(call) + " on an unknown object");
        return nullptr;
    }
    static constexpr bool hasClient(const Client &) { return false; }
    template<typename T>
    static constexpr bool hasClient(const T &)
    {
        return true;
    }
    static Client *clientOf(const Client &) { return nullptr; }
    template<typename T>
    static Client *clientOf(const T &object)
    {
        return object.client;
    }

    bool visible(const Group &group) const
    {
        return group.alive && group.committed && group.established
            && group.client->state == AVAHI_CLIENT_S_RUNNING && mDaemonRunning;
    }

    std::function<void()> stateCall(const Client &client) const
    {
        return [callback = client.callback, handle = handle(const_cast<Client *>(&client)),
                   state = client.state, data = client.data] { callback(handle, state, data); };
    }

    void later(std::function<void()> work)
    {
        const std::lock_guard lock(mLaterMutex);
        mLater.push_back(std::move(work));
        wake();
    }
    void wake()
    {
        const char byte = 'w';
        [[maybe_unused]] const ssize_t written = ::write(mWake[1], &byte, 1);
    }
    static void OnWake(AvahiWatch *, int fd, AvahiWatchEvent, void *data)
    {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        auto &fake = *static_cast<FakeAvahi *>(data);
        for (;;) {
            std::function<void()> work;
            {
                const std::lock_guard lock(fake.mLaterMutex);
                if (fake.mLater.empty())
                    return;
                work = std::move(fake.mLater.front());
                fake.mLater.pop_front();
            }
            work();
        }
    }

    // Tells every browser what came and went since it was last told.
    void refresh()
    {
        std::vector<std::function<void()>> calls;
        {
            const std::lock_guard lock(mMutex);
            for (auto &browser : mBrowsers) {
                if (!browser->alive || browser->client->state != AVAHI_CLIENT_S_RUNNING)
                    continue;
                std::vector<std::tuple<Service, bool>> now;
                for (const Service &remote : mRemote)
                    if (remote.type == browser->type)
                        now.emplace_back(remote, false);
                for (const auto &group : mGroups)
                    if (visible(*group))
                        for (const Service &entry : group->entries)
                            if (entry.type == browser->type)
                                now.emplace_back(entry, group->client == browser->client);
                auto tell = [&calls, b = browser.get()](const Service &s, AvahiBrowserEvent event,
                                AvahiLookupResultFlags flags) {
                    calls.push_back([b, s, event, flags] {
                        if (b->alive)
                            b->callback(reinterpret_cast<AvahiServiceBrowser *>(b), s.interface,
                                s.protocol, event, s.name.c_str(), s.type.c_str(), "local", flags,
                                b->data);
                    });
                };
                for (const auto &[service, own] : browser->told)
                    if (std::find(now.begin(), now.end(), std::tuple(service, own)) == now.end())
                        tell(service, AVAHI_BROWSER_REMOVE, AvahiLookupResultFlags(0));
                for (const auto &[service, own] : now)
                    if (std::find(
                            browser->told.begin(), browser->told.end(), std::tuple(service, own))
                        == browser->told.end())
                        tell(service, AVAHI_BROWSER_NEW,
                            AvahiLookupResultFlags(own ? AVAHI_LOOKUP_RESULT_OUR_OWN : 0));
                browser->told = now;
                if (!browser->allForNow) {
                    browser->allForNow = true;
                    tell({}, AVAHI_BROWSER_ALL_FOR_NOW, AvahiLookupResultFlags(0));
                }
            }
        }
        for (const auto &call : calls)
            call();
    }

    void resolve(Resolver &resolver)
    {
        std::string txt;
        std::string address;
        bool found = false;
        bool silent = false;
        std::uint16_t port = 0;
        {
            const std::lock_guard lock(mMutex);
            if (!resolver.alive || !resolver.client->alive)
                return;
            auto match
                = [&resolver](const Service &s) {
                      return s.name == resolver.wanted.name && s.type == resolver.wanted.type
                    && s.interface == resolver.wanted.interface
                    && s.protocol == resolver.wanted.protocol;
                  };
            for (const Service &remote : mRemote)
                if (match(remote)) {
                    found = true;
                    txt = remote.txt;
                    port = remote.port;
                    address = remote.address;
                    silent = !remote.answers;
                }
            for (const auto &group : mGroups)
                if (visible(*group))
                    for (const Service &entry : group->entries)
                        if (match(entry)) {
                            found = true;
                            txt = entry.txt;
                            port = entry.port;
                        }
        }
        if (silent)
            return; // no SRV or TXT ever comes: the client must give up by itself
        AvahiStringList *list = found ? avahi_string_list_new(txt.c_str(), nullptr) : nullptr;
        AvahiAddress at {};
        const bool hasAddress = !address.empty()
            && avahi_address_parse(address.c_str(), AVAHI_PROTO_INET, &at) != nullptr;
        const Service &w = resolver.wanted;
        resolver.callback(reinterpret_cast<AvahiServiceResolver *>(&resolver), w.interface,
            w.protocol, found ? AVAHI_RESOLVER_FOUND : AVAHI_RESOLVER_FAILURE, w.name.c_str(),
            w.type.c_str(), resolver.domain.c_str(), "host.local", hasAddress ? &at : nullptr, port,
            list, AvahiLookupResultFlags(0), resolver.data);
        avahi_string_list_free(list);
    }

    mutable std::mutex mMutex; // the daemon's state
    bool mDaemonRunning;
    std::vector<std::unique_ptr<Client>> mClients;
    std::vector<std::unique_ptr<Browser>> mBrowsers;
    std::vector<std::unique_ptr<Resolver>> mResolvers;
    std::vector<std::unique_ptr<Group>> mGroups;
    std::vector<Service> mRemote;
    std::vector<std::string> mMisuse;
    int mMostResolving = 0;

    std::mutex mLaterMutex; // work for the client's loop
    std::deque<std::function<void()>> mLater;
    const AvahiPoll *mWatchedPoll = nullptr;
    int mWake[2] = {-1, -1};
};
