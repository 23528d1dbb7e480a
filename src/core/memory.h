#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/bus.h"
#include "core/event.h"

// What main memory holds: all of it.
struct TMemoryState {
    std::array<uint8_t, 65536> Ram{};

    bool operator==(const TMemoryState&) const = default;
};

// 64 KB of main memory with the built-in test program at 1000h.
class CMemory : public TMemoryState {
public:
    using TState = TMemoryState;
    static constexpr uint16_t TestProgramAddress = 0x1000;
    static constexpr int TestProgramSize = 0x10BA - 0x1000;   // 186 bytes

    CEvent<> Cleared;   // main memory was cleared

    explicit CMemory(BusRecord& bus);
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    void BusCycle() { BusCycle(Bus); }
    [[gnu::always_inline]] void BusCycle(BusRecord& Bus)
    {
        if (Bus.Space != bus::Memory) return;
        if (Bus.Dir == bus::Read) Bus.Data = Ram[Bus.Address];
        else if (Bus.Dir == bus::Write) Ram[Bus.Address] = Bus.Data;
    }
    uint8_t Peek(uint16_t address) const { return Ram[address]; }
    void Clear();
    void InstallTestProgram();
    // A dump image: the first 64 KB replace what they cover, then the test program.
    void LoadDumpBytes(std::span<const uint8_t> image);
    // The image a dump saves: all of Ram from address 0.
    std::span<const uint8_t> DumpBytes() const { return Ram; }

    static const std::array<uint8_t, TestProgramSize>& TestProgram();

private:
    BusRecord& Bus;
};
