#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "core/bus.h"
#include "core/cpu.h"
#include "machine/input.h"

// What one stretch of recorded cycles holds, noted cycle by cycle as it is
// recorded: the addresses written, the registers changed, where instructions
// began. A search back replays only a stretch whose marks hold the answer.
struct THistoryMarks {
    static constexpr int RegisterCount = int(TInputRegister::PC) + 1;
    std::bitset<0x10000> Written;
    uint16_t Changed = 0;                 // a bit per TInputRegister
    static constexpr uint64_t None = UINT64_MAX;
    uint64_t FirstStart = None, LastStart = None;   // instruction starts: the cycle before an M1
    std::array<uint16_t, RegisterCount> Regs{};

    static std::array<uint16_t, RegisterCount> RegistersOf(const CCPU& c)
    {
        return {c.A, c.B, c.C, c.D, c.E, c.H, c.L, c.PackedFlagBytes(), c.SP, c.PC};
    }
    void Open(const CCPU& cpu)
    {
        Written.reset();
        Changed = 0;
        FirstStart = LastStart = None;
        Regs = RegistersOf(cpu);
    }
    // After cycle number `cycle` (counted from 1).
    [[gnu::always_inline]] void Note(uint64_t cycle, const CCPU& cpu, const BusRecord& bus)
    {
        if (bus.Dir == bus::Write && bus.Space == bus::Memory) Written.set(bus.Address);
        if (cpu.M1) {
            if (FirstStart == None) FirstStart = cycle - 1;
            LastStart = cycle - 1;
        }
        const std::array<uint16_t, RegisterCount> now = RegistersOf(cpu);
        for (int r = 0; r < RegisterCount; ++r) Changed |= uint16_t((now[size_t(r)] != Regs[size_t(r)]) << r);
        Regs = now;
    }
};

// The machine's side of the history: after every cycle the debugger counts
// while On, the marks of the open stretch take the cycle, and a new point is
// asked for when the cycle reaches NextPoint. Cycles up to Head are recorded
// already (a replay, a run through the recorded future) and are passed by.
struct CCycleRecorder {
    bool On = false;
    uint64_t Head = 0;
    uint64_t NextPoint = UINT64_MAX;
    THistoryMarks* Marks = nullptr;
    void (*TakePoint)(void* context) = nullptr;
    void (*Cut)(void* context) = nullptr;       // a new input in the recorded past: the future after now goes
    void* Context = nullptr;

    [[gnu::always_inline]] void AfterCycle(uint64_t cycle, const CCPU& cpu, const BusRecord& bus)
    {
        if (cycle <= Head) return;
        Head = cycle;
        Marks->Note(cycle, cpu, bus);
        if (cycle >= NextPoint) TakePoint(Context);
    }
};
