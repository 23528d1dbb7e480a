#pragma once
#include <array>
#include <cstdint>

#include "core/event.h"

class CKeyboard;
class CTerminal;

// The on-screen keyboard's 87 keys (SpeedButton1..SpeedButton87) and what a
// click on one of them does: the codes it composes from the key, the latched
// modifier keys and the register, or the mode it switches.
namespace KeyTable {

// What a click runs.
enum class TAction : uint8_t {
    Compose,     // the composing handler with the key's code (0: nothing is sent)
    EscFirst,    // ESC at once, then the key's letter through the composing rules
    Keypad,      // a digit block key: ESC # first while "УС" is down
    Latch,       // "УС", "СПС": stays down until clicked again; sends nothing
    ModePD,      // "ПД"
    RusLat,      // "РУС"/"ЛАТ"
    ModeKR,      // "КР"
    ModeAR,      // "АР"
    Scroll,      // "СВ": the terminal's scroll mode
    Screenshot,  // "ПЧ": the terminal screenshot file
    Repeat,      // "ПВТ": auto-repeat latch
};

// What a key shows instead of (or beside) its text labels.
enum class TPicture : uint8_t { Labels, EraseScreen, EraseLine, Home, Up, Down, Right, Left };

struct TKey {
    uint8_t Number;        // n of SpeedButton<n>
    int16_t Left, Top;     // in the window, pixels
    int16_t Width;         // height is Height
    const char* Upper;     // UTF-8; the only label when Lower is empty
    const char* Lower;
    TAction Action;
    uint8_t Code;          // sent before the modifier rules; 0 for none
    uint8_t ShiftCode;     // replaces Code while a "СПС" is down, when not 0
    bool Dark;             // a character key (dark) or a function key (grey)
    TPicture Picture;
};

constexpr int Count = 87;
constexpr int Height = 28;

// The keys in number order: All()[n - 1] is SpeedButton<n>.
const std::array<TKey, Count>& All();
// Key n, or nullptr when n is not 1..Count.
const TKey* Find(int n);

// Keys that stay down until clicked again ("УС", both "СПС", "ПВТ").
bool IsLatching(int n);

}  // namespace KeyTable

// What the composer holds: the flags of the last composing click, the key
// the auto-repeat sends, and whether the repeat runs.
struct TKeyComposerState {
    bool CtrlDown = false;
    bool ShiftDown = false;
    bool KeypadKey = false;
    bool EscSent = false;
    uint8_t KeyCode = 0;
    int32_t LastKey = 0;        // the key the auto-repeat sends (1..87); 0 for none
    // The 100 ms key-repeat timer is meant to run; the window keeps its timer in step.
    bool RepeatRunning = false;

    bool operator==(const TKeyComposerState&) const = default;
};

// The click logic of the on-screen keyboard. The down state of the keys is
// the keyboard model's (CKeyboard::KeyDown); the composition flags and the
// auto-repeat state live here.
class CKeyComposer : public TKeyComposerState {
public:
    using TState = TKeyComposerState;

    CKeyComposer(CKeyboard& keyboard, CTerminal& terminal) : Keyboard(keyboard), Terminal(terminal) {}
    CKeyComposer(const CKeyComposer&) = delete;
    CKeyComposer& operator=(const CKeyComposer&) = delete;

    // What the composer tells whoever listens.
    struct TEvents {
        CEvent<> ScreenshotAsked;   // "ПЧ": save the terminal screenshot
        CEvent<> RepeatChanged;     // the repeat timer was started or stopped
    };
    TEvents Events;

    const TState& SaveState() const { return *this; }
    // The repeat timer follows the state loaded.
    void LoadState(const TState& s);

    // One mouse click on key n: latches, the keys' own handlers, or the
    // composing handler. Any n outside 1..87 does nothing.
    void Click(int n);
    // The composing handler shared by the character, control and cursor keys.
    void ComposeKey(int n);
    // A tick of the repeat timer: the last key again.
    void RepeatKey();
    // Composition flags cleared, no key to repeat, the repeat timer stopped.
    void Reset();

private:
    CKeyboard& Keyboard;
    CTerminal& Terminal;

    void SetRepeat(bool running);
};
