// The keyboard as ports 0 and 1 show it: the key ring, the line modes, the
// status byte, and the two resets.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "machine/machine.h"

namespace {

// Types codes with PutKey and reads them back in two ways: directly through ReadData and
// ReadStatus, or through In, which lets the emulated processor execute a real IN instruction. Both
// ways see the same state, so a data read by either one takes a code from the ring, while a status
// read takes none. The line mode decides where typed codes go and what the ports show. Several
// tests write the terminal's BusyCount or the panel's switches, because the status byte and the
// bus cycles depend on them.
class KeyboardTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CKeyboard& k = m.Keyboard;
    int Lamps = 0;
    int LookResets = 0;

    KeyboardTest()
    {
        m.Keyboard.Events.LampsChanged.Add([this] { ++Lamps; });
        m.Keyboard.Events.WasReset.Add([this] { ++LookResets; });
    }
    void Type(std::initializer_list<uint8_t> codes) { for (uint8_t c : codes) k.PutKey(c); }

    // IN of a port by a program, in the bus cycle of the instruction's read.
    uint8_t In(uint8_t port)
    {
        // The port's value travels through the accumulator to address 3000h, stored low byte first
        // as 0x00, 0x30, where the test can pick it up.
        const uint8_t program[] = {0xDB, port, 0x32, 0x00, 0x30, 0x76};   // IN port; STA 3000h; HLT
        std::copy(std::begin(program), std::end(program), m.Memory.Ram.begin() + 0x2000);
        m.CPU.PC = 0x2000;
        m.CPU.StepIndex = -1;
        // The previous call left the processor halted, so a second In would not run without this.
        m.CPU.HALT = 0;
        // Twelve bus cycles are enough for the three instructions to reach the halt, which the
        // next line confirms. They also count against the terminal's busy time.
        m.RunBatch(12);
        EXPECT_EQ(m.CPU.HALT, 1);
        return m.Memory.Ram[0x3000];
    }
};

// 0x0E has bit 0 clear, as no code is waiting, and bit 2 set, as the terminal is ready.
TEST_F(KeyboardTest, PortZeroReadsZeroAfterCreation)
{
    EXPECT_EQ(In(0x00), 0x00);
    EXPECT_EQ(In(0x01), 0x0E);
    EXPECT_TRUE(k.ModeKR);
    EXPECT_FALSE(k.ModeAR);
    EXPECT_FALSE(k.ModePD);
    EXPECT_FALSE(k.RusMode);
}

// The status is read between the data reads to show that it leaves the ring alone: bit 0 stays set
// until the third code is taken.
TEST_F(KeyboardTest, RingHoldsThreeCodesAndDropsTheFourth)
{
    Type({'1', '2', '3', '4'});
    EXPECT_EQ(In(0x01), 0x0F);
    EXPECT_EQ(In(0x00), '1');
    EXPECT_EQ(In(0x00), '2');
    EXPECT_EQ(In(0x01), 0x0F);
    EXPECT_EQ(In(0x00), '3');
    EXPECT_EQ(In(0x01), 0x0E);
    EXPECT_EQ(In(0x00), '3');               // the fourth was lost; the last code again
}

TEST_F(KeyboardTest, EmptyRingRepeatsTheLastCode)
{
    Type({'Q'});
    EXPECT_EQ(k.ReadData(), 'Q');
    EXPECT_EQ(k.ReadStatus() & 1, 0);
    EXPECT_EQ(k.ReadData(), 'Q');
    EXPECT_EQ(k.ReadData(), 'Q');
    Type({'W'});
    EXPECT_EQ(k.ReadStatus() & 1, 1);
    EXPECT_EQ(k.ReadData(), 'W');
}

TEST_F(KeyboardTest, RingKeepsOrderPastTheCounterWrap)
{
    std::vector<uint8_t> got, typed;
    for (int round = 0; round < 200; ++round) {
        // Rounds of 1, 2 and 3 codes make the start position wander through the slots without
        // overfilling the ring. The 200 rounds type 399 codes in all.
        const int n = 1 + round % 3;
        for (int i = 0; i < n; ++i) {
            const uint8_t code = uint8_t(round * 3 + i);
            typed.push_back(code);
            k.PutKey(code);
        }
        for (int i = 0; i < n; ++i) got.push_back(k.ReadData());
        ASSERT_TRUE(k.BufferEmpty());
    }
    EXPECT_EQ(got, typed);
    EXPECT_GT(typed.size(), 256u);          // the 8-bit counters wrapped
}

TEST_F(KeyboardTest, StatusByteShowsWaitingCodeAndTerminalReady)
{
    struct TCase { bool Waiting, Busy; uint8_t Status; };
    for (TCase c : {TCase{false, false, 0x0E}, {false, true, 0x0A}, {true, false, 0x0F}, {true, true, 0x0B}}) {
        SCOPED_TRACE(c.Status);
        // Each case starts from an empty ring and an idle terminal, or the previous one would show
        // through. Waiting sets bit 0 and busy clears bit 2, so both together turn 0x0E into 0x0B.
        k.ClearKeyBuffer();
        if (c.Waiting) k.PutKey('x');
        m.Terminal.BusyCount = 0;
        if (c.Busy) m.Terminal.PortOutput('.');
        EXPECT_EQ(k.ReadStatus(), c.Status);
        EXPECT_EQ(In(0x01), c.Status);
    }
}

TEST_F(KeyboardTest, StatusShowsBusyUntilTheBusyTimeRunsOut)
{
    m.Terminal.PortOutput('.');
    // The busy time varies between 100 and 119, so the test reads the actual value. It must be
    // read before any bus cycle, since each one takes 1 off.
    const int32_t busy = m.Terminal.BusyCount;
    ASSERT_GE(busy, 100);
    ASSERT_LE(busy, 119);
    m.Panel.Toggle(CPanel::StopSwitch);     // processor held; bus cycles go on
    // One count is left here, so bit 2 is still clear; the single cycle below brings it to 0.
    m.RunBatch(busy - 1);
    EXPECT_EQ(k.ReadStatus() & 4, 0);
    m.RunBatch(1);
    EXPECT_EQ(k.ReadStatus() & 4, 4);
}

TEST_F(KeyboardTest, ArModeTypesOnTheScreen)
{
    k.SetMode(CKeyboard::TMode::AR);
    EXPECT_TRUE(k.ModeAR);
    EXPECT_FALSE(k.ModeKR);
    EXPECT_FALSE(k.ModePD);
    k.PutKey('H');
    k.PutKey(0x69);                         // KOI-7 И
    EXPECT_EQ(m.Terminal.Row(0), "H\xC8");
    EXPECT_TRUE(k.BufferEmpty());
    // These values belong to the АР mode and not to the ring, which is empty and has never held a
    // code.
    EXPECT_EQ(In(0x00), 0x0A);
    EXPECT_EQ(In(0x01), 0x1A);
    // Zeroed so that a character accepted by mistake would show as a new busy time, besides
    // appearing on the screen.
    m.Terminal.BusyCount = 0;
    m.Terminal.PortOutput('X');             // the computer's output is dropped
    EXPECT_EQ(m.Terminal.Row(0), "H\xC8");
    EXPECT_EQ(m.Terminal.BusyCount, 0);
}

// The status is 0x0B, with bit 0 set, although the ring is empty: in ПД a program sees a space
// waiting at every read, and reading does not use it up.
TEST_F(KeyboardTest, PdModeDropsEverything)
{
    k.SetMode(CKeyboard::TMode::PD);
    k.PutKey('A');
    k.PutKey('B');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(In(0x00), 0x20);
        EXPECT_EQ(In(0x01), 0x0B);
    }
    m.Terminal.PortOutput('X');
    EXPECT_EQ(m.Terminal.Row(0), "");
    k.SetMode(CKeyboard::TMode::KR);
    EXPECT_TRUE(k.BufferEmpty());           // nothing typed in ПД reached the ring
}

// The ring is left untouched by a mode change, so codes typed in КР wait through АР and ПД and
// come out in order afterwards.
TEST_F(KeyboardTest, ModeSwitchesKeepTheCodes)
{
    Type({'a', 'b'});
    k.SetMode(CKeyboard::TMode::AR);
    k.PutKey('S');                          // shown, not buffered
    k.SetMode(CKeyboard::TMode::PD);
    k.SetMode(CKeyboard::TMode::KR);
    EXPECT_EQ(In(0x00), 'a');
    EXPECT_EQ(In(0x00), 'b');
    EXPECT_EQ(In(0x01) & 1, 0);
    EXPECT_EQ(m.Terminal.Row(0), "S");
}

TEST_F(KeyboardTest, ModeAndRegisterChangesRefreshTheLamps)
{
    k.SetMode(CKeyboard::TMode::AR);
    k.ToggleRus();
    EXPECT_TRUE(k.RusMode);
    k.ToggleRus();
    EXPECT_FALSE(k.RusMode);
    EXPECT_EQ(Lamps, 3);
}

// The letter 'z' is placed in slot 3 because an empty ring rereads the slot just behind the read
// counter. With the counters back at 0 that is slot 3, so 'z' returns and not 'a', the code read
// last.
TEST_F(KeyboardTest, ClearKeyBufferEmptiesTheRingOnly)
{
    Type({'1', '2', '3'});                  // slots 0..2
    for (int i = 0; i < 3; ++i) k.ReadData();
    Type({'z'});                            // slot 3
    EXPECT_EQ(k.ReadData(), 'z');
    Type({'a', 'b'});                       // slots 0 and 1
    EXPECT_EQ(k.ReadData(), 'a');
    k.SetMode(CKeyboard::TMode::PD);
    k.ToggleRus();
    k.ClearKeyBuffer();
    EXPECT_TRUE(k.BufferEmpty());
    EXPECT_TRUE(k.ModePD);
    EXPECT_TRUE(k.RusMode);
    k.SetMode(CKeyboard::TMode::KR);
    EXPECT_EQ(k.ReadStatus() & 1, 0);
    EXPECT_EQ(k.ReadData(), 'z');           // both counters 0: slot 3 reads again
    EXPECT_EQ(LookResets, 0);
}

TEST_F(KeyboardTest, ResetKeyboardRestoresTheInitialModes)
{
    Type({'a', 'b'});
    k.SetMode(CKeyboard::TMode::AR);
    k.ToggleRus();
    for (int key : {CKeyboard::KeyCtrl, CKeyboard::KeyRusLat, CKeyboard::KeyShiftLeft,
                    CKeyboard::KeyShiftRight, CKeyboard::KeyPvt})
        k.SetKeyDown(key, true);
    m.Terminal.FixedFormat = true;
    m.Terminal.ScrollMode = false;
    // The setup above has already refreshed the lamps, so the count restarts to see the reset's
    // own refresh.
    Lamps = 0;

    k.ResetKeyboard();
    EXPECT_TRUE(k.ModeKR);
    EXPECT_FALSE(k.ModeAR);
    EXPECT_FALSE(k.ModePD);
    EXPECT_FALSE(k.RusMode);
    EXPECT_TRUE(k.BufferEmpty());
    for (int key : {CKeyboard::KeyCtrl, CKeyboard::KeyRusLat, CKeyboard::KeyShiftLeft,
                    CKeyboard::KeyShiftRight, CKeyboard::KeyPvt})
        EXPECT_FALSE(k.IsKeyDown(key)) << key;
    EXPECT_EQ(LookResets, 1);
    EXPECT_GE(Lamps, 1);
    EXPECT_TRUE(m.Terminal.FixedFormat);    // the terminal's settings are not the keyboard's
    EXPECT_FALSE(m.Terminal.ScrollMode);
    EXPECT_EQ(k.KeyRing[1], 'b');           // slots keep their codes
}

// Two codes are typed so that the number taken can be told: the access switch is held for three
// bus cycles, yet one code leaves the ring. The stop switch comes first and holds the processor,
// so the read is the panel's.
TEST_F(KeyboardTest, DirectAccessReadOfPortZeroTakesACode)
{
    Type({'p', 'q'});
    CPanel& p = m.Panel;
    p.Toggle(CPanel::StopSwitch);
    p.Toggle(CPanel::CaptureSwitch);
    p.Toggle(CPanel::IoSwitch);
    p.Toggle(CPanel::SingleAccessSwitch);
    p.SetAddressSwitches(0x0000);
    p.Press(CPanel::AccessSwitch);
    m.RunBatch(3);
    p.Release(CPanel::AccessSwitch);
    EXPECT_EQ(p.CapturedData, 'p');
    EXPECT_EQ(k.ReadData(), 'q');           // the panel's read took 'p' out of the ring
}

}  // namespace
