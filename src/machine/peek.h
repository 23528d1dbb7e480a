#pragma once
#include <cstdint>

#include "core/shadow_memory.h"

// A byte of memory as the processor would read it now: the ROM and shadow
// RAM where the overlay is on, else main memory. Touches no bus. (A template
// over the machine, so that the machine itself may use it.)
template <class TMachine>
inline uint8_t PeekAsProcessor(const TMachine& m, uint16_t address)
{
    if (!m.ShadowMemory.PanelOff && !m.ShadowMemory.PortOff && address < CShadowMemory::End)
        return m.ShadowMemory.Cells[address];
    return m.Memory.Ram[address];
}

// The processor would read the ROM here: a write changes nothing.
template <class TMachine>
inline bool IsRomAsProcessor(const TMachine& m, uint16_t address)
{
    return !m.ShadowMemory.PanelOff && !m.ShadowMemory.PortOff && address < CShadowMemory::RomSize;
}

// Writes a byte as the processor would: into the shadow RAM where the
// overlay is on, else into main memory. False, and nothing written, for the
// ROM under the overlay.
template <class TMachine>
inline bool PokeAsProcessor(TMachine& m, uint16_t address, uint8_t value)
{
    if (IsRomAsProcessor(m, address)) return false;
    if (!m.ShadowMemory.PanelOff && !m.ShadowMemory.PortOff && address < CShadowMemory::End) {
        m.ShadowMemory.Cells[address] = value;
        return true;
    }
    m.Memory.Ram[address] = value;
    return true;
}
