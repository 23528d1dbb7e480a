#include "core/shadow_memory.h"

#include <algorithm>

CShadowMemory::CShadowMemory(BusRecord& bus, const CCPU& cpu, std::string romPath)
    : Bus(bus), CPU(cpu), Path(std::move(romPath))
{
    LoadRom();
}

TImageLoad CShadowMemory::LoadRom()
{
    PanelOff = PortOff = 0;
    Last = {};
    if (Path.empty()) {
        std::fill_n(Cells.begin(), RomSize, 0);
        return Last;
    }
    const TFileRead file = ReadRegularFile(Path, RomSize);
    Last = {file.Status, file.Bytes.size(), file.Longer};
    if (!file.Status.Ok()) std::fill_n(Cells.begin(), RomSize, 0);
    else std::copy(file.Bytes.begin(), file.Bytes.end(), Cells.begin());   // a short file replaces only what it holds
    return Last;
}

void CShadowMemory::LoadRomBytes(std::span<const uint8_t> image)
{
    PanelOff = PortOff = 0;
    std::copy_n(image.begin(), std::min<size_t>(image.size(), RomSize), Cells.begin());
}
