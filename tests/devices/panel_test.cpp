// The front panel worked as an operator works it: switches and buttons
// between bus cycles, the lamps read after each step.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "machine/machine.h"

namespace {

using P = CPanel;

// MVI A,05h; STA 3000h; EI; PUSH B; HLT
constexpr uint8_t kStepProgram[] = {0x3E, 0x05, 0x32, 0x00, 0x30, 0xFB, 0xC5, 0x76};

// MVI A,05h; STA 3000h; LDA 3000h; IN 1; JMP 2000h
constexpr uint8_t kLoopProgram[] = {0x3E, 0x05, 0x32, 0x00, 0x30, 0x3A, 0x00, 0x30, 0xDB, 0x01, 0xC3, 0x00, 0x20};

class PanelTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CPanel& p = m.Panel;
    CCPU& cpu = m.CPU;
    int LampPaints = 0;
    int StateShown = 0;

    PanelTest()
    {
        p.Visible = true;
        m.Panel.Events.LampsChanged.Add([this] { ++LampPaints; });
        m.CPU.Events.StateChanged.Add([this] { ++StateShown; });
    }

    template <size_t N>
    void Load(uint16_t addr, const uint8_t (&bytes)[N])
    {
        std::copy(bytes, bytes + N, m.Memory.Ram.begin() + addr);
        cpu.PC = addr;
    }
    // A momentary button pressed and let go, with bus cycles while it is held.
    void Click(P::TSwitch s, int heldCycles = 0)
    {
        p.Press(s);
        m.RunBatch(heldCycles);
        p.Release(s);
    }
    // Bus cycles run; returns how many of them completed a machine cycle.
    int Run(int n)
    {
        int done = 0;
        for (int i = 0; i < n; ++i) {
            m.RunBatch(1);
            done += cpu.CycleDone;
        }
        return done;
    }
    // "пуск" with "стоп" down: one machine cycle; returns how many completed.
    int Step(int cycles = 5)
    {
        Click(P::StartSwitch);
        return Run(cycles);
    }
    bool Lit(P::TLamp l) const { return p.Lamp[l] == P::Lit; }
    // The word the lamps show, or -1 while any of them is unpainted.
    int DataLamps() const { return Word(P::LD0, 8); }
    int AddressLamps() const { return Word(P::LA0, 16); }
    int Word(P::TLamp first, int bits) const
    {
        int v = 0;
        for (int i = 0; i < bits; ++i) {
            const int8_t s = p.Lamp[first + i];
            if (s == P::Unpainted) return -1;
            if (s == P::Lit) v |= 1 << i;
        }
        return v;
    }
    void SetUpDirectAccess(bool write, bool io, bool single)
    {
        p.Toggle(P::CaptureSwitch);
        if (write) p.Toggle(P::WriteSwitch);
        if (io) p.Toggle(P::IoSwitch);
        if (single) p.Toggle(P::SingleAccessSwitch);
    }
};

TEST_F(PanelTest, LampsAreBlackUntilTheFirstPaint)
{
    for (int l = 0; l < P::LampCount; ++l) EXPECT_EQ(p.Lamp[l], P::Unpainted) << l;
    p.Visible = false;
    m.RunBatch(100);
    p.UpdateLamps();
    p.ShowBusLamps(0xFF, 0xFFFF);
    for (int l = 0; l < P::LampCount; ++l) EXPECT_EQ(p.Lamp[l], P::Unpainted) << l;
    EXPECT_EQ(LampPaints, 0);

    p.Visible = true;
    p.RefreshRequested = true;
    p.UpdateLamps();
    for (int l = 0; l < P::LampCount; ++l) EXPECT_NE(p.Lamp[l], P::Unpainted) << l;
    EXPECT_EQ(LampPaints, 1);
    p.UpdateLamps();                            // nothing changed: no repaint
    EXPECT_EQ(LampPaints, 1);
}

TEST_F(PanelTest, SwitchWordsFollowTheSwitches)
{
    p.SetAddressSwitches(0xA55A);
    p.SetDataSwitches(0x81);
    EXPECT_EQ(p.AddressSwitches(), 0xA55A);
    EXPECT_EQ(p.DataSwitches(), 0x81);
    EXPECT_TRUE(p.IsDown(P::AddressSwitch(15)));
    EXPECT_FALSE(p.IsDown(P::AddressSwitch(0)));
    EXPECT_TRUE(p.IsDown(P::DataSwitch(0)));
    EXPECT_TRUE(p.IsDown(P::DataSwitch(7)));
    p.Toggle(P::AddressSwitch(0));
    p.Toggle(P::DataSwitch(7));
    EXPECT_EQ(p.AddressSwitches(), 0xA55B);
    EXPECT_EQ(p.DataSwitches(), 0x01);
}

TEST_F(PanelTest, DepositAndExamineSingle)
{
    m.Memory.Ram[0x2345] = 0x77;
    p.Toggle(P::StopSwitch);
    SetUpDirectAccess(/*write*/ true, /*io*/ false, /*single*/ true);
    EXPECT_FALSE(p.RepeatTimerRunning);
    p.SetAddressSwitches(0x3000);
    p.SetDataSwitches(0xA5);
    m.RunBatch(3);
    ASSERT_EQ(m.Memory.Ram[0x3000], 0x00);      // nothing before "вп"

    p.Press(P::AccessSwitch);
    EXPECT_EQ(cpu.BUSRQ, 1);
    m.RunBatch(1);
    EXPECT_EQ(m.Memory.Ram[0x3000], 0xA5);
    EXPECT_EQ(p.CapturedAddress, 0x3000);
    EXPECT_EQ(p.CapturedData, 0xA5);
    EXPECT_EQ(cpu.BUSRQ, 0);                    // single: the bus goes back
    EXPECT_FALSE(p.AccessPending);
    EXPECT_EQ(AddressLamps(), 0x3000);
    EXPECT_EQ(DataLamps(), 0xA5);
    EXPECT_TRUE(Lit(P::LBusAk));
    EXPECT_FALSE(Lit(P::LRd));                  // the processor made no transfer
    EXPECT_FALSE(Lit(P::LWr));

    p.SetDataSwitches(0x5A);                    // still held: no second access
    m.RunBatch(5);
    EXPECT_EQ(cpu.BUSAK, 0);
    p.Release(P::AccessSwitch);
    m.RunBatch(5);
    EXPECT_EQ(m.Memory.Ram[0x3000], 0xA5);

    p.Toggle(P::WriteSwitch);                   // чт: examine
    p.SetAddressSwitches(0x2345);
    p.SetDataSwitches(0x00);
    Click(P::AccessSwitch, 2);
    EXPECT_EQ(p.CapturedData, 0x77);
    EXPECT_EQ(m.Memory.Ram[0x2345], 0x77);
    p.UpdateLamps();
    EXPECT_EQ(DataLamps(), 0x77);
    EXPECT_EQ(AddressLamps(), 0x2345);
}

TEST_F(PanelTest, AutomaticAccessRepeatsOnEveryTimerTick)
{
    Load(0x2000, kLoopProgram);
    m.RunBatch(50);
    SetUpDirectAccess(/*write*/ true, /*io*/ false, /*single*/ false);
    EXPECT_TRUE(p.RepeatTimerRunning);
    p.SetAddressSwitches(0x4000);
    p.SetDataSwitches(0x11);
    p.Press(P::AccessSwitch);
    m.RunBatch(1);
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x11);
    EXPECT_EQ(cpu.BUSRQ, 1);                    // held in automatic: the bus stays with the panel
    const uint16_t pc = cpu.PC;
    p.SetDataSwitches(0x22);
    m.RunBatch(20);
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x11);      // no tick, no access
    EXPECT_EQ(cpu.PC, pc);
    EXPECT_EQ(cpu.BUSAK, 1);

    p.RepeatAccess();
    m.RunBatch(1);
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x22);
    p.Release(P::AccessSwitch);
    EXPECT_EQ(cpu.BUSRQ, 0);
    EXPECT_EQ(Run(20), 20);                     // the processor took the bus back
    EXPECT_EQ(cpu.BUSAK, 0);
}

TEST_F(PanelTest, CaptureSwitchUpEndsAnAutomaticAccessAtOnce)
{
    SetUpDirectAccess(false, false, false);
    p.Press(P::AccessSwitch);
    m.RunBatch(2);
    ASSERT_EQ(cpu.BUSAK, 1);
    ASSERT_TRUE(p.ShowCapturedAddress);
    p.Toggle(P::CaptureSwitch);                 // зх up
    EXPECT_EQ(cpu.BUSRQ, 0);
    EXPECT_FALSE(p.ShowCapturedAddress);
    m.RunBatch(1);
    EXPECT_EQ(cpu.BUSAK, 0);
}

TEST_F(PanelTest, SwitchingToSingleWhileHeldStopsTheRepetition)
{
    int timerChanges = 0;
    m.Panel.Events.RepeatTimerChanged.Add([&] { ++timerChanges; });
    SetUpDirectAccess(false, false, false);
    p.Press(P::AccessSwitch);
    m.RunBatch(2);
    p.Toggle(P::SingleAccessSwitch);
    EXPECT_FALSE(p.RepeatTimerRunning);
    EXPECT_EQ(cpu.BUSRQ, 0);
    EXPECT_EQ(timerChanges, 1);
    p.Toggle(P::SingleAccessSwitch);            // авт again
    EXPECT_TRUE(p.RepeatTimerRunning);
    EXPECT_EQ(timerChanges, 2);
}

TEST_F(PanelTest, NoAccessWithoutTheBus)
{
    Load(0x2000, kLoopProgram);
    p.SetAddressSwitches(0x4000);
    p.SetDataSwitches(0x99);
    p.Toggle(P::WriteSwitch);                   // зап, but зх up
    p.Press(P::AccessSwitch);
    EXPECT_EQ(cpu.BUSRQ, 0);
    EXPECT_TRUE(p.AccessPending);
    m.RunBatch(50);
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x00);
    p.Release(P::AccessSwitch);
    EXPECT_FALSE(p.AccessPending);

    m.Ports.WriteControl(0x80);                 // port 3 bit 7: the bus is never granted
    p.Toggle(P::CaptureSwitch);
    p.Press(P::AccessSwitch);
    m.RunBatch(50);
    EXPECT_EQ(cpu.BUSAK, 0);
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x00);
    p.Release(P::AccessSwitch);
}

TEST_F(PanelTest, DirectAccessToPorts)
{
    p.Toggle(P::StopSwitch);
    SetUpDirectAccess(/*write*/ true, /*io*/ true, /*single*/ true);
    p.SetAddressSwitches(0x0000);
    p.SetDataSwitches('Z');
    Click(P::AccessSwitch, 2);
    EXPECT_EQ(m.Terminal.Row(0), "Z");

    p.SetAddressSwitches(0x0055);
    Click(P::AccessSwitch, 2);
    EXPECT_EQ(p.Message.Text(), "Выполнена запись в несуществующий порт: 55h");
    p.Toggle(P::WriteSwitch);                   // чт
    Click(P::AccessSwitch, 2);
    EXPECT_EQ(p.Message.Text(), "Выполнено чтение из несуществующего порта: 55h");

    m.Terminal.BusyCount = 0;
    p.SetAddressSwitches(0x0001);
    Click(P::AccessSwitch, 2);
    EXPECT_EQ(p.CapturedData, 0x0E);
}

TEST_F(PanelTest, StopAtAddressComparesReadCycles)
{
    struct TCase { uint16_t Address; uint8_t Cr; int8_t Step; };
    const TCase cases[] = {
        {0x2000, 0x00, -1},                     // the fetch of MVI (CR still from before)
        {0x2001, 0x3E, 0},                      // its operand
        {0x2004, 0x32, 1},                      // high address byte of STA
        {0x3000, 0x3A, 2},                      // LDA's data read; STA's write there passes
        {0x0101, 0xDB, 1},                      // the port read of IN 1
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Address);
        m.Memory.Ram[0x3000] = 0;
        cpu.CR = 0;
        Load(0x2000, kLoopProgram);
        cpu.StepIndex = -1;
        p.InitialState();
        p.SetAddressSwitches(c.Address);
        p.Toggle(P::StopAtAddressSwitch);
        m.RunBatch(40);
        EXPECT_EQ(cpu.WAIT, 1);
        EXPECT_EQ(p.Message.Text(), "Процессор остановлен по адресу: " + HexWord(c.Address));
        EXPECT_EQ(m.Bus.Address, 0xFFFF);       // stalled cycles drive no address
        EXPECT_EQ(cpu.CR, c.Cr);
        EXPECT_EQ(cpu.StepIndex, c.Step);
        if (c.Address == 0x3000) {
            EXPECT_EQ(m.Memory.Ram[0x3000], 0x05);
        }
        EXPECT_EQ(Run(20), 0);                  // it stays stopped
        EXPECT_TRUE(Lit(P::LWait));
        EXPECT_TRUE(Lit(P::LRd));
        EXPECT_EQ(AddressLamps(), c.Address);   // the stop cycle was painted
    }
}

TEST_F(PanelTest, StartReleasesAStopAtAddressForOneRead)
{
    Load(0x2000, kLoopProgram);
    p.SetAddressSwitches(0x2005);               // the fetch of LDA
    p.Toggle(P::StopAtAddressSwitch);
    m.RunBatch(40);
    ASSERT_EQ(cpu.WAIT, 1);

    p.Press(P::StartSwitch);
    EXPECT_EQ(p.Message.Text(), "");
    EXPECT_EQ(cpu.WAIT, 0);
    m.RunBatch(1);                          // the repeated read passes
    EXPECT_EQ(m.Bus.Address, 0x2005);
    EXPECT_EQ(cpu.CR, 0x3A);
    EXPECT_EQ(cpu.WAIT, 0);
    p.Release(P::StartSwitch);
    m.RunBatch(40);                         // once round the loop: stopped there again
    EXPECT_EQ(cpu.WAIT, 1);
    EXPECT_EQ(cpu.PC, 0x2005);
    EXPECT_EQ(p.Message.Text(), "Процессор остановлен по адресу: 2005h");
}

TEST_F(PanelTest, StartWithStopDownStepsPastTheStopAddress)
{
    Load(0x2000, kLoopProgram);
    p.SetAddressSwitches(0x2002);
    p.Toggle(P::StopAtAddressSwitch);
    m.RunBatch(40);
    ASSERT_EQ(cpu.WAIT, 1);
    p.Toggle(P::StopSwitch);                    // стоп down
    for (uint16_t next : {0x2003, 0x2004}) {
        Click(P::StartSwitch);
        EXPECT_EQ(Run(10), 1);                  // one machine cycle per press
        EXPECT_EQ(cpu.WAIT, 1);
        EXPECT_EQ(cpu.PC, next);
    }
}

TEST_F(PanelTest, SingleCycleSteppingPaintsEachCycle)
{
    struct TStep { uint16_t Address; uint8_t Data; bool M1, Rd, Wr, Stack, Halt, Iff; };
    const TStep steps[] = {
        {0x2000, 0x3E, 1, 1, 0, 0, 0, 0},       // fetch MVI
        {0x2001, 0x05, 0, 1, 0, 0, 0, 0},
        {0x2002, 0x32, 1, 1, 0, 0, 0, 0},       // fetch STA
        {0x2003, 0x00, 0, 1, 0, 0, 0, 0},
        {0x2004, 0x30, 0, 1, 0, 0, 0, 0},
        {0x3000, 0x05, 0, 0, 1, 0, 0, 0},       // the write
        {0x2005, 0xFB, 1, 1, 0, 0, 0, 1},       // EI
        {0x2006, 0xC5, 1, 1, 0, 0, 0, 1},       // fetch PUSH B
        {0x3FFF, 0x12, 0, 0, 1, 1, 0, 1},
        {0x3FFE, 0x34, 0, 0, 1, 1, 0, 1},
        {0x2007, 0x76, 1, 1, 0, 0, 0, 1},       // fetch HLT
        {0xFFFF, 0xFF, 0, 0, 0, 0, 1, 1},       // halted
    };
    Load(0x2000, kStepProgram);
    cpu.SP = 0x4000;
    cpu.B = 0x12;
    cpu.C = 0x34;
    p.Toggle(P::StopSwitch);
    EXPECT_EQ(Run(10), 0);
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Address);
        StateShown = 0;
        p.Press(P::StartSwitch);
        p.UpdateLamps();
        EXPECT_FALSE(Lit(P::LWait));            // a pulse is pending
        EXPECT_EQ(Run(1), 1);
        EXPECT_EQ(StateShown, 1);               // the refresh right after the cycle
        EXPECT_FALSE(p.RefreshRequested);
        p.Release(P::StartSwitch);
        EXPECT_EQ(Run(10), 0);
        p.UpdateLamps();                        // stalled: the bus lamps keep the last cycle
        EXPECT_EQ(AddressLamps(), s.Address);
        EXPECT_EQ(DataLamps(), s.Data);
        EXPECT_EQ(Lit(P::LM1), s.M1);
        EXPECT_EQ(Lit(P::LRd), s.Rd);
        EXPECT_EQ(Lit(P::LWr), s.Wr);
        EXPECT_EQ(Lit(P::LStack), s.Stack);
        EXPECT_EQ(Lit(P::LHalt), s.Halt);
        EXPECT_EQ(Lit(P::LIff), s.Iff);
        EXPECT_TRUE(Lit(P::LWait));
        EXPECT_FALSE(Lit(P::LIn));
        EXPECT_FALSE(Lit(P::LOut));
        EXPECT_FALSE(Lit(P::LBusAk));
    }
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x05);
    EXPECT_EQ(m.Memory.Ram[0x3FFF], 0x12);
}

TEST_F(PanelTest, InOutLampsAndLiveStatusLamps)
{
    // MVI A,41h; OUT 0; IN 1
    const uint8_t program[] = {0x3E, 0x41, 0xD3, 0x00, 0xDB, 0x01};
    Load(0x2000, program);
    p.Toggle(P::StopSwitch);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_TRUE(Lit(P::LOut));
    EXPECT_FALSE(Lit(P::LIn));
    EXPECT_TRUE(Lit(P::LWr));
    EXPECT_EQ(AddressLamps(), 0x0000);
    EXPECT_EQ(DataLamps(), 0x41);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_TRUE(Lit(P::LIn));
    EXPECT_FALSE(Lit(P::LOut));
    EXPECT_EQ(AddressLamps(), 0x0101);

    // Stalled, the four status lamps still follow the lines.
    p.Toggle(P::CaptureSwitch);
    p.Press(P::AccessSwitch);                   // bus request while stopped
    m.RunBatch(1);
    p.UpdateLamps();
    EXPECT_TRUE(Lit(P::LBusAk));
    p.Release(P::AccessSwitch);
    m.RunBatch(1);
    p.UpdateLamps();
    EXPECT_FALSE(Lit(P::LBusAk));
    EXPECT_EQ(AddressLamps(), 0x0000);          // the captured address stays shown
}

TEST_F(PanelTest, InterruptLampsFollowTheTimerRequest)
{
    const uint8_t program[] = {
        0x3E, 0x08, 0xD3, 0x03,     // level 8
        0x3E, 0x30, 0xD3, 0x63,     // counter: low, then high byte
        0x3E, 0x01, 0xD3, 0x64,     // fast clock, interrupt on
        0x3E, 0x30, 0xD3, 0x60, 0x3E, 0x00, 0xD3, 0x60,     // count 30h
        0xFB,                       // EI, then NOPs
    };
    Load(0x2000, program);
    cpu.SP = 0x4000;
    m.Timer.SetRate(2.0);                       // 3 counts a bus cycle
    p.Toggle(P::StopSwitch);
    while (cpu.PC != 0x2015) ASSERT_EQ(Step(), 1);
    p.UpdateLamps();
    EXPECT_TRUE(Lit(P::LIff));
    EXPECT_FALSE(Lit(P::LIntRq));
    m.RunBatch(20);                         // stopped, the timer runs out
    ASSERT_EQ(cpu.INTRQ, 1);
    p.UpdateLamps();
    EXPECT_TRUE(Lit(P::LIntRq));                // a live lamp, painted while stalled
    EXPECT_FALSE(Lit(P::LIntE));

    p.Press(P::StartSwitch);                    // the boundary: the interrupt is accepted
    m.RunBatch(1);
    EXPECT_EQ(cpu.INTE, 1);
    EXPECT_TRUE(Lit(P::LIntE));
    EXPECT_FALSE(Lit(P::LIntRq));               // the level went to 0 at the acknowledge
    p.Release(P::StartSwitch);
    m.RunBatch(5);
    EXPECT_EQ(cpu.CR, 0xCF);                    // RST 1
    EXPECT_EQ(cpu.IFF, 0);
    p.UpdateLamps();
    EXPECT_FALSE(Lit(P::LIff));
}

TEST_F(PanelTest, TestButtonFeedsJumpTo1000h)
{
    Load(0x2000, kLoopProgram);
    m.RunBatch(33);
    p.Press(P::TestSwitch);
    EXPECT_EQ(p.Message.Text(), "Запуск тест-программы с адреса: 1000h");
    EXPECT_FALSE(p.RefreshRequested);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 1);
    EXPECT_EQ(cpu.StepIndex, -1);
    EXPECT_EQ(cpu.StepPulse, 1);
    p.Release(P::TestSwitch);
    for (uint8_t expected : {0xC3, 0x00, 0x10}) {
        SCOPED_TRACE(int(expected));
        m.RunBatch(1);
        EXPECT_EQ(p.CapturedData, expected);
        EXPECT_TRUE(p.ShowCapturedData);
        EXPECT_EQ(m.Bus.Address, 0x0000);       // the feed drives address 0
    }
    EXPECT_FALSE(p.CommandActive);
    EXPECT_EQ(p.CommandIndex, 3);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);      // the overlay is back after the third read
    EXPECT_EQ(cpu.PC, 0x1000);
    m.RunBatch(1);
    EXPECT_EQ(m.Bus.Address, 0x1000);
    EXPECT_EQ(cpu.CR, 0x01);                    // LXI B of the test program
    EXPECT_FALSE(p.ShowCapturedData);
}

TEST_F(PanelTest, TestButtonWhileStoppedFeedsOneByteAPress)
{
    const uint8_t lxi[] = {0x21, 0x34, 0x12};   // LXI H,1234h
    Load(0x2000, lxi);
    cpu.H = cpu.L = 0xAA;
    p.Toggle(P::StopSwitch);
    Click(P::StartSwitch);
    EXPECT_EQ(Run(5), 1);                       // the fetch of LXI: mid-instruction now
    ASSERT_EQ(cpu.StepIndex, 0);

    Click(P::TestSwitch);
    EXPECT_EQ(cpu.StepIndex, -1);               // the rest of LXI is dropped
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(p.CommandIndex, 1);
    EXPECT_EQ(cpu.CR, 0xC3);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 1);
    for (int index : {2, 3}) {
        EXPECT_EQ(Step(10), 1);
        EXPECT_EQ(p.CommandIndex, index);
    }
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
    EXPECT_TRUE(p.ShowCapturedData);            // стоп down: the lamps keep the fed byte
    EXPECT_EQ(cpu.PC, 0x1000);
    EXPECT_EQ(cpu.H, 0xAA);
    EXPECT_EQ(cpu.L, 0xAA);
    EXPECT_EQ(Step(10), 1);
    EXPECT_EQ(cpu.CR, 0x01);
    EXPECT_EQ(cpu.PC, 0x1001);
    EXPECT_FALSE(p.ShowCapturedData);           // the first pulse after the feed
}

TEST_F(PanelTest, CommandFromThePanelDropsTheInstructionInProgress)
{
    const uint8_t lxi[] = {0x21, 0x34, 0x12};   // LXI H,1234h
    Load(0x2000, lxi);
    cpu.H = cpu.L = 0xAA;
    p.Toggle(P::StopSwitch);
    EXPECT_EQ(Step(), 1);                       // the fetch of LXI
    ASSERT_EQ(cpu.StepIndex, 0);
    p.SetDataSwitches(0x00);                    // NOP, NOP, NOP
    p.SetAddressSwitches(0x0000);
    Click(P::PanelCommandSwitch);
    EXPECT_EQ(cpu.StepIndex, -1);
    EXPECT_EQ(Run(5), 1);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Step(), 1);
    EXPECT_FALSE(p.CommandActive);
    EXPECT_EQ(cpu.PC, 0x2004);                  // three fetches, no operand reads
    EXPECT_EQ(cpu.H, 0xAA);
    EXPECT_EQ(cpu.L, 0xAA);
}

TEST_F(PanelTest, CapturedAddressShowsUntilAnIoTransfer)
{
    const uint8_t program[] = {0x3E, 0x41, 0xDB, 0x01};     // MVI A,41h; IN 1
    Load(0x2000, program);
    m.Memory.Ram[0x2345] = 0x99;
    p.Toggle(P::StopSwitch);
    SetUpDirectAccess(/*write*/ false, /*io*/ false, /*single*/ true);
    p.SetAddressSwitches(0x2345);
    Click(P::AccessSwitch, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(AddressLamps(), 0x2345) << i;
        EXPECT_EQ(DataLamps(), 0x99) << i;      // зх down: the captured byte
    }
    EXPECT_EQ(Step(), 1);                       // the port read
    EXPECT_FALSE(p.ShowCapturedAddress);
    EXPECT_EQ(AddressLamps(), 0x0101);
    EXPECT_EQ(DataLamps(), 0x99);
}

TEST_F(PanelTest, CommandFromThePanelWithAOneByteInstruction)
{
    Load(0x2000, kLoopProgram);
    cpu.A = 0x10;
    cpu.B = 0x00;
    p.Toggle(P::StopSwitch);
    p.SetDataSwitches(0x3C);                    // INR A
    p.SetAddressSwitches(0x7706);               // then MVI B,77h from the address bytes
    p.Press(P::PanelCommandSwitch);
    EXPECT_EQ(p.Message.Text(), "Команда с пульта: 3Ch  06h  77h  ");
    EXPECT_TRUE(p.RefreshRequested);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 1);
    p.Release(P::PanelCommandSwitch);
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(cpu.A, 0x11);
    EXPECT_EQ(cpu.PC, 0x2001);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 1);      // two bytes still to go
    Click(P::StartSwitch);
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(cpu.CR, 0x06);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 1);
    Click(P::StartSwitch);
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(cpu.B, 0x77);
    EXPECT_EQ(cpu.PC, 0x2003);
    EXPECT_FALSE(p.CommandActive);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
    Click(P::StartSwitch);                      // then memory again: the byte at 2003h
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(cpu.PC, 0x2004);
    EXPECT_EQ(cpu.CR, 0x00);
    EXPECT_EQ(cpu.A, 0x11);
}

TEST_F(PanelTest, FeedWithStopAtAddressZeroSkipsTheSecondByte)
{
    Load(0x2000, kLoopProgram);
    cpu.A = 0x55;
    p.SetDataSwitches(0x3E);                    // MVI A, with the address switches at 0
    p.Toggle(P::StopAtAddressSwitch);
    p.Press(P::PanelCommandSwitch);
    p.Release(P::PanelCommandSwitch);
    m.RunBatch(10);
    EXPECT_EQ(cpu.WAIT, 1);
    EXPECT_EQ(p.CommandIndex, 2);
    EXPECT_EQ(p.Message.Text(), "Процессор остановлен по адресу: 0000h");
    Click(P::StartSwitch);
    m.RunBatch(1);
    EXPECT_EQ(p.CommandIndex, 3);               // the repeated read took the third byte
    EXPECT_EQ(cpu.A, 0x00);
    EXPECT_EQ(cpu.PC, 0x2002);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
}

TEST_F(PanelTest, InterruptSwitchTurnsCommandsIntoAForcedRst)
{
    Load(0x2000, kLoopProgram);
    cpu.SP = 0x4000;
    p.Toggle(P::StopSwitch);
    p.Toggle(P::InterruptSwitch);
    p.SetDataSwitches(0x06);                    // lines 1 and 2: RST 1 wins
    p.Press(P::StartSwitch);
    EXPECT_EQ(cpu.StepPulse, 0);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    EXPECT_EQ(m.IntController.RstNumber, 1);
    p.Release(P::StartSwitch);
    EXPECT_EQ(Run(20), 0);                      // still stopped: the RST waits for a fetch

    p.Toggle(P::InterruptSwitch);
    ASSERT_EQ(cpu.IFF, 0);
    Click(P::StartSwitch);
    EXPECT_EQ(Run(5), 1);
    EXPECT_EQ(cpu.CR, 0xCF);
    EXPECT_EQ(cpu.PC, 0x2001);                  // the fetch advanced past the replaced byte
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Step(), 1);
    EXPECT_EQ(cpu.PC, 0x0008);
    EXPECT_EQ(cpu.SP, 0x3FFE);
    EXPECT_EQ(m.Memory.Ram[0x3FFE], 0x01);
    EXPECT_EQ(m.Memory.Ram[0x3FFF], 0x20);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
}

TEST_F(PanelTest, InterruptSwitchWithTestAndCommandButtons)
{
    cpu.SP = 0x4000;
    cpu.PC = 0x2000;                            // zeros: NOPs, always at an instruction boundary
    p.Toggle(P::InterruptSwitch);
    p.SetDataSwitches(0x00);                    // no line: nothing at all
    p.Press(P::TestSwitch);
    p.Release(P::TestSwitch);
    EXPECT_FALSE(p.CommandActive);
    EXPECT_EQ(p.Message.Text(), "");
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    EXPECT_EQ(m.IntController.RstNumber, 0xFF);
    m.RunBatch(4);
    EXPECT_EQ(cpu.PC, 0x2004);

    p.SetDataSwitches(0x80);
    p.Press(P::PanelCommandSwitch);
    p.Release(P::PanelCommandSwitch);
    EXPECT_FALSE(p.CommandActive);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
    m.RunBatch(3);                          // fetch (replaced) and two pushes
    EXPECT_EQ(cpu.PC, 0x0038);
    EXPECT_EQ(m.Memory.Ram[0x3FFE], 0x05);
    EXPECT_EQ(m.Memory.Ram[0x3FFF], 0x20);
}

TEST_F(PanelTest, ResetHeldKeepsTheProcessorInReset)
{
    Load(0x2000, kLoopProgram);
    m.RunBatch(30);
    p.SetAddressSwitches(0x2002);
    p.Toggle(P::StopAtAddressSwitch);
    m.RunBatch(40);
    ASSERT_NE(p.Message.Text(), "");
    p.Toggle(P::StopAtAddressSwitch);
    m.IntController.SetLevel(8);
    m.Timer.WriteControl(0x20);
    m.Timer.WriteCounter(0x10);
    ASSERT_EQ(m.Timer.Counting, 1);
    m.Keyboard.PutKey('k');
    StateShown = 0;

    p.Press(P::ResetSwitch);
    EXPECT_EQ(p.Message.Text(), "");
    EXPECT_EQ(cpu.RESET, 1);
    EXPECT_EQ(cpu.WAIT, 0);                     // стоп up: the stop at the address is lifted
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.Timer.Counting, 0);
    EXPECT_TRUE(m.Keyboard.BufferEmpty());      // the flag is set by default
    EXPECT_EQ(StateShown, 1);
    EXPECT_TRUE(p.RefreshRequested);
    m.RunBatch(20);
    EXPECT_EQ(cpu.PC, 0);
    EXPECT_EQ(cpu.StepIndex, -1);
    EXPECT_EQ(AddressLamps(), 0xFFFF);          // the reset bus
    EXPECT_EQ(DataLamps(), 0xFF);

    p.Release(P::ResetSwitch);
    EXPECT_EQ(cpu.RESET, 0);
    EXPECT_EQ(AddressLamps(), 0x0000);
    EXPECT_EQ(DataLamps(), 0x00);
    m.RunBatch(1);
    EXPECT_EQ(cpu.M1, 1);                       // the first cycle fetches from 0
    EXPECT_EQ(m.Bus.Address, 0x0000);
}

// A press and its release both between two batches: the machine still
// sees the press, and the release takes effect once it has.
TEST_F(PanelTest, QuickClickBetweenBatchesIsNotLost)
{
    struct TCase { const char* Name; P::TSwitch Button; };
    for (const TCase c : {TCase{"сброс", P::ResetSwitch}, TCase{"вп", P::AccessSwitch}}) {
        SCOPED_TRACE(c.Name);
        Owner = std::make_unique<CMachine>();
        CMachine& mm = *Owner;
        CPanel& pp = mm.Panel;
        std::copy(std::begin(kLoopProgram), std::end(kLoopProgram), mm.Memory.Ram.begin() + 0x2000);
        mm.CPU.PC = 0x2000;
        pp.Toggle(P::CaptureSwitch);
        pp.Toggle(P::WriteSwitch);
        pp.SetAddressSwitches(0x4000);
        pp.SetDataSwitches(0x6C);
        mm.RunBatch(40);
        ASSERT_GE(mm.CPU.PC, 0x2000);

        pp.Press(c.Button);
        pp.Release(c.Button);
        EXPECT_FALSE(pp.IsDown(c.Button));
        mm.RunBatch(40);
        if (c.Button == P::ResetSwitch) {
            EXPECT_LT(mm.CPU.PC, 0x40);         // reset, then running from 0
            EXPECT_GT(mm.CPU.PC, 0);
        } else {
            EXPECT_EQ(mm.Memory.Ram[0x4000], 0x6C);
            EXPECT_EQ(pp.CapturedAddress, 0x4000);
            EXPECT_GE(mm.CPU.PC, 0x2000);       // the processor got the bus back and went on
        }
        EXPECT_EQ(mm.CPU.RESET, 0);
        EXPECT_EQ(mm.CPU.BUSRQ, 0);
        EXPECT_EQ(mm.CPU.BUSAK, 0);
        EXPECT_FALSE(pp.AccessPending);
    }
}

// A quick "вп" whose request is taken back before the access makes none and holds nothing.
TEST_F(PanelTest, QuickAccessClickEndsWhenTheRequestIsWithdrawn)
{
    for (P::TSwitch withdraw : {P::CaptureSwitch, P::SingleAccessSwitch}) {
        SCOPED_TRACE(int(withdraw));
        Owner = std::make_unique<CMachine>();
        CPanel& pp = Owner->Panel;
        pp.Toggle(P::CaptureSwitch);
        pp.Toggle(P::WriteSwitch);
        pp.SetAddressSwitches(0x4000);
        pp.SetDataSwitches(0x6C);
        pp.Press(P::AccessSwitch);
        pp.Release(P::AccessSwitch);
        ASSERT_EQ(Owner->CPU.BUSRQ, 1);
        pp.Toggle(withdraw);                    // зх up, or одн down
        EXPECT_EQ(Owner->CPU.BUSRQ, 0);
        EXPECT_FALSE(pp.AccessPending);
        Owner->RunBatch(20);
        EXPECT_EQ(Owner->Memory.Ram[0x4000], 0x00);
        EXPECT_EQ(Owner->CPU.BUSAK, 0);
    }
}

TEST_F(PanelTest, ResetWithStopDownStaysStopped)
{
    Load(0x2000, kLoopProgram);
    p.Toggle(P::StopSwitch);
    Click(P::ResetSwitch, 5);
    EXPECT_EQ(cpu.WAIT, 1);
    EXPECT_EQ(Run(20), 0);
    EXPECT_EQ(cpu.PC, 0);
    Click(P::StartSwitch);
    EXPECT_EQ(Run(5), 1);
    EXPECT_EQ(cpu.PC, 1);
}

TEST_F(PanelTest, ResetClearsTheKeysOnlyWhenTheBoxIsTicked)
{
    m.Keyboard.ClearOnReset = false;
    m.Keyboard.PutKey('a');
    Click(P::ResetSwitch, 3);
    EXPECT_FALSE(m.Keyboard.BufferEmpty());
    m.Keyboard.ClearOnReset = true;
    Click(P::ResetSwitch, 3);
    EXPECT_TRUE(m.Keyboard.BufferEmpty());
}

TEST_F(PanelTest, InitialStateReleasesTheProcessor)
{
    Load(0x2000, kLoopProgram);
    p.Toggle(P::StopSwitch);
    Click(P::TestSwitch);
    m.RunBatch(3);                          // one byte of the feed taken, overlay off
    SetUpDirectAccess(false, false, true);
    p.SetAddressSwitches(0x2001);
    p.SetDataSwitches(0xFF);
    p.Toggle(P::StopAtAddressSwitch);
    p.Toggle(P::InterruptSwitch);
    Click(P::AccessSwitch, 2);                  // one examine
    p.Press(P::AccessSwitch);                   // held: bus requested, access pending
    ASSERT_TRUE(p.CommandActive);
    ASSERT_TRUE(p.ShowCapturedData);
    ASSERT_TRUE(p.ShowCapturedAddress);
    ASSERT_TRUE(p.AccessPending);
    ASSERT_EQ(cpu.BUSRQ, 1);
    ASSERT_EQ(m.ShadowMemory.PanelOff, 1);
    ASSERT_FALSE(p.RepeatTimerRunning);
    m.Message.Set("x");
    const uint8_t index = p.CommandIndex;
    const uint16_t captured = p.CapturedAddress;

    p.InitialState();
    for (int s = 0; s < P::SwitchCount; ++s) EXPECT_FALSE(p.IsDown(P::TSwitch(s))) << s;
    EXPECT_EQ(p.AddressSwitches(), 0);
    EXPECT_EQ(p.DataSwitches(), 0);
    EXPECT_EQ(cpu.WAIT, 0);
    EXPECT_EQ(cpu.BUSRQ, 0);
    EXPECT_EQ(cpu.StepPulse, 0);
    EXPECT_FALSE(p.CommandActive);
    EXPECT_FALSE(p.AccessPending);
    EXPECT_FALSE(p.ShowCapturedAddress);
    EXPECT_FALSE(p.ShowCapturedData);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
    EXPECT_TRUE(p.RepeatTimerRunning);
    EXPECT_EQ(p.Message.Text(), "");
    EXPECT_EQ(p.CommandIndex, index);           // the feed's record stays
    EXPECT_EQ(p.CommandBytes[0], 0xC3);
    EXPECT_EQ(p.CapturedAddress, captured);
    EXPECT_EQ(captured, 0x2001);
    EXPECT_EQ(Run(5), 5);                       // running again
}

TEST_F(PanelTest, HiddenPanelStillStopsButPaintsNothing)
{
    p.Visible = false;
    Load(0x2000, kLoopProgram);
    p.SetAddressSwitches(0x2002);
    p.Toggle(P::StopAtAddressSwitch);
    m.RunBatch(40);
    EXPECT_EQ(cpu.WAIT, 1);
    EXPECT_EQ(p.Message.Text(), "Процессор остановлен по адресу: 2002h");
    for (int l = 0; l < P::LampCount; ++l) EXPECT_EQ(p.Lamp[l], P::Unpainted) << l;
    EXPECT_EQ(LampPaints, 0);
}

}  // namespace
