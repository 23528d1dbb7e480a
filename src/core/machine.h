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

    // romPath: the monitor image; empty gives a zero ROM.
    explicit CMachine(const std::string& romPath = {});
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // One bus cycle: the nine stages in their order, then the per-cycle bookkeeping.
    // A cycle that starts a step of the microprogram runs as that step's own
    // instance of the nine stages (StepCycle), so the compiler sees what the
    // step puts on the bus.
    void BusCycle()
    {
        Timer.Tick();
        switch (CPU.BeginPhase(Bus)) {
        case CCPU::TBegin::Fetch:
            if (CPU.INTE || CPU.BUSAK || CPU.RESET || !CPU.M1) __builtin_unreachable();
            DeviceStages();
            CPU.EndFetch(Bus);
            break;
        case CCPU::TBegin::Table:
            StepCycles[CPU.CR * 6 + CPU.StepIndex](*this);
            break;
        case CCPU::TBegin::Idle:
            DeviceStages();
            CPU.EndCycle(Bus);
            break;
        }
        ++Run.CycleCount;
        if (Terminal.BusyCount > 0) --Terminal.BusyCount;
        if (Panel.RefreshRequested) PanelRefresh();
    }
    void RunBusCycles(int n);

    // One call of the emulation loop: a batch of bus cycles (or one, for a
    // step or in slow speed), then the refresh of the visible windows.
    void RunCycles(bool slowSpeed);

    // "Сброс микропроцессора".
    void ProcessorReset();
    // The machine's part of "Перезапуск": screen, panel, keyboard, memory, ROM, processor, timer.
    void RestartUnits();

private:
    void PanelRefresh();

    // Stages 3 to 8: the devices between the processor's two phases.
    [[gnu::always_inline]] void DeviceStages()
    {
        IntController.BusCycle(Bus, CPU, Timer);
        ShadowMemory.BusCycle(Bus, CPU);
        Panel.DriveBus(Bus, CPU);
        Memory.BusCycle(Bus);
        Ports.BusCycle(Bus);
        Panel.SampleBus(Bus, CPU);
    }
    template <uint8_t Op, int Idx> static void StepCycle(CMachine& m)
    {
        // What BeginPhase has made sure of when it hands a step over.
        if (m.CPU.INTE || m.CPU.BUSAK || m.CPU.RESET || m.CPU.M1) __builtin_unreachable();
        CCPU::BeginStep<Op, Idx>(m.CPU, m.Bus);
        m.DeviceStages();
        m.CPU.EndStep<Op, Idx>(m.Bus);
    }
    using TCycleFn = void (*)(CMachine&);
    template <size_t... I> static constexpr std::array<TCycleFn, sizeof...(I)> MakeStepCycles(std::index_sequence<I...>)
    { return {{&StepCycle<uint8_t(I / 6), int(I % 6)>...}}; }
    static const std::array<TCycleFn, 256 * 6> StepCycles;
};
