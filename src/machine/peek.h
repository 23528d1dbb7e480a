#pragma once
#include <cstdint>

#include "machine/machine.h"

// A byte of memory as the processor would read it now: the ROM and shadow
// RAM where the overlay is on, else main memory. Touches no bus.
inline uint8_t PeekAsProcessor(const CMachine& m, uint16_t address)
{
    if (!m.ShadowMemory.PanelOff && !m.ShadowMemory.PortOff && address < CShadowMemory::End)
        return m.ShadowMemory.Cells[address];
    return m.Memory.Ram[address];
}
