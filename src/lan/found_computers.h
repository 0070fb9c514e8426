// SPDX-License-Identifier: MIT
// The computers the desktop's DNS-SD service has found publishing the game, by the computer name
// in their TXT record. Browse results are outside input: they are filtered and bounded here.
#pragma once

#include <QObject>
#include <QString>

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
};

class FoundComputers final : public QObject, public BrowseResults
{
    Q_OBJECT

public:
    static constexpr std::size_t kMaxComputers = 256;
    // One computer is often seen on several interfaces and on IPv4 and IPv6.
    static constexpr std::size_t kMaxServices = 4 * kMaxComputers;
    // The longest host name: 253 characters in DNS; taken here in UTF-8 bytes.
    static constexpr std::size_t kMaxNameLength = 253;

    // A name that can be asked: not empty, no longer than a host name, valid UTF-8 without
    // control characters or line separators.
    static bool IsAcceptableName(const std::string &name);

    bool serviceIsRunning() const { return mRunning; }
    // Every computer found and not gone, in the order first found.
    std::vector<std::string> names() const;

    void serviceRunning(bool running) override;
    void serviceFound(const std::string &service, const std::string &name) override;
    void serviceRemoved(const std::string &service) override;

signals:
    // A computer not among names() before.
    void computerFound(const QString &name);

private:
    struct Computer
    {
        std::size_t services = 0;
        std::size_t order = 0;
    };
    void forgetService(std::map<std::string, std::string>::iterator service);

    bool mRunning = false;
    std::map<std::string, std::string> mServices; // key -> computer name
    std::map<std::string, Computer> mComputers; // name -> its services
    std::size_t mNextOrder = 0;
};
