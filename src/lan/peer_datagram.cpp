// SPDX-License-Identifier: MIT
#include "peer_datagram.h"

#include "peer_text.h"

#include <string_view>
#include <vector>

namespace {

// The own name's byte forms, made again only when the name changes.
const std::vector<std::string> &AddresseeForms(const std::string &ownName)
{
    static std::string name;
    static std::vector<std::string> forms;
    if (forms.empty() || name != ownName) {
        name = ownName;
        forms.clear();
        for (const QByteArray &form : PeerTextForms(QString::fromStdString(ownName))) {
            forms.push_back(form.toStdString());
        }
    }
    return forms;
}

} // namespace

std::optional<PeerMessage> ReadPeerDatagram(const QByteArray &bytes, const std::string &ownName)
{
    if (ownName.empty()
        || !PeekPeerCommand(std::string_view(bytes.constData(), std::size_t(bytes.size())),
            AddresseeForms(ownName))) {
        return std::nullopt;
    }
    std::optional<PeerMessage> message = ReadPeerMessage(DecodePeerText(bytes).toStdString());
    if (!message || message->to != ownName) {
        return std::nullopt;
    }
    return message;
}
