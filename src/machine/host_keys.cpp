/*
 * Turns host key presses into the codes and mode changes of the terminal keyboard. KeyDown finds
 * the key in a table sorted by virtual-key code, marks its on-screen key pressed, carries out its
 * action and puts zero or more codes into the keyboard; KeyUp only clears the mark. CHeldKeys
 * remembers which host keys are down and passes presses and releases on as machine inputs instead
 * of calling these two functions itself. VirtualKeyFromX11 stands in front of all this where the
 * host gives X11 key codes.
 */
#include "machine/host_keys.h"

#include <algorithm>

#include "machine/machine.h"

namespace HostKeys {

namespace {

using A = TAction;
constexpr uint8_t Esc = 0x1B;

// Keys with a meaning of their own, sorted by virtual-key code. A key not
// listed sends its virtual-key code (letters, Space, Tab, '\' among them).
constexpr TEntry Table[] = {
    //  Vk    Action        Shown Lat   LatSh Rus   RusSh
    {0x08, A::EscLetter,  83, 'D',  'D',  'D',  'D'},   // Backspace: cursor left
    {0x0C, A::Send,        0, 0,    0,    0,    0},     // Clear
    {0x0D, A::Enter,       0, 0,    0,    0,    0},
    {0x10, A::Shift,      52, 0,    0,    0,    0},
    {0x11, A::Ctrl,       34, 0,    0,    0,    0},
    {0x12, A::Send,        0, 0,    0,    0,    0},     // Alt
    {0x13, A::Send,        0, 0,    0,    0,    0},     // Pause
    {0x14, A::CapsLock,   35, 0,    0,    0,    0},
    {0x1B, A::Send,        0, 0,    0,    0,    0},     // Esc: the grave key is the terminal's ESC
    {0x21, A::ModePD,     33, 0,    0,    0,    0},     // Page Up
    {0x22, A::ModeAR,     50, 0,    0,    0,    0},     // Page Down
    {0x23, A::ModeKR,     49, 0,    0,    0,    0},     // End
    {0x24, A::EscLetter,  70, 'H',  'H',  'H',  'H'},   // Home
    {0x25, A::EscLetter,  83, 'D',  'D',  'D',  'D'},   // Left
    {0x26, A::EscLetter,  71, 'A',  'A',  'A',  'A'},   // Up
    {0x27, A::EscLetter,  79, 'C',  'C',  'C',  'C'},   // Right
    {0x28, A::EscLetter,  75, 'B',  'B',  'B',  'B'},   // Down
    {0x2D, A::EscLetter,  69, 'K',  'K',  'K',  'K'},   // Insert: erase to end of line
    {0x2E, A::EscLetter,  68, 'J',  'J',  'J',  'J'},   // Delete: erase to end of screen
    {0x30, A::Send,        0, '0',  ')',  '0',  ')'},
    {0x31, A::Send,        0, '1',  '!',  '1',  '!'},
    {0x32, A::Send,        0, '2',  '@',  '2',  '@'},
    {0x33, A::Send,        0, '3',  '#',  '3',  '#'},
    {0x34, A::Send,        0, '4',  '$',  '4',  '$'},
    {0x35, A::Send,        0, '5',  '%',  '5',  '%'},
    {0x36, A::Send,        0, '6',  '^',  '6',  '^'},
    {0x37, A::Send,        0, '7',  '&',  '7',  '&'},
    {0x38, A::Send,        0, '8',  '*',  '8',  '*'},
    {0x39, A::Send,        0, '9',  '(',  '9',  '('},
    {0x5B, A::Send,        0, 0,    0,    0,    0},     // Windows keys, Menu
    {0x5C, A::Send,        0, 0,    0,    0,    0},
    {0x5D, A::Send,        0, 0,    0,    0,    0},
    {0x60, A::Send,        0, '0',  '0',  '0',  '0'},   // keypad digits
    {0x61, A::Send,        0, '1',  '1',  '1',  '1'},
    {0x62, A::Send,        0, '2',  '2',  '2',  '2'},
    {0x63, A::Send,        0, '3',  '3',  '3',  '3'},
    {0x64, A::Send,        0, '4',  '4',  '4',  '4'},
    {0x65, A::Send,        0, '5',  '5',  '5',  '5'},
    {0x66, A::Send,        0, '6',  '6',  '6',  '6'},
    {0x67, A::Send,        0, '7',  '7',  '7',  '7'},
    {0x68, A::Send,        0, '8',  '8',  '8',  '8'},
    {0x69, A::Send,        0, '9',  '9',  '9',  '9'},
    {0x6A, A::Send,        0, '*',  '*',  '*',  '*'},
    {0x6B, A::Send,        0, '+',  '+',  '+',  '+'},
    {0x6D, A::Send,        0, '-',  '-',  '-',  '-'},
    {0x6E, A::Send,        0, '.',  '.',  '.',  '.'},
    {0x6F, A::Send,        0, '/',  '/',  '/',  '/'},
    {0x72, A::Send,        0, 0,    0,    0,    0},     // F3
    {0x74, A::Send,        0, 0,    0,    0,    0},     // F5..F12
    {0x75, A::Send,        0, 0,    0,    0,    0},
    {0x76, A::Send,        0, 0,    0,    0,    0},
    {0x77, A::Send,        0, 0,    0,    0,    0},
    {0x78, A::Send,        0, 0,    0,    0,    0},
    {0x79, A::Send,        0, 0,    0,    0,    0},
    {0x7A, A::Send,        0, 0,    0,    0,    0},
    {0x7B, A::Send,        0, 0,    0,    0,    0},
    {0x90, A::Send,        0, 0,    0,    0,    0},     // Num Lock
    {0x91, A::ScrollLock, 51, 0,    0,    0,    0},
    {0xBA, A::Send,        0, 0x3B, 0xBA, 0x76, 0x76},  // ; Ж
    {0xBB, A::Send,        0, 0x3D, 0x2B, 0x3D, 0x2B},  // =
    {0xBC, A::Send,        0, 0x2C, 0xBC, 0x62, 0x62},  // , Б
    {0xBD, A::Send,        0, 0x2D, 0x5F, 0x2D, 0x5F},  // -
    {0xBE, A::Send,        0, 0x2E, 0xBE, 0x60, 0x60},  // . Ю
    {0xBF, A::Send,        0, 0x2F, 0xBF, 0x2E, 0x2C},  // /
    {0xC0, A::Send,        1, Esc,  Esc,  Esc,  Esc},   // grave: ESC
    {0xDB, A::Send,        0, 0xDB, 0xDB, 0x68, 0x68},  // [ Х
    {0xDD, A::Send,        0, 0xDD, 0xDD, 0,    0},     // ]
    {0xDE, A::Send,        0, 0x27, 0x22, 0x7C, 0x7C},  // ' Э
};

// Compares neighbours strictly, so a key listed twice fails as well as one out of order. It runs
// at compile time, through the assertion below.
constexpr bool Sorted()
{
    for (size_t i = 1; i < std::size(Table); ++i)
        if (Table[i - 1].Vk >= Table[i].Vk) return false;
    return true;
}
static_assert(Sorted(), "the key table is searched by halves");

// The keypad's operators, 0x6A to 0x6F except the point at 0x6E, are left out: Ctrl adds no prefix
// to them in KeyDown.
bool IsKeypadDigitOrPoint(uint8_t vk) { return (vk >= 0x60 && vk <= 0x69) || vk == 0x6E; }

}  // namespace

// Indexed by the Latin capital minus 0x41: the A key (0x41) takes entry 0 and gives 0x66, the code
// of Ф.
const std::array<uint8_t, 26> RussianKeyTable = {
    0x66, 0x69, 0x73, 0x77, 0x75, 0x61, 0x70, 0x72, 0x7B, 0x6F, 0x6C, 0x64, 0x78,
    0x74, 0x7D, 0x7A, 0x6A, 0x6B, 0x79, 0x65, 0x67, 0x6D, 0x63, 0x7E, 0x6E, 0x71,
};

const TEntry* TableBegin() { return std::begin(Table); }
const TEntry* TableEnd() { return std::end(Table); }

// The search stops at the first entry not below vk, which may belong to another key: 0x41 lands on
// 0x5B and gives nullptr. For a code above the last entry it stops at the end, so that test must
// come before the entry is read.
const TEntry* Find(uint8_t vk)
{
    const TEntry* e = std::lower_bound(std::begin(Table), std::end(Table), vk,
                                       [](const TEntry& t, uint8_t v) { return t.Vk < v; });
    return e != std::end(Table) && e->Vk == vk ? e : nullptr;
}

void KeyDown(CMachine& m, uint8_t vk)
{
    CKeyboard& kb = m.Keyboard;
    // A key without an entry keeps this value, so the B key starts out as 0x42. A listed key drops
    // it below and sends only what its action chooses.
    uint8_t code = vk;
    // Both modifiers come from the terminal keyboard's key states, not from the host.
    bool shift = kb.IsKeyDown(CKeyboard::KeyShiftLeft);
    bool ctrl = kb.IsKeyDown(CKeyboard::KeyCtrl);
    bool escSent = false;

    if (const TEntry* e = Find(vk)) {
        if (e->Shown) kb.SetKeyDown(e->Shown, true);
        // Actions that only switch a mode or hold a modifier leave this at 0, and the last line
        // then sends nothing.
        code = 0;
        switch (e->Action) {
        case A::Send:
            // The register picks the pair and Shift the column: 0xBF gives 0x2F or 0xBF in Latin,
            // 0x2E or 0x2C in Russian. A 0 in the chosen column keeps the key silent, as with 0xDD
            // in Russian.
            code = kb.RusMode ? (shift ? e->RusShift : e->Rus) : (shift ? e->LatShift : e->Lat);
            break;
        case A::EscLetter:
            kb.PutKey(Esc);
            // Keeps the letter of the sequence Latin. Without it the 'D' of cursor left would
            // become 0x77 in the Russian register, and the terminal would get a different
            // sequence.
            escSent = true;
            code = e->Lat;
            break;
        case A::Enter: code = kb.ModeAR ? 0x0A : 0x0D; break;
        case A::Shift: shift = true; break;
        case A::Ctrl: ctrl = true; break;
        case A::CapsLock: kb.ToggleRus(); break;
        case A::ModePD: kb.SetMode(CKeyboard::TMode::PD); break;
        case A::ModeAR: kb.SetMode(CKeyboard::TMode::AR); break;
        case A::ModeKR: kb.SetMode(CKeyboard::TMode::KR); break;
        case A::ScrollLock:
            // The flag belongs to the terminal, but its change is announced through the keyboard's
            // lamp event.
            m.Terminal.ScrollMode = !m.Terminal.ScrollMode;
            m.Keyboard.Events.LampsChanged();
            break;
        }
    }
    // Ctrl+A becomes 0x41 - 0x40 = 0x01. This must come before the Russian lookup: the results,
    // 0x01 to 0x1A, fall outside its range, so control codes are the same in both registers.
    if (vk >= 0x41 && vk <= 0x5A && ctrl) code -= 0x40;
    // Shift plays no part in the choice of a letter's code here; only the register does.
    if (code >= 0x41 && code <= 0x5A && kb.RusMode && !escSent) code = RussianKeyTable[code - 0x41];
    // The test is on the key, not the code, so the digits of the main row get no prefix. Ctrl with
    // keypad 5 sends 0x1B, '#', '5', the digit coming from the line after this block.
    if (IsKeypadDigitOrPoint(vk) && ctrl) {
        kb.PutKey(Esc);
        kb.PutKey('#');
    }
    if (code != 0) kb.PutKey(code);
}

// Sends no code and undoes no mode; a key without an on-screen counterpart is ignored.
void KeyUp(CMachine& m, uint8_t vk)
{
    if (const TEntry* e = Find(vk); e && e->Shown) m.Keyboard.SetKeyDown(e->Shown, false);
}

// Keys can share an on-screen key: Backspace and Left both show 83. With both held, the first
// release clears it, and for the second this gives false.
bool KeyUpChanges(const CMachine& m, uint8_t vk)
{
    const TEntry* e = Find(vk);
    return e && e->Shown && m.Keyboard.IsKeyDown(e->Shown);
}

// Auto-repeat sets the same bit again, yet each repeat still goes in as an input of its own, so it
// types again.
void CHeldKeys::Down(CMachine& m, uint8_t vk)
{
    Held[vk] = true;
    m.Input(TInput::Of(TInputKind::HostKeyDown, vk));
}

// Sends the release even if the key was not recorded as held.
void CHeldKeys::Up(CMachine& m, uint8_t vk)
{
    Held[vk] = false;
    m.Input(TInput::Of(TInputKind::HostKeyUp, vk));
}

// Up clears each bit as it goes, so a second call finds nothing to release. The counter is wider
// than uint8_t because a byte would wrap at 255 and never reach 256.
void CHeldKeys::ReleaseAll(CMachine& m)
{
    for (unsigned vk = 0; vk < Held.size(); ++vk)
        if (Held[vk]) Up(m, uint8_t(vk));
}

// The key code is the index: 38 gives 'A'. Both Shift keys (50 and 62) give 0x10, and keypad Enter
// (104) gives the same 0x0D as Enter, so CHeldKeys keeps one bit for each such pair. Keypad digits
// keep their keypad codes whatever Num Lock says.
uint8_t VirtualKeyFromX11(uint32_t keycode)
{
    // X11 key codes 8..135 of a PC keyboard (evdev code + 8).
    static constexpr uint8_t Codes[136] = {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0x1B, '1', '2', '3', '4', '5', '6',                  // 8..15: -, Esc, 1..6
        '7', '8', '9', '0', 0xBD, 0xBB, 0x08, 0x09,             // 16..23: 7..0, - =, Backspace, Tab
        'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I',                 // 24..31
        'O', 'P', 0xDB, 0xDD, 0x0D, 0x11, 'A', 'S',             // 32..39: O P [ ] Enter Ctrl A S
        'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA,                // 40..47: ... ;
        0xDE, 0xC0, 0x10, 0xDC, 'Z', 'X', 'C', 'V',             // 48..55: ' ` Shift \ Z X C V
        'B', 'N', 'M', 0xBC, 0xBE, 0xBF, 0x10, 0x6A,            // 56..63: B N M , . / Shift KP*
        0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74,         // 64..71: Alt Space Caps F1..F5
        0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x67,         // 72..79: F6..F10 NumLock ScrollLock KP7
        0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61,         // 80..87: KP8 KP9 KP- KP4 KP5 KP6 KP+ KP1
        0x62, 0x63, 0x60, 0x6E, 0, 0, 0xE2, 0x7A,               // 88..95: KP2 KP3 KP0 KP. - - <> F11
        0x7B, 0, 0, 0, 0, 0, 0, 0,                              // 96..103: F12
        0x0D, 0x11, 0x6F, 0x2C, 0x12, 0, 0x24, 0x26,            // 104..111: KPEnter Ctrl KP/ Print Alt - Home Up
        0x21, 0x25, 0x27, 0x23, 0x28, 0x22, 0x2D, 0x2E,         // 112..119: PgUp Left Right End Down PgDn Ins Del
        0, 0, 0, 0, 0, 0, 0, 0x13,                              // 120..127: Pause
        0, 0, 0, 0, 0, 0x5B, 0x5C, 0x5D,                        // 128..135: Windows keys, Menu
    };
    // Codes past the table give 0, the same answer as the gaps inside it.
    return keycode < std::size(Codes) ? Codes[keycode] : 0;
}

}  // namespace HostKeys
