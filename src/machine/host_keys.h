#pragma once
#include <array>
#include <bitset>
#include <cstdint>

class CMachine;

// The host keyboard: Windows virtual-key codes of a US layout, one table
// from a key to what it does to the terminal keyboard.
namespace HostKeys {

enum class TAction : uint8_t {
    Send,        // the code of the register (and Shift); 0 sends nothing
    EscLetter,   // ESC, then the letter in Lat
    Enter,       // 0x0A in АР mode, 0x0D otherwise
    Shift,       // left "СПС" down
    Ctrl,        // "УС" down
    CapsLock,    // РУС/ЛАТ
    ModePD,
    ModeAR,
    ModeKR,
    ScrollLock,  // the terminal's scroll mode
};

struct TEntry {
    uint8_t Vk;
    TAction Action;
    uint8_t Shown;       // on-screen key shown pressed while held (0: none)
    uint8_t Lat, LatShift;
    uint8_t Rus, RusShift;
};

// The entry of a virtual-key code; nullptr for a key that sends its own code.
const TEntry* Find(uint8_t vk);
const TEntry* TableBegin();
const TEntry* TableEnd();

// KOI-7 codes of the Cyrillic letters on the Latin letter keys A..Z (ЙЦУКЕН).
extern const std::array<uint8_t, 26> RussianKeyTable;

// One press (also the host's auto-repeat) and one release of a key.
void KeyDown(CMachine& machine, uint8_t vk);
void KeyUp(CMachine& machine, uint8_t vk);
// KeyUp would change the machine: the key is shown held.
bool KeyUpChanges(const CMachine& machine, uint8_t vk);

// The host keys held down now. A key let go while another window has the
// keyboard sends its key-up there, so when the machine's windows lose the
// keyboard every key still held is let go as its key-up would.
class CHeldKeys {
public:
    void Down(CMachine& machine, uint8_t vk);
    void Up(CMachine& machine, uint8_t vk);
    void ReleaseAll(CMachine& machine);
    bool IsHeld(uint8_t vk) const { return Held[vk]; }
    bool Any() const { return Held.any(); }

private:
    std::bitset<256> Held;
};

// The virtual-key code of a physical key from its XKB key code (evdev + 8,
// as X11 and Wayland give it), as on a US layout whatever layout is active;
// 0 when it has none.
uint8_t VirtualKeyFromX11(uint32_t keycode);

}  // namespace HostKeys
