#pragma once
// The machine's quiet engine: the bus cycle without the stages that cannot
// act, and whole instructions run inline between instruction boundaries.
// CMachine drives it from RunAskingEachCycle and RunAskingAtBoundaries (see the stop
// contract, TStopContract in machine.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/microprogram.h"
#include "core/shadow_memory.h"
#include "machine/whole_end.h"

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
    // At an instruction boundary with room for a whole instruction, a run of
    // whole instructions (WholeRun); an opcode that cannot run whole, a start
    // inside an instruction, or fewer cycles left than an instruction may take
    // go through the bus cycle.
    template <bool Overlay, bool TimerOwed, class TStop>
    [[gnu::noinline]] static bool ToBoundaries(TMachine& m, uint64_t& done, uint64_t maxCycles, TStop& stop)
    {
        CCPU& c = m.CPU;
        uint64_t n = done;
        const uint64_t wholeLimit = maxCycles >= MaxInstructionCycles ? maxCycles - MaxInstructionCycles : 0;
        for (;;) {
            if (c.StepIndex == -1 && n <= wholeLimit && maxCycles >= MaxInstructionCycles &&
                WholeRun<Overlay>(m, n, wholeLimit, stop)) {
                done = n;
                return true;
            }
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
        }
    }

private:
    // Whole instructions from an instruction boundary while they can run
    // whole and n stays at most limit; n counts their cycles. True when stop()
    // asked to stop. Threaded dispatch: every opcode's whole instruction is
    // inline at its own label and jumps straight to the next one's, so the
    // stop condition sees what the instruction just left (as far as its
    // contract goes) and each jump is predicted on its own. A function of its
    // own, so that the run's locals have the host's registers to themselves.
    template <bool Overlay, class TStop>
    [[gnu::noinline]] static bool WholeRun(TMachine& m, uint64_t& n, uint64_t limit, TStop& stopAsked)
    {
        // A stop that cannot change itself is asked as a copy in locals: what
        // it holds (say, a reference to the processor) then stays in the host's
        // registers, where a byte stored to memory could not alias it.
        constexpr bool copy = std::is_trivially_copyable_v<TStop> && std::is_invocable_r_v<bool, const TStop&>;
        std::conditional_t<copy, const TStop, TStop&> stop = stopAsked;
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
        c.HALT = 0;                                 // as the first cycle of an instruction leaves it
        TRegisters r(c);
        // The run writes its bookkeeping once, when it ends: what the last
        // instruction left (end, from its opcode's address and the registers,
        // or the little that last keeps), the cycles and instructions it counted.
        TWholeEnd end = nullptr;
        TLastCycle last;
        last.Flags = c.PackedFlagBytes();
        uint16_t lastFetch = 0;                     // the last instruction's opcode address
        // Its cycles and instructions in one count (cycles from bit CountShift
        // up), and the count its cycles must stay below.
        uint64_t count = 0;
        const uint64_t countLimit = (std::min(limit - n, MaxRunCycles) + 1) << CountShift;
        const auto finish = [&]() __attribute__((always_inline)) {
            if (!end) return;
            r.StoreAll(c);
            c.FetchAddress = lastFetch;
            end(m, last);
            c.SetFlagBytes(last.Flags);
            n += count >> CountShift;
            WholeCount(m, count >> CountShift, count & (CountOne - 1));
        };
        const auto next = [&]() __attribute__((always_inline)) {
            const uint16_t pc = r.PC;
            return kWhole[Overlay && pc < CShadowMemory::End ? m.ShadowMemory.Cells[pc] : m.Memory.Ram[pc]];
        };
        goto *next();
#define ZORVAN_WHOLE(h, l)                                                       \
        whole_##h##l:                                                            \
        if constexpr (RunsWhole(0x##h##l)) {                                     \
            lastFetch = r.PC;                                                    \
            count += WholeInstruction<0x##h##l, Overlay>(m, r, last, end) * CountOne + 1; \
            r.template StoreSeen<seen::ChangedBy(0x##h##l)>(c);                  \
            if (stop()) { finish(); return true; }                               \
            if (count < countLimit) goto *next();                                \
        }                                                                        \
        goto leave;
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
    leave:
        finish();
        return false;
    }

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
    // PC, SP and the registers the hot instructions use (A, H, L, W, Z) are
    // locals, TmpCarry too (only the instruction that sets it reads it);
    // STACK is dead here (the run's end sets it from the last cycle).
    struct TRegisters {
        uint16_t PC, SP;
        uint8_t STACK = 0;
        uint8_t &A, &F, &B, &C, &D, &E, &H, &L, &W, &Z, &TmpCarry, &IFF;   // the processor's own
        explicit TRegisters(CCPU& c)
            : A(c.A), F(c.F), B(c.B), C(c.C), D(c.D), E(c.E), H(c.H), L(c.L), W(c.W), Z(c.Z),
              TmpCarry(c.TmpCarry), IFF(c.IFF)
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
    // A run of whole instructions counts its instructions below bit CountShift
    // and its cycles above; it ends before the instructions could carry.
    static constexpr int CountShift = 27;
    static constexpr uint64_t CountOne = uint64_t(1) << CountShift;
    static constexpr uint64_t MaxRunCycles = CountOne - 1 - MaxInstructionCycles;
    struct TLastCycle {
        uint16_t Address = 0xFFFF;  // of the last cycle, where its end cannot find it again
        uint8_t Buf = 0;            // DataBuf, likewise
        uint8_t Flags = 0;          // the flags, packed (see ExecWithFlags)
    };
    template <bool Overlay> [[gnu::always_inline]] static uint8_t WholeRead(const TMachine& m, uint16_t a)
    {
        if constexpr (Overlay)
            if (a < CShadowMemory::End) return m.ShadowMemory.Cells[a];
        return m.Memory.Ram[a];
    }
    template <bool Overlay> [[gnu::always_inline]] static void WholeWrite(TMachine& m, uint16_t a, uint8_t v)
    {
        if constexpr (Overlay) {
            if (a < CShadowMemory::End) {
                if (a >= CShadowMemory::RomSize) m.ShadowMemory.Cells[a] = v;
                return;
            }
        }
        m.Memory.Ram[a] = v;
    }
    // Writes what a whole instruction's last cycle leaves.
    using TWholeEnd = void (*)(TMachine&, TLastCycle);
    // The fetch: the dispatch has read the opcode, Op.
    template <uint8_t Op, bool Overlay>
    [[gnu::always_inline]] static uint64_t WholeInstruction(TMachine& m, TRegisters& r, TLastCycle& last, TWholeEnd& end)
    {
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
                    const uint16_t a = AddressOf(s.Src, r);
                    if constexpr (whole_end::StoresAddress(Op, Idx)) last.Address = a;
                    const uint8_t v = WholeRead<Overlay>(m, a);
                    if constexpr (whole_end::StoresByte(Op, Idx)) last.Buf = v;
                    Step<s.Type, s.Dst>(r, v, last.Flags);
                } else if constexpr (s.Cycle == TBusCycle::MemoryWrite) {
                    uint8_t v = 0;
                    ExecWithFlags<s.Type>(r, v, Get<s.Src>(r), last.Flags);
                    const uint16_t a = AddressOf(s.Dst, r);       // a push writes at the new SP
                    if constexpr (whole_end::StoresAddress(Op, Idx)) last.Address = a;
                    if constexpr (whole_end::StoresByte(Op, Idx)) last.Buf = v;
                    WholeWrite<Overlay>(m, a, v);
                } else {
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
    // The registers are written back and FetchAddress is the last
    // instruction's opcode address when this runs.
    template <uint8_t Op, bool Overlay, int LastStep, int LastCycle>
    static void WholeEndState(TMachine& m, const TLastCycle last)
    {
        constexpr MicroStep fetch{step::Fetch, code::CR, code::AtPC, TBusCycle::MemoryRead};
        constexpr MicroStep ls = LastStep < 0 ? fetch : Microprogram[Op][LastStep < 0 ? 0 : LastStep];
        constexpr MicroStep lc = LastCycle < 0 ? fetch : Microprogram[Op][LastCycle < 0 ? 0 : LastCycle];
        constexpr bool read = lc.Cycle == TBusCycle::MemoryRead, write = lc.Cycle == TBusCycle::MemoryWrite;
        CCPU& c = m.CPU;
        BusRecord& Bus = m.Bus;
        // The last cycle's address and byte, and DataBuf.
        uint16_t address = 0xFFFF;
        uint8_t data = 0xFF, buf;
        if constexpr (LastCycle < 0) {
            address = c.FetchAddress;
            data = buf = Op;
        } else if constexpr (!read && !write) {
            if constexpr (whole_end::LastTransferBefore(Op, LastCycle) < 0) buf = Op;
            else buf = last.Buf;
        } else {
            constexpr whole_end::TAddressRule rule = whole_end::AddressRule(Op, LastCycle, LastStep);
            if constexpr (!rule.Derived) address = last.Address;
            else if constexpr (rule.FromFetch) address = uint16_t(c.FetchAddress + rule.Offset);
            else address = uint16_t(AddressOf(rule.Code, c) + rule.Offset);
            if constexpr (read) buf = WholeRead<Overlay>(m, address);
            else if constexpr (whole_end::WrittenByteDerived(Op, LastCycle, LastStep)) buf = RegisterOf<lc.Src>(c);
            else buf = last.Buf;
            data = buf;
        }
        c.StepType = ls.Type; c.StepDst = ls.Dst; c.StepSrc = ls.Src;
        c.CR = Op; c.DataBuf = buf;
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
        Bus.Address = address;
        Bus.Data = data;
        const bool served = Overlay && (read || write) && address < CShadowMemory::End;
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
