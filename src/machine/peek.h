#pragma once
#include <cstdint>

#include "core/shadow_memory.h"

// The ROM and the shadow RAM stand over main memory here: the processor
// would not read what main memory holds.
template <class TMachine>
inline bool IsOverlaid(const TMachine& m, uint16_t address)
{
    return !m.ShadowMemory.PanelOff && !m.ShadowMemory.PortOff && address < CShadowMemory::End;
}

// A byte of memory as the processor would read it now: the ROM and shadow
// RAM where the overlay is on, else main memory. Touches no bus. (A template
// over the machine, so that the machine itself may use it.)
template <class TMachine>
inline uint8_t PeekAsProcessor(const TMachine& m, uint16_t address)
{
    if (IsOverlaid(m, address)) return m.ShadowMemory.Cells[address];
    return m.Memory.Ram[address];
}
