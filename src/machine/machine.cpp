#include "machine/machine.h"

#include "machine/peek.h"

CMachine::CMachine(const std::string& romPath)
    : ShadowMemory(Bus, CPU),
      RomFile(ShadowMemory, romPath),
      Memory(Bus),
      IntController(Bus, CPU, Timer),
      Ports(Bus, {CPU, ShadowMemory, Timer, IntController, Terminal, Keyboard, Message}),
      CPU(Bus, Message),
      Keyboard(Terminal),
      Panel(Bus, {CPU, ShadowMemory, IntController, Timer, Keyboard, Message})
{
    Terminal.AttachKeyboardMode(Keyboard.ModeKR);
    Debug.SetPeek([](const void* m, uint16_t a) { return PeekAsProcessor(*static_cast<const CMachine*>(m), a); }, this);
}

uint64_t CMachine::RunBatch(int n)
{
    Debug.StopPending = false;
    return n > 0 ? RunAskingAtBoundaries(uint64_t(n), [] { return false; }) : 0;
}

void CMachine::PanelRefresh()
{
    Panel.UpdateLamps();
    CPU.Events.StateChanged();
    Panel.RefreshRequested = false;
}

void CMachine::RunCycles(bool slowSpeed)
{
    if (!Run.LoopFree) return;
    Run.LoopFree = false;
    if (Run.Running || Run.StepRequest) RunBatch(Run.CyclesPerCall(slowSpeed));
    if (Debug.StopPending) Run.Running = false;   // stopped as by "Приостановить работу"; the window reads the reason
    Run.StepRequest = false;
    CyclesRun();
    Run.LoopFree = true;
}

void CMachine::ProcessorReset()
{
    Debug.CancelStep();
    CPU.Reset();
    IntController.Reset();
    Timer.Reset();
    if (Keyboard.ClearOnReset) Keyboard.ClearKeyBuffer();
    CPU.Events.StateChanged();
    Panel.UpdateLamps();
}

void CMachine::RestartUnits()
{
    Debug.CancelStep();
    Symbols.Clear();
    Terminal.ResetScreen();
    Panel.InitialState();
    Keyboard.ResetKeyboard();
    Memory.Clear();
    RomFile.LoadRom();
    CPU.Reset();
    Timer.Reset();
    CPU.Events.StateChanged();
    Panel.UpdateLamps();
}
