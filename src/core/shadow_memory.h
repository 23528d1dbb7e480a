#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/bus.h"
#include "core/cpu.h"

// What the overlay holds: the ROM and shadow RAM cells, and whether the
// panel or the control port has switched it off.
struct TShadowMemoryState {
    std::array<uint8_t, 3072> Cells{};
    uint8_t PanelOff = 0;
    uint8_t PortOff = 0;

    bool operator==(const TShadowMemoryState&) const = default;
};

// The 2 KB monitor ROM and 1 KB of shadow RAM that overlay 0000h-0BFFh.
class CShadowMemory : public TShadowMemoryState {
public:
    using TState = TShadowMemoryState;
    static constexpr int RomSize = 2048;
    static constexpr uint16_t End = 0x0C00;

    // Cells start all 0: a zero ROM until an image is loaded.
    CShadowMemory(BusRecord& bus, const CCPU& cpu);
    CShadowMemory(const CShadowMemory&) = delete;
    CShadowMemory& operator=(const CShadowMemory&) = delete;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    // A ROM image: up to 2048 bytes replace what they cover, the rest of the
    // ROM and the shadow RAM keep theirs; the overlay is switched on again.
    void LoadRomBytes(std::span<const uint8_t> image);
    // The same with an all-zero image.
    void ZeroRom();

    void BusCycle() { BusCycle(Bus, CPU); }
    [[gnu::always_inline]] inline void BusCycle(BusRecord& Bus, const CCPU& CPU);
    uint8_t Peek(uint16_t address) const { return address < End ? Cells[address] : 0xFF; }

private:
    BusRecord& Bus;
    const CCPU& CPU;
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
