// The on-screen keyboard's keys: their places, and the codes a click on each
// puts in the key ring in every register and with each modifier latched.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "devices/key_composer.h"

namespace {

using Codes = std::vector<uint8_t>;
using KeyTable::TAction;

// Checks the key table as plain data first, then drives the composer through Click on a machine
// built new for each test. A click on a composing key passes its code, shaped by the register and
// the modifiers held down, to the keyboard, which buffers it in КР, shows it on the terminal in АР
// and drops it in ПД; Drain reads back what was buffered. The ring has room for three codes, so
// tests that compare codes must empty it before the next click. The counters record the keyboard's
// and composer's events, while RepeatKey is called by hand in place of timer ticks.
class ComposerTest : public ::testing::Test {
protected:
    // Owner has to stay ahead of the three references: members are initialised in declaration
    // order, and the references are bound to the machine it holds.
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CKeyboard& k = m.Keyboard;
    CKeyComposer& c = m.KeyComposer;
    int Lamps = 0;
    int KeyLooks = 0;
    int RepeatChanges = 0;
    int Screenshots = 0;

    // The handlers capture this, which stays valid because the machine is owned by the fixture and
    // goes away with it. Construction of the machine is over by the time they are added, so the
    // counters start at 0 and count just what the test itself causes.
    ComposerTest()
    {
        m.Keyboard.Events.LampsChanged.Add([this] { ++Lamps; });
        m.Keyboard.Events.KeysChanged.Add([this] { ++KeyLooks; });
        c.Events.RepeatChanged.Add([this] { ++RepeatChanges; });
        c.Events.ScreenshotAsked.Add([this] { ++Screenshots; });
    }

    // Everything waiting in the ring, taken out.
    Codes Drain()
    {
        // Emptiness is asked before each read because no code value can signal it. A full ring
        // gives three codes here, the oldest first.
        Codes out;
        while (!k.BufferEmpty()) out.push_back(k.GetKey());
        return out;
    }
    // Returns the codes of this click alone only if the ring was empty before it; leftovers would
    // come out in front, and could take the room that a three-code key needs.
    Codes ClickAndDrain(int n)
    {
        c.Click(n);
        return Drain();
    }
};

// ---- The key table ----

TEST(KeyTableTest, NumbersRunInOrder)
{
    // An assertion and not an expectation, since the loop below indexes the table up to entry 86.
    ASSERT_EQ(KeyTable::All().size(), 87u);
    for (int n = 1; n <= 87; ++n) {
        ASSERT_NE(KeyTable::Find(n), nullptr);
        EXPECT_EQ(KeyTable::Find(n)->Number, n);
        // Comparing addresses pins the order as well as the content: Find(n) must return the entry
        // at index n - 1 itself, not a copy. Inserting a key in the middle of the table would
        // therefore shift the numbers of those behind it.
        EXPECT_EQ(KeyTable::Find(n), &KeyTable::All()[n - 1]);
    }
    for (int n : {0, -1, 88, 1000}) EXPECT_EQ(KeyTable::Find(n), nullptr) << n;
}

// The places are mostly row ends and the wider keys, from which the rest can be worked out. In the
// fourth row key 52 starts at 66 and is 35 wide, so key 53 starts at 101; twelve keys of 28 then
// lead to 437, the left edge of key 65.
TEST(KeyTableTest, KeysSitWhereTheLayoutPutsThem)
{
    struct Place { int n, left, top, width; };
    const Place places[] = {
        {1, 24, 64, 28},    {2, 52, 64, 28},    {17, 472, 64, 28},
        {18, 24, 92, 42},   {19, 66, 92, 28},   {32, 430, 92, 28},  {33, 458, 92, 42},
        {34, 24, 120, 28},  {35, 52, 120, 28},  {50, 472, 120, 28},
        {51, 24, 148, 42},  {52, 66, 148, 35},  {53, 101, 148, 28}, {64, 409, 148, 28},
        {65, 437, 148, 35}, {66, 472, 148, 28},
        {67, 171, 176, 196},
        {68, 517, 64, 28},  {71, 601, 64, 28},  {72, 517, 92, 28},  {75, 601, 92, 28},
        {79, 601, 120, 28}, {83, 601, 148, 28}, {84, 517, 176, 28}, {85, 545, 176, 28},
        {86, 573, 176, 28}, {87, 601, 176, 28},
    };
    for (const Place& p : places) {
        const KeyTable::TKey& key = *KeyTable::Find(p.n);
        EXPECT_EQ(key.Left, p.left) << "SpeedButton" << p.n;
        EXPECT_EQ(key.Top, p.top) << "SpeedButton" << p.n;
        EXPECT_EQ(key.Width, p.width) << "SpeedButton" << p.n;
    }
}

// Compares each key with all the others, so a changed width shows up as an overlap even where the
// place list above has no entry for the key. The limits leave a margin of 2 at the left, right and
// bottom of a 652 by 225 area.
TEST(KeyTableTest, KeysDoNotOverlapAndFitTheWindow)
{
    const auto& keys = KeyTable::All();
    for (const auto& a : keys) {
        EXPECT_GE(a.Left, 2);
        EXPECT_LE(a.Left + a.Width, 652 - 2);
        EXPECT_LE(a.Top + KeyTable::Height, 225 - 2);
        for (const auto& b : keys) {
            if (&a == &b) continue;
            // Shared edges count as apart, which is why the comparisons use <=. Key 1 covers x 24
            // up to 52 and key 2 starts at 52, so they touch without overlapping; one pixel more
            // on key 1 would fail.
            const bool apart = a.Left + a.Width <= b.Left || b.Left + b.Width <= a.Left ||
                               a.Top + KeyTable::Height <= b.Top || b.Top + KeyTable::Height <= a.Top;
            EXPECT_TRUE(apart) << "SpeedButton" << int(a.Number) << " and SpeedButton" << int(b.Number);
        }
    }
    // The main block's four rows close at the same right edge, x 500.
    for (int last : {17, 33, 50, 66}) {
        const auto& key = *KeyTable::Find(last);
        EXPECT_EQ(key.Left + key.Width, 500) << "SpeedButton" << last;
    }
}

TEST(KeyTableTest, LabelsAndPictures)
{
    struct Face { int n; std::string upper, lower; };
    const Face faces[] = {
        {1, "АР2", ""},     {2, ";", "+"},      {3, "1", "!"},      {4, "2", "\""},  {11, "9", ")"},
        {12, "0", ""},      {13, "-", "="},     {16, "СЛ ИНД", ""}, {17, "СБР", ""}, {19, "Й", "J"},
        {26, "Ш", "["},     {27, "Щ", "]"},     {29, "Х", "H"},     {30, ":", "*"},  {35, "РУС", "ЛАТ"},
        {45, "Ж", "V"},     {46, "Э", "\\"},    {48, "ЗБ", ""},     {54, "Ч", "^"},  {61, "Ю", "@"},
        {64, "ЗБ", "_"},    {52, "СПС", ""},    {65, "СПС", ""},    {66, "ПЧ", ""},  {85, "0", ""},
        {84, ",", ""},      {86, ".", ""},      {87, "ПВТ", ""},
    };
    for (const Face& f : faces) {
        const auto& key = *KeyTable::Find(f.n);
        EXPECT_EQ(key.Upper, f.upper) << "SpeedButton" << f.n;
        EXPECT_EQ(key.Lower, f.lower) << "SpeedButton" << f.n;
    }
    using P = KeyTable::TPicture;
    const std::pair<int, P> pictures[] = {{68, P::EraseScreen}, {69, P::EraseLine}, {70, P::Home}, {71, P::Up},
                                          {75, P::Down}, {79, P::Right}, {83, P::Left}};
    // Collects the numbers of the picture keys so that the loop below can demand the Labels
    // picture from all the remaining ones.
    std::set<int> pictured;
    for (auto [n, p] : pictures) {
        EXPECT_EQ(KeyTable::Find(n)->Picture, p) << "SpeedButton" << n;
        pictured.insert(n);
    }
    // Every other key but the space bar has a text label.
    for (const auto& key : KeyTable::All()) {
        if (pictured.count(key.Number)) continue;
        EXPECT_EQ(key.Picture, P::Labels);
        if (key.Number != 67) {
            EXPECT_STRNE(key.Upper, "") << "SpeedButton" << int(key.Number);
        }
    }
}

// The set lists the grey keys, and a key missing from it must be dark. That includes the space bar
// (67) and the digit block's comma and point (84 and 86), so a new grey key has to be added here
// too.
TEST(KeyTableTest, CharacterKeysAreDarkAndFunctionKeysGrey)
{
    const std::set<int> grey = {1, 14, 15, 16, 17, 18, 31, 32, 33, 34, 35, 48, 49, 50, 51, 52, 65, 66,
                                68, 69, 70, 71, 75, 79, 83, 87};
    for (const auto& key : KeyTable::All())
        EXPECT_EQ(key.Dark, !grey.count(key.Number)) << "SpeedButton" << int(key.Number);
}

// Four keys stay down after a click: 34, the two "СПС" keys 52 and 65, and "ПВТ" 87. Numbers
// outside the table must give false, so callers may ask about them without a range check.
TEST(KeyTableTest, LatchingKeys)
{
    for (int n = 1; n <= 87; ++n)
        EXPECT_EQ(KeyTable::IsLatching(n), n == 34 || n == 52 || n == 65 || n == 87) << n;
    EXPECT_FALSE(KeyTable::IsLatching(0));
    EXPECT_FALSE(KeyTable::IsLatching(88));
}

// ---- Codes of every composing key ----

// What one click sends: ЛАТ, РУС, with "УС" (ЛАТ), with a "СПС" (ЛАТ), and
// with "УС" in РУС.
struct KeyCodes {
    int n;
    // The rows below are filled by position, so this order matters: "УС" comes before "СПС", and
    // the РУС variant of "УС" is last.
    Codes lat, rus, ctrl, shift, ctrlRus;
};

std::vector<KeyCodes> AllKeyCodes()
{
    // Keys 15 and 16 have empty rows on purpose: they are composing keys by their action, yet a
    // click on them sends nothing. Leaving them out would fail the check that compares this list
    // with the key table.
    std::vector<KeyCodes> t = {
        {1, {0x1B}, {0x1B}, {0x1B}, {0x1B}, {0x1B}},
        {2, {0x3B}, {0x3B}, {0x3B}, {0x2B}, {0x3B}},
        {12, {0x30}, {0x30}, {0x30}, {0x20}, {0x30}},
        {13, {0x2D}, {0x2D}, {0x2D}, {0x3D}, {0x2D}},
        {14, {0x08}, {0x08}, {0x08}, {0x08}, {0x08}},
        {15, {}, {}, {}, {}, {}},
        {16, {}, {}, {}, {}, {}},
        {17, {0x1B, 0x45}, {0x1B, 0x45}, {0x1B, 0x05}, {0x1B, 0x45}, {0x1B, 0x05}},
        {18, {0x09}, {0x09}, {0x09}, {0x09}, {0x09}},
        {19, {0x4A}, {0x6A}, {0x0A}, {0x4A}, {0x0A}},
        {20, {0x43}, {0x63}, {0x03}, {0x43}, {0x03}},
        {21, {0x55}, {0x75}, {0x15}, {0x55}, {0x15}},
        {22, {0x4B}, {0x6B}, {0x0B}, {0x4B}, {0x0B}},
        {23, {0x45}, {0x65}, {0x05}, {0x45}, {0x05}},
        {24, {0x4E}, {0x6E}, {0x0E}, {0x4E}, {0x0E}},
        {25, {0x47}, {0x67}, {0x07}, {0x47}, {0x07}},
        {26, {0x5B}, {0x7B}, {0x5B}, {0x5B}, {0x7B}},
        {27, {0x5D}, {0x7D}, {0x5D}, {0x5D}, {0x7D}},
        {28, {0x5A}, {0x7A}, {0x1A}, {0x5A}, {0x1A}},
        {29, {0x48}, {0x68}, {0x08}, {0x48}, {0x08}},
        {30, {0x3A}, {0x3A}, {0x3A}, {0x2A}, {0x3A}},
        {31, {0x0A}, {0x0A}, {0x0A}, {0x0A}, {0x0A}},
        {32, {0x0D}, {0x0D}, {0x0D}, {0x0D}, {0x0D}},
        {36, {0x46}, {0x66}, {0x06}, {0x46}, {0x06}},
        {37, {0x59}, {0x79}, {0x19}, {0x59}, {0x19}},
        {38, {0x57}, {0x77}, {0x17}, {0x57}, {0x17}},
        {39, {0x41}, {0x61}, {0x01}, {0x41}, {0x01}},
        {40, {0x50}, {0x70}, {0x10}, {0x50}, {0x10}},
        {41, {0x52}, {0x72}, {0x12}, {0x52}, {0x12}},
        {42, {0x4F}, {0x6F}, {0x0F}, {0x4F}, {0x0F}},
        {43, {0x4C}, {0x6C}, {0x0C}, {0x4C}, {0x0C}},
        {44, {0x44}, {0x64}, {0x04}, {0x44}, {0x04}},
        {45, {0x56}, {0x76}, {0x16}, {0x56}, {0x16}},
        {46, {0x5C}, {0x7C}, {0x5C}, {0x5C}, {0x7C}},
        {47, {0x2E}, {0x2E}, {0x2E}, {0x3E}, {0x2E}},
        {48, {0x7F}, {0x7F}, {0x7F}, {0x7F}, {0x7F}},
        {53, {0x51}, {0x71}, {0x11}, {0x51}, {0x11}},
        {54, {0x5E}, {0x7E}, {0x5E}, {0x5E}, {0x7E}},
        {55, {0x53}, {0x73}, {0x13}, {0x53}, {0x13}},
        {56, {0x4D}, {0x6D}, {0x0D}, {0x4D}, {0x0D}},
        {57, {0x49}, {0x69}, {0x09}, {0x49}, {0x09}},
        {58, {0x54}, {0x74}, {0x14}, {0x54}, {0x14}},
        {59, {0x58}, {0x78}, {0x18}, {0x58}, {0x18}},
        {60, {0x42}, {0x62}, {0x02}, {0x42}, {0x02}},
        {61, {0x40}, {0x60}, {0x40}, {0x40}, {0x60}},
        {62, {0x2C}, {0x2C}, {0x2C}, {0x3C}, {0x2C}},
        {63, {0x2F}, {0x2F}, {0x2F}, {0x3F}, {0x2F}},
        {64, {0x5F}, {0x5F}, {0x5F}, {0x5F}, {0x5F}},
        {67, {0x20}, {0x20}, {0x20}, {0x20}, {0x20}},
        // Cursor and erase keys: ESC, then a letter that the register never turns Cyrillic.
        {68, {0x1B, 0x4A}, {0x1B, 0x4A}, {0x1B, 0x0A}, {0x1B, 0x4A}, {0x1B, 0x0A}},
        {69, {0x1B, 0x4B}, {0x1B, 0x4B}, {0x1B, 0x0B}, {0x1B, 0x4B}, {0x1B, 0x0B}},
        {70, {0x1B, 0x48}, {0x1B, 0x48}, {0x1B, 0x08}, {0x1B, 0x48}, {0x1B, 0x08}},
        {71, {0x1B, 0x41}, {0x1B, 0x41}, {0x1B, 0x01}, {0x1B, 0x41}, {0x1B, 0x01}},
        {75, {0x1B, 0x42}, {0x1B, 0x42}, {0x1B, 0x02}, {0x1B, 0x42}, {0x1B, 0x02}},
        {79, {0x1B, 0x43}, {0x1B, 0x43}, {0x1B, 0x03}, {0x1B, 0x43}, {0x1B, 0x03}},
        {83, {0x1B, 0x44}, {0x1B, 0x44}, {0x1B, 0x04}, {0x1B, 0x44}, {0x1B, 0x04}},
        // The digit block's comma and point.
        {84, {0x2C}, {0x2C}, {0x1B, 0x23, 0x2C}, {0x2C}, {0x1B, 0x23, 0x2C}},
        {86, {0x2E}, {0x2E}, {0x1B, 0x23, 0x2E}, {0x2E}, {0x1B, 0x23, 0x2E}},
    };
    // Top-row digits 1..9: SpeedButton3..11; shifted they give ! " # $ % & ' ( ).
    for (int d = 1; d <= 9; ++d) {
        // For d = 9 this is key 11 with 0x39, shifted 0x29, the ")" printed on the key. Neither
        // РУС nor "УС" changes a top-row digit.
        const uint8_t code = uint8_t(0x30 + d);
        t.push_back({2 + d, {code}, {code}, {code}, {uint8_t(code - 0x10)}, {code}});
    }
    // Block digits: ESC # first with "УС"; shifted like the top row.
    const std::pair<int, uint8_t> block[] = {{72, '7'}, {73, '8'}, {74, '9'}, {76, '4'}, {77, '5'},
                                             {78, '6'}, {80, '1'}, {81, '2'}, {82, '3'}, {85, '0'}};
    // Key 77 is the block's 5: 0x35 plain, 0x25 with "СПС", and 0x1B 0x23 0x35 with "УС", which
    // fills an empty ring completely.
    for (auto [n, code] : block)
        t.push_back({n, {code}, {code}, {0x1B, 0x23, code}, {uint8_t(code - 0x10)}, {0x1B, 0x23, code}});
    return t;
}

// Guards the big test below against gaps: without this check, a composing key missing from
// AllKeyCodes would simply go untested.
TEST_F(ComposerTest, EveryComposingKeyIsInTheTable)
{
    std::set<int> listed;
    for (const KeyCodes& kc : AllKeyCodes()) EXPECT_TRUE(listed.insert(kc.n).second) << "twice: " << kc.n;
    for (const auto& key : KeyTable::All()) {
        const bool composing = key.Action == TAction::Compose || key.Action == TAction::EscFirst ||
                               key.Action == TAction::Keypad;
        // Compared both ways, so a composing key without a row fails and so does a row for a key
        // with another action. Ten keys have no row: 33, 34, 35, 49, 50, 51, 52, 65, 66 and 87.
        EXPECT_EQ(composing, listed.count(key.Number) == 1) << "SpeedButton" << int(key.Number);
    }
}

// Goes through all rows on one machine, so each pass must leave ЛАТ selected, the modifiers up and
// the ring empty for the next key.
TEST_F(ComposerTest, EveryKeyInEveryRegisterAndWithEachModifier)
{
    for (const KeyCodes& kc : AllKeyCodes()) {
        SCOPED_TRACE("SpeedButton" + std::to_string(kc.n));
        EXPECT_EQ(ClickAndDrain(kc.n), kc.lat) << "ЛАТ";

        // The register and "УС" change one at a time: РУС on, "УС" down, РУС off, "УС" up. This
        // reaches all four combinations with four switches and ends where it began.
        k.ToggleRus();
        EXPECT_EQ(ClickAndDrain(kc.n), kc.rus) << "РУС";
        c.Click(CKeyboard::KeyCtrl);
        EXPECT_EQ(ClickAndDrain(kc.n), kc.ctrlRus) << "РУС with УС";
        k.ToggleRus();
        EXPECT_EQ(ClickAndDrain(kc.n), kc.ctrl) << "ЛАТ with УС";
        c.Click(CKeyboard::KeyCtrl);

        for (int shift : {CKeyboard::KeyShiftLeft, CKeyboard::KeyShiftRight}) {
            c.Click(shift);
            // Asserted because a latch in the wrong state would make the results of all later keys
            // meaningless.
            ASSERT_TRUE(k.IsKeyDown(shift));
            EXPECT_EQ(ClickAndDrain(kc.n), kc.shift) << "with СПС " << shift;
            c.Click(shift);
            ASSERT_FALSE(k.IsKeyDown(shift));
        }
        // The modifier clicks themselves must not have put anything in the ring.
        EXPECT_TRUE(Drain().empty());
    }
}

// "СПС" works on digits in РУС as it does in ЛАТ: 0x31 becomes 0x21, 0x30 becomes 0x20, and the
// block's 7 goes from 0x37 to 0x27.
TEST_F(ComposerTest, ShiftedDigitsInTheCyrillicRegister)
{
    k.ToggleRus();
    c.Click(CKeyboard::KeyShiftRight);
    EXPECT_EQ(ClickAndDrain(3), Codes{0x21});
    EXPECT_EQ(ClickAndDrain(12), Codes{0x20});
    EXPECT_EQ(ClickAndDrain(72), Codes{0x27});
    // Letters ignore "СПС".
    EXPECT_EQ(ClickAndDrain(39), Codes{0x61});
}

// Both modifiers act on a block digit at once: "УС" puts ESC # in front and "СПС" takes 0x35 to
// 0x25. On the top row "УС" has no effect, so only the shift remains.
TEST_F(ComposerTest, CtrlAndShiftTogetherOnTheDigitBlock)
{
    c.Click(CKeyboard::KeyCtrl);
    c.Click(CKeyboard::KeyShiftLeft);
    EXPECT_EQ(ClickAndDrain(77), (Codes{0x1B, 0x23, 0x25}));
    // The top-row 5 never gets ESC #.
    EXPECT_EQ(ClickAndDrain(7), Codes{0x25});
}

// The flags describe the latest composed click and are set anew by each one, so nothing of the
// block key may survive the cursor key.
TEST_F(ComposerTest, CompositionFlagsOfTheLastClick)
{
    c.Click(CKeyboard::KeyCtrl);
    c.Click(77);                         // block 5
    EXPECT_TRUE(c.CtrlDown);
    EXPECT_FALSE(c.ShiftDown);
    EXPECT_TRUE(c.KeypadKey);
    EXPECT_FALSE(c.EscSent);
    EXPECT_EQ(c.KeyCode, 0x35);
    EXPECT_EQ(c.LastKey, 77);

    c.Click(CKeyboard::KeyCtrl);
    c.Click(CKeyboard::KeyShiftRight);
    // The block key's three codes still fill the ring, so ESC D finds no room. The flags must be
    // right all the same, as they tell how the key was composed and not whether its codes were
    // stored.
    c.Click(83);                         // cursor left
    EXPECT_FALSE(c.CtrlDown);
    EXPECT_TRUE(c.ShiftDown);
    EXPECT_FALSE(c.KeypadKey);
    EXPECT_TRUE(c.EscSent);
    EXPECT_EQ(c.KeyCode, 'D');
    EXPECT_EQ(c.LastKey, 83);
    Drain();
}

// SetKeyDown bypasses Click and its latching, which shows that the composer looks at the
// keyboard's key state and not at a record of its own clicks.
TEST_F(ComposerTest, HostHeldModifiersCountLikeLatchedOnes)
{
    // The host mapping puts "УС" and the left "СПС" down while host Ctrl and Shift are held.
    k.SetKeyDown(CKeyboard::KeyCtrl, true);
    EXPECT_EQ(ClickAndDrain(39), Codes{0x01});
    k.SetKeyDown(CKeyboard::KeyCtrl, false);
    k.SetKeyDown(CKeyboard::KeyShiftLeft, true);
    EXPECT_EQ(ClickAndDrain(3), Codes{0x21});
}

// ---- Where the codes go ----

TEST_F(ComposerTest, ResetKeyClearsTheScreenInLocalMode)
{
    c.Click(50);                         // "АР": keys go straight to the screen
    ASSERT_TRUE(k.ModeAR);
    c.Click(39);                         // "А"/"A"
    c.Click(44);
    // The third letter is typed in РУС, so key 39 gives 0x61 where it gave 0x41 before, and the
    // screen shows a Cyrillic letter.
    k.ToggleRus();
    c.Click(39);
    c.Click(31);                         // "ПС" ends the row
    EXPECT_EQ(m.Terminal.Row(0), "AD\xC0");   // А in Windows-1251
    EXPECT_EQ(m.Terminal.CursorRow, 1);
    // Two codes go to the terminal one after the other and must act there as one command: the text
    // is gone and the cursor is back at its home, row 0 and column 1.
    c.Click(17);                         // "СБР": ESC E
    EXPECT_EQ(m.Terminal.Row(0), "");
    EXPECT_EQ(m.Terminal.CursorRow, 0);
    EXPECT_EQ(m.Terminal.CursorCol, 1);
    EXPECT_TRUE(k.BufferEmpty());
}

TEST_F(ComposerTest, TransferModeDropsEveryClick)
{
    c.Click(33);                         // "ПД"
    ASSERT_TRUE(k.ModePD);
    for (int n : {39, 3, 17, 77, 31}) c.Click(n);
    // Mode keys go on working in ПД, or there would be no way back by click. The ring is drained
    // after the return to КР to show that the dropped clicks were not kept for later.
    c.Click(49);                         // "КР"
    EXPECT_TRUE(k.ModeKR);
    EXPECT_TRUE(Drain().empty());
}

// ---- Keys with their own handlers ----

TEST_F(ComposerTest, ModeAndRegisterKeysRefreshTheLamps)
{
    struct Case { int n; bool ar, kr, pd; };
    // The order starts with ПД because a new machine is already in КР; this way each click really
    // changes the mode.
    const Case cases[] = {{33, false, false, true}, {50, true, false, false}, {49, false, true, false}};
    for (const Case& cs : cases) {
        const int before = Lamps;
        c.Click(cs.n);
        EXPECT_EQ(k.ModeAR, cs.ar) << cs.n;
        EXPECT_EQ(k.ModeKR, cs.kr) << cs.n;
        EXPECT_EQ(k.ModePD, cs.pd) << cs.n;
        // A mode change has to refresh the lamps at least once; the register and scroll keys below
        // must do so exactly once per click.
        EXPECT_GT(Lamps, before) << cs.n;
    }
    const int before = Lamps;
    c.Click(35);
    EXPECT_TRUE(k.RusMode);
    c.Click(35);
    EXPECT_FALSE(k.RusMode);
    EXPECT_EQ(Lamps, before + 2);

    ASSERT_TRUE(m.Terminal.ScrollMode);
    c.Click(51);                         // "СВ"
    EXPECT_FALSE(m.Terminal.ScrollMode);
    EXPECT_EQ(Lamps, before + 3);
    c.Click(51);
    EXPECT_TRUE(m.Terminal.ScrollMode);
    EXPECT_EQ(Lamps, before + 4);
}

TEST_F(ComposerTest, OwnHandlerKeysSendNothingAndNeverBecomeTheRepeatedKey)
{
    // Gives LastKey a known value other than 0, so a handler key that overwrote or cleared it
    // would be noticed.
    c.Click(31);                         // "ПС" is the last composing key
    Drain();
    // Keys 35 and 51 come twice and so restore the register and the scroll mode, while 49 selects
    // the mode already in force. Key 66 comes once, hence the single screenshot request below.
    for (int n : {35, 51, 66, 35, 51, 49}) {
        c.Click(n);
        EXPECT_EQ(c.LastKey, 31) << n;
        EXPECT_FALSE(k.IsKeyDown(n)) << n;   // they spring back
    }
    EXPECT_EQ(Screenshots, 1);
    EXPECT_TRUE(Drain().empty());
}

// ---- Latching ----

TEST_F(ComposerTest, CtrlLatchesUntilClickedAgain)
{
    c.Click(CKeyboard::KeyCtrl);
    EXPECT_TRUE(k.IsKeyDown(CKeyboard::KeyCtrl));
    EXPECT_EQ(ClickAndDrain(39), Codes{0x01});
    EXPECT_EQ(ClickAndDrain(39), Codes{0x01});
    c.Click(CKeyboard::KeyCtrl);
    EXPECT_FALSE(k.IsKeyDown(CKeyboard::KeyCtrl));
    EXPECT_EQ(ClickAndDrain(39), Codes{0x41});
}

TEST_F(ComposerTest, OneShiftDownReleasesTheOther)
{
    // The two "СПС" keys behave as a pair with at most one down: clicking the raised one swaps
    // them, and clicking the lowered one leaves both up.
    const int L = CKeyboard::KeyShiftLeft, R = CKeyboard::KeyShiftRight;
    c.Click(L);
    EXPECT_TRUE(k.IsKeyDown(L));
    EXPECT_FALSE(k.IsKeyDown(R));
    c.Click(R);
    EXPECT_FALSE(k.IsKeyDown(L));
    EXPECT_TRUE(k.IsKeyDown(R));
    c.Click(L);
    EXPECT_TRUE(k.IsKeyDown(L));
    EXPECT_FALSE(k.IsKeyDown(R));
    c.Click(L);
    EXPECT_FALSE(k.IsKeyDown(L));
    EXPECT_FALSE(k.IsKeyDown(R));
    // "УС" is not touched by the shift keys.
    c.Click(CKeyboard::KeyCtrl);
    c.Click(R);
    EXPECT_TRUE(k.IsKeyDown(CKeyboard::KeyCtrl));
    EXPECT_TRUE(Drain().empty());
    EXPECT_GT(KeyLooks, 0);
}

TEST_F(ComposerTest, RepeatKeyStartsAndStopsTheTimer)
{
    // Makes LastKey nonzero first, otherwise the check that "ПВТ" clears it would prove nothing.
    c.Click(31);
    Drain();
    c.Click(CKeyboard::KeyPvt);
    EXPECT_TRUE(k.IsKeyDown(CKeyboard::KeyPvt));
    EXPECT_TRUE(c.RepeatRunning);
    EXPECT_EQ(c.LastKey, 0);             // the key clicked before does not repeat
    EXPECT_EQ(RepeatChanges, 1);
    // A tick with LastKey 0 sends nothing, so the timer may run before a key has been chosen.
    c.RepeatKey();
    EXPECT_TRUE(Drain().empty());

    c.Click(CKeyboard::KeyPvt);
    EXPECT_FALSE(k.IsKeyDown(CKeyboard::KeyPvt));
    EXPECT_FALSE(c.RepeatRunning);
    EXPECT_EQ(c.LastKey, 0);
    EXPECT_EQ(RepeatChanges, 2);
}

// ---- Auto-repeat ----

TEST_F(ComposerTest, RepeatFillsTheRingAndDropsTheFourthCode)
{
    // The click sends the first code and the first two ticks fill the ring. The next two are lost
    // and WriteIndex stays at 3; taking one code out then makes room for exactly one more, so
    // three are left to drain.
    c.Click(CKeyboard::KeyPvt);
    c.Click(31);                         // "ПС": sent at once
    EXPECT_EQ(k.WriteIndex, 1);
    c.RepeatKey();
    c.RepeatKey();
    c.RepeatKey();                      // no room: dropped
    c.RepeatKey();
    EXPECT_EQ(k.WriteIndex, 3);
    EXPECT_EQ(k.GetKey(), 0x0A);
    c.RepeatKey();                      // room again
    EXPECT_EQ(Drain(), (Codes{0x0A, 0x0A, 0x0A}));

    c.Click(CKeyboard::KeyPvt);          // released: the ticks stop sending
    c.RepeatKey();
    EXPECT_TRUE(Drain().empty());
}

// A tick composes the key afresh and does not resend stored codes: the same key 39 gives 0x41 in
// ЛАТ and 0x61 once РУС is on.
TEST_F(ComposerTest, RepeatTakesTheLatestKeyAndTheModifiersOfEachTick)
{
    c.Click(CKeyboard::KeyPvt);
    c.Click(39);                         // "А"/"A"
    c.RepeatKey();
    EXPECT_EQ(Drain(), (Codes{0x41, 0x41}));
    c.Click(35);                         // РУС: its own handler, "А" goes on repeating
    c.RepeatKey();
    EXPECT_EQ(Drain(), Codes{0x61});
    // Unlike the РУС key, a latch replaces LastKey, so the letter stops repeating until another
    // key is clicked.
    c.Click(CKeyboard::KeyCtrl);         // a latch becomes the repeated key and sends nothing
    EXPECT_EQ(c.LastKey, CKeyboard::KeyCtrl);
    c.RepeatKey();
    EXPECT_TRUE(Drain().empty());
    c.Click(83);                         // cursor left, with "УС" down
    // Drained before the tick, because two pairs of codes would need four places in a ring that
    // holds three.
    EXPECT_EQ(Drain(), (Codes{0x1B, 0x04}));
    c.RepeatKey();
    EXPECT_EQ(Drain(), (Codes{0x1B, 0x04}));
}

TEST_F(ComposerTest, ResetClearsFlagsAndStopsTheRepeat)
{
    c.Click(CKeyboard::KeyPvt);
    c.Click(CKeyboard::KeyCtrl);
    c.Click(77);
    Drain();
    ASSERT_TRUE(c.RepeatRunning);
    c.Reset();
    EXPECT_FALSE(c.RepeatRunning);
    EXPECT_EQ(c.LastKey, 0);
    EXPECT_FALSE(c.CtrlDown);
    EXPECT_FALSE(c.KeypadKey);
    EXPECT_EQ(c.KeyCode, 0);
    // One change from starting the repeat with "ПВТ" and one from Reset stopping it, so listeners
    // learn of both.
    EXPECT_EQ(RepeatChanges, 2);
    c.RepeatKey();
    EXPECT_TRUE(Drain().empty());
}

// ComposeKey is called directly as well, since it must refuse bad numbers by itself and not rely
// on Click to filter them. A refused number leaves LastKey alone and raises no lamp or key event.
TEST_F(ComposerTest, ClicksOutsideTheKeysDoNothing)
{
    for (int n : {0, -5, 88, 255}) {
        c.Click(n);
        c.ComposeKey(n);
    }
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(c.LastKey, 0);
    EXPECT_EQ(Lamps, 0);
    EXPECT_EQ(KeyLooks, 0);
}

}  // namespace
