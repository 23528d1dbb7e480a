#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // The registers after the last cycle noted, as they lie in the processor:
    // A, F, B, C, D, E, H, L; SP; the flag bytes. PC moves at almost every
    // cycle: a stretch is taken to change it.
    uint64_t Bytes = 0, Flags = 0;
    uint16_t Sp = 0;

    // The registers in TInputRegister's order (F as the flags pack it).
    static std::array<uint16_t, RegisterCount> RegistersOf(const CCPU& c)
    {
        return {c.A, c.B, c.C, c.D, c.E, c.H, c.L, c.PackedFlagBytes(), c.SP, c.PC};
    }
    [[gnu::always_inline]] static uint64_t Load8(const uint8_t* p)
    {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    void Open(const CCPU& cpu)
    {
        Written.reset();
        Changed = uint16_t(1 << int(TInputRegister::PC));
        FirstStart = LastStart = None;
        Bytes = Load8(&cpu.A);
        Flags = Load8(&cpu.FlagS);
        Sp = cpu.SP;
    }
    // After cycle number `cycle` (counted from 1).
    [[gnu::always_inline]] void Note(uint64_t cycle, const CCPU& cpu, const BusRecord& bus)
    {
        if (bus.Dir == bus::Write && bus.Space == bus::Memory) Written.set(bus.Address);
        if (cpu.M1) {
            if (FirstStart == None) FirstStart = cycle - 1;
            LastStart = cycle - 1;
        }
        const uint64_t bytes = Load8(&cpu.A), flags = Load8(&cpu.FlagS);
        if ((bytes ^ Bytes) | (flags ^ Flags) | uint16_t(cpu.SP ^ Sp)) [[unlikely]] NoteChange(cpu, bytes, flags);
    }
    void NoteChange(const CCPU& cpu, uint64_t bytes, uint64_t flags)
    {
        using R = TInputRegister;
        static constexpr R Order[8] = {R::A, R::F, R::B, R::C, R::D, R::E, R::H, R::L};
        const uint64_t diff = bytes ^ Bytes;
        for (int i = 0; i < 8; ++i)
            if ((diff >> (8 * i)) & 0xFF) Changed |= uint16_t(1 << int(Order[i]));
        if (flags != Flags) Changed |= uint16_t(1 << int(R::F));
        if (cpu.SP != Sp) Changed |= uint16_t(1 << int(R::SP));
        Bytes = bytes;
        Flags = flags;
        Sp = cpu.SP;
    }
};
static_assert(offsetof(TCPUState, L) - offsetof(TCPUState, A) == 7 && offsetof(TCPUState, H) - offsetof(TCPUState, A) == 6,
              "the marks read A, F, B, C, D, E, H, L as one word");
static_assert(offsetof(TCPUState, FlagCY) - offsetof(TCPUState, FlagS) == 7, "the marks read the flag bytes as one word");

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
