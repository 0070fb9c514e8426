// SPDX-License-Identifier: MIT
#include "avahi_calls.h"

namespace {

class SystemCalls final : public AvahiCalls
{
public:
    AvahiClient *clientNew(const AvahiPoll *poll, AvahiClientFlags flags,
        AvahiClientCallback callback, void *data, int *error) override
    {
        return avahi_client_new(poll, flags, callback, data, error);
    }
    void clientFree(AvahiClient *client) override { avahi_client_free(client); }

    AvahiServiceBrowser *browserNew(AvahiClient *client, AvahiIfIndex interface,
        AvahiProtocol protocol, const char *type, const char *domain, AvahiLookupFlags flags,
        AvahiServiceBrowserCallback callback, void *data) override
    {
        return avahi_service_browser_new(
            client, interface, protocol, type, domain, flags, callback, data);
    }
    AvahiServiceResolver *resolverNew(AvahiClient *client, AvahiIfIndex interface,
        AvahiProtocol protocol, const char *name, const char *type, const char *domain,
        AvahiProtocol addressProtocol, AvahiLookupFlags flags,
        AvahiServiceResolverCallback callback, void *data) override
    {
        return avahi_service_resolver_new(client, interface, protocol, name, type, domain,
            addressProtocol, flags, callback, data);
    }
    void resolverFree(AvahiServiceResolver *resolver) override
    {
        avahi_service_resolver_free(resolver);
    }

    AvahiEntryGroup *groupNew(
        AvahiClient *client, AvahiEntryGroupCallback callback, void *data) override
    {
        return avahi_entry_group_new(client, callback, data);
    }
    bool groupIsEmpty(AvahiEntryGroup *group) override
    {
        return avahi_entry_group_is_empty(group) != 0;
    }
    int groupAddService(AvahiEntryGroup *group, AvahiIfIndex interface, AvahiProtocol protocol,
        AvahiPublishFlags flags, const char *name, const char *type, std::uint16_t port,
        const char *txt) override
    {
        return avahi_entry_group_add_service(
            group, interface, protocol, flags, name, type, nullptr, nullptr, port, txt, nullptr);
    }
    int groupCommit(AvahiEntryGroup *group) override { return avahi_entry_group_commit(group); }
    int groupReset(AvahiEntryGroup *group) override { return avahi_entry_group_reset(group); }
};

} // namespace

AvahiCalls &SystemAvahiCalls()
{
    static SystemCalls calls;
    return calls;
}
