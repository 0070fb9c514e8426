// SPDX-License-Identifier: MIT
#include "dns_sd.h"

#include "avahi_calls.h"
#include "found_computers.h"
#include "service_table.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/timeval.h>

#include <QMetaObject>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Results waiting for the owner's thread; beyond this many (a flood while the window is busy)
// more are dropped.
constexpr std::size_t kMaxWaitingEvents = 4096;
// A daemon or bus that is not there is asked for again this often.
constexpr unsigned kRetryMilliseconds = 5000;
// How long the owner waits for the thread to end before leaving it to end alone.
constexpr std::chrono::milliseconds kEndWait {1000};
// A service whose records do not come by then is taken for one that never answers: a service
// announced by a PTR record alone must not hold a resolution for long. A computer of the LAN
// answers in well under a second.
constexpr unsigned kResolveMilliseconds = 2000;
// The longest DNS-SD instance name and TXT string, in bytes.
constexpr std::size_t kMaxInstanceName = 63;
constexpr std::size_t kMaxTxtString = 255;

struct Event
{
    enum class Kind { Running, Found, Removed } kind;
    bool running = false;
    std::string service;
    std::string name;
    sockaddr_storage address {}; // where the service's own resolution found it; may be none
};

// The longest prefix of `text` of at most `bytes` bytes that does not cut a UTF-8 sequence.
std::string Utf8Prefix(const std::string &text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

struct DnsSd::Shared
{
    std::mutex mutex;
    QObject *context = nullptr; // cleared when the owner goes
    BrowseResults *results = nullptr;
    std::deque<Event> events;
    bool drainPosted = false;
    bool ended = false;
    std::condition_variable endedChanged;
    int quitPipe[2] = {-1, -1};
    std::string compName;
    std::uint16_t port = 0;
    AvahiCalls *calls = nullptr;
};

namespace {

using Shared = DnsSd::Shared;

void Drain(const std::shared_ptr<Shared> &shared)
{
    std::deque<Event> events;
    BrowseResults *results = nullptr;
    {
        const std::lock_guard lock(shared->mutex);
        events.swap(shared->events);
        shared->drainPosted = false;
        results = shared->results;
    }
    if (results == nullptr)
        return;
    for (const Event &event : events) {
        switch (event.kind) {
        case Event::Kind::Running:
            results->serviceRunning(event.running);
            break;
        case Event::Kind::Found:
            if (event.address.ss_family != AF_UNSPEC)
                results->serviceFoundAt(event.service, event.name, event.address);
            else
                results->serviceFound(event.service, event.name);
            break;
        case Event::Kind::Removed:
            results->serviceRemoved(event.service);
            break;
        }
    }
}

void Post(const std::shared_ptr<Shared> &shared, Event event)
{
    const std::lock_guard lock(shared->mutex);
    if (shared->context == nullptr || shared->events.size() >= kMaxWaitingEvents)
        return;
    shared->events.push_back(std::move(event));
    if (!shared->drainPosted) {
        shared->drainPosted = true;
        // Under the lock the owner cannot go; a call posted to its context goes with it.
        QMetaObject::invokeMethod(
            shared->context, [shared] { Drain(shared); }, Qt::QueuedConnection);
    }
}

// Everything the daemon's thread holds. Only that thread touches it.
struct Worker
{
    struct Service
    {
        AvahiIfIndex interface = AVAHI_IF_UNSPEC;
        AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
        std::string name;
        std::string type;
        std::string domain;
        AvahiServiceResolver *resolver = nullptr;
        AvahiTimeout *deadline = nullptr; // of the resolution
    };

    std::shared_ptr<Shared> shared;
    AvahiCalls *calls = nullptr;
    AvahiSimplePoll *poll = nullptr;
    const AvahiPoll *api = nullptr;
    AvahiClient *client = nullptr;
    AvahiServiceBrowser *browser = nullptr;
    AvahiEntryGroup *group = nullptr;
    AvahiTimeout *restart = nullptr;
    std::string instanceName;
    std::map<std::string, Service> services; // those of the table, set aside ones too
    ServiceTable table {FoundComputers::kMaxServices};
    int resolving = 0;
    bool running = false;

    void tellRunning(bool now)
    {
        if (now != running) {
            running = now;
            Post(shared, {Event::Kind::Running, now, {}, {}, {}});
        }
    }
};

std::string ServiceKey(
    AvahiIfIndex interface, AvahiProtocol protocol, const char *name, const char *domain)
{
    return std::to_string(interface) + '\n' + std::to_string(protocol) + '\n' + name + '\n'
        + domain;
}

void StartClient(Worker &worker);

void ScheduleRestart(Worker &worker, unsigned milliseconds)
{
    timeval when {};
    avahi_elapse_time(&when, milliseconds, 0);
    worker.api->timeout_update(worker.restart, &when);
}

void Publish(Worker &worker);

void OnGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    if (state == AVAHI_ENTRY_GROUP_COLLISION) {
        // Another service took the name: publish under the next free one.
        char *next = avahi_alternative_service_name(worker.instanceName.c_str());
        worker.instanceName = next;
        avahi_free(next);
        worker.calls->groupReset(group);
        Publish(worker);
    }
}

void Publish(Worker &worker)
{
    const std::string txt = std::string(DnsSd::kNameKey) + '=' + worker.shared->compName;
    if (worker.shared->compName.empty() || txt.size() > kMaxTxtString)
        return;
    if (worker.group == nullptr)
        worker.group = worker.calls->groupNew(worker.client, OnGroupState, &worker);
    if (worker.group == nullptr || !worker.calls->groupIsEmpty(worker.group))
        return;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int result = worker.calls->groupAddService(worker.group, AVAHI_IF_UNSPEC,
            AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), worker.instanceName.c_str(),
            DnsSd::kServiceType, worker.shared->port, txt.c_str());
        if (result == AVAHI_ERR_COLLISION) {
            char *next = avahi_alternative_service_name(worker.instanceName.c_str());
            worker.instanceName = next;
            avahi_free(next);
            continue;
        }
        if (result == AVAHI_OK)
            worker.calls->groupCommit(worker.group);
        return;
    }
}

void StartResolvers(Worker &worker);

// Ends a resolution the table let go or that has ended; the service's data stay.
void StopResolution(Worker &worker, Worker::Service &service)
{
    if (service.resolver != nullptr) {
        worker.calls->resolverFree(service.resolver);
        service.resolver = nullptr;
        --worker.resolving;
    }
    if (service.deadline != nullptr) {
        worker.api->timeout_free(service.deadline);
        service.deadline = nullptr;
    }
}

// What the table let go: a resolution stopped, a listed service reported gone, data forgotten.
void Apply(Worker &worker, const ServiceTable::Change &change)
{
    const auto service = worker.services.find(change.key);
    if (service == worker.services.end())
        return;
    StopResolution(worker, service->second);
    if (change.was == ServiceTable::State::Resolved)
        Post(worker.shared, {Event::Kind::Removed, true, change.key, {}, {}});
    if (change.forgotten)
        worker.services.erase(service);
}

void ResolutionFailed(Worker &worker, const std::string &key)
{
    if (const auto change = worker.table.failed(key))
        Apply(worker, *change);
}

sockaddr_storage SocketAddress(const AvahiAddress *address, AvahiIfIndex interface)
{
    sockaddr_storage storage {};
    if (address == nullptr)
        return storage;
    if (address->proto == AVAHI_PROTO_INET) {
        auto &ipv4 = reinterpret_cast<sockaddr_in &>(storage);
        ipv4.sin_family = AF_INET;
        ipv4.sin_addr.s_addr = address->data.ipv4.address;
    } else if (address->proto == AVAHI_PROTO_INET6) {
        auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(storage);
        ipv6.sin6_family = AF_INET6;
        std::memcpy(&ipv6.sin6_addr, address->data.ipv6.address, sizeof ipv6.sin6_addr);
        // A link-local address is reached through the interface it was found on.
        if (IN6_IS_ADDR_LINKLOCAL(&ipv6.sin6_addr) && interface > 0)
            ipv6.sin6_scope_id = std::uint32_t(interface);
    }
    return storage;
}

void OnResolved(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol,
    AvahiResolverEvent event, const char *, const char *, const char *, const char *,
    const AvahiAddress *address, uint16_t, AvahiStringList *txt, AvahiLookupResultFlags, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    const auto service = std::find_if(worker.services.begin(), worker.services.end(),
        [resolver](const auto &entry) { return entry.second.resolver == resolver; });
    if (service == worker.services.end()) {
        worker.calls->resolverFree(resolver);
        return;
    }
    const std::string key = service->first;
    bool found = false;
    AvahiStringList *item
        = event == AVAHI_RESOLVER_FOUND ? avahi_string_list_find(txt, DnsSd::kNameKey) : nullptr;
    char *name = nullptr;
    char *value = nullptr;
    size_t size = 0;
    if (item != nullptr && avahi_string_list_get_pair(item, &name, &value, &size) == 0) {
        if (value != nullptr) {
            found = true;
            Post(worker.shared,
                {Event::Kind::Found, true, key, {value, size}, SocketAddress(address, interface)});
        }
        avahi_free(name);
        avahi_free(value);
    }
    StopResolution(worker, service->second);
    if (found)
        worker.table.resolved(key);
    else
        ResolutionFailed(worker, key);
    StartResolvers(worker);
}

void OnResolveDeadline(AvahiTimeout *deadline, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    const auto service = std::find_if(worker.services.begin(), worker.services.end(),
        [deadline](const auto &entry) { return entry.second.deadline == deadline; });
    if (service == worker.services.end())
        return;
    const std::string key = service->first;
    StopResolution(worker, service->second);
    ResolutionFailed(worker, key);
    StartResolvers(worker);
}

void StartResolvers(Worker &worker)
{
    while (worker.resolving < DnsSd::kMaxResolving) {
        const std::optional<std::string> key = worker.table.next();
        if (!key)
            break;
        const auto service = worker.services.find(*key);
        if (service == worker.services.end()) {
            worker.table.remove(*key);
            continue;
        }
        Worker::Service &found = service->second;
        // The TXT record gives the computer name, the address where this service is reached.
        found.resolver = worker.calls->resolverNew(worker.client, found.interface, found.protocol,
            found.name.c_str(), found.type.c_str(), found.domain.c_str(), found.protocol,
            AvahiLookupFlags(0), OnResolved, &worker);
        if (found.resolver == nullptr) {
            ResolutionFailed(worker, *key);
            continue;
        }
        ++worker.resolving;
        timeval when {};
        avahi_elapse_time(&when, kResolveMilliseconds, 0);
        found.deadline = worker.api->timeout_new(worker.api, &when, OnResolveDeadline, &worker);
    }
}

void OnBrowse(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol,
    AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
    AvahiLookupResultFlags flags, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    switch (event) {
    case AVAHI_BROWSER_NEW: {
        const std::string key = ServiceKey(interface, protocol, name, domain);
        if ((flags & AVAHI_LOOKUP_RESULT_OUR_OWN) != 0 || worker.services.count(key) != 0)
            return;
        worker.services.emplace(key, Worker::Service {interface, protocol, name, type, domain});
        for (const ServiceTable::Change &change : worker.table.add(key))
            Apply(worker, change);
        StartResolvers(worker);
        break;
    }
    case AVAHI_BROWSER_REMOVE: {
        const std::string key = ServiceKey(interface, protocol, name, domain);
        const auto service = worker.services.find(key);
        if (service == worker.services.end())
            return;
        StopResolution(worker, service->second);
        if (worker.table.remove(key) == ServiceTable::State::Resolved)
            Post(worker.shared, {Event::Kind::Removed, true, key, {}, {}});
        worker.services.erase(service);
        StartResolvers(worker);
        break;
    }
    case AVAHI_BROWSER_FAILURE:
        ScheduleRestart(worker, kRetryMilliseconds);
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
}

void OnClientState(AvahiClient *client, AvahiClientState state, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    // The first call comes from inside avahi_client_new, before it has returned the client.
    worker.client = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        worker.tellRunning(true);
        if (worker.browser == nullptr) {
            worker.browser = worker.calls->browserNew(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                DnsSd::kServiceType, nullptr, AvahiLookupFlags(0), OnBrowse, &worker);
        }
        Publish(worker);
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        // The daemon's own host name is being (re)registered; the service follows at RUNNING.
        worker.tellRunning(true);
        if (worker.group != nullptr)
            worker.calls->groupReset(worker.group);
        break;
    case AVAHI_CLIENT_CONNECTING:
        worker.tellRunning(false);
        break;
    case AVAHI_CLIENT_FAILURE:
        // The daemon or the bus went away: start afresh, out of this callback.
        worker.tellRunning(false);
        ScheduleRestart(worker, 0);
        break;
    }
}

void FreeClient(Worker &worker)
{
    // Frees the browser, the resolvers and the entry group with it.
    if (worker.client != nullptr)
        worker.calls->clientFree(worker.client);
    worker.client = nullptr;
    worker.browser = nullptr;
    worker.group = nullptr;
    for (auto &[key, service] : worker.services) {
        if (service.deadline != nullptr)
            worker.api->timeout_free(service.deadline);
    }
    worker.services.clear();
    worker.table.clear();
    worker.resolving = 0;
}

void OnRestart(AvahiTimeout *, void *data)
{
    auto &worker = *static_cast<Worker *>(data);
    worker.tellRunning(false);
    FreeClient(worker);
    StartClient(worker);
}

void StartClient(Worker &worker)
{
    int error = 0;
    // NO_FAIL: a daemon that is not there yet is waited for, not failed on.
    worker.client
        = worker.calls->clientNew(worker.api, AVAHI_CLIENT_NO_FAIL, OnClientState, &worker, &error);
    if (worker.client == nullptr)
        ScheduleRestart(worker, kRetryMilliseconds); // no system bus yet
}

void OnQuit(AvahiWatch *, int, AvahiWatchEvent, void *data)
{
    avahi_simple_poll_quit(static_cast<Worker *>(data)->poll);
}

void Run(std::shared_ptr<Shared> shared)
{
    Worker worker;
    worker.shared = shared;
    worker.calls = shared->calls;
    worker.instanceName = Utf8Prefix(shared->compName, kMaxInstanceName);
    worker.poll = avahi_simple_poll_new();
    if (worker.poll != nullptr) {
        worker.api = avahi_simple_poll_get(worker.poll);
        worker.api->watch_new(worker.api, shared->quitPipe[0], AVAHI_WATCH_IN, OnQuit, &worker);
        worker.restart = worker.api->timeout_new(worker.api, nullptr, OnRestart, &worker);
        StartClient(worker);
        avahi_simple_poll_loop(worker.poll);
        // Withdraws what this copy published.
        FreeClient(worker);
        avahi_simple_poll_free(worker.poll);
    }
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->endedChanged.notify_all();
}

} // namespace

DnsSd::DnsSd(
    BrowseResults &results, const std::string &compName, std::uint16_t port, AvahiCalls &calls)
    : mShared(std::make_shared<Shared>()), mContext(std::make_unique<QObject>())
{
    mShared->context = mContext.get();
    mShared->results = &results;
    mShared->compName = compName;
    mShared->port = port;
    mShared->calls = &calls;
    if (::pipe2(mShared->quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        mShared->quitPipe[0] = mShared->quitPipe[1] = -1;
        mShared->ended = true;
        return;
    }
    try {
        mThread = std::thread(Run, mShared);
    } catch (const std::system_error &) {
        mShared->ended = true;
    }
}

DnsSd::~DnsSd()
{
    std::unique_lock lock(mShared->mutex);
    mShared->context = nullptr;
    mShared->results = nullptr;
    mShared->events.clear();
    if (mThread.joinable()) {
        const char quit = 'q';
        [[maybe_unused]] const ssize_t written = ::write(mShared->quitPipe[1], &quit, 1);
        // A daemon that does not answer must not hold up the owner: the thread is left to end
        // alone, with what it shares.
        if (mShared->endedChanged.wait_for(lock, kEndWait, [this] { return mShared->ended; })) {
            lock.unlock();
            mThread.join();
        } else {
            mThread.detach();
            return;
        }
    }
    for (int &fd : mShared->quitPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
