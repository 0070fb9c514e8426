// SPDX-License-Identifier: MIT
#include "peer_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the text form of the messages that peers exchange, from single pieces up to whole
// messages. Splitting, command words and number reading are tested alone first, then the
// formatting functions, then ReadPeerMessage, which yields either a filled PeerMessage or nothing,
// and PeekPeerCommand, which looks at raw bytes before a full reading. Expected results are
// literals, so a change in the wire format shows up here as a failing row. The tests share no
// state; the helpers only turn split fields into owned strings and number fields into test names.
std::vector<std::string> Fields(std::string_view text)
{
    std::vector<std::string> fields;
    for (std::string_view f : SplitPeerFields(text))
        fields.emplace_back(f);
    return fields;
}

TEST(PeerFields, SplitAtEveryComma)
{
    using V = std::vector<std::string>;
    // Splitting gives one field more than there are commas, so even empty text yields one empty
    // field.
    EXPECT_EQ(Fields(""), V {""});
    EXPECT_EQ(Fields("RUNCHECK"), V {"RUNCHECK"});
    EXPECT_EQ(Fields("A,B"), (V {"A", "B"}));
    EXPECT_EQ(Fields("A,,B"), (V {"A", "", "B"}));
    EXPECT_EQ(Fields("A,B,"), (V {"A", "B", ""}));
    EXPECT_EQ(Fields(","), (V {"", ""}));
    EXPECT_EQ(Fields("\"A,B\""), (V {"\"A", "B\""})) << "no quoting";
    EXPECT_EQ(Fields("a b,\r\n"), (V {"a b", "\r\n"}));
}

TEST(PeerFields, RestAfterCommas)
{
    // The number counts the commas to skip, and what follows stays unsplit: after the third comma
    // here comes "hi, there," with its own commas kept.
    EXPECT_EQ(PeerFieldsFrom("CHALLENGER,B,A,hi, there,", 3), "hi, there,");
    EXPECT_EQ(PeerFieldsFrom("CHALLENGER,B,A,", 3), "");
    // With only two commas there is no third to start after, and the result is empty, the same as
    // for an empty rest. The caller has to count fields to tell the two apart.
    EXPECT_EQ(PeerFieldsFrom("CHALLENGER,B,A", 3), "");
    EXPECT_EQ(PeerFieldsFrom("RESPONSE,A,B,1,3,2,x,y", 6), "x,y");
    EXPECT_EQ(PeerFieldsFrom("abc", 0), "abc");
}

TEST(PeerCommands, ExactWordsOnly)
{
    EXPECT_EQ(ParsePeerCommand("RUNCHECK"), PeerCommand::RunCheck);
    EXPECT_EQ(ParsePeerCommand("RUNNING"), PeerCommand::Running);
    EXPECT_EQ(ParsePeerCommand("CHALLENGER"), PeerCommand::Challenger);
    EXPECT_EQ(ParsePeerCommand("RESPONSE"), PeerCommand::Response);
    EXPECT_EQ(ParsePeerCommand("BATTLE"), PeerCommand::Battle);
    EXPECT_EQ(ParsePeerCommand("PUT"), PeerCommand::Put);
    for (const char *word : {"put", "Put", "PUT ", " PUT", "PUTS", "", "RUN", "BATTLE\n"})
        EXPECT_EQ(ParsePeerCommand(word), std::nullopt) << '"' << word << '"';
}

TEST(PeerCommands, MinimumFieldCounts)
{
    EXPECT_EQ(MinimumFieldCount(PeerCommand::RunCheck), 3u);
    EXPECT_EQ(MinimumFieldCount(PeerCommand::Running), 3u);
    EXPECT_EQ(MinimumFieldCount(PeerCommand::Challenger), 4u);
    // The free text at the end counts as a field even when empty, so the comma before it is
    // required: command, two names, answer, pattern, side and text make seven.
    EXPECT_EQ(MinimumFieldCount(PeerCommand::Response), 7u);
    EXPECT_EQ(MinimumFieldCount(PeerCommand::Battle), 3u);
    EXPECT_EQ(MinimumFieldCount(PeerCommand::Put), 4u);
}

TEST(PeerCommands, FormattedTexts)
{
    EXPECT_EQ(FormatRunCheck("BRAVO", "ALPHA"), "RUNCHECK,BRAVO,ALPHA");
    EXPECT_EQ(FormatRunning("ALPHA", "BRAVO"), "RUNNING,ALPHA,BRAVO");
    EXPECT_EQ(FormatChallenger("BRAVO", "ALPHA", ""), "CHALLENGER,BRAVO,ALPHA,");
    EXPECT_EQ(
        FormatChallenger("BRAVO", "ALPHA", "よろしく\r\n"), "CHALLENGER,BRAVO,ALPHA,よろしく\r\n");
    EXPECT_EQ(FormatResponse("ALPHA", "BRAVO", 1, 3, 2, ""), "RESPONSE,ALPHA,BRAVO,1,3,2,");
    EXPECT_EQ(FormatBattle("BRAVO", "ALPHA"), "BATTLE,BRAVO,ALPHA");
    EXPECT_EQ(FormatPut("BRAVO", "ALPHA", 20), "PUT,BRAVO,ALPHA,20");
    EXPECT_EQ(FormatPut("BRAVO", "ALPHA", 64), "PUT,BRAVO,ALPHA,64");
    EXPECT_EQ(FormatRunCheck(" x ", ""), "RUNCHECK, x ,") << "names go out as given";
    // Word and parser must agree in both directions; a new command belongs in this list as well.
    for (PeerCommand c : {PeerCommand::RunCheck, PeerCommand::Running, PeerCommand::Challenger,
             PeerCommand::Response, PeerCommand::Battle, PeerCommand::Put})
        EXPECT_EQ(ParsePeerCommand(PeerCommandWord(c)), c);
}

struct NumberCase
{
    const char *field;
    double value;
    // Empty when the rounded value does not fit into 16 signed bits.
    std::optional<std::int16_t> rounded;
};

// A field as a test name: letters and digits as they are, the other characters by their names.
std::string RowName(std::string_view field)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter name. A row using
    // another character needs an entry here, because characters not found are copied unchanged.
    static const std::map<char, std::string> kWords = {{' ', "space"}, {'\t', "tab"},
        {'\n', "newline"}, {'.', "dot"}, {',', "comma"}, {'-', "minus"}, {'+', "plus"}};
    std::string name;
    for (const char c : field) {
        const auto word = kWords.find(c);
        if (word == kWords.end()) {
            name += c;
            continue;
        }
        // Words are set apart by a single underscore: "-2.5" grows from "minus_" to "minus_2",
        // then "minus_2_dot_" and "minus_2_dot_5".
        if (!name.empty() && name.back() != '_')
            name += '_';
        name += word->second + '_';
    }
    // Each word brings its own trailing underscore, so "3 " would otherwise end as "3_space_".
    if (!name.empty() && name.back() == '_')
        name.pop_back();
    // The empty field is a row too, and a test name may not be empty.
    return name.empty() ? "empty" : name;
}

class NumberField : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberField, ValueAndRounding)
{
    const NumberCase &c = GetParam();
    // The double is compared with a tolerance of a few last digits, the rounded number exactly.
    EXPECT_DOUBLE_EQ(PeerNumber(c.field), c.value) << '"' << c.field << '"';
    EXPECT_EQ(PeerRoundedNumber(c.field), c.rounded) << '"' << c.field << '"';
}

// Reading stops at the first character that does not fit, and nothing readable gives 0. Blanks and
// tabs in front are skipped but a newline is not, and "1e3" is 1 because exponents are not read.
// Halves go to the even neighbour: 1.5 and 2.5 both give 2. The range is checked after rounding,
// so 32767.5 becomes 32768 and is refused. 65556 must be refused rather than cut to 16 bits, which
// would turn it into 20.
INSTANTIATE_TEST_SUITE_P(PeerNumbers, NumberField,
    ::testing::Values(NumberCase {"20", 20, 20}, NumberCase {"0", 0, 0}, NumberCase {"007", 7, 7},
        NumberCase {"  3", 3, 3}, NumberCase {"\t3", 3, 3}, NumberCase {"3 ", 3, 3},
        NumberCase {"3abc", 3, 3}, NumberCase {"3,5", 3, 3}, NumberCase {"abc", 0, 0},
        NumberCase {"", 0, 0}, NumberCase {"-", 0, 0}, NumberCase {".", 0, 0},
        NumberCase {"x3", 0, 0}, NumberCase {"\n3", 0, 0}, NumberCase {"1.4", 1.4, 1},
        NumberCase {"1.6", 1.6, 2}, NumberCase {"0.5", 0.5, 0}, NumberCase {"1.5", 1.5, 2},
        NumberCase {"2.5", 2.5, 2}, NumberCase {"3.5", 3.5, 4}, NumberCase {"2.50000", 2.5, 2},
        NumberCase {"2.5000001", 2.5000001, 3}, NumberCase {"2.49999", 2.49999, 2},
        NumberCase {".5", 0.5, 0}, NumberCase {"5.", 5, 5}, NumberCase {"-1", -1, -1},
        NumberCase {"-2.5", -2.5, -2}, NumberCase {"+4", 4, 4}, NumberCase {"1e3", 1, 1},
        NumberCase {"32767", 32767, 32767}, NumberCase {"32767.5", 32767.5, {}},
        NumberCase {"32768", 32768, {}}, NumberCase {"-32768", -32768, -32768},
        NumberCase {"65556", 65556, {}}, NumberCase {"0000000000000000000000012", 12, 12},
        NumberCase {"99999999999999999999", 1e20, {}}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return RowName(info.param.field); });

TEST(PeerNumbers, HugeNumberIsInfiniteNotAnError)
{
    // 400 digits exceed the largest double, so the value becomes infinity, which has no rounded
    // form.
    const std::string huge(400, '9');
    EXPECT_TRUE(std::isinf(PeerNumber(huge)));
    EXPECT_EQ(PeerRoundedNumber(huge), std::nullopt);
}

TEST(PeerMessages, ReadOnceIntoTheirFields)
{
    const std::optional<PeerMessage> reply = ReadPeerMessage("RESPONSE,ALPHA,BRAVO,1,2.5,2,a,b");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command, PeerCommand::Response);
    EXPECT_EQ(reply->to, "ALPHA");
    EXPECT_EQ(reply->from, "BRAVO");
    EXPECT_EQ(reply->answer, 1.0);
    EXPECT_EQ(reply->pattern, std::int16_t {2}) << "a half to the even neighbour";
    EXPECT_EQ(reply->side, std::int16_t {2});
    EXPECT_EQ(reply->text, "a,b") << "the free text whole";

    const std::optional<PeerMessage> letter = ReadPeerMessage("CHALLENGER,B,A,\r\n,x");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->text, "\r\n,x");
    // A number out of range does not spoil the message: it is still read, with the cell left empty
    // for the receiver to judge. The surplus fifth field is ignored.
    const std::optional<PeerMessage> put = ReadPeerMessage("PUT,B,A,99999,extra");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->cell, std::nullopt) << "beyond 16 bits";
    EXPECT_EQ(ReadPeerMessage("BATTLE,B,A")->command, PeerCommand::Battle);

    // Each text has either too few fields for its command or a word that is no command.
    for (const char *text : {"", "RUNCHECK", "RUNCHECK,B", "PUT,B,A", "RESPONSE,B,A,1,1,1",
             "runcheck,B,A", "HELLO,B,A", "CHALLENGER,B,A"})
        EXPECT_EQ(ReadPeerMessage(text), std::nullopt) << '"' << text << '"';
}

// The first step on the raw bytes: it may only refuse what the whole reading refuses too.
TEST(PeerMessages, PeekReadsCommandAndAddresseeFromTheBytes)
{
    // The receiver may be addressed by either of these byte strings, and the comparison is byte
    // for byte.
    const std::vector<std::string> own = {"ALPHA", "\x83\x41"};
    struct Case
    {
        std::string bytes;
        std::optional<PeerCommand> command;
    };
    const Case cases[] = {
        {"RUNCHECK,ALPHA,BRAVO", PeerCommand::RunCheck},
        {"PUT,ALPHA", PeerCommand::Put}, // too few fields: for the reader to drop
        {"BATTLE,\x83\x41,B", PeerCommand::Battle}, // the own name in its other form
        {"CHALLENGER,ALPHA,B," + std::string(65000, '\xff'), PeerCommand::Challenger},
        {"CHALLENGER,BRAVO,B," + std::string(65000, '\xff'), std::nullopt},
        {std::string(65507, '\xff'), std::nullopt},
        {"RUNCHECK,ALPHA2,B", std::nullopt},
        {"RUNCHECK,alpha,B", std::nullopt},
        {"RUNCHECK,,B", std::nullopt},
        {"runcheck,ALPHA,B", std::nullopt},
        {"RUNCHECK", std::nullopt},
        {"", std::nullopt},
        {",ALPHA,B", std::nullopt},
    };
    for (const Case &c : cases) {
        // Only the first 40 bytes go into the failure text, as some rows are tens of thousands of
        // bytes long.
        EXPECT_EQ(PeekPeerCommand(c.bytes, own), c.command) << c.bytes.substr(0, 40);
        const std::optional<PeerMessage> read = ReadPeerMessage(c.bytes);
        // The check runs one way only: whatever the reader accepts for ALPHA, the peek must accept
        // with the same command. The reverse need not hold, as "PUT,ALPHA" passes the peek but has
        // too few fields to be read.
        if (read && read->to == "ALPHA") {
            EXPECT_EQ(PeekPeerCommand(c.bytes, own), read->command);
        }
    }
}

} // namespace
