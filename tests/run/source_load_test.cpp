// The runner with assembly sources: --load FILE.asm, --listing, labels in
// --break and --disasm, and the errors as FILE:LINE:COLUMN: message.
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

// The path is built from the source directory fixed at build time, so the tests find the program
// from whatever folder they are run in.
const std::string kHello = std::string(ZORVAN_SOURCE_DIR) + "/examples/hello.asm";

// Status stays -1 when the shell could not be started or the runner ended by a signal, so it never
// equals an exit code a test expects.
struct TRun {
    int Status = -1;
    std::string Out;
};

// The arguments pass through the shell: a caller quotes a path itself, as the tests below do with
// single quotes. Standard error is joined to standard output, so Out holds messages of both kinds.
TRun Runner(const std::string& args)
{
    const std::string cmd = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run " + args + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    TRun r;
    if (!p) return r;
    // The output is read to its end before pclose, so the runner is never stuck on a full pipe. c
    // is an int to keep EOF apart from the byte FFh.
    for (int c; (c = std::fgetc(p)) != EOF;) r.Out += char(c);
    const int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SourceLoadTest, ASourceIsAssembledLoadedAndItsLabelsServeBreakAndDisasm)
{
    const std::string listing = testing::TempDir() + "zv_hello.lst";
    TDebugOptions o;
    // An empty result means that every argument was taken. The second label is in lower case with
    // blanks around it and must still match DLOOP.
    EXPECT_TRUE(Take(o, {"--load", kHello, "--break", "PUTCH", "--break", " dloop ", "--listing", listing,
                         "--disasm", "2000,2003"}).empty());
    auto m = std::make_unique<CMachine>();
    o.Prepare(*m);
    EXPECT_EQ(m->Memory.Ram[0x2000], 0x31);
    // 2036h is the address of TEXT: the listing below shows it in LXI H,TEXT as 36 20, low byte
    // first.
    EXPECT_EQ(m->Memory.Ram[0x2036], 0x0D);
    EXPECT_TRUE(m->Debug.IsBreakpoint(0x202A));          // PUTCH
    EXPECT_TRUE(m->Debug.IsBreakpoint(0x2014));          // DLOOP
    // The end of the range is the start of its last instruction, not its last byte: the one at
    // 2003h is shown whole, up to 2005h.
    EXPECT_EQ(o.Listing(*m), "START:\n2000  31 00 30  LXI SP,3000h\n2003  21 36 20  LXI H,TEXT\n");
    // Either end of the range a label, in any case; a name the source lacks is refused.
    TDebugOptions named;
    EXPECT_TRUE(Take(named, {"--load", kHello, "--disasm", "start, 2003"}).empty());
    named.Prepare(*m);
    EXPECT_EQ(named.Listing(*m), o.Listing(*m));
    TDebugOptions inside;
    Take(inside, {"--load", kHello, "--disasm", "PUTCH,PUTCH"});
    inside.Prepare(*m);
    // Eleven characters are the label line with its line feed, 7, and the four digits of the
    // address.
    EXPECT_EQ(inside.Listing(*m).substr(0, 11), "PUTCH:\n202A");
    // One range has an end that is no label, the other runs backwards, from 202Ah to 2000h.
    for (const char* range : {"START,NOWHERE", "PUTCH,START"}) {
        TDebugOptions bad;
        Take(bad, {"--load", kHello, "--disasm", range});
        EXPECT_THROW(bad.Prepare(*m), TDebugOptions::TError) << range;
    }
    const std::string text = ReadAll(listing);
    EXPECT_NE(text.find("2000  31 00 30        14  START:  LXI     SP,3000h\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PUTCH            202Ah  label\n"), std::string::npos) << text;
}

TEST(SourceLoadTest, ASourceWithErrorsLoadsNothingAndNamesEveryLine)
{
    const std::string bad = testing::TempDir() + "zv_bad.asm";
    WriteAll(bad, " ORG 2000h\n MVI A,1\nX: MVI A,300\n JMP NOWHERE\n");
    TDebugOptions o;
    Take(o, {"--load", bad});
    CMachine m;
    std::FILE* errors = std::tmpfile();
    EXPECT_THROW(o.Prepare(m, errors), TDebugOptions::TError);
    // Prepare leaves the file position behind what it wrote, so the messages can be read back only
    // after a rewind.
    std::rewind(errors);
    std::string printed;
    for (int c; (c = std::fgetc(errors)) != EOF;) printed += char(c);
    std::fclose(errors);
    EXPECT_EQ(printed, bad + ":3:10: value out of range\n" + bad + ":4:6: undefined symbol\n");
    EXPECT_EQ(m.Memory.Ram[0x2000], 0x00);                // not even the good line

    TDebugOptions placed;                                 // its ORG places a source, never an address
    EXPECT_THROW(Take(placed, {"--load", kHello + "@2000"}), TDebugOptions::TError);
    EXPECT_TRUE(placed.HexLoads.empty());
}

TEST(SourceLoadTest, TheRunnerRunsASourceToALabelAndExitsTwoOnErrors)
{
    const TRun run = Runner("--load '" + kHello + "' --start 2000 --break PUTCH --regs --cycles 100000");
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("zorvan-run: stopped: breakpoint at 202Ah\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("PC=202A "), std::string::npos) << run.Out;

    // The trace names the places of the program and the call's target.
    const TRun traced = Runner("--load '" + kHello + "' --start 2000 --break PUTCH --trace 6 --cycles 100000");
    EXPECT_EQ(traced.Status, 0) << traced.Out;
    // NEXT is 2006h, so the CALL at 200Bh is shown as NEXT+5. The status byte A2 is the sum of
    // MEMR 80h, M1 20h and WO 02h.
    EXPECT_NE(traced.Out.find("  200B  NEXT+5     CD  R MEM  A2 MEMR M1 WO     M1: opcode fetch CDh (CALL PUTCH)\n"),
              std::string::npos) << traced.Out;
    // With SP at 3000h the CALL first pushes the high byte of its return address 200Eh, hence 20h
    // written to 2FFFh.
    EXPECT_NE(traced.Out.find("  2FFF             20  W MEM"), std::string::npos) << traced.Out;   // the stack is no place of it

    const std::string bad = testing::TempDir() + "zv_bad_run.a80";
    WriteAll(bad, "  NOP\n  FOO\n");
    // Errors in the source end the runner with 2 and not 0, so a script can tell them from a run
    // that stopped at its breakpoint.
    const TRun failed = Runner("--load '" + bad + "' --start 0 --cycles 10");
    EXPECT_EQ(failed.Status, 2);
    EXPECT_NE(failed.Out.find(bad + ":2:3: unknown mnemonic\n"), std::string::npos) << failed.Out;

    const TRun unknown = Runner("--load '" + kHello + "' --break NOWHERE --cycles 10");
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Out.find("NOWHERE"), std::string::npos) << unknown.Out;

    // Without a source, a --break that starts with a letter is a hex address as before.
    TDebugOptions hex;
    Take(hex, {"--break", "A5CB", "--listing", testing::TempDir() + "zv_none.lst"});
    CMachine m;
    EXPECT_THROW(hex.Prepare(m), TDebugOptions::TError);     // a listing needs a source
    TDebugOptions plain;
    Take(plain, {"--break", "A5CB"});
    plain.Prepare(m);
    EXPECT_TRUE(m.Debug.IsBreakpoint(0xA5CB));
}

}  // namespace
