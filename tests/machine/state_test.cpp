// A machine loaded with a saved state runs on exactly as the one saved: the
// same bus cycles, lamps, screen and stops, on the quiet and the full paths.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

// A program that writes the terminal without end while the timer interrupts
// it: the handler counts at 3100h, loads the count again and sets the level.
const uint8_t Program[] = {
    0x31, 0x00, 0x40,                     // 2000: LXI SP,4000h
    0x3E, 0x30, 0xD3, 0x63,               //       MVI A,30h; OUT 63h   low byte then high byte
    0x3E, 0x01, 0xD3, 0x64,               //       MVI A,01h; OUT 64h   fast clock, interrupt on
    0x3E, 0x20, 0xD3, 0x60, 0xD3, 0x60,   //       count 2020h
    0x3E, 0x08, 0xD3, 0x03,               //       level 8
    0xFB,                                 //       EI
    0x04, 0x78, 0xE6, 0x1F, 0xF6, 0x40,   // 2016: INR B; MOV A,B; ANI 1Fh; ORI 40h
    0xD3, 0x00,                           //       OUT 00h
    0x2A, 0x00, 0x50, 0x23, 0x22, 0x00, 0x50,   // LHLD 5000h; INX H; SHLD 5000h
    0xC3, 0x16, 0x20,                     //       JMP 2016h
};
const uint8_t Handler[] = {
    0xF5, 0x3A, 0x00, 0x31, 0x3C, 0x32, 0x00, 0x31,   // PUSH PSW; LDA 3100h; INR A; STA 3100h
    0x3E, 0x30, 0xD3, 0x63, 0x3E, 0x20, 0xD3, 0x60, 0xD3, 0x60,   // the count again
    0x3E, 0x08, 0xD3, 0x03,               // level 8
    0xF1, 0xFB, 0xC9,                     // POP PSW; EI; RET
};

void LoadProgram(CMachine& m)
{
    std::memcpy(&m.Memory.Ram[0x2000], Program, sizeof Program);
    std::memcpy(&m.Memory.Ram[0x3000], Handler, sizeof Handler);
    const uint8_t rst1[] = {0xC3, 0x00, 0x30};   // JMP 3000h at the RST 1 entry
    std::memcpy(&m.ShadowMemory.Cells[0x0008], rst1, sizeof rst1);
    m.Timer.SetRate(2.0);
    m.CPU.PC = 0x2000;
    m.Panel.Visible = true;                      // the lamps are painted
}

// What one bus cycle shows outside: the bus, the processor's lines and the lamps.
struct TSeen {
    BusRecord Bus;
    uint16_t PC;
    int8_t StepIndex;
    uint8_t M1, INTRQ, INTE, IFF, HALT, WAIT;
    std::array<int8_t, CPanel::LampCount> Lamp;
    bool operator==(const TSeen&) const = default;
};

TSeen SeenOf(const CMachine& m)
{
    const CCPU& c = m.CPU;
    return {m.Bus, c.PC, c.StepIndex, c.M1, c.INTRQ, c.INTE, c.IFF, c.HALT, c.WAIT, m.Panel.Lamp};
}

// n cycles of the full path one by one, what each showed.
std::vector<TSeen> FullCycles(CMachine& m, int n)
{
    std::vector<TSeen> seen;
    for (int i = 0; i < n; ++i) {
        m.BusCycle();
        m.Panel.UpdateLamps();
        seen.push_back(SeenOf(m));
    }
    return seen;
}

class MachineStateTest : public ::testing::Test {
protected:
    CMachine A;
    // A machine with a different past: whatever it held must not matter after a load.
    std::unique_ptr<CMachine> Other()
    {
        auto m = std::make_unique<CMachine>();
        m->Memory.Ram[0x0C00] = 0xC3;                // an endless jump of its own
        m->CPU.PC = 0x0C00;
        m->Terminal.PutChar('X');
        m->Keyboard.PutKey('Q');
        m->Panel.Visible = true;
        m->RunBatch(5000);
        return m;
    }

    // Runs A on from here and a machine loaded with A's state now in the
    // same way; both must agree at every step of the way.
    void ExpectSameFuture(const std::string& where)
    {
        SCOPED_TRACE(where);
        A.Panel.UpdateLamps();                       // as the panel window's refresh paints them
        const TMachineState saved = A.Save();
        auto b = Other();
        int loads = 0;
        b->StateLoaded.Add([&] { ++loads; });
        b->Load(saved);
        EXPECT_EQ(loads, 1);
        ASSERT_TRUE(b->Save() == saved) << "the state loaded is not the state saved";
        // The lamps are painted anew from the state. Those of the bus hold what
        // the last completed cycle showed, which a state does not keep: they
        // agree once a cycle completes.
        if (A.CPU.CycleDone) {
            EXPECT_EQ(b->Panel.Lamp, A.Panel.Lamp) << "the lamps painted anew from the state";
        }

        // The full path, cycle by cycle.
        const std::vector<TSeen> fromA = FullCycles(A, 3000), fromB = FullCycles(*b, 3000);
        for (size_t i = 0; i < fromA.size(); ++i)
            ASSERT_TRUE(fromA[i] == fromB[i]) << "the runs part at cycle " << i << ", PC " << std::hex << fromA[i].PC;
        // The machine's own loop: the quiet path and whole instructions.
        EXPECT_EQ(A.RunBatch(200000), b->RunBatch(200000));
        // Stops: at the same instruction boundary.
        const auto at = [](CMachine& m) { return m.RunAskingAtBoundaries(100000, [&] { return m.Memory.Ram[0x3100] == 0x40; }); };
        EXPECT_EQ(at(A), at(*b));
        EXPECT_TRUE(A.Save() == b->Save());
        EXPECT_EQ(A.Terminal.ScreenUtf8(), b->Terminal.ScreenUtf8());
        EXPECT_EQ(A.Memory.Ram[0x3100], b->Memory.Ram[0x3100]);
    }

    // Runs A's full path until cond holds (at most n cycles); false if it never did.
    bool FullUntil(const std::function<bool()>& cond, int n = 200000)
    {
        for (int i = 0; i < n; ++i) {
            A.BusCycle();
            if (cond()) return true;
        }
        return false;
    }
};

TEST_F(MachineStateTest, ASavedStateIsAPlainValueAndLoadsBackWhole)
{
    LoadProgram(A);
    A.RunBatch(50000);
    const TMachineState s = A.Save();
    TMachineState copy = s;                        // a snapshot is a copy
    EXPECT_TRUE(copy == s);
    copy.Memory.Ram[0x9000] ^= 1;
    EXPECT_FALSE(copy == s);
    EXPECT_NE(s.Memory.Ram[0x3100], 0) << "the timer's interrupts came";
    EXPECT_TRUE(s.Timer.Counting);
    EXPECT_NE(s.Timer.FastStep, 0.0) << "the timer's rate is in the state";

    // Every unit's part comes back: load into a machine of another past.
    auto b = Other();
    EXPECT_FALSE(b->Save() == s);
    b->Load(s);
    EXPECT_TRUE(b->Save() == s);
    EXPECT_EQ(b->Terminal.ScreenUtf8(), A.Terminal.ScreenUtf8());
    EXPECT_EQ(b->Keyboard.BufferEmpty(), A.Keyboard.BufferEmpty());
}

TEST_F(MachineStateTest, RunsOnAsTheSavedMachineAtABoundaryWithTheTimerCounting)
{
    LoadProgram(A);
    A.RunAskingAtBoundaries(40000, [] { return false; });
    ASSERT_TRUE(FullUntil([&] { return A.CPU.StepIndex == -1 && A.Timer.Counting && !A.CPU.HALT; }));
    ExpectSameFuture("at an instruction boundary");
}

TEST_F(MachineStateTest, RunsOnAsTheSavedMachineInsideAnInstruction)
{
    LoadProgram(A);
    A.RunBatch(30000);
    // Inside LHLD 5000h, its address read and the data bytes to come.
    ASSERT_TRUE(FullUntil([&] { return A.CPU.CR == 0x2A && A.CPU.StepIndex == 2; }));
    ExpectSameFuture("inside LHLD");
    ASSERT_TRUE(FullUntil([&] { return A.CPU.CR == 0x22 && A.CPU.StepIndex == 3; }));
    ExpectSameFuture("inside SHLD, one byte written");
}

TEST_F(MachineStateTest, RunsOnAsTheSavedMachineWithAnInterruptPending)
{
    LoadProgram(A);
    A.RunBatch(10000);
    ASSERT_TRUE(FullUntil([&] { return A.CPU.INTRQ && A.CPU.IFF; }));
    ExpectSameFuture("the request up, not yet taken");
    ASSERT_TRUE(FullUntil([&] { return A.CPU.INTE != 0; }));
    ExpectSameFuture("accepted, its acknowledge next");
}

TEST_F(MachineStateTest, RunsOnAsTheSavedMachineWithThePanelFeedingAnInstruction)
{
    LoadProgram(A);
    A.RunBatch(20000);
    A.Panel.Toggle(CPanel::StopSwitch);              // stopped: the lamps hold, the quiet path is off
    A.RunBatch(100);
    A.Panel.SetDataSwitches(0xC3);                   // JMP 2016h from the switches
    A.Panel.SetAddressSwitches(0x2016);
    A.Panel.Press(CPanel::PanelCommandSwitch);
    A.Panel.Release(CPanel::PanelCommandSwitch);
    A.RunBatch(1);
    ASSERT_TRUE(A.Panel.CommandActive);
    ExpectSameFuture("one byte of the instruction fed");
    A.Panel.Toggle(CPanel::StopSwitch);
    A.Panel.Press(CPanel::StartSwitch);
    A.Panel.Release(CPanel::StartSwitch);
    A.RunBatch(50);
    ExpectSameFuture("running again");
}

TEST_F(MachineStateTest, TheKeyComposerAndTheSettingsAreState)
{
    LoadProgram(A);
    A.Terminal.FixedFormat = true;
    A.Terminal.FullScroll = false;
    A.Keyboard.ClearOnReset = false;
    A.KeyClick(CKeyboard::KeyPvt);                   // "ПВТ": the repeat runs
    A.KeyClick(31);                                  // "ПС", repeated at every tick
    ASSERT_TRUE(A.KeyComposer.RepeatRunning);
    A.RunBatch(20000);
    const TMachineState s = A.Save();

    auto b = Other();
    int repeatChanges = 0;
    b->KeyComposer.Events.RepeatChanged.Add([&] { ++repeatChanges; });
    b->Load(s);
    EXPECT_EQ(repeatChanges, 1) << "the repeat timer follows the load";
    EXPECT_TRUE(b->Terminal.FixedFormat);
    EXPECT_FALSE(b->Terminal.FullScroll);
    EXPECT_FALSE(b->Keyboard.ClearOnReset);
    EXPECT_TRUE(b->Keyboard.IsKeyDown(CKeyboard::KeyPvt));
    for (CMachine* m : {&A, b.get()}) {
        m->KeyRepeatTick();
        m->RunBatch(2000);
        m->KeyRepeatTick();
        m->ProcessorReset();                         // the ring kept: the setting loaded
        m->RunBatch(2000);
    }
    EXPECT_TRUE(A.Save() == b->Save());
    EXPECT_EQ(A.Keyboard.WriteIndex, b->Keyboard.WriteIndex);
    EXPECT_NE(A.Keyboard.WriteIndex, s.Keyboard.WriteIndex) << "the ticks sent the key";
}

TEST_F(MachineStateTest, ALoadLeavesTheDebuggerAsItWas)
{
    LoadProgram(A);
    A.RunBatch(20000);
    const TMachineState s = A.Save();
    A.Debug.SetBreakpoint(0x2016, true);
    A.RunBatch(20000);
    A.Load(s);
    EXPECT_TRUE(A.Debug.IsBreakpoint(0x2016));
    A.RunBatch(20000);
    EXPECT_TRUE(A.Debug.StopPending);
    EXPECT_EQ(A.CPU.PC, 0x2016);
}

}  // namespace
