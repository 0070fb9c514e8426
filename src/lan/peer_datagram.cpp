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

// The bytes up to the end of the last field the command uses: a message without free text
// ignores what follows, so that is never decoded.
QByteArray UsedPart(const QByteArray &bytes, PeerCommand command)
{
    if (command == PeerCommand::Challenger || command == PeerCommand::Response) {
        return bytes;
    }
    qsizetype at = -1;
    for (std::size_t field = 0; field < MinimumFieldCount(command); ++field) {
        at = bytes.indexOf(',', at + 1);
        if (at < 0) {
            return bytes;
        }
    }
    return bytes.left(at);
}

// The character set the sender wrote in, as far as the addressee tells it: when the own name
// has a different form in each, the form that came is the sender's, even where the other one
// would read the whole datagram as valid text too.
PeerCharset MeantCharset(const QByteArray &bytes, const std::string &ownName)
{
    const std::vector<std::string> &forms = AddresseeForms(ownName);
    if (forms.size() < 2) {
        return PeerCharset::Either;
    }
    const qsizetype first = bytes.indexOf(',');
    const qsizetype second = bytes.indexOf(',', first + 1);
    const QByteArray to = bytes.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return to.toStdString() == forms.front() ? PeerCharset::Locale : PeerCharset::Fallback;
}

} // namespace

std::optional<PeerMessage> ReadPeerDatagram(const QByteArray &bytes, const std::string &ownName)
{
    if (ownName.empty()) {
        return std::nullopt;
    }
    const std::optional<PeerCommand> command = PeekPeerCommand(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), AddresseeForms(ownName));
    if (!command) {
        return std::nullopt;
    }
    std::optional<PeerMessage> message = ReadPeerMessage(
        DecodePeerText(UsedPart(bytes, *command), MeantCharset(bytes, ownName)).toStdString());
    if (!message || message->to != ownName) {
        return std::nullopt;
    }
    return message;
}
