// The emulation loop's batch size, single steps, re-entry guard, the
// once-a-second speed tuning, and the processor reset and restart sequences.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

class RunControlTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;     // zero ROM and memory: the processor runs NOPs, one bus cycle each
    CRunControl& run = m.Run;
    int Refreshes = 0;

    RunControlTest() { m.CyclesRun.Add([this] { ++Refreshes; }); }
};

TEST_F(RunControlTest, StartsRunningAtTwoThousandCyclesPerUpdate)
{
    EXPECT_TRUE(run.Running);
    EXPECT_FALSE(run.StepRequest);
    EXPECT_TRUE(run.LoopFree);
    EXPECT_EQ(run.StandardCycles, 2000);
    EXPECT_EQ(run.CyclesPerUpdate, 2000);
    EXPECT_EQ(run.CycleCount, 0);
    EXPECT_FALSE(run.AutoSpeed);
}

TEST_F(RunControlTest, BusCyclesPerCall)
{
    struct TCase { bool Running, Slow; int32_t PerUpdate, Cycles; };
    const TCase cases[] = {
        {true, false, 1, 1},    {true, false, 2, 1},    {true, false, 3, 2},
        {true, false, 2000, 1999}, {true, false, 20000, 19999},
        {true, true, 2000, 1},  {false, false, 2000, 1}, {false, true, 2000, 1},
        {true, false, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Running << c.Slow << " " << c.PerUpdate);
        run.Running = c.Running;
        run.CyclesPerUpdate = c.PerUpdate;
        EXPECT_EQ(run.CyclesPerCall(c.Slow), c.Cycles);

        run.CycleCount = 0;
        run.StepRequest = !c.Running;       // stopped: one step
        m.CPU.PC = 0x2000;                  // zeros up to 0FFFFh
        const uint16_t pc = m.CPU.PC;
        m.RunCycles(c.Slow);
        EXPECT_EQ(run.CycleCount, c.Cycles);
        EXPECT_EQ(uint16_t(m.CPU.PC - pc), c.Cycles);
    }
}

TEST_F(RunControlTest, ThreeSingleStepsAreThreeBusCycles)
{
    run.Running = false;
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        run.CycleCount = 0;
        Refreshes = 0;
        const uint16_t pc = m.CPU.PC;
        for (int i = 0; i < 3; ++i) {
            run.StepRequest = true;
            m.RunCycles(slow);
            EXPECT_FALSE(run.StepRequest);
        }
        EXPECT_EQ(run.CycleCount, 3);
        EXPECT_EQ(uint16_t(m.CPU.PC - pc), 3);
        EXPECT_EQ(Refreshes, 3);
    }
}

// The runner never has the one-second tick: a long run passes 2^31 bus
// cycles, and the count must wrap, not overflow (the sanitizer build traps it).
TEST_F(RunControlTest, TheCycleCountWrapsPastTwoToTheThirtyOne)
{
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        run.CycleCount = INT32_MAX - 5;
        const uint64_t n = whole ? m.RunAskingAtBoundaries(20, [] { return false; }) : m.RunAskingEachCycle(20, [] { return false; });
        ASSERT_EQ(n, 20u);
        EXPECT_EQ(run.CycleCount, int32_t(uint32_t(INT32_MAX - 5) + 20u));
    }
}

TEST_F(RunControlTest, StoppedRunsNothingButStillRefreshes)
{
    run.Running = false;
    const uint16_t pc = m.CPU.PC;
    for (bool slow : {false, true, false}) m.RunCycles(slow);
    EXPECT_EQ(run.CycleCount, 0);
    EXPECT_EQ(m.CPU.PC, pc);
    EXPECT_EQ(Refreshes, 3);
    EXPECT_TRUE(run.LoopFree);
}

TEST_F(RunControlTest, NestedCallInsideABusCycleReturnsAtOnce)
{
    int nested = 0;
    m.CPU.Events.StateChanged.Add([&] { ++nested; m.RunCycles(false); });
    m.Panel.RefreshRequested = true;            // the first bus cycle repaints: ShowState runs inside it
    m.RunCycles(false);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(run.CycleCount, 1999);
    EXPECT_EQ(Refreshes, 1);                    // the refused call refreshed nothing
    EXPECT_TRUE(run.LoopFree);

    run.LoopFree = false;                       // while a call is in progress
    m.RunCycles(false);
    EXPECT_EQ(run.CycleCount, 1999);
    EXPECT_EQ(Refreshes, 1);
    EXPECT_FALSE(run.LoopFree);
}

TEST_F(RunControlTest, PanelRefreshRequestIsServedAfterTheBusCycle)
{
    int shown = 0;
    m.CPU.Events.StateChanged.Add([&] { ++shown; });
    m.Panel.Visible = true;
    m.Panel.RefreshRequested = true;
    m.RunBatch(10);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(m.Panel.RefreshRequested);
    EXPECT_NE(m.Panel.Lamp[CPanel::LM1], CPanel::Unpainted);
}

TEST(SpeedTuning, TunedCycles)
{
    struct TCase { int32_t PerUpdate, Count, Result; };
    const TCase cases[] = {
        {2000, 500000, 2000},       // on target
        {2000, 250000, 2500},       // half the target
        {2000, 0, 3000},
        {2000, 750000, 1500},
        {19000, 0, 20000},          // clamped above
        {20000, 400000, 20000},
        {1000, 1497000, 10},        // 3 becomes 10
        {10, 10000000, 10},         // far below
        {1000, 500500, 1000},       // -0.5 truncates toward zero
        {1000, 501500, 999},        // -1.5 -> -1
        {1000, 498500, 1001},       // +1.5 -> +1
        {2000, 500001, 2000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PerUpdate << " at " << c.Count);
        EXPECT_EQ(CRunControl::TunedCycles(c.PerUpdate, c.Count), c.Result);
    }
}

TEST(SpeedTuning, SecondTickShowsTheCountAndSetsTheTimerRate)
{
    struct TCase { int32_t Count; std::string Text; double Rate; };
    const TCase cases[] = {
        {999, " 999 циклов/с", -1},          // below 1000: the timer keeps its rate
        {0, " 0 циклов/с", -1},
        {1000, " 1000 циклов/с", 1000.0},
        {500000, " 500000 циклов/с", 2.0},
        {2000000, " 2000000 циклов/с", 0.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Count);
        CRunControl run;
        run.CycleCount = c.Count;
        const auto r = run.SecondTick(true);
        EXPECT_EQ(r.CyclesText, c.Text);
        if (c.Rate < 0) {
            EXPECT_LT(r.TimerRate, 0);
        } else {
            EXPECT_DOUBLE_EQ(r.TimerRate, c.Rate);
        }
        EXPECT_EQ(run.CycleCount, 0);
        EXPECT_FALSE(r.Tuned);                  // AutoSpeed off
        EXPECT_EQ(run.CyclesPerUpdate, 2000);
    }
}

TEST(SpeedTuning, AutoSpeedTunesOnlyAtMaximumSpeed)
{
    CRunControl run;
    run.AutoSpeed = true;
    run.CycleCount = 250000;
    auto r = run.SecondTick(/*maximumSpeed*/ false);
    EXPECT_FALSE(r.Tuned);
    EXPECT_EQ(run.CyclesPerUpdate, 2000);

    run.CycleCount = 250000;
    r = run.SecondTick(true);
    EXPECT_TRUE(r.Tuned);
    EXPECT_EQ(run.CyclesPerUpdate, 2500);
    EXPECT_EQ(run.StandardCycles, 2000);        // the setting itself stays
    EXPECT_DOUBLE_EQ(r.TimerRate, 4.0);

    run.CycleCount = 500000;
    run.SecondTick(true);
    EXPECT_EQ(run.CyclesPerUpdate, 2500);
}

// A machine with some state in every unit, to see what each reset touches.
class ResetTest : public RunControlTest {
protected:
    std::string RomPath = testing::TempDir() + "reset_test_" +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + ".rom";
    int StateShown = 0;
    int MemoryCleared = 0;

    void WriteRom(uint8_t fill)
    {
        std::ofstream f(RomPath, std::ios::binary);
        const std::vector<char> bytes(2048, char(fill));
        f.write(bytes.data(), bytes.size());
    }
    void TearDown() override { std::remove(RomPath.c_str()); }

    void Busy(CMachine& mm)
    {
        mm.CPU.Events.StateChanged.Add([this] { ++StateShown; });
        mm.Memory.Cleared.Add([this] { ++MemoryCleared; });
        mm.Panel.Visible = true;
        mm.Memory.Ram[0x3000] = 0x55;
        for (char c : std::string("SCREEN")) mm.Terminal.PutChar(uint8_t(c));
        mm.Keyboard.PutKey('k');
        mm.Keyboard.SetMode(CKeyboard::TMode::AR);
        mm.Keyboard.ToggleRus();
        mm.Panel.Toggle(CPanel::StopSwitch);
        mm.Panel.SetAddressSwitches(0x1234);
        mm.IntController.SetLevel(8);
        mm.IntController.ForceRequest(0x04);
        mm.Timer.WriteControl(0x20);
        mm.Timer.WriteCounter(0x10);
        mm.ShadowMemory.PortOff = 1;
        mm.CPU.PC = 0x2345;
        mm.CPU.A = 0x42;
        mm.CPU.SP = 0x7000;
    }
};

TEST_F(ResetTest, ProcessorResetKeepsKeysWhenTheBoxIsUnticked)
{
    m.Keyboard.ClearOnReset = false;
    Busy(m);
    m.ProcessorReset();
    EXPECT_FALSE(m.Keyboard.BufferEmpty());
    m.Keyboard.ClearOnReset = true;
    m.ProcessorReset();
    EXPECT_TRUE(m.Keyboard.BufferEmpty());
}

TEST_F(ResetTest, ProcessorResetSequence)
{
    Busy(m);
    m.ProcessorReset();
    EXPECT_EQ(m.CPU.PC, 0);
    EXPECT_EQ(m.CPU.StepIndex, -1);
    EXPECT_EQ(m.CPU.A, 0x42);                   // registers stay
    EXPECT_EQ(m.CPU.SP, 0x7000);
    EXPECT_EQ(m.IntController.Level, 0);        // the interrupt controller is reset
    EXPECT_EQ(m.IntController.RstNumber, 0);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    EXPECT_EQ(m.Timer.Counting, 0);
    EXPECT_TRUE(m.Keyboard.BufferEmpty());      // the flag is set by default
    EXPECT_TRUE(m.Keyboard.ModeAR);             // modes stay
    EXPECT_TRUE(m.Keyboard.RusMode);
    EXPECT_EQ(m.Terminal.Row(0), "SCREEN");
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x55);
    EXPECT_EQ(m.Panel.IsDown(CPanel::StopSwitch), true);
    EXPECT_EQ(m.CPU.WAIT, 1);                   // the panel's hold stays
    EXPECT_EQ(m.ShadowMemory.PortOff, 1);
    EXPECT_EQ(StateShown, 1);
    EXPECT_NE(m.Panel.Lamp[CPanel::LWait], CPanel::Unpainted);
    EXPECT_EQ(MemoryCleared, 0);
}

TEST_F(ResetTest, ProcessorResetWhileRunningGoesOnFromAddressZero)
{
    m.CPU.PC = 0x2000;
    m.RunCycles(false);
    m.ProcessorReset();
    m.RunCycles(false);
    EXPECT_EQ(m.CPU.PC, 1999);                  // NOPs from 0
    EXPECT_TRUE(run.Running);
}

TEST_F(ResetTest, RestartResetsEveryUnitButTheInterruptController)
{
    WriteRom(0x11);
    CMachine mm(RomPath);
    ASSERT_EQ(mm.ShadowMemory.Cells[0], 0x11);
    mm.Keyboard.ClearOnReset = false;
    Busy(mm);
    mm.Memory.Ram[0x1000] = 0xFF;               // the test program spoilt
    WriteRom(0x22);                             // the image changed on disk

    mm.RestartUnits();
    for (int r = 0; r < 24; ++r) EXPECT_EQ(mm.Terminal.Row(r), "") << r;
    EXPECT_EQ(mm.Terminal.CursorRow, 0);
    EXPECT_EQ(mm.Terminal.CursorCol, 1);
    EXPECT_FALSE(mm.Panel.IsDown(CPanel::StopSwitch));
    EXPECT_EQ(mm.Panel.AddressSwitches(), 0);
    EXPECT_EQ(mm.CPU.WAIT, 0);
    EXPECT_TRUE(mm.Keyboard.ModeKR);
    EXPECT_FALSE(mm.Keyboard.RusMode);
    EXPECT_TRUE(mm.Keyboard.BufferEmpty());     // whatever the settings box says
    EXPECT_EQ(mm.Memory.Ram[0x3000], 0x00);
    EXPECT_TRUE(std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(),
                           mm.Memory.Ram.begin() + 0x1000));
    EXPECT_EQ(MemoryCleared, 1);
    EXPECT_EQ(mm.ShadowMemory.Cells[0], 0x22);  // read again from the file
    EXPECT_EQ(mm.ShadowMemory.Cells[2047], 0x22);
    EXPECT_EQ(mm.ShadowMemory.PortOff, 0);
    EXPECT_EQ(mm.ShadowMemory.PanelOff, 0);
    EXPECT_EQ(mm.CPU.PC, 0);
    EXPECT_EQ(mm.Timer.Counting, 0);
    EXPECT_EQ(mm.IntController.Level, 8);       // not reset by the restart
    EXPECT_EQ(mm.IntController.RstNumber, 2);
    EXPECT_EQ(mm.IntController.ForcedPending, 1);
    EXPECT_GE(StateShown, 1);
    EXPECT_NE(mm.Panel.Lamp[CPanel::LIff], CPanel::Unpainted);
}

TEST_F(ResetTest, RestartWithTheImageGoneGivesAZeroRom)
{
    WriteRom(0x33);
    CMachine mm(RomPath);
    ASSERT_EQ(mm.ShadowMemory.Cells[100], 0x33);
    std::remove(RomPath.c_str());
    mm.RestartUnits();
    for (int a = 0; a < 2048; ++a) ASSERT_EQ(mm.ShadowMemory.Cells[a], 0) << a;
    mm.RunBatch(100);                       // and the machine runs
    EXPECT_EQ(mm.CPU.PC, 100);
}

}  // namespace

// The one-second tick measured on a monotonic clock: the count is per second
// of the time that really passed, and the timer's rate is the true length of
// a bus cycle, so that its slow clock keeps wall-clock time.
TEST(SpeedTuning, SecondTickTakesTheMeasuredTimeOfTheSecond)
{
    struct TCase { int32_t Count; double ElapsedUs; std::string Text; double Rate; };
    const TCase cases[] = {
        {400000, 1250000.0, " 320000 циклов/с", 3.125},   // the timer fired 250 ms late
        {500000, 1000000.0, " 500000 циклов/с", 2.0},
        {300000, 600000.0, " 500000 циклов/с", 2.0},      // early
        {2000, 0.0, " 2000 циклов/с", 500.0},              // no time measured: taken as a second
        {999, 2000000.0, " 500 циклов/с", -1},             // below 1000 cycles: the rate stays
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Count);
        CRunControl run;
        run.CycleCount = c.Count;
        const auto r = run.SecondTick(true, c.ElapsedUs);
        EXPECT_EQ(r.CyclesText, c.Text);
        if (c.Rate < 0) {
            EXPECT_LT(r.TimerRate, 0);
            continue;
        }
        EXPECT_DOUBLE_EQ(r.TimerRate, c.Rate);
        // 1000 slow-clock counts last one second: as many cycles as run in a second.
        CTimer timer;
        timer.SetRate(r.TimerRate);
        timer.Counter = 1000;
        timer.Counting = 1;
        int64_t ticks = 0;
        while (timer.Counting && ticks < 100000000) {
            timer.Tick();
            ++ticks;
        }
        const double perSecond = double(c.Count) * 1e6 / (c.ElapsedUs > 0 ? c.ElapsedUs : 1e6);
        EXPECT_NEAR(double(ticks), perSecond, perSecond * 1e-4 + 1);   // the count ends below zero
    }
}

TEST(SpeedTuning, AutoSpeedTunesFromTheMeasuredRate)
{
    CRunControl run;
    run.AutoSpeed = true;
    run.CycleCount = 500000;                 // 250 000 a second over two seconds
    const auto r = run.SecondTick(true, 2000000.0);
    EXPECT_TRUE(r.Tuned);
    EXPECT_EQ(run.CyclesPerUpdate, 2500);
    EXPECT_EQ(r.CyclesText, " 250000 циклов/с");
}
