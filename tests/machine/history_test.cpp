// Going back in time: the machine as it was at an earlier cycle, reached by
// loading a point of the history and replaying its inputs and cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "input_replay.h"
#include "machine/history.h"

namespace {

std::string RomPath() { return std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom"; }

// Memory work that the timer interrupts every 1500 cycles; the
// handler counts the interrupts at 2100h and loads the timer again.
void LoadInterruptedLoop(CMachine& m)
{
    static const uint8_t main[] = {
        0x31, 0x00, 0x30,         // LXI SP,3000h
        0x3E, 0x18, 0xD3, 0x03,   // interrupt level 8, the ROM overlay off
        0x3E, 0x00, 0xD3, 0x64,   // slow clock, interrupt on
        0xCD, 0x40, 0x11,         // CALL arm
        0xFB,                     // EI
        0x21, 0x00, 0x20,         // LXI H,2000h
        0x34,                     // loop: INR M
        0x7E, 0x23, 0x77,         // MOV A,M; INX H; MOV M,A
        0x2B,                     // DCX H
        0xC3, 0x12, 0x11,         // JMP loop
    };
    static const uint8_t arm[] = {
        0x3E, 0x30, 0xD3, 0x63,   // the count's low byte, then its high byte
        0x3E, 0x03, 0xD3, 0x60,   // 3 counts: an interrupt every 1500 cycles
        0xAF, 0xD3, 0x60,         // high byte 0: counting
        0xC9,
    };
    static const uint8_t handler[] = {
        0xF5, 0xE5,                                 // PUSH PSW; PUSH H
        0x2A, 0x00, 0x21, 0x23, 0x22, 0x00, 0x21,   // the count of interrupts at 2100h
        0xCD, 0x40, 0x11,                           // CALL arm
        0x3E, 0x18, 0xD3, 0x03,                     // level 8 again
        0xE1, 0xF1, 0xFB, 0xC9,                     // POP H; POP PSW; EI; RET
    };
    std::copy(std::begin(main), std::end(main), m.Memory.Ram.begin() + 0x1100);
    std::copy(std::begin(arm), std::end(arm), m.Memory.Ram.begin() + 0x1140);
    std::copy(std::begin(handler), std::end(handler), m.Memory.Ram.begin() + 0x0008);
    m.CPU.PC = 0x1100;
    m.Timer.SetRate(2.0);   // slow clock: a count every 500 cycles
}

uint16_t Interrupts(const CMachine& m) { return uint16_t(m.Memory.Ram[0x2100] | m.Memory.Ram[0x2101] << 8); }

// A machine with its history on, fed a script of inputs at given cycles.
struct TRecordedRun {
    CMachine M{RomPath()};
    CHistory History;
    std::vector<TInput> Log;
    explicit TRecordedRun(const CHistory::TLimits& limits = {}) : History(M, limits)
    {
        LoadInterruptedLoop(M);
        M.Debug.SetTracing(true);
        M.InputTaken.Add([this](const TInput& in) { Log.push_back(in); });
        History.Start();
    }
    void At(uint64_t cycle, TInput in)
    {
        RunTo(M, cycle);
        M.Input(std::move(in));
    }
};

// A fresh machine from the same start, given the inputs up to `cycle` and
// run to it; stopped there, as a machine put back in time is.
TMachineState FreshRun(const std::vector<TInput>& log, uint64_t cycle)
{
    CMachine m{RomPath()};
    LoadInterruptedLoop(m);
    m.Debug.SetTracing(true);
    std::vector<TInput> upTo;
    std::copy_if(log.begin(), log.end(), std::back_inserter(upTo), [&](const TInput& in) { return in.Cycle <= cycle; });
    Replay(m, upTo, cycle);
    TMachineState s = m.Save();
    s.Run.Running = false;
    s.Run.StepRequest = false;
    return s;
}

const uint64_t KeyAt = 150'001, SwitchAt = 150'200;
void Script(TRecordedRun& r)
{
    r.At(KeyAt, TInput::Of(TInputKind::HostKeyDown, 'A'));
    r.At(KeyAt + 700, TInput::Of(TInputKind::HostKeyUp, 'A'));
    r.At(SwitchAt, TInput::Of(TInputKind::PanelToggle, CPanel::DataSwitch(5)));
}

struct TBackCase {
    const char* Name;
    uint64_t N, K;
    bool Inside = false;    // K grows until the cycle gone to is inside an instruction
};

TEST(History, GoingBackGivesTheStateOfAFreshShorterRun)
{
    const TBackCase cases[] = {
        {"one cycle", 160'000, 1},
        {"inside an instruction", 160'000, 1, true},
        {"across an interrupt", 160'000, 2000},
        {"across a key press", 150'500, 500},
        {"across a panel switch", 150'300, 101},
        {"across points", 400'000, 250'000},
    };
    TRecordedRun r;
    Script(r);
    RunTo(r.M, 400'000);
    ASSERT_GT(Interrupts(r.M), 100) << "the timer must interrupt the loop";
    for (const TBackCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(r.History.GoTo(c.N));   // the recorded future serves as "now"
        const uint16_t interruptsThen = Interrupts(r.M);
        uint64_t k = c.K;
        ASSERT_TRUE(r.History.GoTo(c.N - k));
        while (c.Inside && r.M.CPU.StepIndex == -1 && k < 10) ASSERT_TRUE(r.History.GoTo(c.N - ++k));
        EXPECT_EQ(r.M.Debug.Cycles(), c.N - k);
        EXPECT_TRUE(r.M.Save() == FreshRun(r.Log, c.N - k));
        if (c.Inside) EXPECT_NE(r.M.CPU.StepIndex, -1);
        if (std::string(c.Name) == "across an interrupt") EXPECT_LT(Interrupts(r.M), interruptsThen);
    }
}

TEST(History, TheCommandsGoBackByACycleAndByAnInstruction)
{
    TRecordedRun r;
    RunTo(r.M, 100'003);
    ASSERT_EQ(r.History.BackCycle(), 100'002u);
    EXPECT_TRUE(r.M.Save() == FreshRun(r.Log, 100'002));
    EXPECT_FALSE(r.M.Run.Running);

    // Back to where an instruction began: the next cycle is its opcode fetch.
    for (int i = 0; i < 3; ++i) {
        const uint64_t was = r.M.Debug.Cycles();
        const auto start = r.History.BackInstruction();
        ASSERT_TRUE(start);
        EXPECT_LT(*start, was);
        EXPECT_EQ(r.M.Debug.Cycles(), *start);
        EXPECT_EQ(r.M.CPU.StepIndex, -1);
        CMachine probe{RomPath()};
        LoadInterruptedLoop(probe);
        probe.Debug.SetTracing(true);
        RunTo(probe, *start + 1);
        EXPECT_TRUE(probe.CPU.M1) << "cycle " << *start + 1 << " is an opcode fetch";
        // No instruction began between it and where the command was given.
        for (uint64_t c = *start + 2; c <= was; ++c) {
            probe.RunBatch(1);
            EXPECT_FALSE(probe.CPU.M1 && c - 1 < was) << "an instruction began after cycle " << c - 1;
        }
    }
}

TEST(History, BackToAWriteLandsOnTheCycleWhoseTraceLineShowsIt)
{
    TRecordedRun r;
    RunTo(r.M, 300'000);
    // The last write to 2100h (the handler's count) by a cycle-by-cycle look of a fresh run.
    CMachine probe{RomPath()};
    LoadInterruptedLoop(probe);
    probe.Debug.SetTracing(true);
    uint64_t lastWrite = 0;
    while (probe.Debug.Cycles() < 300'000) {
        probe.RunBatch(1);
        if (probe.Bus.Dir == bus::Write && probe.Bus.Space == bus::Memory && probe.Bus.Address == 0x2100)
            lastWrite = probe.Debug.Cycles();
    }
    ASSERT_NE(lastWrite, 0u);
    const auto landed = r.History.BackToWrite(0x2100);
    ASSERT_TRUE(landed);
    EXPECT_EQ(*landed, lastWrite);
    ASSERT_GT(r.M.Debug.TraceSize(), 0u);
    const TTraceRecord& line = r.M.Debug.TraceAt(r.M.Debug.TraceSize() - 1);
    EXPECT_EQ(line.Cycle, lastWrite);
    EXPECT_EQ(line.Address, 0x2100);
    EXPECT_EQ(line.Dir, bus::Write);
    // Again: the write before that one.
    const auto before = r.History.BackToWrite(0x2100);
    ASSERT_TRUE(before);
    EXPECT_LT(*before, lastWrite);
    // An address never written: nothing, and the machine stays.
    const TMachineState here = r.M.Save();
    EXPECT_FALSE(r.History.BackToWrite(0x7777));
    EXPECT_TRUE(r.M.Save() == here);
    // A register: the last cycle that changed H (the loop's INX H, DCX H).
    const auto h = r.History.BackToChange(TInputRegister::H);
    ASSERT_TRUE(h);
    const uint8_t hNow = r.M.CPU.H;
    ASSERT_TRUE(r.History.GoTo(*h - 1));
    EXPECT_NE(r.M.CPU.H, hNow);
}

TEST(History, BackThenForwardGivesTheSameScreenAndBusCycles)
{
    // The monitor from reset, typed to: it writes its screen.
    CMachine m{RomPath()};
    m.Debug.SetTracing(true);
    CHistory history(m);
    history.Start();
    RunTo(m, 200'000);
    for (const char c : std::string("D2000\r")) {
        m.Input(TInput::Of(TInputKind::KeyCode, uint8_t(c)));
        RunTo(m, m.Debug.Cycles() + 20'000);
    }
    RunTo(m, 600'000);
    const TMachineState there = m.Save();
    std::vector<TTraceRecord> trace;
    for (size_t i = 0; i < m.Debug.TraceSize(); ++i) trace.push_back(m.Debug.TraceAt(i));

    ASSERT_TRUE(history.GoTo(190'000));
    EXPECT_FALSE(m.Save() == there);
    m.Input(TInput::Of(TInputKind::Continue));   // run control keeps the recorded future
    while (m.Debug.Cycles() < 600'000) m.RunBatch(int(std::min<uint64_t>(600'000 - m.Debug.Cycles(), 1999)));
    EXPECT_TRUE(m.Save() == there);
    ASSERT_EQ(m.Debug.TraceSize(), trace.size());
    for (size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(m.Debug.TraceAt(i).Cycle, trace[i].Cycle);
        EXPECT_EQ(m.Debug.TraceAt(i).Address, trace[i].Address);
        EXPECT_EQ(m.Debug.TraceAt(i).Data, trace[i].Data);
    }
}

TEST(History, ANewInputInThePastEndsTheRecordedFuture)
{
    TRecordedRun r;
    Script(r);
    RunTo(r.M, 200'000);
    ASSERT_TRUE(r.History.GoTo(150'100));   // after the key press, before the switch
    r.M.Input(TInput::Of(TInputKind::PanelToggle, CPanel::DataSwitch(1)));
    EXPECT_EQ(r.History.Newest(), 150'100u);
    ASSERT_FALSE(r.History.Log().empty());
    EXPECT_EQ(r.History.Log().back().Value, unsigned(CPanel::DataSwitch(1)));
    for (const TInput& in : r.History.Log()) EXPECT_LE(in.Cycle, 150'100u);
    EXPECT_FALSE(r.M.FuturePending());
    // Running on takes the new input, not the old switch.
    RunTo(r.M, 180'000);
    EXPECT_FALSE(r.M.Panel.IsDown(CPanel::DataSwitch(5)));
    EXPECT_TRUE(r.M.Panel.IsDown(CPanel::DataSwitch(1)));
    EXPECT_TRUE(r.M.Save() == FreshRun(r.History.Log(), 180'000));
    // The marks of the cut stretch were noted again: a search finds only writes of this future.
    EXPECT_TRUE(r.History.BackToWrite(0x2100));
}

TEST(History, ItIsKeptOnlyWhileOnAndARestartClearsIt)
{
    TRecordedRun r;
    RunTo(r.M, 50'000);
    EXPECT_TRUE(r.History.BackCycle());
    r.M.Restart();
    EXPECT_EQ(r.History.Oldest(), r.M.Debug.Cycles());
    EXPECT_FALSE(r.History.BackCycle());
    RunTo(r.M, r.M.Debug.Cycles() + 10);
    EXPECT_TRUE(r.History.BackCycle());
    r.History.Stop();
    EXPECT_FALSE(r.History.On());
    EXPECT_FALSE(r.History.BackCycle());
}

TEST(History, ItsPointsStayWithinTheirMemoryAndTheOldestGo)
{
    CMachine big;
    CHistory full(big);
    EXPECT_LE(full.Capacity() * CHistory::PointBytes(), CHistory::MaxBytes);
    EXPECT_GE((full.Capacity() - 1) * full.Spacing(), CHistory::WantedCycles);

    TRecordedRun r({5 * CHistory::PointBytes(), 4 * CHistory::MinSpacing});
    ASSERT_EQ(r.History.Capacity(), 5u);
    Script(r);
    RunTo(r.M, r.History.Spacing() * 9 + 5);
    EXPECT_EQ(r.History.PointCount(), 5u);
    EXPECT_EQ(r.History.Oldest(), r.History.Spacing() * 5);
    for (const TInput& in : r.History.Log()) EXPECT_GE(in.Cycle, r.History.Oldest());
    EXPECT_FALSE(r.History.GoTo(r.History.Oldest() - 1));
    ASSERT_TRUE(r.History.GoTo(r.History.Oldest()));
    EXPECT_TRUE(r.M.Save() == FreshRun(r.Log, r.History.Oldest()));
}

}  // namespace
