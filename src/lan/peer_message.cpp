// SPDX-License-Identifier: MIT
#include "peer_message.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, PeerCommand>, 6> kCommands {{
    {"RUNCHECK", PeerCommand::RunCheck},
    {"RUNNING", PeerCommand::Running},
    {"CHALLENGER", PeerCommand::Challenger},
    {"RESPONSE", PeerCommand::Response},
    {"BATTLE", PeerCommand::Battle},
    {"PUT", PeerCommand::Put},
}};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The parts of the number at the start of a field.
struct NumberParts
{
    bool negative = false;
    std::string_view whole; // digits before the point
    std::string_view fraction; // digits after it
};

std::optional<NumberParts> LeadingNumber(std::string_view field)
{
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t')) {
        ++at;
    }
    NumberParts parts;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        parts.negative = field[at] == '-';
        ++at;
    }
    const std::size_t wholeStart = at;
    while (at < field.size() && IsDigit(field[at])) {
        ++at;
    }
    parts.whole = field.substr(wholeStart, at - wholeStart);
    if (at < field.size() && field[at] == '.') {
        const std::size_t fractionStart = ++at;
        while (at < field.size() && IsDigit(field[at])) {
            ++at;
        }
        parts.fraction = field.substr(fractionStart, at - fractionStart);
    }
    if (parts.whole.empty() && parts.fraction.empty()) {
        return std::nullopt;
    }
    return parts;
}

std::string Join(std::initializer_list<std::string_view> fields)
{
    std::size_t size = 0;
    for (std::string_view field : fields) {
        size += field.size() + 1;
    }
    std::string text;
    text.reserve(size);
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            text += ',';
        }
        text += field;
        first = false;
    }
    return text;
}

} // namespace

std::optional<PeerCommand> ParsePeerCommand(std::string_view word)
{
    for (const auto &[text, command] : kCommands) {
        if (word == text) {
            return command;
        }
    }
    return std::nullopt;
}

const char *PeerCommandWord(PeerCommand command)
{
    for (const auto &[text, value] : kCommands) {
        if (value == command) {
            return text.data();
        }
    }
    return "";
}

std::size_t MinimumFieldCount(PeerCommand command)
{
    switch (command) {
    case PeerCommand::Challenger:
    case PeerCommand::Put:
        return 4;
    case PeerCommand::Response:
        return 7;
    case PeerCommand::RunCheck:
    case PeerCommand::Running:
    case PeerCommand::Battle:
        break;
    }
    return 3;
}

std::vector<std::string_view> SplitPeerFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string_view PeerFieldsFrom(std::string_view text, std::size_t commas)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < commas; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            return {};
        }
        start = comma + 1;
    }
    return text.substr(start);
}

double PeerNumber(std::string_view field)
{
    const std::optional<NumberParts> parts = LeadingNumber(field);
    if (!parts) {
        return 0.0;
    }
    // from_chars ignores the locale, unlike strtod.
    std::string digits(parts->whole.empty() ? std::string_view("0") : parts->whole);
    if (!parts->fraction.empty()) {
        digits += '.';
        digits += parts->fraction;
    }
    double value = 0.0;
    const auto result = std::from_chars(
        digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    }
    return parts->negative ? -value : value;
}

std::optional<std::int16_t> PeerRoundedNumber(std::string_view field)
{
    const std::optional<NumberParts> parts = LeadingNumber(field);
    if (!parts) {
        return 0;
    }
    std::string_view whole = parts->whole;
    while (!whole.empty() && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    if (whole.size() > 5) {
        return std::nullopt;
    }
    long magnitude = 0;
    for (char c : whole) {
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::string_view fraction = parts->fraction;
    if (!fraction.empty()) {
        const char first = fraction.front();
        const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string_view::npos;
        if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 == 1))) {
            ++magnitude;
        }
    }
    const long value = parts->negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::optional<PeerMessage> ReadPeerMessage(std::string_view text)
{
    const std::vector<std::string_view> fields = SplitPeerFields(text);
    if (fields.size() < 2) {
        return std::nullopt;
    }
    const std::optional<PeerCommand> command = ParsePeerCommand(fields[0]);
    if (!command || fields.size() < MinimumFieldCount(*command)) {
        return std::nullopt;
    }
    PeerMessage message;
    message.command = *command;
    message.to = fields[1];
    message.from = fields[2];
    switch (*command) {
    case PeerCommand::Challenger:
        message.text = PeerFieldsFrom(text, 3);
        break;
    case PeerCommand::Response:
        message.answer = PeerNumber(fields[3]);
        message.pattern = PeerRoundedNumber(fields[4]);
        message.side = PeerRoundedNumber(fields[5]);
        message.text = PeerFieldsFrom(text, 6);
        break;
    case PeerCommand::Put:
        message.cell = PeerRoundedNumber(fields[3]);
        break;
    case PeerCommand::RunCheck:
    case PeerCommand::Running:
    case PeerCommand::Battle:
        break;
    }
    return message;
}

std::optional<PeerCommand> PeekPeerCommand(
    std::string_view bytes, const std::vector<std::string> &addressee)
{
    // A comma is one byte in every character set a datagram comes in, never part of another.
    const std::size_t first = bytes.find(',');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<PeerCommand> command = ParsePeerCommand(bytes.substr(0, first));
    if (!command) {
        return std::nullopt;
    }
    const std::size_t second = bytes.find(',', first + 1);
    const std::string_view to = second == std::string_view::npos
        ? bytes.substr(first + 1)
        : bytes.substr(first + 1, second - first - 1);
    for (const std::string &name : addressee) {
        if (to == name) {
            return command;
        }
    }
    return std::nullopt;
}

std::string FormatRunCheck(std::string_view to, std::string_view from)
{
    return Join({"RUNCHECK", to, from});
}

std::string FormatRunning(std::string_view to, std::string_view from)
{
    return Join({"RUNNING", to, from});
}

std::string FormatChallenger(std::string_view to, std::string_view from, std::string_view message)
{
    return Join({"CHALLENGER", to, from, message});
}

std::string FormatResponse(std::string_view to, std::string_view from, std::int16_t answer,
    std::int16_t pattern, std::int16_t side, std::string_view message)
{
    return Join({"RESPONSE", to, from, std::to_string(answer), std::to_string(pattern),
        std::to_string(side), message});
}

std::string FormatBattle(std::string_view to, std::string_view from)
{
    return Join({"BATTLE", to, from});
}

std::string FormatPut(std::string_view to, std::string_view from, std::int16_t index)
{
    return Join({"PUT", to, from, std::to_string(index)});
}
