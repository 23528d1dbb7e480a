/*
 * Feeds host key presses, as virtual-key codes, to the emulated keyboard and checks what comes
 * out: the codes put in the key ring, the on-screen keys shown as held, and the mode and register
 * flags. Tests that need a machine build a new one, so no state passes between them. Shift, Ctrl
 * and the register must be set before the key itself goes down, because the code is settled at the
 * press. Later tests cover the release of several held keys together, a ring that is full, and the
 * step before all this, from an X11 keycode to a virtual key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine/host_keys.h"

namespace {

// The register a case starts in. Lat needs no setup, since it is the state of a new machine; only
// Rus is switched to.
enum class Reg { Lat, Rus };
// Bit flags kept in a plain enum, so that they convert to the int in TCase and can be tested with
// &.
enum Mods { None = 0, Shift = 1, Ctrl = 2 };

// Every code the key ring got from one press.
std::vector<uint8_t> Press(CMachine& m, uint8_t vk)
{
    // No key-up follows, so the key is still down in the machine when this returns.
    HostKeys::KeyDown(m, vk);
    // Reading until the ring is empty lets one call follow another without mixing their codes.
    // Codes already waiting before the call would come out first, so a test that pressed keys by
    // other means clears the ring beforehand.
    std::vector<uint8_t> codes;
    while (!m.Keyboard.BufferEmpty()) codes.push_back(m.Keyboard.GetKey());
    return codes;
}

struct TCase {
    const char* Name;
    Reg Register;
    int Modifiers;
    uint8_t Vk;
    // In the order the ring gives them back. An empty list says that the key must send nothing at
    // all.
    std::vector<uint8_t> Codes;
};

// Adds no state of its own; it only gives the table below a name and a parameter type.
class HostKeyTable : public ::testing::TestWithParam<TCase> {};

TEST_P(HostKeyTable, SendsTheCodesOfTheKey)
{
    const TCase& c = GetParam();
    CMachine m;
    // A toggle, not a set: it gives Rus only because the machine is new and still in Lat.
    if (c.Register == Reg::Rus) m.Keyboard.ToggleRus();
    // 0x10 is Shift and 0x11 below is Ctrl. They stay held through the press, and they must put
    // nothing in the ring themselves, or their codes would stand before the expected ones.
    if (c.Modifiers & Shift) HostKeys::KeyDown(m, 0x10);
    if (c.Modifiers & Ctrl) HostKeys::KeyDown(m, 0x11);
    EXPECT_EQ(Press(m, c.Vk), c.Codes) << c.Name;
}

// ESC, which leads the sequences of two codes (cursor and erase keys) and of three (Ctrl with a
// keypad digit or the point).
const uint8_t E = 0x1B;

// Ctrl with a letter keeps the low five bits of its Latin code, in either register: 'Z' is 0x5A
// and gives 0x1A. Shift changes no letter, but it does change digits and signs. Where the expected
// code equals the key's own number, as for 0xDC or Shift with 0xBA in Lat, the key has no
// translation and its number goes through as it is.
INSTANTIATE_TEST_SUITE_P(
    Keys, HostKeyTable,
    ::testing::Values(
        TCase{"A lat", Reg::Lat, None, 'A', {0x41}},
        TCase{"Shift A lat stays capital", Reg::Lat, Shift, 'A', {0x41}},
        TCase{"A rus is Ф", Reg::Rus, None, 'A', {0x66}},
        TCase{"Shift A rus", Reg::Rus, Shift, 'A', {0x66}},
        TCase{"Ctrl A lat", Reg::Lat, Ctrl, 'A', {0x01}},
        TCase{"Ctrl A rus", Reg::Rus, Ctrl, 'A', {0x01}},
        TCase{"Ctrl Z", Reg::Lat, Ctrl, 'Z', {0x1A}},
        TCase{"Q rus is Й", Reg::Rus, None, 'Q', {0x6A}},
        TCase{"Z rus is Я", Reg::Rus, None, 'Z', {0x71}},
        TCase{"Left rus keeps Latin D", Reg::Rus, None, 0x25, {E, 'D'}},
        TCase{"Backspace is cursor left", Reg::Lat, None, 0x08, {E, 'D'}},
        TCase{"Up", Reg::Lat, None, 0x26, {E, 'A'}},
        TCase{"Down", Reg::Lat, None, 0x28, {E, 'B'}},
        TCase{"Right", Reg::Lat, None, 0x27, {E, 'C'}},
        TCase{"Home", Reg::Rus, None, 0x24, {E, 'H'}},
        TCase{"Insert erases the line", Reg::Lat, None, 0x2D, {E, 'K'}},
        TCase{"Delete erases the screen", Reg::Lat, None, 0x2E, {E, 'J'}},
        TCase{"Ctrl keypad 5", Reg::Lat, Ctrl, 0x65, {E, '#', '5'}},
        TCase{"keypad 5", Reg::Lat, None, 0x65, {'5'}},
        TCase{"Ctrl top-row 5", Reg::Lat, Ctrl, '5', {'5'}},
        TCase{"Ctrl keypad point", Reg::Lat, Ctrl, 0x6E, {E, '#', '.'}},
        TCase{"Ctrl keypad star has no ESC #", Reg::Lat, Ctrl, 0x6A, {'*'}},
        TCase{"Enter in KR", Reg::Lat, None, 0x0D, {0x0D}},
        TCase{"Shift 0", Reg::Lat, Shift, '0', {')'}},
        TCase{"Shift 2", Reg::Lat, Shift, '2', {'@'}},
        TCase{"Shift 6", Reg::Rus, Shift, '6', {'^'}},
        TCase{"Shift 9", Reg::Lat, Shift, '9', {'('}},
        TCase{"semicolon lat", Reg::Lat, None, 0xBA, {0x3B}},
        TCase{"Shift semicolon lat", Reg::Lat, Shift, 0xBA, {0xBA}},
        TCase{"semicolon rus is Ж", Reg::Rus, Shift, 0xBA, {0x76}},
        TCase{"Shift equals", Reg::Rus, Shift, 0xBB, {0x2B}},
        TCase{"comma rus is Б", Reg::Rus, None, 0xBC, {0x62}},
        TCase{"Shift comma lat", Reg::Lat, Shift, 0xBC, {0xBC}},
        TCase{"Shift minus", Reg::Lat, Shift, 0xBD, {0x5F}},
        TCase{"period rus is Ю", Reg::Rus, None, 0xBE, {0x60}},
        TCase{"slash rus", Reg::Rus, None, 0xBF, {0x2E}},
        TCase{"Shift slash rus", Reg::Rus, Shift, 0xBF, {0x2C}},
        TCase{"Shift slash lat", Reg::Lat, Shift, 0xBF, {0xBF}},
        TCase{"grave is ESC", Reg::Lat, None, 0xC0, {E}},
        TCase{"bracket rus is Х", Reg::Rus, None, 0xDB, {0x68}},
        TCase{"bracket lat", Reg::Lat, Shift, 0xDB, {0xDB}},
        TCase{"close bracket rus sends nothing", Reg::Rus, None, 0xDD, {}},
        TCase{"close bracket lat", Reg::Lat, None, 0xDD, {0xDD}},
        TCase{"quote rus is Э", Reg::Rus, None, 0xDE, {0x7C}},
        TCase{"Shift quote lat", Reg::Lat, Shift, 0xDE, {0x22}},
        TCase{"Esc sends nothing", Reg::Lat, None, 0x1B, {}},
        TCase{"F9 sends nothing", Reg::Lat, None, 0x78, {}},
        TCase{"Num Lock sends nothing", Reg::Lat, None, 0x90, {}},
        TCase{"Windows key sends nothing", Reg::Lat, None, 0x5B, {}},
        TCase{"Space", Reg::Rus, None, 0x20, {0x20}},
        TCase{"Tab", Reg::Lat, None, 0x09, {0x09}},
        TCase{"backslash", Reg::Lat, None, 0xDC, {0xDC}},
        TCase{"Print Screen sends its code", Reg::Lat, None, 0x2C, {0x2C}}),
    [](const auto& info) {
        std::string n = info.param.Name;
        // GoogleTest takes only letters, digits and underscores here, and the names must differ. A
        // Cyrillic letter is two bytes in UTF-8 and becomes two underscores, so two cases must not
        // differ in such letters or in punctuation alone. The cast matters because isalnum is
        // undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(HostKeys, RussianTableSpellsTheLayout)
{
    // One entry for each Latin letter, A to Z: entry 0 is 'f' (0x66) for A, entry 16 is 'j' (0x6A)
    // for Q and entry 25 is 'q' (0x71) for Z, the same codes as in the case table.
    const std::string spelled(HostKeys::RussianKeyTable.begin(), HostKeys::RussianKeyTable.end());
    EXPECT_EQ(spelled, "fiswuapr{oldxt}zjkyegmc~nq");
}

TEST(HostKeys, EnterSendsLineFeedInArMode)
{
    CMachine m;
    HostKeys::KeyDown(m, 0x22);   // Page Down: АР
    // The rest means nothing outside this mode: on a new machine Enter puts 0x0D in the ring
    // instead, as the case table shows.
    ASSERT_TRUE(m.Keyboard.ModeAR);
    HostKeys::KeyDown(m, 0x0D);   // goes straight to the screen as a line feed
    EXPECT_EQ(m.Terminal.CursorRow, 1);
    EXPECT_TRUE(m.Keyboard.BufferEmpty());
}

TEST(HostKeys, ModeKeysAndTheirOnScreenKeys)
{
    // Shown is the number of the on-screen key that must look pressed. The three flags are the
    // whole expected state, so a mode key must also turn the other two modes off.
    struct TMode { uint8_t Vk; int Shown; bool AR, KR, PD; };
    for (const TMode t : {TMode{0x21, 33, false, false, true}, TMode{0x22, 50, true, false, false},
                          TMode{0x23, 49, false, true, false}}) {
        CMachine m;
        // Leaves KR first, so that finding it on afterwards is the work of the key and not of the
        // starting state.
        if (t.KR) m.Keyboard.SetMode(CKeyboard::TMode::PD);
        HostKeys::KeyDown(m, t.Vk);
        EXPECT_EQ(m.Keyboard.ModeAR, t.AR) << int(t.Vk);
        EXPECT_EQ(m.Keyboard.ModeKR, t.KR) << int(t.Vk);
        EXPECT_EQ(m.Keyboard.ModePD, t.PD) << int(t.Vk);
        EXPECT_TRUE(m.Keyboard.IsKeyDown(t.Shown)) << int(t.Vk);
        HostKeys::KeyUp(m, t.Vk);
        EXPECT_FALSE(m.Keyboard.IsKeyDown(t.Shown)) << int(t.Vk);
        // A mode key sends no code, neither when pressed nor when released.
        EXPECT_TRUE(m.Keyboard.BufferEmpty());
    }
}

TEST(HostKeys, CapsLockAndScrollLockToggle)
{
    CMachine m;
    int lamps = 0;
    m.Keyboard.Events.LampsChanged.Add([&] { ++lamps; });
    HostKeys::KeyDown(m, 0x14);
    EXPECT_TRUE(m.Keyboard.RusMode);
    EXPECT_TRUE(m.Keyboard.IsKeyDown(CKeyboard::KeyRusLat));
    HostKeys::KeyUp(m, 0x14);
    EXPECT_FALSE(m.Keyboard.IsKeyDown(CKeyboard::KeyRusLat));
    // The second press turns the register back. It also shows that the key-up between them did not
    // toggle anything, for then this press would switch Rus on again.
    HostKeys::KeyDown(m, 0x14);
    EXPECT_FALSE(m.Keyboard.RusMode);

    // Taken afresh because the Caps Lock presses may have raised the count already. Only growth is
    // checked, not how many times the event fires.
    const int before = lamps;
    const bool scroll = m.Terminal.ScrollMode;
    HostKeys::KeyDown(m, 0x91);
    EXPECT_EQ(m.Terminal.ScrollMode, !scroll);
    EXPECT_GT(lamps, before);
    EXPECT_TRUE(m.Keyboard.IsKeyDown(51));
    HostKeys::KeyUp(m, 0x91);
    EXPECT_FALSE(m.Keyboard.IsKeyDown(51));
}

TEST(HostKeys, ShiftAndCtrlAreTheOnScreenKeys)
{
    CMachine m;
    HostKeys::KeyDown(m, 0x10);
    HostKeys::KeyDown(m, 0x11);
    EXPECT_TRUE(m.Keyboard.IsKeyDown(CKeyboard::KeyShiftLeft));
    EXPECT_TRUE(m.Keyboard.IsKeyDown(CKeyboard::KeyCtrl));
    HostKeys::KeyUp(m, 0x10);
    HostKeys::KeyUp(m, 0x11);
    EXPECT_FALSE(m.Keyboard.IsKeyDown(CKeyboard::KeyShiftLeft));
    EXPECT_FALSE(m.Keyboard.IsKeyDown(CKeyboard::KeyCtrl));

    // Latched with the mouse, the keys count too; the right СПС does not shift.
    m.Keyboard.SetKeyDown(CKeyboard::KeyShiftRight, true);
    EXPECT_EQ(Press(m, '1'), std::vector<uint8_t>{'1'});
    m.Keyboard.SetKeyDown(CKeyboard::KeyShiftLeft, true);
    // The right key is still latched here, so the shifted '!' is due to the left one alone.
    EXPECT_EQ(Press(m, '1'), std::vector<uint8_t>{'!'});
    // Releasing host Shift lets a latched СПС up as well.
    HostKeys::KeyUp(m, 0x10);
    EXPECT_FALSE(m.Keyboard.IsKeyDown(CKeyboard::KeyShiftLeft));
}

TEST(HostKeys, ArrowsAreShownPressedWhileHeld)
{
    // Backspace and Left share on-screen key 83, just as they send the same codes.
    struct TShown { uint8_t Vk; int Key; };
    for (const TShown t : {TShown{0x08, 83}, TShown{0x25, 83}, TShown{0x24, 70}, TShown{0x26, 71},
                           TShown{0x27, 79}, TShown{0x28, 75}, TShown{0x2D, 69}, TShown{0x2E, 68},
                           TShown{0xC0, 1}}) {
        CMachine m;
        HostKeys::KeyDown(m, t.Vk);
        EXPECT_TRUE(m.Keyboard.IsKeyDown(t.Key)) << int(t.Vk);
        HostKeys::KeyUp(m, t.Vk);
        EXPECT_FALSE(m.Keyboard.IsKeyDown(t.Key)) << int(t.Vk);
    }
}

// Letting go of every held key at once leaves the keyboard as the key-ups
// would, and leaves alone what the mouse latched.
TEST(HostKeys, ReleaseAllIsTheKeyUpOfEveryHeldKey)
{
    const std::vector<std::vector<uint8_t>> cases = {
        {0x11}, {'A'}, {0x25}, {0x10, 0x11, 0x26}, {0x11, 'H'},
    };
    for (const std::vector<uint8_t>& held : cases) {
        SCOPED_TRACE(int(held.front()));
        // The same keys go down on both machines; one then gets a key-up for each, the other a
        // single ReleaseAll. Comparing the whole KeyDown state afterwards finds any key that the
        // two ways treat differently.
        CMachine viaUps, viaAll;
        HostKeys::CHeldKeys keys;
        for (uint8_t vk : held) {
            HostKeys::KeyDown(viaUps, vk);
            keys.Down(viaAll, vk);
        }
        EXPECT_TRUE(keys.Any());
        for (uint8_t vk : held) HostKeys::KeyUp(viaUps, vk);
        keys.ReleaseAll(viaAll);
        EXPECT_FALSE(keys.Any());
        for (uint8_t vk : held) EXPECT_FALSE(keys.IsHeld(vk));
        EXPECT_EQ(viaAll.Keyboard.KeyDown, viaUps.Keyboard.KeyDown);
        // The presses above left codes in the ring, and Press would return them ahead of the 'H'.
        // With Ctrl still down the answer would be 0x08 instead.
        viaAll.Keyboard.ClearKeyBuffer();
        EXPECT_EQ(Press(viaAll, 'H'), std::vector<uint8_t>{'H'});   // no Ctrl left behind
    }

    CMachine m;
    HostKeys::CHeldKeys keys;
    // Set on the keyboard directly, so the held-key set knows nothing of it. The arrow is already
    // up when ReleaseAll comes, which must therefore find nothing to release.
    m.Keyboard.SetKeyDown(CKeyboard::KeyCtrl, true);                 // "УС" latched with the mouse
    keys.Down(m, 0x25);
    keys.Up(m, 0x25);
    keys.ReleaseAll(m);
    EXPECT_TRUE(m.Keyboard.IsKeyDown(CKeyboard::KeyCtrl));
    m.Keyboard.ClearKeyBuffer();
    // 'H' is 0x48, and its low five bits are 0x08: Ctrl is not just shown as down, it still acts.
    EXPECT_EQ(Press(m, 'H'), std::vector<uint8_t>{0x08});
}

TEST(HostKeys, FullRingDropsTheFourthCode)
{
    CMachine m;
    // Nothing is read between the presses, so the ring fills at three codes. The newest code is
    // the one lost; the three older ones keep their place and order.
    for (uint8_t vk : {'A', 'B', 'C', 'D'}) HostKeys::KeyDown(m, vk);
    std::vector<uint8_t> got;
    while (!m.Keyboard.BufferEmpty()) got.push_back(m.Keyboard.GetKey());
    EXPECT_EQ(got, (std::vector<uint8_t>{'A', 'B', 'C'}));
}

TEST(HostKeys, X11KeyCodesOfAUsKeyboard)
{
    // Several keycodes may give one virtual key: 36 and 104 are both Enter, 50 and 62 both Shift,
    // 37 and 105 both Ctrl. A keycode without a key gives 0, and so must 500, which lies above
    // 255, the highest keycode X11 has.
    struct TX { uint32_t Keycode; uint8_t Vk; };
    for (const TX t : {TX{38, 'A'}, TX{24, 'Q'}, TX{52, 'Z'}, TX{58, 'M'}, TX{10, '1'}, TX{19, '0'},
                       TX{49, 0xC0}, TX{47, 0xBA}, TX{48, 0xDE}, TX{59, 0xBC}, TX{60, 0xBE}, TX{61, 0xBF},
                       TX{34, 0xDB}, TX{35, 0xDD}, TX{51, 0xDC}, TX{20, 0xBD}, TX{21, 0xBB}, TX{22, 0x08},
                       TX{36, 0x0D}, TX{104, 0x0D}, TX{50, 0x10}, TX{62, 0x10}, TX{37, 0x11}, TX{105, 0x11},
                       TX{66, 0x14}, TX{65, 0x20}, TX{23, 0x09}, TX{9, 0x1B}, TX{111, 0x26}, TX{116, 0x28},
                       TX{113, 0x25}, TX{114, 0x27}, TX{110, 0x24}, TX{115, 0x23}, TX{112, 0x21}, TX{117, 0x22},
                       TX{118, 0x2D}, TX{119, 0x2E}, TX{84, 0x65}, TX{90, 0x60}, TX{91, 0x6E}, TX{63, 0x6A},
                       TX{86, 0x6B}, TX{82, 0x6D}, TX{106, 0x6F}, TX{67, 0x70}, TX{75, 0x78}, TX{96, 0x7B},
                       TX{78, 0x91}, TX{77, 0x90}, TX{133, 0x5B}, TX{135, 0x5D}, TX{0, 0}, TX{500, 0}}) {
        EXPECT_EQ(HostKeys::VirtualKeyFromX11(t.Keycode), t.Vk) << t.Keycode;
    }
}

}  // namespace
