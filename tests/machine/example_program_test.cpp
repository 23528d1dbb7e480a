// The example program as its HEX file: loaded, run, and stepped.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "asm/disasm.h"
#include "machine/program_file.h"
#include "run/session.h"

namespace {

// Loads the example program from its Intel HEX file into RAM and checks it in three ways: by its
// screen output, by single steps and by counting breakpoint hits. Load must come first in each
// test, as it fills memory and sets PC to 2000h. A file that cannot be opened reads as an empty
// string, which Load reports as a failure.
std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class ExampleProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>(std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom");
    CMachine& m = *Owner;

    void Load(uint16_t offset = 0)
    {
        const std::string path = std::string(ZORVAN_SOURCE_DIR) + "/examples/hello.hex";
        const std::string text = ReadText(path);
        ASSERT_FALSE(text.empty()) << path;
        const THexResult r = ParseIntelHex(text, offset);
        ASSERT_TRUE(r.Ok()) << HexErrorText(r);
        for (const TProgramSegment& s : r.Segments)
            std::copy(s.Bytes.begin(), s.Bytes.end(), m.Memory.Ram.begin() + s.Address);
        m.CPU.PC = 0x2000;
    }
};

TEST_F(ExampleProgramTest, RunsAndPrintsItsGreeting)
{
    Load();
    CRunSession session(m);
    ASSERT_TRUE(session.RunUntilHalt(200000));
    EXPECT_TRUE(m.Terminal.ScreenContains("HELLO, ZORVAN! 0123456789"));
    EXPECT_EQ(m.CPU.SP, 0x3000);
}

TEST_F(ExampleProgramTest, SteppedByInstructionFromTheStart)
{
    Load();
    // JZ falls through to 200Bh because the byte at 2036h is not zero, and CALL is stepped into,
    // not over.
    const struct {
        const char* Text;
        uint16_t Next;
    } steps[] = {{"LXI SP,3000h", 0x2003}, {"LXI H,2036h", 0x2006}, {"MOV A,M", 0x2007}, {"ORA A", 0x2008},
                 {"JZ 2012h", 0x200B}, {"CALL 202Ah", 0x202A}, {"PUSH PSW", 0x202B}};
    for (const auto& s : steps) {
        const auto line = DisassembleAt(m.CPU.PC, [&](uint16_t a) { return m.Memory.Ram[a]; });
        EXPECT_EQ(line.Text, s.Text);
        m.Debug.StepInstruction();
        m.RunBatch(100);
        EXPECT_EQ(m.CPU.PC, s.Next) << s.Text;
        EXPECT_EQ(m.CPU.StepIndex, -1);
    }
    // 3000h less two pushes of two bytes each.
    EXPECT_EQ(m.CPU.SP, 0x2FFC);                // the return address and PSW
}

TEST_F(ExampleProgramTest, BreakpointInThePrintRoutineCountsItsCalls)
{
    Load();
    m.Debug.SetBreakpoint(0x2033, true);        // OUT TERM
    int calls = 0;
    // The cap on calls ends the loop even if the program keeps printing.
    while (!m.CPU.HALT && calls < 100) {
        m.RunBatch(100000);
        // No stop to take means the run reached the halt or used up its budget.
        if (!m.Debug.TakeStop()) break;
        ++calls;
        EXPECT_EQ(m.CPU.PC, 0x2033);
    }
    // The 15 includes the space after the exclamation mark; 29 in all.
    EXPECT_EQ(calls, 2 + 15 + 10 + 2);         // CR LF, the greeting, the digits, CR LF
    EXPECT_EQ(m.CPU.HALT, 1);
}

}  // namespace
