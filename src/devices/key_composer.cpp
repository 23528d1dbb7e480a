/*
 * Holds a table of keys, joined at compile time from their faces and positions, and turns a click
 * on a key number into bytes for the keyboard or a change of mode. Click looks up the key's
 * action: latches flip their down state, and sending keys go on to ComposeKey, which applies the
 * latched modifiers. The last composed key is remembered for RepeatKey, while SetRepeat and
 * LoadState announce changes of the repeat flag.
 */
#include "devices/key_composer.h"

#include "devices/keyboard.h"
#include "devices/terminal.h"

namespace KeyTable {
namespace {

using A = TAction;
using P = TPicture;

// Row n - 1 describes key n, so inserting or moving a row renumbers keys and shifts them against
// PlaceOf.
struct TFace {
    const char* Upper;
    const char* Lower;
    TAction Action;
    // The code ComposeKey starts from; for EscFirst keys it follows 1Bh. With 0 the key sends
    // nothing.
    uint8_t Code;
    // Replaces Code under shift; 0 means no replacement. Digits leave it 0 because ComposeKey
    // derives their shifted codes by subtraction.
    uint8_t ShiftCode;
    bool Dark;
    TPicture Picture = P::Labels;
};

// Labels and codes of SpeedButton1..SpeedButton87, in number order.
constexpr TFace Faces[Count] = {
    // Row 1
    {"АР2", "", A::Compose, 0x1B, 0, false},
    {";", "+", A::Compose, 0x3B, 0x2B, true},
    {"1", "!", A::Compose, 0x31, 0, true},
    {"2", "\"", A::Compose, 0x32, 0, true},
    {"3", "#", A::Compose, 0x33, 0, true},
    {"4", "$", A::Compose, 0x34, 0, true},
    {"5", "%", A::Compose, 0x35, 0, true},
    {"6", "&", A::Compose, 0x36, 0, true},
    {"7", "'", A::Compose, 0x37, 0, true},
    {"8", "(", A::Compose, 0x38, 0, true},
    {"9", ")", A::Compose, 0x39, 0, true},
    {"0", "", A::Compose, 0x30, 0, true},
    {"-", "=", A::Compose, 0x2D, 0x3D, true},
    {"ВШ", "", A::Compose, 0x08, 0, false},
    {"БЛ", "", A::Compose, 0, 0, false},
    {"СЛ ИНД", "", A::Compose, 0, 0, false},
    {"СБР", "", A::EscFirst, 'E', 0, false},
    // Row 2
    {"ГТ", "", A::Compose, 0x09, 0, false},
    {"Й", "J", A::Compose, 0x4A, 0, true},
    {"Ц", "C", A::Compose, 0x43, 0, true},
    {"У", "U", A::Compose, 0x55, 0, true},
    {"К", "K", A::Compose, 0x4B, 0, true},
    {"Е", "E", A::Compose, 0x45, 0, true},
    {"Н", "N", A::Compose, 0x4E, 0, true},
    {"Г", "G", A::Compose, 0x47, 0, true},
    {"Ш", "[", A::Compose, 0x5B, 0, true},
    {"Щ", "]", A::Compose, 0x5D, 0, true},
    {"З", "Z", A::Compose, 0x5A, 0, true},
    {"Х", "H", A::Compose, 0x48, 0, true},
    {":", "*", A::Compose, 0x3A, 0x2A, true},
    {"ПС", "", A::Compose, 0x0A, 0, false},
    {"ВК", "", A::Compose, 0x0D, 0, false},
    {"ПД", "", A::ModePD, 0, 0, false},
    // Row 3
    {"УС", "", A::Latch, 0, 0, false},
    {"РУС", "ЛАТ", A::RusLat, 0, 0, false},
    {"Ф", "F", A::Compose, 0x46, 0, true},
    {"Ы", "Y", A::Compose, 0x59, 0, true},
    {"В", "W", A::Compose, 0x57, 0, true},
    {"А", "A", A::Compose, 0x41, 0, true},
    {"П", "P", A::Compose, 0x50, 0, true},
    {"Р", "R", A::Compose, 0x52, 0, true},
    {"О", "O", A::Compose, 0x4F, 0, true},
    {"Л", "L", A::Compose, 0x4C, 0, true},
    {"Д", "D", A::Compose, 0x44, 0, true},
    {"Ж", "V", A::Compose, 0x56, 0, true},
    {"Э", "\\", A::Compose, 0x5C, 0, true},
    {".", ">", A::Compose, 0x2E, 0x3E, true},
    {"ЗБ", "", A::Compose, 0x7F, 0, false},
    {"КР", "", A::ModeKR, 0, 0, false},
    {"АР", "", A::ModeAR, 0, 0, false},
    // Row 4
    {"СВ", "", A::Scroll, 0, 0, false},
    {"СПС", "", A::Latch, 0, 0, false},
    {"Я", "Q", A::Compose, 0x51, 0, true},
    {"Ч", "^", A::Compose, 0x5E, 0, true},
    {"С", "S", A::Compose, 0x53, 0, true},
    {"М", "M", A::Compose, 0x4D, 0, true},
    {"И", "I", A::Compose, 0x49, 0, true},
    {"Т", "T", A::Compose, 0x54, 0, true},
    {"Ь", "X", A::Compose, 0x58, 0, true},
    {"Б", "B", A::Compose, 0x42, 0, true},
    {"Ю", "@", A::Compose, 0x40, 0, true},
    {",", "<", A::Compose, 0x2C, 0x3C, true},
    {"/", "?", A::Compose, 0x2F, 0x3F, true},
    {"ЗБ", "_", A::Compose, 0x5F, 0, true},
    {"СПС", "", A::Latch, 0, 0, false},
    {"ПЧ", "", A::Screenshot, 0, 0, false},
    // Row 5: the space bar
    {"", "", A::Compose, 0x20, 0, true},
    // The digit and cursor block, row by row
    {"", "", A::EscFirst, 'J', 0, false, P::EraseScreen},
    {"", "", A::EscFirst, 'K', 0, false, P::EraseLine},
    {"", "", A::EscFirst, 'H', 0, false, P::Home},
    {"", "", A::EscFirst, 'A', 0, false, P::Up},
    {"7", "", A::Keypad, 0x37, 0, true},
    {"8", "", A::Keypad, 0x38, 0, true},
    {"9", "", A::Keypad, 0x39, 0, true},
    {"", "", A::EscFirst, 'B', 0, false, P::Down},
    {"4", "", A::Keypad, 0x34, 0, true},
    {"5", "", A::Keypad, 0x35, 0, true},
    {"6", "", A::Keypad, 0x36, 0, true},
    {"", "", A::EscFirst, 'C', 0, false, P::Right},
    {"1", "", A::Keypad, 0x31, 0, true},
    {"2", "", A::Keypad, 0x32, 0, true},
    {"3", "", A::Keypad, 0x33, 0, true},
    {"", "", A::EscFirst, 'D', 0, false, P::Left},
    {",", "", A::Keypad, 0x2C, 0, true},
    {"0", "", A::Keypad, 0x30, 0, true},
    {".", "", A::Keypad, 0x2E, 0, true},
    {"ПВТ", "", A::Repeat, 0, 0, false},
};

struct TPlace {
    int16_t Left, Top, Width;
};

// Width of an ordinary key, and also the step from one row's top to the next.
constexpr int16_t W = 28;

// Gives the place of key n, for n from 1 to Count. The wider keys even out the staggered rows, so
// the first four all run from 24 to 500: in row 2, 24 + 42 + 14 * 28 + 42 = 500.
constexpr TPlace PlaceOf(int n)
{
    if (n <= 17) return {int16_t(24 + W * (n - 1)), 64, W};
    if (n == 18) return {24, 92, 42};
    if (n <= 32) return {int16_t(66 + W * (n - 19)), 92, W};
    if (n == 33) return {458, 92, 42};
    if (n <= 50) return {int16_t(24 + W * (n - 34)), 120, W};
    if (n == 51) return {24, 148, 42};
    if (n == 52) return {66, 148, 35};
    if (n <= 64) return {int16_t(101 + W * (n - 53)), 148, W};
    if (n == 65) return {437, 148, 35};
    if (n == 66) return {472, 148, W};
    if (n == 67) return {171, 176, 196};
    const int i = n - 68;  // the block: five rows of four
    return {int16_t(517 + W * (i % 4)), int16_t(64 + W * (i / 4)), W};
}

constexpr std::array<TKey, Count> Build()
{
    std::array<TKey, Count> keys{};
    for (int n = 1; n <= Count; ++n) {
        const TFace& f = Faces[n - 1];
        const TPlace p = PlaceOf(n);
        keys[n - 1] = {uint8_t(n), p.Left, p.Top, p.Width, f.Upper, f.Lower,
                       f.Action, f.Code, f.ShiftCode, f.Dark, f.Picture};
    }
    return keys;
}

constexpr std::array<TKey, Count> Keys = Build();

}  // namespace

const std::array<TKey, Count>& All() { return Keys; }

// Key numbers start at 1; a number outside 1 to Count gives null, which callers must test. The
// pointer stays valid for the whole run, as Keys is static.
const TKey* Find(int n) { return n >= 1 && n <= Count ? &Keys[n - 1] : nullptr; }

bool IsLatching(int n)
{
    const TKey* k = Find(n);
    return k && (k->Action == TAction::Latch || k->Action == TAction::Repeat);
}

}  // namespace KeyTable

// Raises the event only on a real change and after the flag is stored, so a handler reads the new
// value.
void CKeyComposer::SetRepeat(bool running)
{
    if (RepeatRunning == running) return;
    RepeatRunning = running;
    Events.RepeatChanged();
}

// The assignment bypasses SetRepeat, so the old flag is kept aside to tell whether the event is
// due.
void CKeyComposer::LoadState(const TState& s)
{
    const bool wasRunning = RepeatRunning;
    static_cast<TState&>(*this) = s;
    if (RepeatRunning != wasRunning) Events.RepeatChanged();
}

void CKeyComposer::Click(int n)
{
    const KeyTable::TKey* key = KeyTable::Find(n);
    if (!key) return;
    using A = KeyTable::TAction;
    switch (key->Action) {
    case A::Latch: {
        const bool down = !Keyboard.IsKeyDown(n);
        Keyboard.SetKeyDown(n, down);
        // The two "СПС" keys: putting one down releases the other.
        if (down && n == CKeyboard::KeyShiftLeft) Keyboard.SetKeyDown(CKeyboard::KeyShiftRight, false);
        if (down && n == CKeyboard::KeyShiftRight) Keyboard.SetKeyDown(CKeyboard::KeyShiftLeft, false);
        // Sends nothing for a latch, but refreshes the modifiers and makes the latch the last key,
        // so a repeat stays silent until another key is composed.
        ComposeKey(n);
        break;
    }
    case A::Repeat:
        Keyboard.SetKeyDown(n, !Keyboard.IsKeyDown(n));
        // Forgets the earlier key, so switching repeat on does not resend it.
        LastKey = 0;
        SetRepeat(Keyboard.IsKeyDown(n));
        break;
    case A::ModePD: Keyboard.SetMode(CKeyboard::TMode::PD); break;
    case A::ModeKR: Keyboard.SetMode(CKeyboard::TMode::KR); break;
    case A::ModeAR: Keyboard.SetMode(CKeyboard::TMode::AR); break;
    case A::RusLat: Keyboard.ToggleRus(); break;
    case A::Scroll:
        Terminal.ScrollMode = !Terminal.ScrollMode;
        Keyboard.Events.LampsChanged();
        break;
    case A::Screenshot: Events.ScreenshotAsked(); break;
    case A::Compose:
    case A::EscFirst:
    case A::Keypad: ComposeKey(n); break;
    }
}

// Applies the modifiers in a fixed order, since each step tests the code left by the one before.
// Ctrl turns 43h into 03h, which the Cyrillic step then leaves alone as it is below 40h; without
// Ctrl, RusMode turns 4Ah into 6Ah. Shift turns the digit 31h into 21h.
void CKeyComposer::ComposeKey(int n)
{
    const KeyTable::TKey* key = KeyTable::Find(n);
    if (!key) return;
    using A = KeyTable::TAction;

    // 1. The latched modifiers as they are now.
    CtrlDown = Keyboard.IsKeyDown(CKeyboard::KeyCtrl);
    ShiftDown = Keyboard.IsKeyDown(CKeyboard::KeyShiftLeft) || Keyboard.IsKeyDown(CKeyboard::KeyShiftRight);
    // 2.
    KeyCode = 0;
    LastKey = n;
    KeypadKey = false;
    EscSent = false;
    // 3. The key's own code.
    switch (key->Action) {
    case A::Compose:
    case A::Keypad:
        // Shift on key 2 picks 2Bh instead of 3Bh. The replacement codes in the table lie outside
        // 30h to 39h, so the digit step below does not alter them again.
        KeyCode = ShiftDown && key->ShiftCode ? key->ShiftCode : key->Code;
        KeypadKey = key->Action == A::Keypad;
        break;
    case A::EscFirst:
        Keyboard.PutKey(0x1B);
        // Keeps the Cyrillic step off the letter after ESC: 'A' must stay 41h, not become 61h.
        EscSent = true;
        KeyCode = key->Code;
        break;
    default:
        break;  // the latches send nothing
    }
    // 4. ESC # before a digit block key.
    if (CtrlDown && KeypadKey) {
        // The prefix goes out before the key's own code: Ctrl with keypad 7 sends 1Bh 23h 37h.
        Keyboard.PutKey(0x1B);
        Keyboard.PutKey(0x23);
    }
    // 5. Control codes.
    if (CtrlDown && KeyCode >= 0x41 && KeyCode <= 0x5A) KeyCode -= 0x40;
    // 6. The Cyrillic register: the upper label's KOI-7 code.
    if (Keyboard.RusMode && KeyCode >= 0x40 && KeyCode <= 0x5E && !EscSent) KeyCode += 0x20;
    // 7. Shifted digits.
    if (ShiftDown && KeyCode >= 0x30 && KeyCode <= 0x39) KeyCode -= 0x10;
    // 8.
    if (KeyCode != 0) Keyboard.PutKey(KeyCode);
}

// Composes the last key afresh, so modifiers changed since the click take effect. A LastKey of 0
// means there is nothing to repeat.
void CKeyComposer::RepeatKey()
{
    if (LastKey != 0) ComposeKey(LastKey);
}

// Clears the composing state without releasing the latched keys held in Keyboard. The repeat flag
// goes last, so a RepeatChanged handler finds the other fields already cleared.
void CKeyComposer::Reset()
{
    CtrlDown = ShiftDown = KeypadKey = EscSent = false;
    KeyCode = 0;
    LastKey = 0;
    SetRepeat(false);
}
