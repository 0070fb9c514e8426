// SPDX-License-Identifier: MIT
#include "found_computers.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

bool FoundComputers::IsAcceptableName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    const QString text = QString::fromUtf8(QByteArray::fromStdString(name));
    if (text.toUtf8().toStdString() != name)
        return false; // not UTF-8: shown, it would not be the name that is asked
    // Control characters, and the separators that act as line breaks in a list entry.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    });
}

std::vector<std::string> FoundComputers::names() const
{
    std::vector<std::pair<std::size_t, std::string>> ordered;
    for (const auto &[name, computer] : mComputers)
        ordered.emplace_back(computer.order, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> result;
    for (auto &entry : ordered)
        result.push_back(std::move(entry.second));
    return result;
}

void FoundComputers::serviceRunning(bool running)
{
    mRunning = running;
    if (!running) {
        const std::vector<std::string> gone = names();
        mServices.clear();
        mComputers.clear();
        for (const std::string &name : gone)
            emit computerGone(QString::fromStdString(name));
    }
}

void FoundComputers::serviceFound(const std::string &service, const std::string &name)
{
    serviceFoundAt(service, name, {});
}

void FoundComputers::serviceFoundAt(
    const std::string &service, const std::string &name, const sockaddr_storage &address)
{
    if (auto known = mServices.find(service); known != mServices.end()) {
        if (known->second.name == name) {
            if (address.ss_family != AF_UNSPEC)
                serviceAddress(service, address);
            return;
        }
        forgetService(known);
    }
    if (!IsAcceptableName(name) || mServices.size() >= kMaxServices)
        return;
    auto computer = mComputers.find(name);
    const bool isNew = computer == mComputers.end();
    if (isNew) {
        if (mComputers.size() >= kMaxComputers)
            return;
        computer = mComputers.emplace(name, Computer {0, mNextOrder++}).first;
    }
    ++computer->second.services;
    // Known before it is told: a computer found while the challenge window is open is asked
    // at once, at this address.
    mServices.emplace(service, Service {name, address, mNextOrder++});
    if (isNew)
        emit computerFound(QString::fromStdString(name));
    else
        emit computerChanged(QString::fromStdString(name));
}

void FoundComputers::serviceRemoved(const std::string &service)
{
    if (auto known = mServices.find(service); known != mServices.end())
        forgetService(known);
}

void FoundComputers::serviceAddress(const std::string &service, const sockaddr_storage &address)
{
    if (auto known = mServices.find(service); known != mServices.end()) {
        known->second.address = address;
        emit computerChanged(QString::fromStdString(known->second.name));
    }
}

std::vector<sockaddr_storage> FoundComputers::addressesOf(const std::string &name) const
{
    std::vector<std::pair<std::size_t, sockaddr_storage>> ordered;
    for (const auto &[key, service] : mServices) {
        if (service.name == name && service.address.ss_family != AF_UNSPEC)
            ordered.emplace_back(service.order, service.address);
    }
    std::sort(ordered.begin(), ordered.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<sockaddr_storage> addresses;
    for (const auto &entry : ordered)
        addresses.push_back(entry.second);
    return addresses;
}

void FoundComputers::forgetService(std::map<std::string, Service>::iterator service)
{
    const std::string name = service->second.name;
    mServices.erase(service);
    const auto computer = mComputers.find(name);
    if (computer != mComputers.end() && --computer->second.services == 0) {
        mComputers.erase(computer);
        emit computerGone(QString::fromStdString(name));
    } else if (computer != mComputers.end()) {
        emit computerChanged(QString::fromStdString(name));
    }
}
