#pragma once
#include <string>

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
    void BusCycle()
    {
        Timer.Tick();
        CPU.BeginCycle(Bus);
        IntController.BusCycle(Bus, CPU, Timer);
        ShadowMemory.BusCycle(Bus, CPU);
        Panel.DriveBus(Bus, CPU);
        Memory.BusCycle(Bus);
        Ports.BusCycle(Bus);
        Panel.SampleBus(Bus, CPU);
        CPU.EndCycle(Bus);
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
};
