/*
 * Wires the units into one machine, saves and restores their state, and drives them in batches of
 * bus cycles. RunCycles is the outer call: it asks RunBatch for cycles, which plays recorded
 * inputs at their cycles while some are pending and otherwise runs straight through. The resets at
 * the end put units back in a fixed order and then announce the new state.
 */
#include "machine/machine.h"

#include "machine/peek.h"

// Members are built in the order machine.h declares them, so ShadowMemory receives a reference to
// a CPU not yet built.
CMachine::CMachine(const std::string& romPath)
    : ShadowMemory(Bus, CPU),
      RomFile(ShadowMemory, romPath),
      Memory(Bus),
      IntController(Bus, CPU, Timer),
      Ports(Bus, {CPU, ShadowMemory, Timer, IntController, Terminal, Keyboard, Message}),
      CPU(Bus, Message),
      Keyboard(Terminal),
      KeyComposer(Keyboard, Terminal),
      Panel(Bus, {CPU, ShadowMemory, IntController, Timer, Keyboard, Message})
{
    Terminal.AttachKeyboardMode(Keyboard.ModeKR);
    Keyboard.Events.WasReset.Add([this] { KeyComposer.Reset(); });
    // This hook and the lambda above keep the machine's address, so it must stay where it was
    // built.
    Debug.SetPeek([](const void* m, uint16_t a) { return PeekAsProcessor(*static_cast<const CMachine*>(m), a); }, this);
}

TMachineState CMachine::Save() const
{
    // The values are positional and must follow the order of TMachineState.
    return {Bus,
            CPU.SaveState(),
            Memory.SaveState(),
            ShadowMemory.SaveState(),
            Timer.SaveState(),
            IntController.SaveState(),
            Terminal.SaveState(),
            Keyboard.SaveState(),
            KeyComposer.SaveState(),
            Panel.SaveState(),
            Run.SaveState()};
}

void CMachine::Load(const TMachineState& s)
{
    Bus = s.Bus;
    CPU.LoadState(s.CPU);
    Memory.LoadState(s.Memory);
    ShadowMemory.LoadState(s.ShadowMemory);
    Timer.LoadState(s.Timer);
    IntController.LoadState(s.IntController);
    Terminal.LoadState(s.Terminal);
    Keyboard.LoadState(s.Keyboard);
    KeyComposer.LoadState(s.KeyComposer);
    Panel.LoadState(s.Panel);   // its lamps from the processor and the bus loaded
    Run.LoadState(s.Run);
    StateLoaded();
}

uint64_t CMachine::RunBatch(int n)
{
    Debug.StopPending = false;
    // Must precede the casts: -1 as uint64_t would be an almost endless run.
    if (n <= 0) return 0;
    if (FuturePending()) [[unlikely]] return RunBatchThroughFuture(uint64_t(n));
    return RunAskingAtBoundaries(uint64_t(n), [] { return false; });
}

// The recorded inputs come in at their cycles, as they came when recorded.
uint64_t CMachine::RunBatchThroughFuture(uint64_t n)
{
    uint64_t done = 0;
    while (done < n && !Debug.StopPending) {
        while (FuturePending() && Future[FutureNext].Cycle <= Debug.Cycles()) Apply(Future[FutureNext++]);
        if (!FuturePending()) {
            Future.clear();
            FutureNext = 0;
            return done + RunAskingAtBoundaries(n - done, [] { return false; });
        }
        // At least 1, since inputs already due were applied above. At cycle 100, with the next
        // input at 130 and 50 cycles left, this run is limited to 30.
        const uint64_t ahead = Future[FutureNext].Cycle - Debug.Cycles();
        const uint64_t ran = RunAskingAtBoundaries(std::min(ahead, n - done), [] { return false; });
        done += ran;
        // Both limits were above zero, so no progress means the debugger stopped before the first
        // cycle; going on could loop forever.
        if (ran == 0) break;
    }
    while (FuturePending() && Future[FutureNext].Cycle <= Debug.Cycles()) Apply(Future[FutureNext++]);
    return done;
}

void CMachine::PanelRefresh()
{
    Panel.UpdateLamps();
    CPU.Events.StateChanged();
    // While this is set Quiet() is false, so clearing it lets quiet runs resume.
    Panel.RefreshRequested = false;
}

void CMachine::RunCycles(bool slowSpeed)
{
    // Guards against re-entry: a call made from within the batch or by a CyclesRun listener
    // returns at once.
    if (!Run.LoopFree) return;
    Run.LoopFree = false;
    if (Run.Running || Run.StepRequest) RunBatch(Run.CyclesPerCall(slowSpeed));
    if (Debug.StopPending) Run.Running = false;   // stopped as by "Приостановить работу"; the window reads the reason
    Run.StepRequest = false;
    CyclesRun();
    Run.LoopFree = true;
}

// Leaves memory, ROM and screen alone; typed keys go only if ClearOnReset is set.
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

void CMachine::RestartUnits() { Restart(); }

// Takes the image already read, so no file is touched here.
void CMachine::RestartUnits(const CRomFile::TRomRead& rom)
{
    Debug.CancelStep();
    Symbols.Clear();
    Terminal.ResetScreen();
    Panel.InitialState();
    Keyboard.ResetKeyboard();
    Memory.Clear();
    RomFile.PutRom(rom);
    CPU.Reset();
    Timer.Reset();
    CPU.Events.StateChanged();
    Panel.UpdateLamps();
}
