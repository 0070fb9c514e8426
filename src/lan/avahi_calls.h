// SPDX-License-Identifier: MIT
// The calls DnsSd makes of libavahi-client, behind an interface: the program uses the library
// itself, tests a daemon of their own that needs no bus. Only the daemon's side is here; the
// poll loop, the TXT lists and the alternative names stay the library's in both.
#pragma once

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>

#include <cstdint>

class AvahiCalls
{
public:
    virtual ~AvahiCalls() = default;

    virtual AvahiClient *clientNew(const AvahiPoll *poll, AvahiClientFlags flags,
        AvahiClientCallback callback, void *data, int *error)
        = 0;
    // Frees the client's browsers, resolvers and entry groups with it.
    virtual void clientFree(AvahiClient *client) = 0;

    virtual AvahiServiceBrowser *browserNew(AvahiClient *client, AvahiIfIndex interface,
        AvahiProtocol protocol, const char *type, const char *domain, AvahiLookupFlags flags,
        AvahiServiceBrowserCallback callback, void *data)
        = 0;
    virtual AvahiServiceResolver *resolverNew(AvahiClient *client, AvahiIfIndex interface,
        AvahiProtocol protocol, const char *name, const char *type, const char *domain,
        AvahiProtocol addressProtocol, AvahiLookupFlags flags,
        AvahiServiceResolverCallback callback, void *data)
        = 0;
    virtual void resolverFree(AvahiServiceResolver *resolver) = 0;

    virtual AvahiEntryGroup *groupNew(
        AvahiClient *client, AvahiEntryGroupCallback callback, void *data)
        = 0;
    virtual bool groupIsEmpty(AvahiEntryGroup *group) = 0;
    // One service with a single TXT string; an AVAHI_ERR_* code.
    virtual int groupAddService(AvahiEntryGroup *group, AvahiIfIndex interface,
        AvahiProtocol protocol, AvahiPublishFlags flags, const char *name, const char *type,
        std::uint16_t port, const char *txt)
        = 0;
    virtual int groupCommit(AvahiEntryGroup *group) = 0;
    virtual int groupReset(AvahiEntryGroup *group) = 0;
};

// libavahi-client itself, talking to the system's daemon over the system bus.
AvahiCalls &SystemAvahiCalls();
