/*
 * Replaces the ROM cells and switches the overlay back on.
 */
#include "core/shadow_memory.h"

#include <algorithm>

CShadowMemory::CShadowMemory(BusRecord& bus, const CCPU& cpu) : Bus(bus), CPU(cpu) {}

void CShadowMemory::LoadRomBytes(std::span<const uint8_t> image)
{
    PanelOff = PortOff = 0;
    // An image longer than RomSize is cut, so shadow RAM stays untouched.
    std::copy_n(image.begin(), std::min<size_t>(image.size(), RomSize), Cells.begin());
}

void CShadowMemory::ZeroRom()
{
    PanelOff = PortOff = 0;
    std::fill_n(Cells.begin(), RomSize, 0);
}
