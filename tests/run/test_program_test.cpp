// The built-in test program started from the front panel's "тест", on the
// stand-in ROM, and the headless session that drives the machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine.h"
#include "run/session.h"
#include "test_rom.h"

namespace {

class TestProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CRunSession session{m};

    TestProgramTest()
    {
        const auto rom = test_rom::Image();
        m.ShadowMemory.LoadRomBytes(rom);
    }
    void ExpectTestProgramScreen() const
    {
        const auto expected = test_rom::TestProgramScreen();
        for (int i = 0; i < 24; ++i) {
            if (i == test_rom::kCreditRow) {
                EXPECT_NE(m.Terminal.Row(i), "");
            } else {
                EXPECT_EQ(m.Terminal.Row(i), expected[i]) << "row " << i;
            }
        }
    }
};

TEST_F(TestProgramTest, TestButtonRunsTheProgramAndItRestarts)
{
    ASSERT_TRUE(session.RunUntilHalt(100000));     // the cold start: sign-on, then HLT
    ASSERT_EQ(m.Terminal.Row(0), test_rom::kSignOn);
    m.Terminal.ResetScreen();

    m.Panel.Press(CPanel::TestSwitch);
    m.Panel.Release(CPanel::TestSwitch);
    EXPECT_EQ(m.Panel.Message.Text(), "Запуск тест-программы с адреса: 1000h");
    m.RunBatch(10);
    EXPECT_EQ(m.CPU.HALT, 0);
    ASSERT_TRUE(session.RunUntilHalt(2000000));
    ExpectTestProgramScreen();                     // the checksum is the ROM's: the overlay was back on
    EXPECT_EQ(m.CPU.PC, 0x000A);                   // halted in the cold start again
}

TEST_F(TestProgramTest, ProgramStartedAt1000h)
{
    m.CPU.PC = 0x1000;
    ASSERT_TRUE(session.RunUntilText(test_rom::kSignOn, 2000000));
    ExpectTestProgramScreen();
}

// Echo at 2000h: take a key, wait for the terminal, print it.
void LoadEcho(CMachine& m)
{
    const uint8_t echo[] = {0xDB, 0x01, 0xE6, 0x01, 0xCA, 0x00, 0x20, 0xDB, 0x00, 0x47,
                            0xDB, 0x01, 0xE6, 0x04, 0xCA, 0x0A, 0x20, 0x78, 0xD3, 0x00, 0xC3, 0x00, 0x20};
    std::copy(std::begin(echo), std::end(echo), m.Memory.Ram.begin() + 0x2000);
    m.CPU.PC = 0x2000;
}

TEST_F(TestProgramTest, SessionTypesKeysAsTheProgramTakesThem)
{
    LoadEcho(m);
    session.Type("\x60\x61\x62 KEYS");
    EXPECT_TRUE(session.KeysPending());
    EXPECT_TRUE(session.RunUntilText("ЮАБ KEYS", 200000));   // the text is UTF-8
    EXPECT_FALSE(session.KeysPending());
    EXPECT_FALSE(session.RunUntilText("NOT THERE", 5000));
    EXPECT_GE(session.Cycles(), 5000u);
}

// The paste's rule: a key goes to the keyboard only when the ring is empty,
// so a program that reads no key holds one key, never a full ring.
TEST_F(TestProgramTest, SessionHandsOverAKeyOnlyWhenTheRingIsEmpty)
{
    m.Memory.Ram[0x2000] = 0xC3;                   // JMP 2000h: reads nothing
    m.Memory.Ram[0x2002] = 0x20;
    m.CPU.PC = 0x2000;
    session.Type("ABC");
    session.Run(20000);
    EXPECT_FALSE(m.Keyboard.BufferEmpty());
    m.Keyboard.ClearKeyBuffer();
    EXPECT_TRUE(session.KeysPending());
    session.Run(2000);                             // the next one, now that the ring is empty
    EXPECT_FALSE(m.Keyboard.BufferEmpty());
    m.Keyboard.ClearKeyBuffer();
    session.Run(2000);
    EXPECT_FALSE(session.KeysPending());           // A, B and C went one at a time

    // A wait behind keys the program never takes is still a wait not met.
    session.Type("DE");
    session.WaitFor("READY");
    session.Run(20000);
    EXPECT_EQ(session.Waiting(), "READY");
}

// Keys after a wait are typed only once the program has printed the text
// since the keys before it went in; a text already on the screen does not count.
TEST_F(TestProgramTest, SessionKeysWaitForATextPrintedAfterTheKeysBefore)
{
    LoadEcho(m);
    session.Type("AB");
    session.WaitFor("B");                          // the echo of the last key counts
    session.Type("C");
    session.WaitFor("AB");                         // on the screen, but printed before C went in
    session.Type("D");
    EXPECT_TRUE(session.RunUntilText("ABC", 200000));
    EXPECT_EQ(session.Waiting(), "AB");
    EXPECT_FALSE(session.RunUntilText("ABCD", 200000));
    EXPECT_TRUE(session.KeysPending());

    // A wait for a text the keys before it make the program print goes through at once.
    auto again = std::make_unique<CMachine>();
    CRunSession s2{*again};
    LoadEcho(*again);
    s2.WaitFor("AB");                              // the first wait looks from the start
    s2.Type("C");
    ASSERT_FALSE(s2.RunUntilText("C", 50000));
    EXPECT_EQ(s2.Waiting(), "AB");
    s2.WaitFor("Ц");                               // waits follow one another
    s2.Type("D");
    for (uint8_t k : {uint8_t('A'), uint8_t('B')}) {
        again->Keyboard.PutKey(k);
        s2.Run(5000);
    }
    EXPECT_TRUE(s2.RunUntilText("ABC", 50000));
    EXPECT_EQ(s2.Waiting(), "Ц");
    again->Keyboard.PutKey(0x63);                  // KOI-7 for Ц
    EXPECT_TRUE(s2.RunUntilText("ABCЦD", 50000));
    EXPECT_EQ(s2.Waiting(), "");
    EXPECT_FALSE(s2.KeysPending());
}

}  // namespace
