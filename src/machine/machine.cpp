#include "machine/machine.h"

#include "machine/peek.h"

CMachine::CMachine(const std::string& romPath)
    : ShadowMemory(Bus, CPU),
      RomFile(ShadowMemory, romPath),
      Memory(Bus, Hooks),
      IntController(Bus, CPU, Timer),
      Ports(Bus, {CPU, ShadowMemory, Timer, IntController, Terminal, Keyboard, Message}),
      CPU(Bus, Message, Hooks),
      Terminal(Hooks),
      Keyboard(Terminal, Hooks),
      Panel(Bus, {CPU, ShadowMemory, IntController, Timer, Keyboard, Message, Hooks})
{
    Terminal.AttachKeyboardMode(Keyboard.ModeKR);
    Debug.SetPeek([](const void* m, uint16_t a) { return PeekAsProcessor(*static_cast<const CMachine*>(m), a); }, this);
}

const std::array<CMachine::TCycleFn, 256 * 6> CMachine::QuietStepCycles =
    MakeStepCycles(std::make_index_sequence<256 * 6>{});

uint64_t CMachine::RunBusCycles(int n)
{
    Debug.StopPending = false;
    return n > 0 ? RunToBoundaries(uint64_t(n), [] { return false; }) : 0;
}

void CMachine::PanelRefresh()
{
    Panel.UpdateLamps();
    CMachineHooks::Call(Hooks.ProcessorStateChanged);
    Panel.RefreshRequested = false;
}

void CMachine::RunCycles(bool slowSpeed)
{
    if (!Run.LoopFree) return;
    Run.LoopFree = false;
    if (Run.Running || Run.StepRequest) RunBusCycles(Run.CyclesPerCall(slowSpeed));
    if (Debug.StopPending) Run.Running = false;   // stopped as by "Приостановить работу"; the window reads the reason
    Run.StepRequest = false;
    CMachineHooks::Call(Hooks.CyclesRun);
    Run.LoopFree = true;
}

void CMachine::ProcessorReset()
{
    Debug.CancelStep();
    CPU.Reset();
    IntController.Reset();
    Timer.Reset();
    if (Keyboard.ClearOnReset) Keyboard.ClearKeyBuffer();
    CMachineHooks::Call(Hooks.ProcessorStateChanged);
    Panel.UpdateLamps();
}

void CMachine::RestartUnits()
{
    Debug.CancelStep();
    Terminal.ResetScreen();
    Panel.InitialState();
    Keyboard.ResetKeyboard();
    Memory.Clear();
    RomFile.LoadRom();
    CPU.Reset();
    Timer.Reset();
    CMachineHooks::Call(Hooks.ProcessorStateChanged);
    Panel.UpdateLamps();
}
