#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/file_io.h"

// The 2 KB monitor ROM and 1 KB of shadow RAM that overlay 0000h-0BFFh.
class CShadowMemory {
public:
    static constexpr int RomSize = 2048;
    static constexpr uint16_t End = 0x0C00;
    std::array<uint8_t, 3072> Cells{};
    uint8_t PanelOff = 0;
    uint8_t PortOff = 0;

    // The image is read from RomPath (empty: no file, a zero ROM).
    CShadowMemory(BusRecord& bus, const CCPU& cpu, std::string romPath);
    CShadowMemory(const CShadowMemory&) = delete;
    CShadowMemory& operator=(const CShadowMemory&) = delete;

    // Reads up to 2048 bytes of the image; a file that cannot be read gives
    // a zero ROM, as does an empty RomPath (then Loaded is 0 and all is well).
    TImageLoad LoadRom();
    const TImageLoad& LastLoad() const { return Last; }
    void LoadRomBytes(std::span<const uint8_t> image);   // the same from bytes in hand
    const std::string& RomPath() const { return Path; }
    void SetRomPath(std::string path) { Path = std::move(path); }

    void BusCycle() { BusCycle(Bus, CPU); }
    [[gnu::always_inline]] inline void BusCycle(BusRecord& Bus, const CCPU& CPU);
    uint8_t Peek(uint16_t address) const { return address < End ? Cells[address] : 0xFF; }

private:
    BusRecord& Bus;
    const CCPU& CPU;
    std::string Path;
    TImageLoad Last;
};

inline void CShadowMemory::BusCycle(BusRecord& Bus, const CCPU& CPU)
{
    Bus.ReqDir = CPU.BusDir;
    Bus.ReqSpace = CPU.BusSpace;
    if (PanelOff || PortOff || CPU.BusSpace != bus::Memory) return;
    const uint16_t a = Bus.Address;
    if (a >= End) return;
    if (CPU.BusDir == bus::Write) {
        if (a >= RomSize) Cells[a] = Bus.Data;      // a write into the ROM changes nothing
    } else if (CPU.BusDir == bus::Read) {
        Bus.Data = Cells[a];
    }
    Bus.ReqDir = bus::None;                         // served here: main memory does not see it
    Bus.ReqSpace = bus::None;
}
