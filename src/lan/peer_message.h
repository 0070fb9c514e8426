// SPDX-License-Identifier: MIT
// The peer messages: the six command words, their fields, their text on the wire and the
// reading of their number fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A message travels as one datagram: the most a UDP datagram over IPv4 carries, in bytes of
// the wire's encoding.
constexpr std::size_t kMaxDatagramBytes = 65507;

enum class PeerCommand : std::uint8_t { RunCheck, Running, Challenger, Response, Battle, Put };

// The exact command word (capital letters), or nullopt.
std::optional<PeerCommand> ParsePeerCommand(std::string_view word);
const char *PeerCommandWord(PeerCommand command);
// Fields a message of the command must have at least.
std::size_t MinimumFieldCount(PeerCommand command);

// Splits at every comma; no quoting. "" gives one empty field, "a," gives "a" and "".
std::vector<std::string_view> SplitPeerFields(std::string_view text);
// Everything after the first `commas` commas, commas included; empty when there are fewer.
// The message text is the last field, so a comma pasted into it stays part of it.
std::string_view PeerFieldsFrom(std::string_view text, std::size_t commas);

// The value of the decimal number at the start of the field, leading blanks skipped, an
// optional sign and a fraction allowed; 0 when the field does not start with a number.
double PeerNumber(std::string_view field);
// The same number rounded to the nearest whole number, a half to the even neighbour (exact on
// the digits, no floating point); nullopt when it lies outside the 16-bit range.
std::optional<std::int16_t> PeerRoundedNumber(std::string_view field);

// One received message, read once: its command, addressee and sender, the fields of its
// command and its free text whole.
struct PeerMessage
{
    PeerCommand command = PeerCommand::RunCheck;
    std::string to;
    std::string from;
    double answer = 0.0; // RESPONSE field 4
    // RESPONSE fields 5 and 6 and the cell of PUT, rounded; nullopt beyond 16 bits.
    std::optional<std::int16_t> pattern;
    std::optional<std::int16_t> side;
    std::optional<std::int16_t> cell;
    std::string text; // CHALLENGER from field 4 on, RESPONSE from field 7 on, commas kept
};

// The message in a decoded datagram; nullopt when it has no field 2, a command word that is
// none of the six, or fewer fields than its command needs.
std::optional<PeerMessage> ReadPeerMessage(std::string_view text);

// The first step of reading a datagram, on its bytes before they are decoded: the command word
// when field 1 is one of the six and field 2 is exactly one of `addressee` (the own name in
// each character set a datagram may come in); nullopt otherwise. Never refuses bytes that
// ReadPeerMessage would read as a message to one of those names.
std::optional<PeerCommand> PeekPeerCommand(
    std::string_view bytes, const std::vector<std::string> &addressee);

// The texts sent; names and message texts go in as given.
std::string FormatRunCheck(std::string_view to, std::string_view from);
std::string FormatRunning(std::string_view to, std::string_view from);
std::string FormatChallenger(std::string_view to, std::string_view from, std::string_view message);
std::string FormatResponse(std::string_view to, std::string_view from, std::int16_t answer,
    std::int16_t pattern, std::int16_t side, std::string_view message);
std::string FormatBattle(std::string_view to, std::string_view from);
std::string FormatPut(std::string_view to, std::string_view from, std::int16_t index);
