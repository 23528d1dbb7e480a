#include "core/shadow_memory.h"

#include <algorithm>
#include <cstdio>

CShadowMemory::CShadowMemory(BusRecord& bus, const CCPU& cpu, std::string romPath)
    : Bus(bus), CPU(cpu), Path(std::move(romPath))
{
    LoadRom();
}

bool CShadowMemory::LoadRom()
{
    PanelOff = PortOff = 0;
    std::FILE* f = Path.empty() ? nullptr : std::fopen(Path.c_str(), "rb");
    if (!f) {
        std::fill_n(Cells.begin(), RomSize, 0);
        return false;
    }
    std::fread(Cells.data(), 1, RomSize, f);   // a short file replaces only what it holds
    const bool unreadable = std::ferror(f);
    std::fclose(f);
    if (unreadable) {                          // as good as missing (a folder, say)
        std::fill_n(Cells.begin(), RomSize, 0);
        return false;
    }
    return true;
}

void CShadowMemory::LoadRomBytes(std::span<const uint8_t> image)
{
    PanelOff = PortOff = 0;
    std::copy_n(image.begin(), std::min<size_t>(image.size(), RomSize), Cells.begin());
}
