#pragma once
#include <array>
#include <cstdint>

#include "core/event.h"

class CTerminal;

// What the keyboard holds: the key ring, its modes, its setting, and the
// on-screen keys' down state.
struct TKeyboardState {
    static constexpr int KeyCount = 87;
    std::array<uint8_t, 4> KeyRing{};
    uint8_t ReadIndex = 0;
    uint8_t WriteIndex = 0;
    bool RusMode = false;
    bool ModeAR = false;
    bool ModeKR = true;
    bool ModePD = false;
    // A processor reset (from the menu or the panel) empties the key ring.
    bool ClearOnReset = true;
    // The on-screen keyboard's keys (SpeedButton1..SpeedButton87) as shown:
    // latched down, or shown pressed while a host key is held. [0] is unused.
    std::array<bool, KeyCount + 1> KeyDown{};

    bool operator==(const TKeyboardState&) const = default;
};

// The terminal keyboard as the computer sees it: a four-slot key ring behind
// port 0, a status byte on port 1, the АР/КР/ПД line modes and РУС/ЛАТ.
class CKeyboard : public TKeyboardState {
public:
    using TState = TKeyboardState;
    enum class TMode { AR, KR, PD };

    enum : int { KeyCtrl = 34, KeyRusLat = 35, KeyShiftLeft = 52, KeyShiftRight = 65, KeyPvt = 87 };

    // What the keyboard tells whoever listens.
    struct TEvents {
        CEvent<> LampsChanged;   // a mode (its lamp) changed
        CEvent<> WasReset;       // back in its initial state
        CEvent<> KeysChanged;    // a key changed its down state
    };
    TEvents Events;

    explicit CKeyboard(CTerminal& terminal) : Terminal(terminal) {}
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    void PutKey(uint8_t code);
    uint8_t GetKey();
    uint8_t ReadData();
    uint8_t ReadStatus() const;
    bool IsModeKR() const { return ModeKR; }
    void SetMode(TMode mode);
    void ToggleRus();
    void ResetKeyboard();
    void ClearKeyBuffer() { ReadIndex = WriteIndex = 0; }

    bool IsKeyDown(int n) const { return n >= 1 && n <= KeyCount && KeyDown[n]; }
    void SetKeyDown(int n, bool down);

    bool BufferEmpty() const { return (ReadIndex & 3) == (WriteIndex & 3); }
    bool BufferFull() const { return ((WriteIndex + 1) & 3) == (ReadIndex & 3); }

private:
    CTerminal& Terminal;
};
