// The runner's program-file and debugging options, in process and as a program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "run/debug_options.h"
#include "run/session.h"
#include "take_options.h"
#include "whole_files.h"

namespace {

using take_options::Take;
using whole_files::ReadAll;
using whole_files::WriteAll;

// An absolute path from the build, so the tests do not depend on the working directory.
const std::string kExample = std::string(ZORVAN_SOURCE_DIR) + "/examples/hello.hex";

TEST(DebugOptionsTest, ArgumentsTakenAndLeft)
{
    TDebugOptions o;
    // A --load is taken here when its file name ends in .hex, in either letter case; raw.bin stays
    // for the caller together with its option. Addresses are hexadecimal, so "0x10" is 0010h,
    // while the count of --trace is decimal.
    const auto rest = Take(o, {"--load", "prog.HEX@100", "--load", "raw.bin@2000", "--break", "1234h", "--break", "0x10",
                               "--regs", "--trace", "256", "--disasm", "1000,10FF", "--save", "out.hex@2000,20FF",
                               "--cycles"});
    EXPECT_EQ(rest, (std::vector<std::string>{"--load", "raw.bin@2000", "--cycles"}));
    ASSERT_EQ(o.HexLoads.size(), 1u);
    EXPECT_EQ(o.HexLoads[0].File, "prog.HEX");
    EXPECT_EQ(o.HexLoads[0].Offset, 0x100);
    EXPECT_EQ(o.Breaks, (std::vector<uint16_t>{0x1234, 0x0010}));
    EXPECT_TRUE(o.Regs);
    EXPECT_EQ(o.Trace, 256);
    // ASSERT, because the next two lines read through the optional and must not run when it is
    // empty.
    ASSERT_TRUE(o.Disasm);
    EXPECT_EQ(o.Disasm->first, 0x1000);
    EXPECT_EQ(o.Disasm->second, 0x10FF);
    ASSERT_EQ(o.Saves.size(), 1u);
    EXPECT_EQ(o.Saves[0].First, 0x2000);
    EXPECT_EQ(o.Saves[0].Last, 0x20FF);
}

TEST(DebugOptionsTest, BadValuesAreRefusedWithTheirReason)
{
    // Whole messages are compared, with the rejected text at the end. For --save that is the range
    // alone, without the file name; 10000 is one past FFFFh, and 0x2000h is refused for having
    // both prefix and suffix.
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"--break", "10000"}, "--break: not a hexadecimal address 0000 to FFFF: 10000"},
        {{"--break"}, "--break needs a value"},
        {{"--trace", "0"}, "--trace wants a number of bus cycles from 1 to 256: 0"},
        {{"--trace", "257"}, "--trace wants a number of bus cycles from 1 to 256: 257"},
        {{"--break", "0x2000h"}, "--break: not a hexadecimal address 0000 to FFFF: 0x2000h"},
        {{"--disasm", "2000"},
         "--disasm wants START,END, two hexadecimal addresses, the start no greater than the end: 2000"},
        {{"--disasm", "2000,1FFF"},
         "--disasm wants START,END, two hexadecimal addresses, the start no greater than the end: 2000,1FFF"},
        {{"--save", "a.bin@2000,10000"},
         "--save wants START,END, two hexadecimal addresses, the start no greater than the end: 2000,10000"},
        {{"--trace", "1O"}, "--trace wants a number of bus cycles from 1 to 256: 1O"},
        {{"--trace", "0x10"}, "--trace wants a number of bus cycles from 1 to 256: 0x10"},
        {{"--trace", "99999999999"}, "--trace wants a number of bus cycles from 1 to 256: 99999999999"},
        {{"--save", "2000,2001"}, "--save wants FILE@START,END: 2000,2001"},
        {{"--load", "a.hex@xyz"}, "--load offset: not a hexadecimal address 0000 to FFFF: xyz"},
    };
    for (const auto& c : cases) {
        TDebugOptions o;
        try {
            Take(o, c.Args);
            // Reached only when Take accepted the bad value. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << c.Message << ": taken";
        } catch (const TDebugOptions::TError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The one hex grammar: leading zeros, spaces round, 0x or h, any separator of a range.
TEST(DebugOptionsTest, AddressesInEveryFormOfTheOneGrammar)
{
    // Every form must come out as 2000h, or as 2000h to 20FFh. The separators tried are a comma, a
    // hyphen, a blank, and a comma with a blank.
    const struct {
        const char* Address;
        const char* Range;
    } forms[] = {{"02000", "02000,020FF"}, {" 2000 ", "2000-20FF"}, {"2000h", "2000h 20FFh"}, {"0x2000", "0x2000,0x20ff"},
                 {"0000002000", "2000, 20FF"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.Address);
        TDebugOptions o;
        // One form goes through four options, so a parser of its own in any of them would show.
        // "0256" must give 256: a leading zero does not make it octal, which would be 174.
        const auto rest = Take(o, {"--break", f.Address, "--load", std::string("p.hex@") + f.Address, "--disasm",
                                   f.Range, "--save", std::string("o.bin@") + f.Range, "--trace", "0256"});
        EXPECT_TRUE(rest.empty());
        EXPECT_EQ(o.Breaks, std::vector<uint16_t>{0x2000});
        ASSERT_EQ(o.HexLoads.size(), 1u);
        EXPECT_EQ(o.HexLoads[0].Offset, 0x2000);
        EXPECT_EQ(o.Disasm, std::make_pair(uint16_t(0x2000), uint16_t(0x20FF)));
        ASSERT_EQ(o.Saves.size(), 1u);
        EXPECT_EQ(std::make_pair(o.Saves[0].First, o.Saves[0].Last), std::make_pair(uint16_t(0x2000), uint16_t(0x20FF)));
        EXPECT_EQ(o.Trace, 256);
    }
}

TEST(DebugOptionsTest, BadHexFileLoadsNothingAtAll)
{
    // Both checksums are right (01 + 30 + AA is DBh, and 25h brings it to 100h), so the missing
    // end record is the only reason to refuse the file.
    const std::string bad = testing::TempDir() + "zv_bad_second.hex";
    WriteAll(bad, ":01300000AA25\n:013001005579\n");      // no end record
    TDebugOptions o;
    // The good file comes first on purpose: storing each file as soon as it is read would leave it
    // in memory when the second one fails. The offset 10h would put the bad file's first byte at
    // 3010h.
    Take(o, {"--load", kExample, "--load", bad + "@10"});
    CMachine m;
    try {
        o.Prepare(m);
        ADD_FAILURE() << "a HEX file without an end record was loaded";
    } catch (const TDebugOptions::TError& e) {
        EXPECT_EQ(std::string(e.what()), bad + ": no end record after line 2");
    }
    EXPECT_EQ(m.Memory.Ram[0x2000], 0x00);                // not even the good file went in
    EXPECT_EQ(m.Memory.Ram[0x3010], 0x00);
}

TEST(DebugOptionsTest, HexLoadedRunToABreakpointSavedAndListed)
{
    // The extension picks the form of a saved range: HEX records for the first, plain bytes for
    // the second.
    const std::string hex = testing::TempDir() + "zv_saved.hex", bin = testing::TempDir() + "zv_saved.bin";
    TDebugOptions o;
    Take(o, {"--load", kExample, "--break", "2029", "--save", hex + "@2000,2047", "--save", bin + "@2036,2037",
             "--regs", "--trace", "2", "--disasm", "2029,202B"});
    auto m = std::make_unique<CMachine>();
    o.Prepare(*m);
    // The range ends at 202Bh, where a two-byte instruction starts: it is listed whole, although
    // its second byte is at 202Ch.
    EXPECT_EQ(o.Listing(*m), "2029  76        HLT\n202A  F5        PUSH PSW\n202B  DB 01     IN 01h\n");
    m->CPU.PC = 0x2000;
    // The session is given just the machine, so Prepare must already have put the breakpoint
    // there. The run stops before the HLT at 2029h is executed, with PC still on it.
    CRunSession session(*m);
    ASSERT_TRUE(session.RunUntilStop(1000000));
    EXPECT_EQ(m->CPU.PC, 0x2029);
    EXPECT_TRUE(m->Terminal.ScreenContains("HELLO, ZORVAN! 0123456789"));
    std::FILE* out = std::tmpfile();
    o.Finish(*m, out);
    // Finish has left the position at the end of the file; without going back, the loop would read
    // nothing.
    std::rewind(out);
    std::string printed;
    for (int c; (c = std::fgetc(out)) != EOF;) printed += char(c);
    std::fclose(out);
    EXPECT_EQ(printed.substr(0, 12), "PC=2029 SP=3");
    // One line of registers and two of bus cycles, as --trace 2 asked.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3);
    EXPECT_NE(printed.find("M3: stack read of the high return address byte"), std::string::npos) << printed;
    // Line ends at the end of the file may differ; the records themselves may not.
    auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    };
    EXPECT_EQ(trimmed(ReadAll(hex)), trimmed(ReadAll(kExample)));   // the same records the assembler wrote
    EXPECT_EQ(ReadAll(bin), "\x0D\x0A");
}

TEST(DebugOptionsTest, RunnerStopsAtABreakpointWithExitZero)
{
    // Standard error is joined to the output because the reason for the stop and the registers are
    // both looked for in one text.
    const std::string cmd = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run --load '" + kExample +
                            "' --start 2000 --break 2012 --regs --cycles 100000 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    for (int c; (c = std::fgetc(p)) != EOF;) out += char(c);
    const int status = pclose(p);
    // pclose gives a wait status, not the exit code, so the normal exit is checked before the code
    // is taken from it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("zorvan-run: stopped: breakpoint at 2012h\n"), std::string::npos) << out;
    EXPECT_NE(out.find("PC=2012 "), std::string::npos) << out;

    // The run starts at 2000h, above the breakpoint at 1FFFh, so the cycle limit ends it.
    const std::string missed = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run --load '" + kExample +
                               "' --start 2000 --break 1FFF --cycles 100000 >/dev/null 2>&1";
    const int rc = std::system(missed.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);   // never reached: the stop condition is not met
}

TEST(RunnerKeysTest, TextTypedAsAPasteTypesIt)
{
    // Lower case goes in as upper case; the ~ cannot be typed and is skipped with a word.
    const std::string cmd = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run --rom '" + ZORVAN_SOURCE_DIR +
                            "/bin/ZORVAN.rom' --keys 'f 2000,2003,41~\\rd 2000,2003\\r' --until AAAA --screen 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    for (int c; (c = std::fgetc(p)) != EOF;) out += char(c);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("zorvan-run: --keys: 1 character the machine cannot type skipped\n"), std::string::npos) << out;
    // The fill puts 41h, the letter A, into four bytes. AAAA is thus first seen in the text column
    // of the listing, not in the echo of the typed keys, and --until cannot stop too early.
    EXPECT_NE(out.find(">F 2000,2003,41\n>D 2000,2003\n2000  41 41 41 41 "), std::string::npos) << out;
    EXPECT_NE(out.find("AAAA\n>\n"), std::string::npos) << out;
}

}  // namespace
