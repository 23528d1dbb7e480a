// The whole machine from a random memory image and ROM, with line events
// between runs. One machine runs its own loop (RunAskingEachCycle, RunAskingAtBoundaries and
// RunBatch, quiet fast path and all); the other runs every cycle through
// all nine stages. They must agree wherever the fast loop has to leave its
// state in the machine: at each stop check and I/O cycle (at a boundary stop,
// in what that stop may read), after each line event and at the end of each batch.
// The events after the middle run again from the state saved there, in a
// machine of another past, must leave the same states; every state reached
// goes through the state file and back unchanged.
// A start may keep the timer interrupting (either clock, interrupts on, the
// counter and the status read while it counts), so that the runs to the
// timer's next event are held to the full cycle too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "check.h"
#include "machine/history.h"
#include "machine/machine.h"
#include "machine/state_file.h"
#include "machine_state.h"

namespace {

CMachine* Fast;
CMachine* Full;

// Brings the cycle-by-cycle machine up to the fast one and compares.
void Compare(const char* where, bool wholeMemory)
{
    const int32_t target = Fast->Run.CycleCount;   // counts from 0: an input runs at most 48000 cycles
    FUZZ_CHECK(Full->Run.CycleCount <= target, "%s: the fast loop counts %lld cycles, behind %lld", where,
               (long long)target, (long long)Full->Run.CycleCount);
    while (Full->Run.CycleCount < target) Full->BusCycle();
    static TState fast, full;
    fast.Read(*Fast);
    full.Read(*Full);
    FUZZ_CHECK(fast == full, "%s: the machines part at cycle %lld, PC %04X / %04X", where,
               (long long)target, Fast->CPU.PC, Full->CPU.PC);
    const uint16_t a = Full->Bus.Address;
    FUZZ_CHECK(Fast->Memory.Ram[a] == Full->Memory.Ram[a], "%s: memory at %04X differs at cycle %lld", where, a,
               (long long)target);
    if (!wholeMemory) return;
    FUZZ_CHECK(Fast->Memory.Ram == Full->Memory.Ram, "%s: memory differs at cycle %lld", where,
               (long long)target);
    FUZZ_CHECK(Fast->ShadowMemory.Cells == Full->ShadowMemory.Cells, "%s: shadow memory differs at cycle %lld",
               where, (long long)target);
    FUZZ_CHECK(Fast->Terminal.ScreenDump() == Full->Terminal.ScreenDump(), "%s: screens differ at cycle %lld", where,
               (long long)target);
    FUZZ_CHECK(Fast->Panel.Message.Text() == Full->Panel.Message.Text(), "%s: messages differ at cycle %lld", where,
               (long long)target);
}

// What a stop of RunAskingAtBoundaries may read, with the full machine at the same boundary.
void CompareSeenByStop()
{
    const CCPU& f = Fast->CPU;
    const CCPU& g = Full->CPU;
    const uint8_t fast[] = {f.A, f.F, f.B, f.C, f.D, f.E, f.H, f.L, uint8_t(f.PC), uint8_t(f.PC >> 8),
                            uint8_t(f.SP), uint8_t(f.SP >> 8), f.Z, f.W, uint8_t(f.StepIndex), f.HALT, f.IFF};
    const uint8_t full[] = {g.A, g.F, g.B, g.C, g.D, g.E, g.H, g.L, uint8_t(g.PC), uint8_t(g.PC >> 8),
                            uint8_t(g.SP), uint8_t(g.SP >> 8), g.Z, g.W, uint8_t(g.StepIndex), g.HALT, g.IFF};
    FUZZ_CHECK(std::memcmp(fast, full, sizeof fast) == 0, "stop check: the machines part at PC %04X / %04X",
               f.PC, g.PC);
    const uint16_t a = Full->Bus.Address;
    FUZZ_CHECK(Fast->Memory.Ram[a] == Full->Memory.Ram[a], "stop check: memory at %04X differs", a);
    if (a < CShadowMemory::End)
        FUZZ_CHECK(Fast->ShadowMemory.Cells[a] == Full->ShadowMemory.Cells[a], "stop check: shadow memory at %04X differs", a);
}

uint32_t Next(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void LineEvent(CMachine& m, uint8_t kind, uint16_t arg)
{
    const auto sw = CPanel::TSwitch(arg % CPanel::SwitchCount);
    switch (kind % 14) {
    case 0: m.Panel.Toggle(CPanel::StopSwitch); break;           // WAIT
    case 1: m.Panel.Press(CPanel::StartSwitch); m.Panel.Release(CPanel::StartSwitch); break; // a step pulse (or RST)
    case 2: m.Panel.Toggle(CPanel::CaptureSwitch); break;        // BUSRQ
    case 3: m.Panel.Press(CPanel::ResetSwitch); break;           // RESET held
    case 4: m.Panel.Release(CPanel::ResetSwitch); break;
    case 5: m.IntController.ForceRequest(uint8_t(arg)); break;   // a forced RST
    case 6:                                                      // a timer load
        switch (arg >> 14) {
        case 0: m.Timer.WriteControl(uint8_t(arg)); break;
        case 1: m.Timer.WriteMode(uint8_t(arg)); break;
        default: m.Timer.WriteCounter(uint8_t(arg)); break;
        }
        break;
    case 7:                                                      // any switch of the panel
        if (CPanel::IsMomentary(sw)) {
            if (arg & 0x8000) m.Panel.Release(sw);
            else m.Panel.Press(sw);
        } else {
            m.Panel.Toggle(sw);
        }
        break;
    case 8: m.Panel.SetAddressSwitches(arg); break;
    case 9: m.Panel.SetDataSwitches(uint8_t(arg)); break;
    case 10: m.Keyboard.PutKey(uint8_t(arg)); break;             // a typed key
    case 11: m.ProcessorReset(); break;
    case 12: m.Keyboard.SetMode(CKeyboard::TMode(arg % 3)); break;   // АР, КР, ПД
    case 13: m.Panel.Visible = !m.Panel.Visible; break;          // the panel window shown or hidden
    }
}


// The same start and events as inputs, with the history kept (points close
// together): going back K cycles gives the machine a fresh run of N - K
// cycles gives, and going back to a write lands on the cycle whose trace line shows it.
TInput AsInput(uint8_t kind, uint16_t arg)
{
    const auto sw = CPanel::TSwitch(arg % CPanel::SwitchCount);
    switch (kind % 6) {
    case 0: return TInput::Of(TInputKind::PanelToggle, CPanel::IsMomentary(sw) ? CPanel::StopSwitch : sw);
    case 1: return TInput::Of(arg & 0x8000 ? TInputKind::PanelRelease : TInputKind::PanelPress,
                              CPanel::IsMomentary(sw) ? sw : CPanel::StartSwitch);
    case 2: return TInput::Of(TInputKind::KeyCode, uint8_t(arg));
    case 3: return TInput::Of(TInputKind::ProcessorReset);
    case 4: return TInput::Of(arg & 1 ? TInputKind::HostKeyDown : TInputKind::HostKeyUp, uint8_t(arg >> 1));
    default: return TInput::OfRate(0.25 + (arg & 0xFF) / 16.0);
    }
}

struct TStart {
    const std::vector<uint8_t>& Ram;
    const std::vector<uint8_t>& Rom;
    double Rate;
    void Put(CMachine& m) const
    {
        m.ShadowMemory.LoadRomBytes(Rom);
        std::memcpy(m.Memory.Ram.data(), Ram.data(), Ram.size());
        m.Timer.SetRate(Rate);
        m.Debug.SetTracing(true);
    }
};

void RunTo(CMachine& m, uint64_t cycle)
{
    while (m.Debug.Cycles() < cycle && m.RunBatch(int(cycle - m.Debug.Cycles())) > 0) {}
}

template <class TEvents>
void CheckHistory(const TStart& start, const TEvents& events, uint32_t seed)
{
    CMachine m;
    start.Put(m);
    // Points 1024 cycles apart, the oldest dropped after 16 of them.
    CHistory history(m, {17 * CHistory::PointBytes(), 16 * 1024, 1024});
    std::vector<TInput> log;
    m.InputTaken.Add([&](const TInput& in) { log.push_back(in); });
    history.Start();
    struct TWrite { uint64_t Cycle = 0; uint16_t Address = 0; } last, before;
    for (const auto& e : events) {
        const uint64_t end = m.Debug.Cycles() + e.Cycles;
        while (m.Debug.Cycles() < end) {
            m.RunBatch(1);
            if (m.Bus.Dir == bus::Write && m.Bus.Space == bus::Memory) {
                before = last;
                last = {m.Debug.Cycles(), m.Bus.Address};
            }
        }
        m.Input(AsInput(e.Kind, e.Arg));
    }
    const uint64_t n = m.Debug.Cycles();
    if (n <= history.Oldest()) return;
    const uint64_t k = 1 + Next(seed) % (n - history.Oldest());
    FUZZ_CHECK(history.GoTo(n - k), "history: cannot go back %llu of %llu cycles", (unsigned long long)k,
               (unsigned long long)n);
    CMachine fresh;
    start.Put(fresh);
    for (const TInput& in : log) {
        if (in.Cycle > n - k) break;
        RunTo(fresh, in.Cycle);
        fresh.Apply(in);
    }
    RunTo(fresh, n - k);
    TMachineState freshState = fresh.Save();
    freshState.Run.Running = false;         // a machine put back in time stands stopped there
    freshState.Run.StepRequest = false;
    FUZZ_CHECK(m.Save() == freshState, "history: %llu cycles back from %llu differ from a fresh run",
               (unsigned long long)k, (unsigned long long)n);

    // The last write before the newest cycle: the command looks before where it is given.
    const TWrite w = last.Cycle < n ? last : before;
    if (w.Cycle <= history.Oldest()) return;
    const uint64_t lastWrite = w.Cycle;
    const uint16_t written = w.Address;
    FUZZ_CHECK(history.GoTo(n), "history: cannot go to its newest cycle %llu", (unsigned long long)n);
    const auto landed = history.BackToWrite(written);
    FUZZ_CHECK(landed && *landed == lastWrite, "history: the last write to %04X was at %llu, not %llu", written,
               (unsigned long long)lastWrite, (unsigned long long)(landed ? *landed : 0));
    const TTraceRecord& line = m.Debug.TraceAt(m.Debug.TraceSize() - 1);
    FUZZ_CHECK(line.Cycle == lastWrite && line.Address == written && line.Dir == bus::Write,
               "history: the trace's last line is not the write to %04X", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fresh machines each time, so that a finding replays alone.
    const auto fast = std::make_unique<CMachine>(), full = std::make_unique<CMachine>();
    Fast = fast.get();
    Full = full.get();
    FuzzedDataProvider in(data, size);

    // The same start for both: power-up state, a random image, the rate.
    uint32_t seed = in.ConsumeIntegral<uint32_t>() | 1;
    const uint8_t rate = in.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> ram(65536), rom(CShadowMemory::RomSize);
    for (auto& b : ram) b = uint8_t(Next(seed) >> 24);
    for (auto& b : rom) b = uint8_t(Next(seed) >> 24);
    struct TEvent { uint8_t Kind, How; uint16_t Arg, Cycles; };
    std::vector<TEvent> events(in.ConsumeIntegralInRange<size_t>(0, 32));
    for (auto& e : events) {
        e.Kind = in.ConsumeIntegral<uint8_t>();
        e.How = in.ConsumeIntegral<uint8_t>();
        e.Arg = in.ConsumeIntegral<uint16_t>();
        e.Cycles = in.ConsumeIntegralInRange<uint16_t>(0, 1500);
    }
    // A start that keeps the timer interrupting: one of the clocks, a count,
    // interrupts on, and a handler that reads the status and the latched
    // counter, loads the count again and lets the next interrupt in.
    const uint8_t timer = in.ConsumeIntegral<uint8_t>();
    const uint8_t count = in.ConsumeIntegral<uint8_t>();
    // What is left is a program patched over both the ROM and memory at an address.
    const uint16_t at = in.ConsumeIntegral<uint16_t>();
    const auto patch = in.ConsumeRemainingBytes<uint8_t>();
    for (size_t i = 0; i < patch.size(); ++i) {
        ram[uint16_t(at + i)] = patch[i];
        if (i < rom.size()) rom[i] = patch[i];
    }
    if (timer & 1) {
        const uint8_t low = count, high = uint8_t((timer >> 2) & 1), mode = uint8_t((timer >> 1) & 1);
        const uint8_t start[] = {0xC3, 0x40, 0x00};                       // JMP 0040h
        const uint8_t handler[] = {
            0xF5, 0xDB, 0x64,                                             // PUSH PSW; IN 64h
            0x3E, 0x00, 0xD3, 0x63, 0x3E, 0x10, 0xD3, 0x63, 0xDB, 0x60,   // latch, IN 60h
            0x3E, 0x30, 0xD3, 0x63, 0x3E, low, 0xD3, 0x60, 0x3E, high, 0xD3, 0x60,
            0x3E, 0x08, 0xD3, 0x03, 0xF1, 0xFB, 0xC9,                     // level 8; POP PSW; EI; RET
        };
        const uint8_t setup[] = {
            0x31, 0x00, 0xF0, 0x3E, mode, 0xD3, 0x64,                     // LXI SP,F000h; the clock
            0x3E, 0x30, 0xD3, 0x63, 0x3E, low, 0xD3, 0x60, 0x3E, high, 0xD3, 0x60,
            0x3E, 0x08, 0xD3, 0x03, 0xFB,                                 // level 8; EI
            0xC3, uint8_t(at), uint8_t(at >> 8),                          // JMP to the patch
        };
        for (auto* image : {&ram, &rom}) {
            std::memcpy(image->data(), start, sizeof start);
            std::memcpy(image->data() + 0x08, handler, sizeof handler);
            std::memcpy(image->data() + 0x40, setup, sizeof setup);
        }
    }
    for (CMachine* m : {Fast, Full}) {
        m->ShadowMemory.LoadRomBytes(rom);
        std::memcpy(m->Memory.Ram.data(), ram.data(), ram.size());
        m->Timer.SetRate(0.25 + rate / 16.0);
    }
    Compare("start", true);
    CheckHistory(TStart{ram, rom, 0.25 + rate / 16.0}, events, seed);

    // Halfway through, the fast machine's state is saved; what follows is
    // run again from it below, in a machine of another past.
    const size_t saveAt = events.size() / 2;
    TMachineState saved;
    std::vector<TMachineState> after;
    for (size_t i = 0; i < events.size(); ++i) {
        const TEvent& e = events[i];
        if (i == saveAt) saved = Fast->Save();
        if (e.How & 1) {
            Fast->RunBatch(e.Cycles);
        } else if (e.How & 2) {
            // To instruction boundaries: the stop sees what its contract names.
            int asked = 0;
            Fast->RunAskingAtBoundaries(e.Cycles, [&] {
                int cycles = 0;
                do Full->BusCycle();
                while (!(Full->CPU.StepIndex == -1 || Full->CPU.HALT) && ++cycles <= e.Cycles);
                FUZZ_CHECK(cycles <= e.Cycles, "stop check: asked where the full machine finds no boundary");
                CompareSeenByStop();
                return ++asked == (e.How >> 2) + 1;
            });
        } else {
            Fast->RunAskingEachCycle(e.Cycles, [] {
                const bool io = Fast->Bus.Space == bus::IO;
                Compare(io ? "I/O cycle" : "stop check", io);
                return false;
            });
        }
        Compare("batch end", true);
        LineEvent(*Fast, e.Kind, e.Arg);
        LineEvent(*Full, e.Kind, e.Arg);
        Compare("line event", true);
        if (i >= saveAt) after.push_back(Fast->Save());
        // Whatever state a run reaches, its file reads back: the file's checks refuse no real machine.
        const TMachineState now = Fast->Save();
        auto read = std::make_unique<TMachineState>();
        const TStateCheck r = DecodeState(EncodeState(now), *read);
        FUZZ_CHECK(r.Ok(), "state file: a state the machine reached is refused: %s", StateCheckText(r).c_str());
        FUZZ_CHECK(*read == now, "state file: the state read back differs");
    }

    // The same events from the saved state: the same states after each.
    if (saveAt >= events.size()) return 0;
    const auto again = std::make_unique<CMachine>();
    again->Memory.Ram.fill(0x76);
    again->RunBatch(100);
    again->Load(saved);
    FUZZ_CHECK(again->Save() == saved, "load: the state loaded is not the state saved");
    for (size_t i = saveAt; i < events.size(); ++i) {
        const TEvent& e = events[i];
        if (e.How & 1) {
            again->RunBatch(e.Cycles);
        } else if (e.How & 2) {
            int asked = 0;
            again->RunAskingAtBoundaries(e.Cycles, [&] { return ++asked == (e.How >> 2) + 1; });
        } else {
            again->RunAskingEachCycle(e.Cycles, [] { return false; });
        }
        LineEvent(*again, e.Kind, e.Arg);
        FUZZ_CHECK(again->Save() == after[i - saveAt], "load: the run from the saved state parts after event %zu",
                   i);
    }
    return 0;
}
