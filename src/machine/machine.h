#pragma once
#include <array>
#include <string>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/hooks.h"
#include "core/int_controller.h"
#include "core/memory.h"
#include "machine/ports.h"
#include "machine/run_control.h"
#include "core/shadow_memory.h"
#include "core/timer.h"
#include "machine/debugger.h"
#include "machine/image_files.h"
#include "devices/panel.h"
#include "devices/keyboard.h"
#include "devices/terminal.h"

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

// The whole ZORVAN: the bus record and one of each unit, wired together.
// Members are built in the order the machine powers up.
class CMachine {
public:
    CMachineHooks Hooks;
    BusRecord Bus;
    CMessageLine Message{Hooks};
    CShadowMemory ShadowMemory;
    CRomFile RomFile;
    CMemory Memory;
    CTimer Timer;
    CIntController IntController;
    CPorts Ports;
    CCPU CPU;
    CTerminal Terminal;
    CKeyboard Keyboard;
    CPanel Panel;
    CRunControl Run;
    CDebugger Debug;

    // romPath: the monitor image; empty gives a zero ROM.
    explicit CMachine(const std::string& romPath = {});
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // One bus cycle: the nine stages in their order, then the per-cycle bookkeeping.
    void BusCycle()
    {
        Timer.Tick();
        CPU.BeginCycle(Bus);
        DeviceStages<false>();
        CPU.EndCycle(Bus);
        Run.CountCycles(1);
        if (Terminal.BusyCount > 0) --Terminal.BusyCount;
        if (Panel.RefreshRequested) PanelRefresh();
    }

    // Quiet: no reset, bus request, wait, pulse, interrupt or forced RST, the
    // timer stopped with its output low, the panel feeding nothing, showing no
    // captured byte and not watching for an address. Then the timer tick, the
    // interrupt controller, the panel's SampleBus and the processor's checks for
    // those lines change nothing, and a bus cycle may leave them out. Only an
    // I/O transfer (or a window, between cycles) can end the quiet state.
    // An armed debugger makes every cycle a full one, watched before and after.
    bool Quiet() const
    {
        return !(CPU.RESET | CPU.BUSRQ | CPU.WAIT | CPU.StepPulse | CPU.INTE | CPU.INTRQ | CPU.BUSAK |
                 IntController.ForcedPending | Timer.Counting | Timer.Out | Panel.CommandActive |
                 Panel.ShowCapturedData | Panel.IsDown(CPanel::SBB0) | Panel.RefreshRequested | Debug.Armed);
    }

    // Runs up to maxCycles bus cycles, asking stop() after each; returns the
    // cycles run. A stop of the debugger ends it early.
    template <class TStop>
    uint64_t RunWhile(uint64_t maxCycles, TStop stop)
    {
        if (Debug.Armed) [[unlikely]] return RunDebugged(maxCycles, stop);
        uint64_t done = 0;
        while (done < maxCycles) {
            if (!Quiet()) {
                BusCycle();
                ++done;
                if (stop()) break;
                continue;
            }
            bool io;
            do {
                io = QuietCycle();
                ++done;
                if (stop()) return done;
            } while (!io && done < maxCycles);
        }
        return done;
    }
    // The same for a stop condition that only instruction boundaries can make
    // true: stop() is asked only after a cycle that completes an instruction,
    // or one in which the processor waits halted.
    // Nothing else sees the cycles inside a quiet instruction then, so an
    // instruction that moves no I/O byte runs whole, and its cycles leave the
    // state that its last bus cycle leaves.
    // What stop() may read: the registers A to L, F, SP and PC, Z, W,
    // StepIndex, HALT, IFF and the memories. The rest of the state (the bus
    // record, CR, StepType/StepDst/StepSrc, DataBuf, the flag bytes,
    // CycleDone, M1, STACK, BusDir/BusSpace, FetchAddress, Run.CycleCount, CPU.Instructions,
    // Terminal.BusyCount) may lag behind inside a run of whole instructions; it
    // is brought up to date before any other bus cycle and before the call
    // returns, so that whoever looks after the call sees the same machine as
    // after the same cycles run one by one. Keep stop() small and inline.
    template <class TStop>
    uint64_t RunToBoundaries(uint64_t maxCycles, TStop stop)
    {
        if (Debug.Armed) [[unlikely]]
            return RunDebugged(maxCycles, [&] { return (CPU.StepIndex == -1 || CPU.HALT) && stop(); });
        uint64_t done = 0;
        while (done < maxCycles) {
            if (!Quiet()) {
                BusCycle();
                ++done;
                if ((CPU.StepIndex == -1 || CPU.HALT) && stop()) break;
                continue;
            }
            const bool stopped = ShadowMemory.PanelOff | ShadowMemory.PortOff
                                     ? QuietRun<false>(done, maxCycles, stop)
                                     : QuietRun<true>(done, maxCycles, stop);
            if (stopped) break;
        }
        return done;
    }
    uint64_t RunBusCycles(int n);

    // One call of the emulation loop: a batch of bus cycles (or one, for a
    // step or in slow speed), then the refresh of the visible windows.
    void RunCycles(bool slowSpeed);

    // "Сброс микропроцессора".
    void ProcessorReset();
    // The machine's part of "Перезапуск": screen, panel, keyboard, memory, ROM, processor, timer.
    void RestartUnits();

private:
    void PanelRefresh();
    // RunWhile with the debugger armed: every cycle a full one, watched
    // before (breakpoints, steps) and after (watchpoints, trace).
    template <class TStop>
    [[gnu::noinline]] uint64_t RunDebugged(uint64_t maxCycles, TStop stop)
    {
        uint64_t done = 0;
        while (done < maxCycles && !Debug.BeforeCycle(CPU)) {
            BusCycle();
            ++done;
            if (Debug.AfterCycle(CPU, Bus) || stop()) break;
        }
        return done;
    }

    // Stages 3 to 8: the devices between the processor's two phases.
    template <bool Quiet> [[gnu::always_inline]] void DeviceStages()
    {
        if constexpr (!Quiet) IntController.BusCycle(Bus, CPU, Timer);
        ShadowMemory.BusCycle(Bus, CPU);
        Panel.DriveBus(Bus, CPU);
        Memory.BusCycle(Bus);
        Ports.BusCycle(Bus);
        if constexpr (!Quiet) Panel.SampleBus(Bus, CPU);
    }
    // One bus cycle in the quiet state; true when it made an I/O transfer.
    [[gnu::always_inline]] bool QuietCycle()
    {
        switch (CPU.BeginPhase<true>(Bus)) {
        case CCPU::TBegin::Fetch:
            if (!CPU.M1) __builtin_unreachable();
            DeviceStages<true>();
            CPU.EndFetch<true>(Bus);
            break;
        case CCPU::TBegin::Table:
            QuietStepCycles[CPU.CR * 6 + CPU.StepIndex](*this);
            break;
        case CCPU::TBegin::Idle:
            DeviceStages<true>();
            CPU.EndCycle(Bus);
            break;
        }
        Run.CountCycles(1);
        if (Terminal.BusyCount > 0) --Terminal.BusyCount;
        return Bus.Space == bus::IO;
    }
    // A step of the microprogram as its own instance of the quiet bus cycle.
    template <uint8_t Op, int Idx> static void StepCycle(CMachine& m)
    {
        if (m.CPU.INTE | m.CPU.BUSAK | m.CPU.RESET | m.CPU.M1 | m.CPU.WAIT | m.CPU.StepPulse) __builtin_unreachable();
        CCPU::BeginStep<Op, Idx>(m.CPU, m.Bus);
        m.DeviceStages<true>();
        m.CPU.EndStep<Op, Idx, true>(m.Bus);
    }
    // Quiet cycles until an I/O transfer, a stop or maxCycles; true on a stop.
    // Overlay: the ROM and shadow memory answer below 0C00h (the map cannot
    // change without an I/O transfer or a window).
    template <bool Overlay, class TStop> [[gnu::noinline]] bool QuietRun(uint64_t& done, uint64_t maxCycles, TStop& stop)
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
            end(*this, last);
            end = nullptr;
            CPU.FetchAddress = lastFetch;
            CPU.UnpackRun(last.Flags);
            WholeCount(n - chainStart, chainInstructions);
        };
        const auto next = [&]() __attribute__((always_inline)) {
            const uint16_t pc = CPU.PC;
            return kWhole[Overlay && pc < CShadowMemory::End ? ShadowMemory.Cells[pc] : Memory.Ram[pc]];
        };
        for (;;) {
            if (CPU.StepIndex == -1 && n <= wholeLimit && maxCycles >= MaxInstructionCycles) {
                CPU.HALT = 0;                       // as the first cycle of the instruction leaves it
                chainStart = n;
                chainInstructions = 0;
                last.Flags = CPU.PackedFlagBytes();
                goto *next();
            }
            {
                cycle:
                flush();
                const bool io = QuietCycle();
                ++n;
                if ((CPU.StepIndex == -1 || CPU.HALT) && stop()) { done = n; return true; }
                if (io || n >= maxCycles) { done = n; return false; }
                continue;
            }
#define ZORVAN_WHOLE(h, l)                                                       \
            whole_##h##l:                                                        \
            if constexpr (RunsWhole(0x##h##l)) {                                 \
                lastFetch = CPU.PC;                                              \
                n += WholeInstruction<0x##h##l, Overlay>(*this, last, end);      \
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

    // A whole instruction in the quiet state. The bus cycles inside it stay in
    // locals; what the last one leaves on the bus and in the processor is written
    // once, when the run of whole instructions ends.
    static constexpr uint64_t MaxInstructionCycles = 5;
    struct TLastCycle {
        uint16_t Address = 0xFFFF;
        uint8_t Data = 0xFF;
        bool Served = false;        // by the ROM and shadow memory
        uint8_t Buf = 0;            // DataBuf
        uint8_t Flags = 0;          // the flags, packed (see CCPU::ExecInRun)
    };
    template <bool Overlay> [[gnu::always_inline]] uint8_t WholeRead(uint16_t a, TLastCycle& last)
    {
        last.Address = a;
        if constexpr (Overlay) {
            last.Served = a < CShadowMemory::End;
            if (last.Served) return last.Data = ShadowMemory.Cells[a];
        }
        return last.Data = Memory.Ram[a];
    }
    template <bool Overlay> [[gnu::always_inline]] void WholeWrite(uint16_t a, uint8_t v, TLastCycle& last)
    {
        last.Address = a;
        last.Data = v;
        if constexpr (Overlay) {
            last.Served = a < CShadowMemory::End;
            if (last.Served) {
                if (a >= CShadowMemory::RomSize) ShadowMemory.Cells[a] = v;
                return;
            }
        }
        Memory.Ram[a] = v;
    }
    // Writes what a whole instruction's last cycle leaves, given what it read or wrote.
    using TWholeEnd = void (*)(CMachine&, TLastCycle);
    template <uint8_t Op, bool Overlay> [[gnu::always_inline]] static uint64_t WholeInstruction(CMachine& m, TLastCycle& last, TWholeEnd& end)
    {
        CCPU& c = m.CPU;
        last.Buf = m.WholeRead<Overlay>(c.PC, last);
        ++c.PC;
        return m.WholeSteps<Op, 0, Overlay, 1, -1, -1>(last, end);
    }
    // Step Idx of opcode Op; the cycles so far, and the last step and the last
    // step with a bus cycle (-1: the fetch).
    template <uint8_t Op, int Idx, bool Overlay, int Cycles, int LastStep, int LastCycle>
    [[gnu::always_inline]] uint64_t WholeSteps(TLastCycle& last, TWholeEnd& end)
    {
        constexpr MicroStep s = Idx < 6 ? Microprogram[Op][Idx] : MicroStep{};
        if constexpr (Idx >= 6 || s.Type == step::End) {
            return WholeEnd<Op, Overlay, Cycles, LastStep, LastCycle>(end);
        } else {
            CCPU& c = CPU;
            if constexpr (s.Cycle == TBusCycle::Internal) {
                if constexpr (s.Type == step::Condition) {
                    if (!CCPU::TestConditionInRun(s.Dst, last.Flags)) return WholeEnd<Op, Overlay, Cycles, Idx, LastCycle>(end);
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(last, end);
                } else if constexpr (s.Type == step::Restart) {
                    c.PC = s.Dst;
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(last, end);
                } else {
                    c.ExecInRun<s.Type>(c.Operand<s.Dst>(Bus), c.Operand<s.Src>(Bus), last.Flags, Bus);
                    return WholeSteps<Op, Idx + 1, Overlay, Cycles, Idx, LastCycle>(last, end);
                }
            } else {
                if constexpr (s.Cycle == TBusCycle::MemoryRead) {
                    last.Buf = WholeRead<Overlay>(c.CycleAddress(s.Src), last);
                    c.ExecInRun<s.Type>(c.Operand<s.Dst>(Bus), last.Buf, last.Flags, Bus);
                } else if constexpr (s.Cycle == TBusCycle::MemoryWrite) {
                    c.ExecInRun<s.Type>(last.Buf, c.Operand<s.Src>(Bus), last.Flags, Bus);
                    WholeWrite<Overlay>(c.CycleAddress(s.Dst), last.Buf, last);   // a push writes at the new SP
                } else {
                    last.Address = 0xFFFF; last.Data = 0xFF; last.Served = false;
                    c.ExecInRun<s.Type>(c.Operand<s.Dst>(Bus), c.Operand<s.Src>(Bus), last.Flags, Bus);
                }
                return WholeSteps<Op, Idx + 1, Overlay, Cycles + 1, Idx, Idx>(last, end);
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
    static void WholeEndState(CMachine& m, const TLastCycle last)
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
    void WholeCount(uint64_t cycles, uint64_t instructions)
    {
        Run.CountCycles(uint32_t(cycles));
        CPU.Instructions += instructions;
        if (Terminal.BusyCount > 0)
            Terminal.BusyCount = uint64_t(Terminal.BusyCount) > cycles ? Terminal.BusyCount - int32_t(cycles) : 0;
    }
    using TCycleFn = void (*)(CMachine&);
    template <size_t... I> static constexpr std::array<TCycleFn, sizeof...(I)> MakeStepCycles(std::index_sequence<I...>)
    { return {{&StepCycle<uint8_t(I / 6), int(I % 6)>...}}; }
    static const std::array<TCycleFn, 256 * 6> QuietStepCycles;
};
