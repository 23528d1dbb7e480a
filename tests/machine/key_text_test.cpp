// Text typed into the machine: the codes it becomes and the type-ahead queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine.h"
#include "core/text.h"
#include "machine/key_text.h"

namespace {

TEST(KeyTextTest, CodesOfText)
{
    const struct {
        const char* Text;
        const char* Codes;
        size_t Skipped;
    } cases[] = {
        {"d 1000\n", "D 1000\r", 0},
        {"a\r\nb\rc\n\n", "A\rB\rC\r\r", 0},
        {"Tab\there", "TAB\tHERE", 0},
        {"@[\\]^_ !~", "@[\\]^_ !", 1},         // ~ is a Cyrillic code position: not typable
        {"{|}`", "", 4},
        {"Привет", "\x70\x72\x69\x77\x65\x74", 0},
        {"ёЁъ", "\x65\x65", 1},
        {"\x01\x7F\xC3\xA9\xE2\x82\xAC", "", 4},   // control codes, é, €
        {"ok\xFF!", "OK!", 1},                  // a malformed byte counts as one skipped character
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const TKeyCodes k = TextToKeyCodes(c.Text);
        EXPECT_EQ(k.Codes, c.Codes) << c.Text;
        EXPECT_EQ(k.Skipped, c.Skipped) << c.Text;
    }
}

TEST(KeyTextTest, EveryCyrillicLetterTypesTheCodeTheTerminalShowsAsIt)
{
    for (int code = 0x60; code <= 0x7E; ++code) {
        const std::string cp1251(1, char(CTerminal::CyrillicDisplayTable[code - 0x60]));
        const std::string upper = Cp1251ToUtf8(cp1251);
        const std::string lower = Cp1251ToUtf8(std::string(1, char(cp1251[0] + 0x20)));
        EXPECT_EQ(TextToKeyCodes(upper).Codes, std::string(1, char(code))) << upper;
        EXPECT_EQ(TextToKeyCodes(lower).Codes, std::string(1, char(code))) << lower;
    }
}

TEST(TypeAheadTest, NextCodeOnlyWhenTheLastWasRead)
{
    auto owner = std::make_unique<CMachine>();
    CKeyboard& k = owner->Keyboard;
    CTypeAhead q;
    q.Add("AB");
    EXPECT_TRUE(q.Pending());
    EXPECT_TRUE(q.Feed(k));
    EXPECT_FALSE(q.Feed(k));                  // A still waits in the ring
    EXPECT_EQ(q.Typed(), 1u);
    EXPECT_EQ(k.ReadData(), 'A');
    k.SetMode(CKeyboard::TMode::AR);          // not in КР mode: the queue waits
    EXPECT_FALSE(q.Feed(k));
    k.SetMode(CKeyboard::TMode::KR);
    EXPECT_TRUE(q.Feed(k));
    EXPECT_EQ(k.ReadData(), 'B');
    EXPECT_FALSE(q.Pending());
    EXPECT_FALSE(q.Feed(k));
    EXPECT_TRUE(k.BufferEmpty());

    q.Add("XYZ");
    EXPECT_TRUE(q.Feed(k));
    q.Cancel();
    EXPECT_FALSE(q.Pending());
    EXPECT_EQ(k.ReadData(), 'X');
    EXPECT_FALSE(q.Feed(k));
}

}  // namespace
