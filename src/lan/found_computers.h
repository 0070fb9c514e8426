// SPDX-License-Identifier: MIT
// The computers the desktop's DNS-SD service has found publishing the game, by the computer name
// in their TXT record. Browse results are outside input: they are filtered and bounded here.
#pragma once

#include <QObject>
#include <QString>

#include <sys/socket.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// What a browse of the game's service reports. DnsSd feeds it from the desktop's daemon; tests
// feed it directly.
class BrowseResults
{
public:
    virtual ~BrowseResults() = default;
    // Whether the desktop's DNS-SD service runs for this program. When it stops, every service
    // it found is gone with it.
    virtual void serviceRunning(bool running) = 0;
    // A published service, told by a key of its own (instance, interface, protocol, domain),
    // that carries computer name `name` (UTF-8). Found again, it may carry another name.
    virtual void serviceFound(const std::string &service, const std::string &name) = 0;
    virtual void serviceRemoved(const std::string &service) = 0;
    // Where a found service is reached, as its own resolution gave it (after serviceFound).
    virtual void serviceAddress(const std::string &service, const sockaddr_storage &address)
    {
        (void)service;
        (void)address;
    }
    // serviceFound and serviceAddress in one.
    virtual void serviceFoundAt(
        const std::string &service, const std::string &name, const sockaddr_storage &address)
    {
        serviceFound(service, name);
        serviceAddress(service, address);
    }
};

class FoundComputers final : public QObject, public BrowseResults
{
    Q_OBJECT

public:
    // The browse's own table holds at most kMaxServices, and takes newcomers by letting the
    // oldest go: a computer here is never refused for the others.
    static constexpr std::size_t kMaxServices = 1024;
    static constexpr std::size_t kMaxComputers = kMaxServices;
    // The longest host name: 253 characters in DNS; taken here in UTF-8 bytes.
    static constexpr std::size_t kMaxNameLength = 253;

    // A name that can be asked: not empty, no longer than a host name, valid UTF-8 without
    // control characters or line separators.
    static bool IsAcceptableName(const std::string &name);

    bool serviceIsRunning() const { return mRunning; }
    // Every computer found and not gone, in the order first found.
    std::vector<std::string> names() const;
    // Where the services carrying `name` are reached, as their own resolution gave it, newest
    // service first; empty when none gave an address.
    std::vector<sockaddr_storage> addressesOf(const std::string &name) const;

    void serviceRunning(bool running) override;
    void serviceFound(const std::string &service, const std::string &name) override;
    void serviceRemoved(const std::string &service) override;
    void serviceAddress(const std::string &service, const sockaddr_storage &address) override;
    void serviceFoundAt(const std::string &service, const std::string &name,
        const sockaddr_storage &address) override;

signals:
    // A computer not among names() before.
    void computerFound(const QString &name);
    // A computer whose last service went (it quit, or left the network).
    void computerGone(const QString &name);
    // A computer still found whose services' addresses changed (one came or went).
    void computerChanged(const QString &name);

private:
    struct Computer
    {
        std::size_t services = 0;
        std::size_t order = 0;
    };
    struct Service
    {
        std::string name;
        sockaddr_storage address {}; // none until told
        std::size_t order = 0;
    };
    void forgetService(std::map<std::string, Service>::iterator service);

    bool mRunning = false;
    std::map<std::string, Service> mServices; // key -> its computer
    std::map<std::string, Computer> mComputers; // name -> its services
    std::size_t mNextOrder = 0;
};
