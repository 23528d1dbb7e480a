/*
 * Sends each key code either to the terminal directly (AR mode) or into a four-slot ring the
 * computer reads, and drops it in PD mode. In AR and PD modes port reads return fixed values and
 * leave the ring untouched. Mode changes raise LampsChanged after the fields are set.
 */
#include "devices/keyboard.h"

#include "devices/terminal.h"

void CKeyboard::PutKey(uint8_t code)
{
    if (ModePD) return;
    if (ModeAR) { Terminal.PutChar(code); return; }
    // One slot stays free to tell full from empty, so three codes fit: indices 0 and 3 already
    // count as full.
    if (BufferFull()) return;           // a full ring drops the code without a signal
    KeyRing[WriteIndex & 3] = code;
    ++WriteIndex;
}

uint8_t CKeyboard::GetKey()
{
    if (BufferEmpty()) return KeyRing[(ReadIndex - 1) & 3];   // the last code again
    return KeyRing[ReadIndex++ & 3];
}

uint8_t CKeyboard::ReadData()
{
    if (ModeAR) return 0x0A;
    if (ModePD) return 0x20;
    return GetKey();
}

uint8_t CKeyboard::ReadStatus() const
{
    if (ModeAR) return 0x1A;
    if (ModePD) return 0x0B;
    uint8_t status = BufferEmpty() ? 0x0E : 0x0F;
    // Busy clears bit 2: 0x0E becomes 0x0A, 0x0F becomes 0x0B.
    if (Terminal.BusyCount != 0) status -= 4;
    return status;
}

void CKeyboard::SetMode(TMode mode)
{
    ModeAR = mode == TMode::AR;
    ModeKR = mode == TMode::KR;
    ModePD = mode == TMode::PD;
    Events.LampsChanged();
}

void CKeyboard::ToggleRus()
{
    RusMode = !RusMode;
    Events.LampsChanged();
}

void CKeyboard::SetKeyDown(int n, bool down)
{
    if (n < 1 || n > KeyCount || KeyDown[n] == down) return;
    KeyDown[n] = down;
    Events.KeysChanged();
}

void CKeyboard::ResetKeyboard()
{
    ReadIndex = WriteIndex = 0;
    RusMode = false;
    ModeAR = ModePD = false;
    ModeKR = true;
    for (int n : {KeyCtrl, KeyRusLat, KeyShiftLeft, KeyShiftRight, KeyPvt}) SetKeyDown(n, false);
    Events.WasReset();
    Events.LampsChanged();
}
