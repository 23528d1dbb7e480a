#pragma once
// Small helpers shared by the processor's tests: a processor on a bus with a
// memory and the core's other units, programs in memory, and what the devices
// see on the bus. The helpers take this rig or a whole machine alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/message_line.h"
#include "core/int_controller.h"
#include "core/memory.h"
#include "core/shadow_memory.h"
#include "core/timer.h"

class CMachine;

namespace zt {

// Test programs sit above the ROM overlay (0000h-0BFFh).
constexpr uint16_t kOrg = 0x1000;

template <class TM> void Load(TM& m, uint16_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes) m.Memory.Ram[at++] = b;
}

// Loads a program at kOrg, over the built-in test program (zeroed, so what
// follows the program reads as NOPs), and points PC at it.
template <class TM> void LoadProgram(TM& m, std::initializer_list<uint8_t> bytes)
{
    std::fill_n(m.Memory.Ram.begin() + kOrg, CMemory::TestProgramSize, 0);
    Load(m, kOrg, bytes);
    m.CPU.PC = kOrg;
}

inline void SetFlags(CCPU& c, uint8_t f)
{
    c.F = f;
    c.UnpackFlags();
}

inline void SetPair(uint8_t& hi, uint8_t& lo, uint16_t v)
{
    hi = uint8_t(v >> 8);
    lo = uint8_t(v);
}

// What the devices see in one bus cycle, taken after the ports' stage.
struct Cycle {
    uint8_t Dir = bus::None;
    uint8_t Space = bus::None;
    uint8_t M1 = 0;
    uint8_t Stack = 0;
    uint16_t Address = 0xFFFF;
    uint8_t Data = 0xFF;
    bool operator==(const Cycle&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cycle& c)
{
    auto hex = [&](unsigned v, int w) {
        static const char* d = "0123456789ABCDEF";
        for (int i = w - 1; i >= 0; --i) os << d[(v >> (4 * i)) & 0xF];
    };
    const char* kind = c.Dir == bus::Read ? "RD" : c.Dir == bus::Write ? "WR" : "--";
    const char* space = c.Space == bus::Memory ? "MEM" : c.Space == bus::IO ? "IO" : "--";
    os << "{" << kind << " " << space << (c.M1 ? " M1" : "") << (c.Stack ? " STACK" : "") << " A=";
    hex(c.Address, 4);
    os << " D=";
    hex(c.Data, 2);
    return os << "}";
}

inline Cycle Fetch(uint16_t a, uint8_t d) { return {bus::Read, bus::Memory, 1, 0, a, d}; }
inline Cycle Rd(uint16_t a, uint8_t d) { return {bus::Read, bus::Memory, 0, 0, a, d}; }
inline Cycle Wr(uint16_t a, uint8_t d) { return {bus::Write, bus::Memory, 0, 0, a, d}; }
inline Cycle PushWr(uint16_t a, uint8_t d) { return {bus::Write, bus::Memory, 0, 1, a, d}; }
// A pop raises STACK only when its step completes, after the devices.
inline Cycle PopRd(uint16_t a, uint8_t d) { return Rd(a, d); }
inline Cycle InRd(uint8_t p, uint8_t d) { return {bus::Read, bus::IO, 0, 0, uint16_t(p * 0x0101), d}; }
inline Cycle OutWr(uint8_t p, uint8_t d) { return {bus::Write, bus::IO, 0, 0, uint16_t(p * 0x0101), d}; }
inline Cycle Idle(uint8_t data = 0xFF) { return {bus::None, bus::None, 0, 0, 0xFFFF, data}; }

// The processor with the core's units around it, no ports, panel or
// terminal: the ROM and shadow memory over main memory, the timer and the
// interrupt controller. An I/O read finds the bus as the processor left it.
struct CpuRig {
    BusRecord Bus;
    CMessageLine Message;
    CShadowMemory ShadowMemory{Bus, CPU};
    CMemory Memory{Bus};
    CTimer Timer;
    CIntController IntController{Bus, CPU, Timer};
    CCPU CPU{Bus, Message};
    uint64_t CycleCount = 0;

    CpuRig() = default;
    CpuRig(const CpuRig&) = delete;
    CpuRig& operator=(const CpuRig&) = delete;

    // One bus cycle: the core's stages in the machine's order; with no panel
    // the request goes to main memory as it left the shadow memory.
    void BusCycle()
    {
        Timer.Tick();
        CPU.BeginCycle();
        IntController.BusCycle();
        ShadowMemory.BusCycle();
        Bus.Dir = Bus.ReqDir;
        Bus.Space = Bus.ReqSpace;
        Memory.BusCycle();
        CPU.EndCycle();
        ++CycleCount;
    }
    uint64_t RunBatch(int n)
    {
        for (int i = 0; i < n; ++i) BusCycle();
        return n > 0 ? uint64_t(n) : 0;
    }
};

template <class TM> Cycle Seen(const TM& m)
{
    return {m.CPU.BusDir, m.CPU.BusSpace, m.CPU.M1, m.CPU.STACK, m.Bus.Address, m.Bus.Data};
}

// One bus cycle of the rig; returns what the devices saw.
inline Cycle StagedCycle(CpuRig& m)
{
    m.BusCycle();
    return Seen(m);
}
// The same for a whole machine, its nine stages one by one (machine_fixture.h).
inline Cycle StagedCycle(CMachine& m);

// Bus cycles (of the machine's own loop, its quiet path where it may take
// it) until the instruction in progress ends (StepIndex back at -1).
// Returns the number of cycles, or -1 past the limit.
template <class TM> int RunInstruction(TM& m, int limit = 16)
{
    for (int n = 1; n <= limit; ++n) {
        m.RunBatch(1);
        if (m.CPU.StepIndex == -1) return n;
    }
    return -1;
}

// The tail of an accepted interrupt, with SP at 2000h. The acknowledge
// cycle: the opcode on the data bus becomes the instruction, the enables
// drop and PC stays at the return address.
template <class TM> void ExpectAcknowledge(TM& m, uint8_t rst, uint16_t ret)
{
    m.RunBatch(1);
    EXPECT_EQ(m.CPU.CR, rst);
    EXPECT_EQ(m.CPU.M1, 1);
    EXPECT_EQ(m.CPU.StepIndex, 0);
    EXPECT_EQ(m.CPU.INTE, 0);
    EXPECT_EQ(m.CPU.IFF, 0);
    EXPECT_EQ(m.CPU.PC, ret);
}

// Then the restart's two cycles push the return address and jump to its vector.
template <class TM> void ExpectRestartPushes(TM& m, uint8_t rst, uint16_t ret)
{
    EXPECT_EQ(RunInstruction(m), 2);
    EXPECT_EQ(m.CPU.PC, rst & 0x38);
    EXPECT_EQ(m.CPU.SP, 0x1FFE);
    EXPECT_EQ(m.Memory.Ram[0x1FFF], ret >> 8);
    EXPECT_EQ(m.Memory.Ram[0x1FFE], ret & 0xFF);
}

// The same, stage by stage, recording every cycle.
template <class TM> std::vector<Cycle> RecordInstruction(TM& m, int limit = 16)
{
    std::vector<Cycle> seen;
    for (int n = 0; n < limit; ++n) {
        seen.push_back(StagedCycle(m));
        if (m.CPU.StepIndex == -1) break;
    }
    return seen;
}

// The processor's state as the windows see it between bus cycles.
struct CpuState {
    uint8_t A, F, B, C, D, E, H, L;
    uint16_t PC, SP;
    uint8_t FlagS, FlagZ, FlagAC, FlagP, FlagCY;
    uint8_t CR, Z, W, TmpCarry;
    int8_t StepIndex;
    uint8_t BusDir, BusSpace, M1, STACK, HALT, IFF, INTE, BUSAK, INTRQ, CycleDone;
    uint16_t Address;
    uint8_t Data;
    bool operator==(const CpuState&) const = default;
};

template <class TM> CpuState StateOf(const TM& m)
{
    const CCPU& c = m.CPU;
    return {c.A, c.F, c.B, c.C, c.D, c.E, c.H, c.L, c.PC, c.SP,
            c.FlagS, c.FlagZ, c.FlagAC, c.FlagP, c.FlagCY,
            c.CR, c.Z, c.W, c.TmpCarry, c.StepIndex,
            c.BusDir, c.BusSpace, c.M1, c.STACK, c.HALT, c.IFF, c.INTE, c.BUSAK, c.INTRQ, c.CycleDone,
            m.Bus.Address, m.Bus.Data};
}

inline std::ostream& operator<<(std::ostream& os, const CpuState& s)
{
    return os << "PC=" << s.PC << " SP=" << s.SP << " A=" << int(s.A) << " F=" << int(s.F)
              << " BC=" << (s.B << 8 | s.C) << " DE=" << (s.D << 8 | s.E) << " HL=" << (s.H << 8 | s.L)
              << " CR=" << int(s.CR) << " WZ=" << (s.W << 8 | s.Z) << " step=" << int(s.StepIndex)
              << " dir=" << int(s.BusDir) << " space=" << int(s.BusSpace) << " M1=" << int(s.M1)
              << " STACK=" << int(s.STACK) << " HALT=" << int(s.HALT) << " IFF=" << int(s.IFF)
              << " INTE=" << int(s.INTE) << " done=" << int(s.CycleDone)
              << " addr=" << s.Address << " data=" << int(s.Data);
}

// Bus cycles per instruction, by instruction group; condTrue is the outcome
// of the condition for Rcc, Jcc and Ccc. HLT has no fixed count (0).
inline int ExpectedCycles(uint8_t op, bool condTrue)
{
    const int r1 = (op >> 3) & 7, r2 = op & 7;
    if (op == 0x76) return 0;
    if (op >= 0x40 && op < 0x80) return (r1 == 6 || r2 == 6) ? 2 : 1;      // MOV
    if (op >= 0x80 && op < 0xC0) return r2 == 6 ? 2 : 1;                    // ALU r / M
    if (op < 0x40) {
        switch (op & 0x0F) {
        case 0x1: return 3;     // LXI
        case 0x3: return 1;     // INX
        case 0xB: return 1;     // DCX
        case 0x9: return 3;     // DAD
        default: break;
        }
        switch (op) {
        case 0x02: case 0x12: case 0x0A: case 0x1A: return 2;   // STAX, LDAX
        case 0x22: case 0x2A: return 5;                         // SHLD, LHLD
        case 0x32: case 0x3A: return 4;                         // STA, LDA
        case 0x34: case 0x35: case 0x36: return 3;              // INR M, DCR M, MVI M
        default: break;
        }
        if (r2 == 6) return 2;  // MVI r
        return 1;               // INR r, DCR r, rotates, DAA, CMA, STC, CMC, NOP, no instruction
    }
    switch (r2) {
    case 0: return condTrue ? 3 : 1;    // Rcc
    case 2: return 3;                   // Jcc
    case 4: return condTrue ? 5 : 3;    // Ccc
    case 6: return 2;                   // ALU immediate
    case 7: return 3;                   // RST
    default: break;
    }
    switch (op) {
    case 0xC1: case 0xD1: case 0xE1: case 0xF1:     // POP
    case 0xC5: case 0xD5: case 0xE5: case 0xF5:     // PUSH
    case 0xC9: case 0xC3: case 0xD3: case 0xDB:     // RET, JMP, OUT, IN
        return 3;
    case 0xCD: case 0xE3: return 5;                 // CALL, XTHL
    default: return 1;                              // PCHL, SPHL, XCHG, DI, EI, no instruction
    }
}

// The opcodes without an instruction.
inline bool IsNoInstruction(uint8_t op)
{
    switch (op) {
    case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
    case 0xCB: case 0xD9: case 0xDD: case 0xED: case 0xFD:
        return true;
    default:
        return false;
    }
}

// Whether the condition of Rcc, Jcc or Ccc holds with all of S, Z, P, CY at
// the same value (flagsSet): NZ, NC, PO, P hold with them clear.
inline bool ConditionHolds(uint8_t op, bool flagsSet)
{
    const int cc = (op >> 3) & 7;
    return ((cc & 1) != 0) == flagsSet;
}

}  // namespace zt
