// The port map, the programmable timer and the interrupt controller.
#include <initializer_list>
#include <string>

#include "machine_fixture.h"

using namespace zt;

namespace {

// --- Ports -----------------------------------------------------------------

class Ports : public ::testing::Test {
protected:
    CMachine m;
    // Counts calls of the MessageChanged hook, so a test can show that a cycle reported nothing as
    // well as that it reported once.
    int messages = 0;
    void SetUp() override { m.Hooks.MessageChanged = [this] { ++messages; }; }
    // One I/O cycle as the ports' stage sees it; the address carries the port in both bytes.
    uint8_t In(uint8_t port, uint16_t address = 0)
    {
        // An address of 0 stands for "not given" and is built from the port: 63h becomes 6363h.
        // Data starts as 5Ah, so a read that leaves the bus alone returns 5Ah and cannot pass for
        // FFh or 00h.
        m.Bus = BusRecord{address ? address : uint16_t(port * 0x0101), 0x5A, 0, 0, bus::Read, bus::IO};
        m.Ports.BusCycle();
        return m.Bus.Data;
    }
    void Out(uint8_t port, uint8_t v, uint16_t address = 0)
    {
        m.Bus = BusRecord{address ? address : uint16_t(port * 0x0101), v, 0, 0, bus::Write, bus::IO};
        m.Ports.BusCycle();
    }
};

TEST_F(Ports, ControlPort)
{
    // 95h is 1001 0101b: bit 7 sets GrantInhibit, bit 4 sets PortOff and the low four bits give
    // level 5. The next write, 0Fh, clears both flags and asks for level 15, which is held to 8.
    Out(0x03, 0x95);
    EXPECT_EQ(m.CPU.GrantInhibit, 1);
    EXPECT_EQ(m.ShadowMemory.PortOff, 1);
    EXPECT_EQ(m.IntController.Level, 5);
    Out(0x03, 0x0F);
    EXPECT_EQ(m.IntController.Level, 8);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    Out(0x03, 0x60);                      // bits 6 and 5 do nothing
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    Out(0x03, 0xFF);
    // The control port does not read back what was written: FFh went out and 00h comes in, without
    // a message.
    EXPECT_EQ(In(0x03), 0x00);
    EXPECT_EQ(messages, 0);
}

TEST_F(Ports, PortNumberIsTheLowAddressByte)
{
    // Were the high byte used, this would address port ABh and the level would stay 0. 92h carries
    // level 2 with bits 7 and 4 set.
    Out(0x03, 0x92, 0xAB03);
    EXPECT_EQ(m.IntController.Level, 2);
    EXPECT_EQ(m.ShadowMemory.PortOff, 1);
}

struct Unknown {
    uint8_t Port;
    bool Write;
    const char* Message;   // empty: no message
};

TEST_F(Ports, PortsWithoutADevice)
{
    // Direction matters as well as the port: writes to 01h and D4h pass silently, while reading
    // D4h is reported. Reading 63h is reported too, although that port takes writes.
    const Unknown cases[] = {
        {0x02, false, "Выполнено чтение из несуществующего порта: 02h"},
        {0xFF, true, "Выполнена запись в несуществующий порт: FFh"},
        {0x01, true, ""},
        {0xD4, true, ""},
        {0xD4, false, "Выполнено чтение из несуществующего порта: D4h"},
        {0x63, false, "Выполнено чтение из несуществующего порта: 63h"},
        {0x0A, true, "Выполнена запись в несуществующий порт: 0Ah"},
    };
    for (const Unknown& c : cases) {
        m.Message.Set("before");
        // Zeroed after the seed text is set, so only messages from the I/O cycle count. The seed
        // itself shows whether a silent cycle left the text alone.
        messages = 0;
        const uint8_t level = m.IntController.Level, rw = m.Timer.RwMode;
        if (c.Write) Out(c.Port, 0x37);
        else EXPECT_EQ(In(c.Port), 0xFF) << HexByte(c.Port);
        EXPECT_EQ(m.Message.Text(), *c.Message ? c.Message : "before") << HexByte(c.Port);
        EXPECT_EQ(messages, *c.Message ? 1 : 0) << HexByte(c.Port);
        EXPECT_EQ(m.IntController.Level, level);
        EXPECT_EQ(m.Timer.RwMode, rw);
    }
}

TEST_F(Ports, OnlyIoCyclesReachThePorts)
{
    // A memory write at 0003h, and an I/O cycle without a direction.
    m.Bus = BusRecord{0x0003, 0x95, 0, 0, bus::Write, bus::Memory};
    // The address ends in 03h and the data would give level 5, so a stage that ignored the cycle
    // type or the direction would change the state checked below.
    m.Ports.BusCycle();
    m.Bus = BusRecord{0x0303, 0x95, 0, 0, bus::None, bus::IO};
    m.Ports.BusCycle();
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(messages, 0);
    // The same through the processor: STA 0003h with the overlay off.
    m.ShadowMemory.PortOff = 1;
    LoadProgram(m, {0x32, 0x03, 0x00});
    m.CPU.A = 0x95;
    RunInstruction(m);
    EXPECT_EQ(m.Memory.Ram[0x0003], 0x95);
    EXPECT_EQ(m.IntController.Level, 0);
    // PortOff is not checked here, because this part of the test set it by hand.
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
}

TEST_F(Ports, TerminalKeyboardAndTimer)
{
    std::vector<uint8_t> taken;
    m.Hooks.TerminalByte = [&](uint8_t b) { taken.push_back(b); };
    Out(0x00, 'Z');
    EXPECT_EQ(taken, std::vector<uint8_t>{'Z'});
    EXPECT_EQ(In(0x01) & 1, 0);
    m.Keyboard.PutKey('Q');
    // Bit 0 of port 01h tells that a key is waiting. Reading port 00h takes the key, which drops
    // the bit again.
    EXPECT_EQ(In(0x01) & 1, 1);
    EXPECT_EQ(In(0x00), 'Q');
    EXPECT_EQ(In(0x01) & 1, 0);

    Out(0x63, 0x30);
    EXPECT_EQ(m.Timer.RwMode, 0x30);
    Out(0x60, 0x34);
    Out(0x60, 0x12);
    EXPECT_EQ(m.Timer.Counter, 0x1234);
    Out(0x64, 0x10);
    EXPECT_EQ(In(0x64), 0x10);            // counting, interrupt disabled
    Out(0x63, 0x00);
    Out(0x63, 0x10);
    // Control value 00h latched the count and 10h selected its low byte. In and Out run the ports'
    // stage alone, so no tick has changed 1234h and the byte is 34h.
    EXPECT_EQ(In(0x60), 0x34);
    EXPECT_EQ(messages, 0);
}

TEST(Hex, Texts)
{
    EXPECT_EQ(HexByte(0x0A), "0Ah");
    EXPECT_EQ(HexByte(0xCB), "CBh");
    EXPECT_EQ(HexByte(0x00), "00h");
    EXPECT_EQ(HexWord(0x1000), "1000h");
    EXPECT_EQ(HexWord(0xABCF), "ABCFh");
    EXPECT_EQ(HexWord(0x000F), "000Fh");
}

// --- Timer -----------------------------------------------------------------

class Timer : public ::testing::Test {
protected:
    CTimer t;
    // At 2 us a bus cycle: 3 counts a tick on the fast clock, 0.002 on the slow one.
    void Start(uint8_t mode)
    {
        // Without this call the steps stay 0 and a loaded counter never moves.
        t.SetRate(2.0);
        t.WriteMode(mode);
    }
    // A load of counter 0: the read/write mode (10h low byte, 20h high byte,
    // 30h both, low first), then its bytes.
    void Load(uint8_t rwMode, std::initializer_list<uint8_t> bytes)
    {
        // The mode has to come first: a byte written while RwMode is 0 is dropped.
        t.WriteControl(rwMode);
        for (uint8_t b : bytes) t.WriteCounter(b);
    }
};

TEST_F(Timer, TwoByteLoadAndRunOut)
{
    Start(0x01);                         // fast clock, interrupt enabled
    // Half a load must not start the count. The low byte only moves the mode on from 30h to 20h,
    // so the next byte goes to the high half.
    Load(0x30, {0x34});
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.RwMode, 0x20);
    t.WriteCounter(0x12);
    EXPECT_EQ(t.Counter, 0x1234);
    EXPECT_EQ(t.Counting, 1);
    EXPECT_EQ(t.RwMode, 0);
    EXPECT_EQ(t.ReadTimerStatus(), 0x00);
    // 1234h is 4660. At 3 counts a tick, 1553 ticks take off 4659 and leave 1; the next tick
    // passes below zero, which stops the count and sets the counter to 0.
    for (int i = 1; i < 1554; ++i) t.Tick();
    EXPECT_EQ(t.Counting, 1) << "still counting after 1553 ticks";
    EXPECT_EQ(t.Out, 0);
    t.Tick();
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.Counter, 0);
    EXPECT_EQ(t.Out, 1);
    EXPECT_EQ(t.ReadTimerStatus(), 0x01);
    t.WriteCounter(0x01);                // used up: no mode, no load
    EXPECT_EQ(t.Counting, 0);
}

TEST_F(Timer, SingleByteLoadsKeepTheOtherByte)
{
    Load(0x30, {0x34, 0x12});
    struct TCase { uint8_t RwMode, Byte; unsigned Counter; };
    // The rows build on each other: 1234h becomes 1205h, and that becomes 5605h. Each single byte
    // is a complete load and leaves the timer counting.
    const TCase cases[] = {{0x10, 0x05, 0x1205}, {0x20, 0x56, 0x5605}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.RwMode));
        Load(c.RwMode, {c.Byte});
        EXPECT_EQ(t.Counter, c.Counter);
        EXPECT_EQ(t.Counting, 1);
    }
}

TEST_F(Timer, LatchAndRead)
{
    t.SetRate(2.0);
    Load(0x30, {0xE8, 0x03});            // 1000
    t.Counter -= 250.6;                  // what the ticks have counted off
    t.WriteControl(0x00);
    EXPECT_DOUBLE_EQ(t.Latch, 749.4);
    t.WriteControl(0x30);
    // The latched 749.4 is read as 749, or 02EDh, low byte first. Once both bytes are taken the
    // mode is used up and further reads give FFh.
    EXPECT_EQ(t.ReadCounter(), 0xED);
    EXPECT_EQ(t.ReadCounter(), 0x02);
    EXPECT_EQ(t.ReadCounter(), 0xFF);
    t.WriteControl(0x20);
    EXPECT_EQ(t.ReadCounter(), 0x02);
    EXPECT_EQ(t.ReadCounter(), 0xFF);
    // Rounding would give 750, whose low byte is EEh; truncation keeps EDh.
    t.Counter = 749.6;                   // the latch is read truncated
    t.WriteControl(0x00);
    t.WriteControl(0x10);
    EXPECT_EQ(t.ReadCounter(), 0xED);
    t.WriteControl(0x36);                // another mode: ignored
    EXPECT_EQ(t.RwMode, 0);
    t.WriteControl(0x10);
    // An ignored control value also leaves a pending mode in place, here 10h.
    t.WriteControl(0x36);
    EXPECT_EQ(t.RwMode, 0x10);
}

TEST_F(Timer, RunOutWithInterruptDisabled)
{
    Start(0x11);                         // fast, interrupt disabled
    Load(0x10, {0x03});
    EXPECT_EQ(t.ReadTimerStatus(), 0x10);
    // The count stops only below zero: 3 - 3 is 0 and still runs, and the following tick ends it.
    t.Tick();                            // exactly 0: still counting
    EXPECT_EQ(t.Counter, 0);
    EXPECT_EQ(t.Counting, 1);
    t.Tick();
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.Out, 0);
    // Bit 0 of the status reports the run-out even though the disabled interrupt kept Out at 0;
    // bit 4 shows the disable.
    EXPECT_EQ(t.ReadTimerStatus(), 0x11);
}

TEST_F(Timer, ModeWritesClearButNeverRaiseTheOutput)
{
    Start(0x01);
    Load(0x10, {0x01});
    t.Tick();
    ASSERT_EQ(t.Out, 1);
    t.WriteMode(0x10);
    EXPECT_EQ(t.Out, 0);
    // Enabling the interrupt again does not bring back the output of a count that has already run
    // out.
    t.WriteMode(0x00);
    EXPECT_EQ(t.Out, 0);
    EXPECT_EQ(t.FastClock, 0);
    EXPECT_EQ(t.IntEnable, 1);
    // A new load clears a raised output.
    t.WriteMode(0x01);
    Load(0x10, {0x01});
    t.Tick();
    ASSERT_EQ(t.Out, 1);
    // No tick follows, so the load itself must have dropped the output.
    Load(0x10, {0x09});
    EXPECT_EQ(t.Out, 0);
}

TEST_F(Timer, SlowClockCountsMilliseconds)
{
    Start(0x00);
    EXPECT_DOUBLE_EQ(t.SlowStep, 0.002);
    EXPECT_DOUBLE_EQ(t.FastStep, 3.0);
    Load(0x30, {0xE8, 0x03});            // 1000 ms
    int ticks = 0;
    // 1000 / 0.002 is 500000 ticks. The margin of ten allows for rounding in repeated subtraction,
    // and the cap ends the loop if the count never stops.
    while (t.Counting && ticks < 600000) { t.Tick(); ++ticks; }
    EXPECT_GE(ticks, 499990);
    EXPECT_LE(ticks, 500010);
    EXPECT_EQ(t.Out, 1);
}

TEST_F(Timer, NoRateNoCounting)
{
    t.WriteMode(0x01);
    Load(0x10, {0x02});
    // SetRate was not called, so ticks subtract nothing, yet the load still counts as running.
    for (int i = 0; i < 100000; ++i) t.Tick();
    EXPECT_EQ(t.Counting, 1);
    EXPECT_EQ(t.Counter, 2);
}

TEST_F(Timer, ResetKeepsLatchRateAndMode)
{
    Start(0x01);
    Load(0x30, {0x10, 0x00});
    t.WriteControl(0x00);
    t.WriteControl(0x20);
    // Raised by hand, since no tick has run the count out; otherwise the check after Reset would
    // prove nothing.
    t.Out = 1;
    t.Reset();
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.IntEnable, 0);
    EXPECT_EQ(t.Out, 0);
    EXPECT_EQ(t.Counter, 0);
    EXPECT_EQ(t.FastClock, 0);
    EXPECT_EQ(t.Latch, 0x10);
    EXPECT_EQ(t.FastStep, 3.0);
    EXPECT_EQ(t.RwMode, 0x20);
}

// --- Interrupt controller ---------------------------------------------------

class Interrupts : public ::testing::Test {
protected:
    CMachine m;
    void SetUp() override
    {
        LoadProgram(m, {});
        // Pushes then land at 1FFFh and 1FFEh, clear of the program at 1000h.
        m.CPU.SP = 0x2000;
    }
    void TimerOut()
    {
        // Raises the request directly, without loading and running a count.
        m.Timer.IntEnable = 1;
        m.Timer.Out = 1;
    }
};

TEST_F(Interrupts, LowLevelsHoldTheTimerOff)
{
    TimerOut();
    m.CPU.IFF = 1;
    for (uint8_t level : {0, 1}) {
        m.IntController.SetLevel(level);
        for (int i = 0; i < 5; ++i) {
            m.RunBusCycles(1);
            EXPECT_EQ(m.CPU.INTRQ, 0) << int(level);
        }
    }
    // Ten NOPs in ten cycles from 1000h: no restart was slipped in.
    EXPECT_EQ(m.CPU.PC, 0x100A);
    EXPECT_EQ(m.CPU.IFF, 1);
}

TEST_F(Interrupts, LevelTwoWaitsForEnable)
{
    TimerOut();
    m.IntController.SetLevel(2);
    Load(m, 0x1003, {0xFB});              // EI after three NOPs
    for (int i = 0; i < 3; ++i) m.RunBusCycles(1);
    // The request is up, but with IFF still 0 the processor keeps fetching.
    EXPECT_EQ(m.CPU.INTRQ, 1);
    EXPECT_EQ(m.CPU.PC, 0x1003);
    m.RunBusCycles(1);                         // EI
    m.RunBusCycles(1);                         // accepted at once
    EXPECT_EQ(m.CPU.INTE, 1);
    EXPECT_EQ(m.CPU.PC, 0x1004);
    // Acceptance drops the level to 0, which also takes INTRQ down. Until the level is raised
    // again the timer cannot interrupt.
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.CPU.INTRQ, 0);
    ExpectAcknowledge(m, 0xCF, 0x1004);
    ExpectRestartPushes(m, 0xCF, 0x1004);
    // Level 0 holds further requests off although the timer's output stays up.
    m.CPU.IFF = 1;
    for (int i = 0; i < 5; ++i) m.RunBusCycles(1);
    EXPECT_EQ(m.CPU.INTRQ, 0);
    // Raising the level passes the request on at once.
    m.IntController.SetLevel(3);
    m.RunBusCycles(1);
    EXPECT_EQ(m.CPU.INTRQ, 1);
    EXPECT_EQ(m.IntController.RstNumber, 1);
}

TEST_F(Interrupts, SetLevelIsLimitedToEight)
{
    m.IntController.SetLevel(0x0F);
    EXPECT_EQ(m.IntController.Level, 8);
    m.IntController.SetLevel(8);
    EXPECT_EQ(m.IntController.Level, 8);
    m.IntController.SetLevel(7);
    EXPECT_EQ(m.IntController.Level, 7);
}

TEST_F(Interrupts, ForcedRequestPicksTheLowestBit)
{
    struct { uint8_t Bits; int32_t Number; uint8_t Opcode; } cases[] = {
        {0x06, 1, 0xCF}, {0x80, 7, 0xFF}, {0x01, 0, 0xC7}, {0xFF, 0, 0xC7}, {0x30, 4, 0xE7}};
    for (const auto& c : cases) {
        CIntController& ic = m.IntController;
        // Cleared for each row, so the flag checked below comes from this call.
        ic.ForcedPending = 0;
        ic.ForceRequest(c.Bits);
        EXPECT_EQ(ic.RstNumber, c.Number) << int(c.Bits);
        EXPECT_EQ(ic.ForcedPending, 1) << int(c.Bits);
        // The opcode is C7h plus 8 times the number: 30h has bit 4 lowest, giving C7h + 20h = E7h.
        EXPECT_EQ(ic.RstOpcode(), c.Opcode) << int(c.Bits);
    }
    m.IntController.ForcedPending = 0;
    m.IntController.ForceRequest(0x00);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    // The last row left 4 here, so a request without bits still overwrites the number.
    EXPECT_EQ(m.IntController.RstNumber, 0xFF);
}

// The byte at 1000h is never executed; the address after it is pushed, with
// interrupts disabled.
TEST_F(Interrupts, ForcedRestartReplacesTheNextFetch)
{
    Load(m, 0x1000, {0x3C});              // INR A
    m.CPU.A = 0x10;
    ASSERT_EQ(m.CPU.IFF, 0);
    m.IntController.ForceRequest(0x80);
    // One cycle fetches the RST and two push 1001h. IFF is 0, so a forced restart does not depend
    // on the interrupt enable.
    EXPECT_EQ(RunInstruction(m), 3);
    EXPECT_EQ(m.CPU.CR, 0xFF);
    EXPECT_EQ(m.CPU.PC, 0x0038);
    EXPECT_EQ(m.Memory.Ram[0x1FFF], 0x10);
    EXPECT_EQ(m.Memory.Ram[0x1FFE], 0x01);
    EXPECT_EQ(m.CPU.A, 0x10);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
}

// A forced request waits while there is no fetch: halted, waiting, bus granted.
TEST_F(Interrupts, ForcedRestartWaitsForAFetch)
{
    Load(m, 0x1000, {0x76});
    m.RunBusCycles(1);
    m.IntController.ForceRequest(0x02);
    for (int i = 0; i < 5; ++i) m.RunBusCycles(1);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    EXPECT_EQ(m.CPU.HALT, 1);

    m.CPU.StepIndex = -1;                 // abandon the HLT; now wait and hold the bus
    m.CPU.WAIT = 1;
    m.RunBusCycles(1);
    m.CPU.WAIT = 0;
    m.CPU.BUSRQ = 1;
    m.RunBusCycles(1);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    m.CPU.BUSRQ = 0;
    m.RunBusCycles(1);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    EXPECT_EQ(m.CPU.CR, 0xCF);
    // Only the fetch has run, so PC is just past 1001h; the pushes and the jump are still to come.
    EXPECT_EQ(m.CPU.PC, 0x1002);
}

// The acknowledge cycle has M1 as well: the forced RST arrives after CR was
// loaded and is used up without effect.
TEST_F(Interrupts, ForcedRequestDuringAcknowledgeIsLost)
{
    TimerOut();
    m.IntController.SetLevel(8);
    m.CPU.IFF = 1;
    m.RunBusCycles(1);                         // NOP; INTRQ rises
    m.RunBusCycles(1);                         // accepted
    ASSERT_EQ(m.CPU.INTE, 1);
    m.IntController.ForceRequest(0x80);
    ExpectAcknowledge(m, 0xCF, 0x1001);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    ExpectRestartPushes(m, 0xCF, 0x1001);
    m.RunBusCycles(1);                         // an ordinary fetch
    // RST 1 enters at 0008h and one byte has been fetched there. The forced RST 7 would have led
    // to 0038h.
    EXPECT_EQ(m.CPU.PC, 0x0009);
}

TEST_F(Interrupts, ResetKeepsAForcedRequestAsRestartZero)
{
    m.IntController.SetLevel(5);
    m.IntController.ForceRequest(0x04);
    m.IntController.Reset();
    m.CPU.Reset();
    // The request was for restart 2. Reset clears the number but not the pending flag, so the next
    // fetch becomes RST 0.
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    EXPECT_EQ(m.IntController.RstNumber, 0);
    EXPECT_EQ(m.IntController.Level, 0);
    m.CPU.PC = 0x1000;
    m.CPU.SP = 0x2000;
    EXPECT_EQ(RunInstruction(m), 3);
    EXPECT_EQ(m.CPU.CR, 0xC7);
    EXPECT_EQ(m.CPU.PC, 0x0000);
    EXPECT_EQ(m.Memory.Ram[0x1FFE], 0x01);
}

}  // namespace
