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
    m.RunBusCycles(10);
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

TEST_F(TestProgramTest, SessionTypesKeysAsTheRingMakesRoom)
{
    // Echo at 2000h: take a key, wait for the terminal, print it.
    const uint8_t echo[] = {0xDB, 0x01, 0xE6, 0x01, 0xCA, 0x00, 0x20, 0xDB, 0x00, 0x47,
                            0xDB, 0x01, 0xE6, 0x04, 0xCA, 0x0A, 0x20, 0x78, 0xD3, 0x00, 0xC3, 0x00, 0x20};
    std::copy(std::begin(echo), std::end(echo), m.Memory.Ram.begin() + 0x2000);
    m.CPU.PC = 0x2000;
    session.Type("\x60\x61\x62 KEYS");
    EXPECT_TRUE(session.KeysPending());
    EXPECT_TRUE(session.RunUntilText("ЮАБ KEYS", 200000));   // the text is UTF-8
    EXPECT_FALSE(session.KeysPending());
    EXPECT_FALSE(session.RunUntilText("NOT THERE", 5000));
    EXPECT_GE(session.Cycles(), 5000u);
}

}  // namespace
