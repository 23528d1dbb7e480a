#pragma once
#include <array>
#include <string>
#include <type_traits>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/event.h"
#include "core/message_line.h"
#include "core/int_controller.h"
#include "core/memory.h"
#include "machine/ports.h"
#include "machine/run_control.h"
#include "core/shadow_memory.h"
#include "core/timer.h"
#include "machine/debugger.h"
#include "machine/program_symbols.h"
#include "machine/image_files.h"
#include "machine/history_marks.h"
#include "machine/input.h"
#include "machine/machine_state.h"
#include "machine/quiet_run.h"
#include "devices/panel.h"
#include "devices/key_composer.h"
#include "devices/keyboard.h"
#include "devices/terminal.h"

// The stop condition of RunAskingAtBoundaries, asked at instruction boundaries.
// Nothing else sees the cycles inside a quiet instruction then, so an
// instruction that moves no I/O byte runs whole, and its cycles leave the
// state that its last bus cycle leaves.
// What stop() may read: the registers A to L, F, SP and PC, Z, W,
// StepIndex, HALT, IFF and the memories. The rest of the state (the bus
// record, CR, StepType/StepDst/StepSrc, DataBuf, the flag bytes,
// CycleDone, M1, STACK, BusDir/BusSpace, FetchAddress, Run.CycleCount, CPU.Instructions,
// Terminal.BusyCount, the timer's count) may lag behind inside a run of whole instructions; it
// is brought up to date before any other bus cycle and before the run
// returns, so that whoever looks after the call sees the same machine as
// after the same cycles run one by one. Inside such a run PC and SP live in
// locals: each instruction that changes them writes them back before stop()
// is asked; the last cycle's address and byte are found again from the
// registers when the run ends. A stop whose call operator is const and that
// is trivially copyable may be asked as a copy held in the run's locals (keep
// its changing state behind references). Keep stop() small and inline, its
// common path a test or two on what it reads.
template <class F>
concept BoundaryStop = std::is_invocable_r_v<bool, F&>;

// The whole ZORVAN: the bus record and one of each unit, wired together.
// Members are built in the order the machine powers up.
class CMachine {
public:
    BusRecord Bus;
    CMessageLine Message;
    CShadowMemory ShadowMemory;
    CRomFile RomFile;
    CMemory Memory;
    CTimer Timer;
    CIntController IntController;
    CPorts Ports;
    CCPU CPU;
    CTerminal Terminal;
    CKeyboard Keyboard;
    CKeyComposer KeyComposer;   // the on-screen keyboard's clicks
    CPanel Panel;
    CRunControl Run;
    CDebugger Debug;
    // The history's hook on the debugged loop, and the recorded inputs a run
    // from the past applies as it reaches their cycles.
    CCycleRecorder Recorder;
    std::vector<TInput> Future;
    size_t FutureNext = 0;
    // The names of the program last assembled into memory (cleared by a restart).
    CProgramSymbols Symbols;
    // A batch of bus cycles (one RunCycles call) ended.
    CEvent<> CyclesRun;
    // An input from outside took effect (stamped with its cycle): the history records it.
    CEvent<const TInput&> InputTaken;
    // Load put a whole state in place: whatever shows the machine or
    // follows its settings reads it anew.
    CEvent<> StateLoaded;

    // romPath: the monitor image; empty gives a zero ROM.
    explicit CMachine(const std::string& romPath = {});
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // The machine as a value, between bus cycles. Load restores every unit's
    // state (the debugger's breakpoints, watchpoints and steps are not the
    // machine's and stay), then tells StateLoaded.
    TMachineState Save() const;
    void Load(const TMachineState& s);

    // The on-screen keyboard: a click on key n, and a tick of its 100 ms repeat timer (inputs).
    void KeyClick(int n) { Input(TInput::Of(TInputKind::ScreenKeyClick, unsigned(n))); }
    void KeyRepeatTick() { Input(TInput::Of(TInputKind::ScreenKeyRepeat)); }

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
    bool Quiet() const { return QuietButForTheTimer() && !(Timer.Counting | Timer.Out); }
    // Quiet but for a timer that counts with its output still low: the tick
    // is then the only work of a bus cycle until the count runs out, so a run
    // may leave the timer out for TicksBeforeRunOut() cycles and catch it up
    // after, as long as no I/O cycle (which may read or load it) comes first.
    bool QuietButForTheTimer() const
    {
        return !(CPU.RESET | CPU.BUSRQ | CPU.WAIT | CPU.StepPulse | CPU.INTE | CPU.INTRQ | CPU.BUSAK |
                 IntController.ForcedPending | Panel.CommandActive | Panel.ShowCapturedData |
                 Panel.IsDown(CPanel::StopAtAddressSwitch) | Panel.RefreshRequested | Debug.Armed);
    }

    // Runs up to maxCycles bus cycles, asking stop() after each; returns the
    // cycles run. A stop of the debugger ends it early.
    template <class TStop>
    uint64_t RunAskingEachCycle(uint64_t maxCycles, TStop stop)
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
                io = TQuietRun::Cycle(*this);
                ++done;
                if (stop()) return done;
            } while (!io && done < maxCycles);
        }
        return done;
    }
    // The same for a stop condition that only instruction boundaries can make
    // true (see BoundaryStop): stop() is asked only after a cycle that
    // completes an instruction, or one in which the processor waits halted.
    template <BoundaryStop TStop>
    uint64_t RunAskingAtBoundaries(uint64_t maxCycles, TStop stop)
    {
        if (Debug.Armed) [[unlikely]]
            return RunDebugged(maxCycles, [&] { return (CPU.StepIndex == -1 || CPU.HALT) && stop(); });
        uint64_t done = 0;
        while (done < maxCycles) {
            if (!Quiet()) {
                if (Timer.Counting && !Timer.Out && QuietButForTheTimer()) {
                    // Quiet cycles up to the timer's next event, then the timer caught up.
                    const uint64_t ahead = Timer.TicksBeforeRunOut();
                    if (ahead >= MinTimerRun) {
                        const uint64_t start = done;
                        const uint64_t until = maxCycles - done > ahead ? done + ahead : maxCycles;
                        const bool stopped = ShadowMemory.PanelOff | ShadowMemory.PortOff
                                                 ? TQuietRun::template ToBoundaries<false, true>(*this, done, until, stop)
                                                 : TQuietRun::template ToBoundaries<true, true>(*this, done, until, stop);
                        Timer.CatchUp(done - start);
                        if (stopped || done >= maxCycles) break;
                    }
                }
                // The cycle the quiet run left (an I/O cycle, or the timer's
                // next event near): the full loop takes it.
                BusCycle();
                ++done;
                if ((CPU.StepIndex == -1 || CPU.HALT) && stop()) break;
                continue;
            }
            const bool stopped = ShadowMemory.PanelOff | ShadowMemory.PortOff
                                     ? TQuietRun::template ToBoundaries<false, false>(*this, done, maxCycles, stop)
                                     : TQuietRun::template ToBoundaries<true, false>(*this, done, maxCycles, stop);
            if (stopped) break;
        }
        return done;
    }
    // n bus cycles (none for n <= 0) with no stop of its own: the batch of
    // RunCycles, the runner's chunks. It clears Debug.StopPending first; a stop
    // of the debugger ends it early.
    uint64_t RunBatch(int n);
    // One cycle of a replay: the full bus cycle, counted and traced by the
    // debugger, with no stop of its own.
    void ReplayCycle()
    {
        Debug.BeforeReplayCycle(CPU);
        BusCycle();
        Debug.AfterCycle(CPU, Bus);
        if (Recorder.On) Recorder.AfterCycle(Debug.Cycles(), CPU, Bus);
    }
    bool FuturePending() const { return FutureNext < Future.size(); }
    void DropFuture()
    {
        Future.clear();
        FutureNext = 0;
    }

    // One call of the emulation loop: a batch of bus cycles (or one, for a
    // step or in slow speed), then the refresh of the visible windows.
    void RunCycles(bool slowSpeed);

    // The one entry of inputs from outside: stamps the input with the bus
    // cycles the debugger counted, applies it and tells InputTaken. False,
    // and nothing recorded, when the machine refuses it (a PC edit inside an
    // instruction).
    bool Input(TInput in);
    // Applies an input: the live half of Input, and the whole of a replay.
    bool Apply(const TInput& in);
    // Inputs that read a file first: the bytes read become the input.
    // "Перезапуск" reads the ROM image again (RomFile.LastLoad() tells how it went).
    void Restart();
    TImageLoad LoadDumpFile(const std::string& path);

    // "Сброс микропроцессора".
    void ProcessorReset();
    // The machine's part of "Перезапуск": screen, panel, keyboard, memory, ROM, processor, timer.
    // The first reads the ROM file and goes through Input; the second puts the image read.
    void RestartUnits();
    void RestartUnits(const CRomFile::TRomRead& rom);

private:
    static constexpr uint64_t MinTimerRun = 16;     // shorter runs to the timer's event go cycle by cycle
    using TQuietRun = CQuietRun<CMachine>;
    friend TQuietRun;
    void PanelRefresh();
    uint64_t RunBatchThroughFuture(uint64_t n);
    // RunAskingEachCycle with the debugger armed: every cycle a full one, watched
    // before (breakpoints, steps) and after (watchpoints, trace).
    template <class TStop>
    [[gnu::noinline]] uint64_t RunDebugged(uint64_t maxCycles, TStop stop)
    {
        uint64_t done = 0;
        while (done < maxCycles && !Debug.BeforeCycle(CPU)) {
            BusCycle();
            ++done;
            const bool watched = Debug.AfterCycle(CPU, Bus);
            if (Recorder.On) Recorder.AfterCycle(Debug.Cycles(), CPU, Bus);
            if (watched || stop()) break;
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
};
