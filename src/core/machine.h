#pragma once
#include <array>
#include <string>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/hooks.h"
#include "core/int_controller.h"
#include "core/memory.h"
#include "core/ports.h"
#include "core/run_control.h"
#include "core/shadow_memory.h"
#include "core/timer.h"
#include "machine/debugger.h"
#include "panel/panel.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"

// The whole ZORVAN: the bus record and one of each unit, wired together.
// Members are built in the order the machine powers up.
class CMachine {
public:
    CMachineHooks Hooks;
    BusRecord Bus;
    CMessageLine Message{Hooks};
    CShadowMemory ShadowMemory;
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
        ++Run.CycleCount;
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
        ++Run.CycleCount;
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
    using TCycleFn = void (*)(CMachine&);
    template <size_t... I> static constexpr std::array<TCycleFn, sizeof...(I)> MakeStepCycles(std::index_sequence<I...>)
    { return {{&StepCycle<uint8_t(I / 6), int(I % 6)>...}}; }
    static const std::array<TCycleFn, 256 * 6> QuietStepCycles;
};
