// The programmable timer: loads, latches, run-out, the two clocks.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/timer.h"

namespace {

class Timer : public ::testing::Test {
protected:
    CTimer t;
    // At 2 us a bus cycle: 3 counts a tick on the fast clock, 0.002 on the slow one.
    void Start(uint8_t mode)
    {
        t.SetRate(2.0);
        t.WriteMode(mode);
    }
    // A load of counter 0: the read/write mode (10h low byte, 20h high byte,
    // 30h both, low first), then its bytes.
    void Load(uint8_t rwMode, std::initializer_list<uint8_t> bytes)
    {
        t.WriteControl(rwMode);
        for (uint8_t b : bytes) t.WriteCounter(b);
    }
};

TEST_F(Timer, TwoByteLoadAndRunOut)
{
    Start(0x01);                         // fast clock, interrupt enabled
    Load(0x30, {0x34});
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.RwMode, 0x20);
    t.WriteCounter(0x12);
    EXPECT_EQ(t.Counter, 0x1234);
    EXPECT_EQ(t.Counting, 1);
    EXPECT_EQ(t.RwMode, 0);
    EXPECT_EQ(t.ReadTimerStatus(), 0x00);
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
    EXPECT_EQ(t.ReadCounter(), 0xED);
    EXPECT_EQ(t.ReadCounter(), 0x02);
    EXPECT_EQ(t.ReadCounter(), 0xFF);
    t.WriteControl(0x20);
    EXPECT_EQ(t.ReadCounter(), 0x02);
    EXPECT_EQ(t.ReadCounter(), 0xFF);
    t.Counter = 749.6;                   // the latch is read truncated
    t.WriteControl(0x00);
    t.WriteControl(0x10);
    EXPECT_EQ(t.ReadCounter(), 0xED);
    t.WriteControl(0x36);                // another mode: ignored
    EXPECT_EQ(t.RwMode, 0);
    t.WriteControl(0x10);
    t.WriteControl(0x36);
    EXPECT_EQ(t.RwMode, 0x10);
}

TEST_F(Timer, RunOutWithInterruptDisabled)
{
    Start(0x11);                         // fast, interrupt disabled
    Load(0x10, {0x03});
    EXPECT_EQ(t.ReadTimerStatus(), 0x10);
    t.Tick();                            // exactly 0: still counting
    EXPECT_EQ(t.Counter, 0);
    EXPECT_EQ(t.Counting, 1);
    t.Tick();
    EXPECT_EQ(t.Counting, 0);
    EXPECT_EQ(t.Out, 0);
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
    t.WriteMode(0x00);
    EXPECT_EQ(t.Out, 0);
    EXPECT_EQ(t.FastClock, 0);
    EXPECT_EQ(t.IntEnable, 1);
    // A new load clears a raised output.
    t.WriteMode(0x01);
    Load(0x10, {0x01});
    t.Tick();
    ASSERT_EQ(t.Out, 1);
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
    while (t.Counting && ticks < 600000) { t.Tick(); ++ticks; }
    EXPECT_GE(ticks, 499990);
    EXPECT_LE(ticks, 500010);
    EXPECT_EQ(t.Out, 1);
}

TEST_F(Timer, NoRateNoCounting)
{
    t.WriteMode(0x01);
    Load(0x10, {0x02});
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

}  // namespace
