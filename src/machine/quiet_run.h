#pragma once
// The machine's quiet engine: the bus cycle without the stages that cannot
// act, and whole instructions run inline between instruction boundaries.
// CMachine drives it from RunAskingEachCycle and RunAskingAtBoundaries (see the stop
// contract, TStopContract in machine.h).
#include <array>
#include <cstdint>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/microprogram.h"
#include "core/shadow_memory.h"

// An opcode that a quiet run may take as one whole instruction: one that
// moves no I/O byte, does not wait in a halt and is no unknown code.
constexpr bool RunsWhole(uint8_t op)
{
    for (const MicroStep& s : Microprogram[op])
        if (s.Cycle == TBusCycle::IoRead || s.Cycle == TBusCycle::IoWrite || s.Type == step::Hlt ||
            s.Type == step::NoInstruction)
            return false;
    return true;
}

// The registers a stop condition may read that opcode op can change.
namespace seen {
enum : uint32_t { A = 1, F = 2, B = 4, C = 8, D = 16, E = 32, H = 64, L = 128, W = 256, Z = 512, PC = 1024, SP = 2048, IFF = 4096 };
constexpr uint32_t Register(uint8_t c)
{
    switch (c) {
    case code::A: return A; case code::F: return F; case code::B: return B; case code::C: return C;
    case code::D: return D; case code::E: return E; case code::H: return H; case code::L: return L;
    case code::W: return W; case code::Z: return Z;
    case code::SPH: case code::SPL: return SP;
    case code::PCH: case code::PCL: return PC;
    default: return 0;
    }
}
constexpr uint32_t ChangedBy(uint8_t op)
{
    uint32_t m = PC;                                  // the fetch
    for (const MicroStep& s : Microprogram[op]) {
        if (s.Type == step::End) break;
        if (s.Type != step::Condition && s.Type != step::Restart) m |= Register(s.Dst);
        if (StepSetsFlags(s.Type)) m |= F;
        switch (s.Type) {
        case step::Push: case step::Pop: case step::Sphl: m |= SP; break;
        case step::JumpWZ: case step::Pchl: case step::Restart: m |= PC; break;
        case step::HLFromWZ: m |= H | L; break;
        case step::Xchg: m |= H | L | D | E | W | Z; break;
        case step::Di: case step::Ei: m |= IFF; break;
        default: break;
        }
    }
    return m;
}
}  // namespace seen

// TMachine is CMachine; a parameter so that this header comes before it.
template <class TMachine>
class CQuietRun {
public:
    // One bus cycle in the quiet state; true when it made an I/O transfer.
    [[gnu::always_inline]] static bool Cycle(TMachine& m)
    {
        CCPU& c = m.CPU;
        switch (c.template BeginPhase<true>(m.Bus)) {
        case CCPU::TBegin::Fetch:
            if (!c.M1) __builtin_unreachable();
            m.template DeviceStages<true>();
            c.template EndFetch<true>(m.Bus);
            break;
        case CCPU::TBegin::Table:
            StepCycles[c.CR * 6 + c.StepIndex](m);
            break;
        case CCPU::TBegin::Idle:
            m.template DeviceStages<true>();
            c.EndCycle(m.Bus);
            break;
        }
        m.Run.CountCycles(1);
        if (m.Terminal.BusyCount > 0) --m.Terminal.BusyCount;
        return m.Bus.Space == bus::IO;
    }

    // Quiet cycles until an I/O transfer, a stop or maxCycles; true on a stop.
    // Overlay: the ROM and shadow memory answer below 0C00h (the map cannot
    // change without an I/O transfer or a window). TimerOwed: the timer counts
    // and the caller catches it up after; the run ends before an I/O cycle.
    template <bool Overlay, bool TimerOwed, class TStop>
    [[gnu::noinline]] static bool ToBoundaries(TMachine& m, uint64_t& done, uint64_t maxCycles, TStop& stop)
    {
        // Threaded dispatch: every opcode's whole instruction is inline at its
        // own label and jumps straight to the next one's, so the stop condition
        // sees what the instruction just left (as far as its contract goes) and
        // each jump is predicted on its own. An opcode that cannot run whole, a start inside an
        // instruction, or fewer cycles left than an instruction may take go
        // through the bus cycle.
#define ZORVAN_LABEL(h, l) &&whole_##h##l,
#define ZORVAN_LABELS(h)                                                                              \
        ZORVAN_LABEL(h, 0) ZORVAN_LABEL(h, 1) ZORVAN_LABEL(h, 2) ZORVAN_LABEL(h, 3) ZORVAN_LABEL(h, 4) \
        ZORVAN_LABEL(h, 5) ZORVAN_LABEL(h, 6) ZORVAN_LABEL(h, 7) ZORVAN_LABEL(h, 8) ZORVAN_LABEL(h, 9) \
        ZORVAN_LABEL(h, A) ZORVAN_LABEL(h, B) ZORVAN_LABEL(h, C) ZORVAN_LABEL(h, D) ZORVAN_LABEL(h, E) \
        ZORVAN_LABEL(h, F)
        static const void* const kWhole[256] = {
            ZORVAN_LABELS(0) ZORVAN_LABELS(1) ZORVAN_LABELS(2) ZORVAN_LABELS(3) ZORVAN_LABELS(4) ZORVAN_LABELS(5)
            ZORVAN_LABELS(6) ZORVAN_LABELS(7) ZORVAN_LABELS(8) ZORVAN_LABELS(9) ZORVAN_LABELS(A) ZORVAN_LABELS(B)
            ZORVAN_LABELS(C) ZORVAN_LABELS(D) ZORVAN_LABELS(E) ZORVAN_LABELS(F)
        };
#undef ZORVAN_LABELS
#undef ZORVAN_LABEL
        CCPU& c = m.CPU;
        TRegisters r(c);
        uint64_t n = done;
        const uint64_t wholeLimit = maxCycles >= MaxInstructionCycles ? maxCycles - MaxInstructionCycles : 0;
        // A run of whole instructions writes its bookkeeping once, when it ends:
        // what the last instruction left (end), the cycles and instructions it counted.
        TWholeEnd end = nullptr;
        TLastCycle last;
        uint16_t lastFetch = 0;             // the last whole instruction's opcode address
        uint64_t chainStart = n, chainInstructions = 0;
        const auto flush = [&]() __attribute__((always_inline)) {
            if (!end) return;
            r.StoreAll(c);
            end(m, last);
            end = nullptr;
            c.FetchAddress = lastFetch;
            c.SetFlagBytes(last.Flags);
            WholeCount(m, n - chainStart, chainInstructions);
        };
        const auto next = [&]() __attribute__((always_inline)) {
            const uint16_t pc = r.PC;
            return kWhole[Overlay && pc < CShadowMemory::End ? m.ShadowMemory.Cells[pc] : m.Memory.Ram[pc]];
        };
        for (;;) {
            if (c.StepIndex == -1 && n <= wholeLimit && maxCycles >= MaxInstructionCycles) {
                c.HALT = 0;                       // as the first cycle of the instruction leaves it
                chainStart = n;
                chainInstructions = 0;
                last.Flags = c.PackedFlagBytes();
                r.Load(c);
                goto *next();
            }
            {
                cycle:
                flush();
                if constexpr (TimerOwed) {
                    if (uint8_t(c.StepIndex) < 6 && IsIoCycle(Microprogram[c.CR][c.StepIndex].Cycle)) {
                        done = n;
                        return false;
                    }
                }
                const bool io = Cycle(m);
                ++n;
                if ((c.StepIndex == -1 || c.HALT) && stop()) { done = n; return true; }
                if (io || n >= maxCycles) { done = n; return false; }
                continue;
            }
#define ZORVAN_WHOLE(h, l)                                                       \
            whole_##h##l:                                                        \
            if constexpr (RunsWhole(0x##h##l)) {                                 \
                lastFetch = r.PC;                                                \
                n += WholeInstruction<0x##h##l, Overlay>(m, r, last, end);       \
                r.template StoreSeen<seen::ChangedBy(0x##h##l)>(c);              \
                ++chainInstructions;                                             \
                if (stop()) { flush(); done = n; return true; }                  \
                if (n <= wholeLimit) goto *next();                               \
                continue;                                                        \
            }                                                                    \
            goto cycle;
#define ZORVAN_WHOLES(h)                                                                             \
            ZORVAN_WHOLE(h, 0) ZORVAN_WHOLE(h, 1) ZORVAN_WHOLE(h, 2) ZORVAN_WHOLE(h, 3) ZORVAN_WHOLE(h, 4) \
            ZORVAN_WHOLE(h, 5) ZORVAN_WHOLE(h, 6) ZORVAN_WHOLE(h, 7) ZORVAN_WHOLE(h, 8) ZORVAN_WHOLE(h, 9) \
            ZORVAN_WHOLE(h, A) ZORVAN_WHOLE(h, B) ZORVAN_WHOLE(h, C) ZORVAN_WHOLE(h, D) ZORVAN_WHOLE(h, E) \
            ZORVAN_WHOLE(h, F)
            ZORVAN_WHOLES(0) ZORVAN_WHOLES(1) ZORVAN_WHOLES(2) ZORVAN_WHOLES(3) ZORVAN_WHOLES(4) ZORVAN_WHOLES(5)
            ZORVAN_WHOLES(6) ZORVAN_WHOLES(7) ZORVAN_WHOLES(8) ZORVAN_WHOLES(9) ZORVAN_WHOLES(A) ZORVAN_WHOLES(B)
            ZORVAN_WHOLES(C) ZORVAN_WHOLES(D) ZORVAN_WHOLES(E) ZORVAN_WHOLES(F)
#undef ZORVAN_WHOLES
#undef ZORVAN_WHOLE
        }
    }

private:
    static constexpr bool IsIoCycle(TBusCycle k) { return k == TBusCycle::IoRead || k == TBusCycle::IoWrite; }
    // A step of the microprogram as its own instance of the quiet bus cycle.
    template <uint8_t Op, int Idx> static void StepCycle(TMachine& m)
    {
        CCPU& c = m.CPU;
        if (c.INTE | c.BUSAK | c.RESET | c.M1 | c.WAIT | c.StepPulse) __builtin_unreachable();
        CCPU::BeginStep<Op, Idx>(c, m.Bus);
        m.template DeviceStages<true>();
        c.template EndStep<Op, Idx, true>(m.Bus);
    }
    using TCycleFn = void (*)(TMachine&);
    template <size_t... I> static constexpr std::array<TCycleFn, sizeof...(I)> MakeStepCycles(std::index_sequence<I...>)
    { return {{&StepCycle<uint8_t(I / 6), int(I % 6)>...}}; }
    static inline const std::array<TCycleFn, 256 * 6> StepCycles = MakeStepCycles(std::make_index_sequence<256 * 6>{});

    // The registers in locals through a run of whole instructions: loaded
    // when it starts; what the stop condition may read is written back after
    // each instruction that changes it, the rest when the run ends. Locals
    // stay in host registers: a byte stored to memory cannot alias them.
    struct TRegisters {
        uint16_t PC, SP;
        uint8_t &A, &F, &B, &C, &D, &E, &H, &L, &W, &Z, &TmpCarry, &IFF, &STACK;   // the processor's own
        explicit TRegisters(CCPU& c)
            : A(c.A), F(c.F), B(c.B), C(c.C), D(c.D), E(c.E), H(c.H), L(c.L), W(c.W), Z(c.Z),
              TmpCarry(c.TmpCarry), IFF(c.IFF), STACK(c.STACK)
        {
            Load(c);
        }
        [[gnu::always_inline]] void Load(const CCPU& c) { PC = c.PC; SP = c.SP; }
        [[gnu::always_inline]] void StoreAll(CCPU& c) const { c.PC = PC; c.SP = SP; }
        template <uint32_t Mask> [[gnu::always_inline]] void StoreSeen(CCPU& c) const
        {
            if constexpr (bool(Mask & seen::PC)) c.PC = PC;
            if constexpr (bool(Mask & seen::SP)) c.SP = SP;
        }
    };
    // A byte of PC or SP goes through a copy: the address of a local taken
    // would keep it out of the host's registers.
    static constexpr bool IsHalf(uint8_t c) { return c == code::SPH || c == code::SPL || c == code::PCH || c == code::PCL; }
    template <uint8_t Code> [[gnu::always_inline]] static uint8_t Get(const TRegisters& r)
    {
        if constexpr (Code == code::SPH) return uint8_t(r.SP >> 8);
        else if constexpr (Code == code::SPL) return uint8_t(r.SP);
        else if constexpr (Code == code::PCH) return uint8_t(r.PC >> 8);
        else if constexpr (Code == code::PCL) return uint8_t(r.PC);
        else if constexpr (Code == code::None) return 0;
        else return RegisterOf<Code>(const_cast<TRegisters&>(r));
    }
    // Step T with operand codes Dst and Src, d given (a memory cycle's byte) or the register Dst names.
    template <uint8_t T, uint8_t Dst> [[gnu::always_inline]] static void Step(TRegisters& r, uint8_t s, uint8_t& fl)
    {
        if constexpr (IsHalf(Dst)) {
            uint8_t d = Get<Dst>(r);
            ExecWithFlags<T>(r, d, s, fl);
            if constexpr (Dst == code::SPH) r.SP = uint16_t(d << 8 | (r.SP & 0xFF));
            else if constexpr (Dst == code::SPL) r.SP = uint16_t((r.SP & 0xFF00) | d);
            else if constexpr (Dst == code::PCH) r.PC = uint16_t(d << 8 | (r.PC & 0xFF));
            else r.PC = uint16_t((r.PC & 0xFF00) | d);
        } else if constexpr (Dst == code::None) {
            uint8_t d = 0;
            ExecWithFlags<T>(r, d, s, fl);
        } else {
            ExecWithFlags<T>(r, RegisterOf<Dst>(r), s, fl);
        }
    }

    // A whole instruction in the quiet state. The bus cycles inside it stay in
    // locals; what the last one leaves on the bus and in the processor is written
    // once, when the run of whole instructions ends.
    static constexpr uint64_t MaxInstructionCycles = 5;
    struct TLastCycle {
        uint16_t Address = 0xFFFF;
        uint8_t Data = 0xFF;
        bool Served = false;        // by the ROM and shadow memory
        uint8_t Buf = 0;            // DataBuf
        uint8_t Flags = 0;          // the flags, packed (see ExecWithFlags)
    };
    template <bool Overlay> [[gnu::always_inline]] static uint8_t WholeRead(TMachine& m, uint16_t a, TLastCycle& last)
    {
        last.Address = a;
        if constexpr (Overlay) {
            last.Served = a < CShadowMemory::End;
            if (last.Served) return last.Data = m.ShadowMemory.Cells[a];
        }
        return last.Data = m.Memory.Ram[a];
    }
    template <bool Overlay> [[gnu::always_inline]] static void WholeWrite(TMachine& m, uint16_t a, uint8_t v, TLastCycle& last)
    {
        last.Address = a;
        last.Data = v;
        if constexpr (Overlay) {
            last.Served = a < CShadowMemory::End;
            if (last.Served) {
                if (a >= CShadowMemory::RomSize) m.ShadowMemory.Cells[a] = v;
                return;
            }
        }
        m.Memory.Ram[a] = v;
    }
    // Writes what a whole instruction's last cycle leaves, given what it read or wrote.
    using TWholeEnd = void (*)(TMachine&, TLastCycle);
    template <uint8_t Op, bool Overlay>
    [[gnu::always_inline]] static uint64_t WholeInstruction(TMachine& m, TRegisters& r, TLastCycle& last, TWholeEnd& end)
    {
        last.Buf = WholeRead<Overlay>(m, r.PC, last);
        ++r.PC;
        return WholeSteps<Op, 0, Overlay, 1, -1, -1>(m, r, last, end);
    }
    // Step Idx of opcode Op; the cycles so far, and the last step and the last
    // step with a bus cycle (-1: the fetch).
    template <uint8_t Op, int Idx, bool Overlay, int Cycles, int LastStep, int LastCycle>
    [[gnu::always_inline]] static uint64_t WholeSteps(TMachine& m, TRegisters& r, TLastCycle& last, TWholeEnd& end)
    {
        constexpr MicroStep s = Idx < 6 ? Microprogram[Op][Idx] : MicroStep{};
        if constexpr (Idx >= 6 || s.Type == step::End) {
            return WholeEnd<Op, Overlay, Cycles, LastStep, LastCycle>(end);
        } else {
            if constexpr (s.Cycle == TBusCycle::Internal) {
                if constexpr (s.Type == step::Condition) {
                    if (!ConditionHolds(s.Dst, last.Flags)) return WholeEnd<Op, Overlay, Cycles, Idx, LastCycle>(end);
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(m, r, last, end);
                } else if constexpr (s.Type == step::Restart) {
                    r.PC = s.Dst;
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(m, r, last, end);
                } else {
                    Step<s.Type, s.Dst>(r, Get<s.Src>(r), last.Flags);
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(m, r, last, end);
                }
            } else {
                if constexpr (s.Cycle == TBusCycle::MemoryRead) {
                    last.Buf = WholeRead<Overlay>(m, AddressOf(s.Src, r), last);
                    Step<s.Type, s.Dst>(r, last.Buf, last.Flags);
                } else if constexpr (s.Cycle == TBusCycle::MemoryWrite) {
                    ExecWithFlags<s.Type>(r, last.Buf, Get<s.Src>(r), last.Flags);
                    WholeWrite<Overlay>(m, AddressOf(s.Dst, r), last.Buf, last);   // a push writes at the new SP
                } else {
                    last.Address = 0xFFFF; last.Data = 0xFF; last.Served = false;
                    Step<s.Type, s.Dst>(r, Get<s.Src>(r), last.Flags);
                }
                return WholeSteps<Op, Idx + 1, Overlay, Cycles + 1, Idx, Idx>(m, r, last, end);
            }
        }
    }
    template <uint8_t Op, bool Overlay, int Cycles, int LastStep, int LastCycle>
    [[gnu::always_inline]] static uint64_t WholeEnd(TWholeEnd& end)
    {
        end = &WholeEndState<Op, Overlay, LastStep, LastCycle>;
        return Cycles;
    }
    template <uint8_t Op, bool Overlay, int LastStep, int LastCycle>
    static void WholeEndState(TMachine& m, const TLastCycle last)
    {
        constexpr MicroStep fetch{step::Fetch, code::CR, code::AtPC, TBusCycle::MemoryRead};
        constexpr MicroStep ls = LastStep < 0 ? fetch : Microprogram[Op][LastStep < 0 ? 0 : LastStep];
        constexpr MicroStep lc = LastCycle < 0 ? fetch : Microprogram[Op][LastCycle < 0 ? 0 : LastCycle];
        constexpr bool read = lc.Cycle == TBusCycle::MemoryRead, write = lc.Cycle == TBusCycle::MemoryWrite;
        CCPU& c = m.CPU;
        BusRecord& Bus = m.Bus;
        c.StepType = ls.Type; c.StepDst = ls.Dst; c.StepSrc = ls.Src;
        c.CR = Op; c.DataBuf = last.Buf;
        c.StepIndex = -1;
        c.CycleDone = 1;
        c.HALT = 0;
        c.M1 = LastCycle < 0;
        c.STACK = lc.Type == step::Push || lc.Type == step::Pop;
        // DstRef and SrcRef are left alone: at an instruction boundary they are
        // dead (only DoStep reads them, and every path sets them before it).
        constexpr uint8_t dir = read ? bus::Read : write ? bus::Write : bus::None;
        constexpr uint8_t space = read || write ? bus::Memory : bus::None;
        c.BusDir = dir; c.BusSpace = space;
        Bus.Address = last.Address;
        Bus.Data = last.Data;
        const bool served = Overlay && last.Served;
        Bus.ReqDir = Bus.Dir = served ? bus::None : dir;
        Bus.ReqSpace = Bus.Space = served ? bus::None : space;
    }
    // The counters after whole instructions: the cycles and the instructions they ran.
    static void WholeCount(TMachine& m, uint64_t cycles, uint64_t instructions)
    {
        m.Run.CountCycles(uint32_t(cycles));
        m.CPU.Instructions += instructions;
        if (m.Terminal.BusyCount > 0)
            m.Terminal.BusyCount =
                uint64_t(m.Terminal.BusyCount) > cycles ? m.Terminal.BusyCount - int32_t(cycles) : 0;
    }
};
