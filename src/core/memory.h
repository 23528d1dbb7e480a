#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/bus.h"
#include "core/file_io.h"
#include "core/hooks.h"

// 64 KB of main memory with the built-in test program at 1000h.
class CMemory {
public:
    static constexpr uint16_t TestProgramAddress = 0x1000;
    static constexpr int TestProgramSize = 0x10BA - 0x1000;   // 186 bytes
    std::array<uint8_t, 65536> Ram{};

    CMemory(BusRecord& bus, CMachineHooks& hooks);
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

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
    // A dump file: up to 65536 bytes from address 0, then the test program.
    // A failed load, or an empty file, leaves memory untouched; a failed save
    // leaves the old file whole.
    TImageLoad LoadDump(const std::string& path);
    TFileStatus SaveDump(const std::string& path) const;
    // The load from bytes in hand: the first 64 KB replace what they cover, then the test program.
    void LoadDumpBytes(std::span<const uint8_t> image);

    static const std::array<uint8_t, TestProgramSize>& TestProgram();

private:
    BusRecord& Bus;
    CMachineHooks& Hooks;
};
