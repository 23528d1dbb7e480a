/*
 * Runs tables of texts through ParseHexNumber and ParseHexRange and compares each result with an
 * expected optional, where an empty one means the text is refused. A mismatch prints the text in
 * quotes, so blanks show.
 */
#include "core/hex_parse.h"

#include <gtest/gtest.h>

namespace {

struct TNumberCase {
    const char* Text;
    unsigned Max;
    std::optional<unsigned> Value;
};

TEST(HexParseTest, NumbersFollowOneGrammar)
{
    // The limit applies to the value, not the digit count: 0001000 passes under FFFFh while 10000
    // fails. A 0x prefix or an h suffix is accepted, but not both.
    const TNumberCase cases[] = {
        {"0", 0xFFFF, 0},           {"1000", 0xFFFF, 0x1000},   {"01000", 0xFFFF, 0x1000},
        {"0001000", 0xFFFF, 0x1000}, {"ffff", 0xFFFF, 0xFFFF},  {"FFFFh", 0xFFFF, 0xFFFF},
        {"0FFh", 0xFF, 0xFF},       {"0x1a", 0xFFFF, 0x1A},     {"0X1A", 0xFFFF, 0x1A},
        {"  2000  ", 0xFFFF, 0x2000}, {"\t12h ", 0xFFFF, 0x12}, {"0h", 0xFFFF, 0},
        {"10000", 0xFFFF, {}},      {"100", 0xFF, {}},          {"FFFFFFFFFFFF", 0xFFFF, {}},
        {"", 0xFFFF, {}},           {"   ", 0xFFFF, {}},        {"h", 0xFFFF, {}},
        {"0x", 0xFFFF, {}},         {"0x12h", 0xFFFF, {}},      {"12 34", 0xFFFF, {}},
        {"12g", 0xFFFF, {}},        {"-1", 0xFFFF, {}},         {"+1", 0xFFFF, {}},
        {"12hh", 0xFFFF, {}},
    };
    for (const TNumberCase& c : cases)
        EXPECT_EQ(ParseHexNumber(c.Text, c.Max), c.Value) << '"' << c.Text << '"';
}

TEST(HexParseTest, RangesTakeCommaDashOrSpace)
{
    using TRange = std::optional<std::pair<uint16_t, uint16_t>>;
    // Exactly one separator is allowed, with blanks around a comma ignored. The first number may
    // equal the second but not exceed it, and both must fit in 16 bits.
    const std::pair<const char*, TRange> cases[] = {
        {"2000,2047", std::pair<uint16_t, uint16_t>(0x2000, 0x2047)},
        {"2000-2047", std::pair<uint16_t, uint16_t>(0x2000, 0x2047)},
        {"2000 2047", std::pair<uint16_t, uint16_t>(0x2000, 0x2047)},
        {" 2000 , 2047h ", std::pair<uint16_t, uint16_t>(0x2000, 0x2047)},
        {"0,FFFF", std::pair<uint16_t, uint16_t>(0, 0xFFFF)},
        {"5,5", std::pair<uint16_t, uint16_t>(5, 5)},
        {"2047,2000", {}}, {"2000", {}}, {"2000,", {}}, {",2000", {}},
        {"2000,,2047", {}}, {"2000 2047 3000", {}}, {"2000,10000", {}},
    };
    for (const auto& [text, range] : cases) EXPECT_EQ(ParseHexRange(text), range) << '"' << text << '"';
}

} // namespace
