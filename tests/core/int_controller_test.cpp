// The interrupt controller: levels, the timer's request, forced restarts.
#include "cpu_fixture.h"

using namespace zt;

namespace {

class Interrupts : public ::testing::Test {
protected:
    CpuRig m;
    void SetUp() override
    {
        LoadProgram(m, {});
        m.CPU.SP = 0x2000;
    }
    void TimerOut()
    {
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
            m.RunBatch(1);
            EXPECT_EQ(m.CPU.INTRQ, 0) << int(level);
        }
    }
    EXPECT_EQ(m.CPU.PC, 0x100A);
    EXPECT_EQ(m.CPU.IFF, 1);
}

TEST_F(Interrupts, LevelTwoWaitsForEnable)
{
    TimerOut();
    m.IntController.SetLevel(2);
    Load(m, 0x1003, {0xFB});              // EI after three NOPs
    for (int i = 0; i < 3; ++i) m.RunBatch(1);
    EXPECT_EQ(m.CPU.INTRQ, 1);
    EXPECT_EQ(m.CPU.PC, 0x1003);
    m.RunBatch(1);                         // EI
    m.RunBatch(1);                         // accepted at once
    EXPECT_EQ(m.CPU.INTE, 1);
    EXPECT_EQ(m.CPU.PC, 0x1004);
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.CPU.INTRQ, 0);
    ExpectAcknowledge(m, 0xCF, 0x1004);
    ExpectRestartPushes(m, 0xCF, 0x1004);
    // Level 0 holds further requests off although the timer's output stays up.
    m.CPU.IFF = 1;
    for (int i = 0; i < 5; ++i) m.RunBatch(1);
    EXPECT_EQ(m.CPU.INTRQ, 0);
    // Raising the level passes the request on at once.
    m.IntController.SetLevel(3);
    m.RunBatch(1);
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
        ic.ForcedPending = 0;
        ic.ForceRequest(c.Bits);
        EXPECT_EQ(ic.RstNumber, c.Number) << int(c.Bits);
        EXPECT_EQ(ic.ForcedPending, 1) << int(c.Bits);
        EXPECT_EQ(ic.RstOpcode(), c.Opcode) << int(c.Bits);
    }
    m.IntController.ForcedPending = 0;
    m.IntController.ForceRequest(0x00);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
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
    m.RunBatch(1);
    m.IntController.ForceRequest(0x02);
    for (int i = 0; i < 5; ++i) m.RunBatch(1);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    EXPECT_EQ(m.CPU.HALT, 1);

    m.CPU.StepIndex = -1;                 // abandon the HLT; now wait and hold the bus
    m.CPU.WAIT = 1;
    m.RunBatch(1);
    m.CPU.WAIT = 0;
    m.CPU.BUSRQ = 1;
    m.RunBatch(1);
    EXPECT_EQ(m.IntController.ForcedPending, 1);
    m.CPU.BUSRQ = 0;
    m.RunBatch(1);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    EXPECT_EQ(m.CPU.CR, 0xCF);
    EXPECT_EQ(m.CPU.PC, 0x1002);
}

// The acknowledge cycle has M1 as well: the forced RST arrives after CR was
// loaded and is used up without effect.
TEST_F(Interrupts, ForcedRequestDuringAcknowledgeIsLost)
{
    TimerOut();
    m.IntController.SetLevel(8);
    m.CPU.IFF = 1;
    m.RunBatch(1);                         // NOP; INTRQ rises
    m.RunBatch(1);                         // accepted
    ASSERT_EQ(m.CPU.INTE, 1);
    m.IntController.ForceRequest(0x80);
    ExpectAcknowledge(m, 0xCF, 0x1001);
    EXPECT_EQ(m.IntController.ForcedPending, 0);
    ExpectRestartPushes(m, 0xCF, 0x1001);
    m.RunBatch(1);                         // an ordinary fetch
    EXPECT_EQ(m.CPU.PC, 0x0009);
}

TEST_F(Interrupts, ResetKeepsAForcedRequestAsRestartZero)
{
    m.IntController.SetLevel(5);
    m.IntController.ForceRequest(0x04);
    m.IntController.Reset();
    m.CPU.Reset();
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
