// zorvan-run as a user runs it: the CP/M exercisers, arguments and their
// errors, stop conditions, keys, output forms, and the built-in test program
// on a small stand-in ROM.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/hex.h"
#include "test_rom.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

using whole_files::ReadAll;
using whole_files::WriteAll;

const std::string kRunner = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run";

std::string SharedDir()
{
    const char* env = std::getenv("ZORVAN_SHARED");
    return env && *env ? env : ZORVAN_SHARED_DEFAULT;
}

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct TRun {
    int Exit = -1;          // -1: the runner did not exit normally (a crash)
    std::string Out, Err;
};

// Runs the runner with the arguments, in the given working directory;
// standard input is the file input names, else /dev/null.
TRun Runner(const std::vector<std::string>& args, const std::string& runner = kRunner, const std::string& dir = {},
            const std::string& input = "/dev/null")
{
    static int serial = 0;
    const std::string err = testing::TempDir() + "runner_stderr_" + std::to_string(getpid()) + "_" +
                            std::to_string(serial++);
    std::string cmd;
    if (!dir.empty()) cmd.append("cd ").append(Quote(dir)).append(" && ");
    cmd += Quote(runner);
    for (const std::string& a : args) cmd.append(" ").append(Quote(a));
    cmd.append(" 2>").append(Quote(err)).append(" <").append(Quote(input));
    TRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.Out.append(buf, n);
    const int status = pclose(p);
    if (WIFEXITED(status)) r.Exit = WEXITSTATUS(status);
    r.Err = ReadAll(err);
    std::remove(err.c_str());
    return r;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Files the runs need, written once into a folder of their own.
class RunnerTest : public ::testing::Test {
protected:
    static inline std::string Dir;
    static std::string Path(const std::string& name) { return Dir + name; }

    static void SetUpTestSuite()
    {
        Dir = testing::TempDir() + "zorvan_runner_test_" + std::to_string(getpid()) + "/";
        fs::create_directories(Dir);
        const auto image = test_rom::Image();
        const std::string rom(image.begin(), image.end());
        WriteAll(Path("fixture.rom"), rom);
        // Echo: each key the program takes goes back to the terminal.
        WriteAll(Path("echo.bin"), std::string("\xDB\x01\xE6\x01\xCA\x00\x20"        // wait for a key
                                               "\xDB\x00\x47"                       // IN 0; MOV B,A
                                               "\xDB\x01\xE6\x04\xCA\x0A\x20"       // wait for the terminal
                                               "\x78\xD3\x00\xC3\x00\x20", 23));    // MOV A,B; OUT 0; JMP 2000h
        // Stars: prints '*' whenever the terminal is ready, for ever.
        WriteAll(Path("stars.bin"), std::string("\xDB\x01\xE6\x04\xCA\x00\x20\x3E\x2A\xD3\x00\xC3\x00\x20", 14));
        WriteAll(Path("loop.bin"), std::string("\xC3\x00\x20", 3));                  // JMP 2000h
        // Timer: count 0FFFFh down with the fast clock, wait for the run-out, halt.
        WriteAll(Path("timer.bin"), std::string("\x3E\x30\xD3\x63"                  // control: low, then high byte
                                                "\x3E\x11\xD3\x64"                  // fast clock, no interrupt
                                                "\x3E\xFF\xD3\x60\x3E\xFF\xD3\x60"  // count 0FFFFh
                                                "\xDB\x64\xE6\x01\xCA\x10\x20"      // wait: IN 64h; ANI 1; JZ
                                                "\x76", 24));
        // A dump: at 2000h print the text at 2100h through the ROM, then halt.
        std::string dump(65536, '\0');
        const std::string code("\x01\x00\x21\xCD\x4C\x00\x76", 7);
        dump.replace(0x2000, code.size(), code);
        dump.replace(0x2100, 9, "FROM DUMP");
        WriteAll(Path("program.zvd"), dump);
        // CP/M: stack from the word at 0006h, a long text through function 9,
        // one character through function 2, then the jump to 0000h.
        std::string com("\x2A\x06\x00\xF9"                 // LHLD 0006h; SPHL
                        "\x0E\x09\x11\x16\x01\xCD\x05\x00"  // MVI C,9; LXI D,0116h; CALL 5
                        "\x0E\x02\x1E\x21\xCD\x05\x00"      // MVI C,2; MVI E,'!'; CALL 5
                        "\xC3\x00\x00", 22);                 // JMP 0
        com += CpmText() + "$";
        WriteAll(Path("hello.com"), com);
        WriteAll(Path("two.bin"), "ab");
        WriteAll(Path("huge.com"), std::string(0xFE00, '\0'));
        WriteAll(Path("over.com"), std::string(0xFA01, '\0'));
        WriteAll(Path("full.com"), std::string(0xFA00, '\0'));
        WriteAll(Path("empty.com"), "");
        WriteAll(Path("hlt.com"), "\xF3\x76");                          // DI; HLT
        WriteAll(Path("eihlt.com"), "\xFB\x76");                        // EI; HLT
        // The timer counts 0100h with its interrupt on, then EI; HLT: RST 1 wakes it.
        WriteAll(Path("eitimer.com"), std::string("\x3E\x18\xD3\x03"          // main memory, level 8
                                                  "\x3E\x30\xD3\x63\x3E\x01\xD3\x64"  // fast clock, interrupt on
                                                  "\x3E\x00\xD3\x60\x3E\x01\xD3\x60"  // count 0100h
                                                  "\xFB\x76", 22));
        WriteAll(Path("rst1.bin"), std::string("\xC3\x00\x00", 3));                // at 0008h: JMP 0000h
        WriteAll(Path("f41.com"), std::string("\x0E\x29\xCD\x05\x00", 5));       // MVI C,41; CALL 5
        WriteAll(Path("list.com"), std::string("\xCD\x0F\xFE", 3));               // CALL the BIOS's LIST
        WriteAll(Path("getkey.com"), std::string("\x0E\x01\xCD\x05\x00\xC9", 6)); // function 1, RET
        // Prints X, then ends: with RET, with BDOS function 0, with a jump to 0000h.
        const std::string x("\x0E\x02\x1E\x58\xCD\x05\x00", 7);
        WriteAll(Path("ret.com"), x + "\xC9");
        WriteAll(Path("reset.com"), x + std::string("\x0E\x00\xCD\x05\x00\xC9", 6));
        WriteAll(Path("jmp0.com"), x + std::string("\xC3\x00\x00", 3));
        // Reads a line of up to 20 characters into 0200h and prints it back after "=".
        WriteAll(Path("line.com"), std::string("\x21\x00\x02\x36\x14"          // LXI H,0200h; MVI M,20
                                               "\x0E\x0A\x11\x00\x02\xCD\x05\x00"  // MVI C,10; LXI D,0200h; CALL 5
                                               "\x3A\x01\x02\x5F\x16\x00"          // LDA 0201h; MOV E,A; MVI D,0
                                               "\x21\x02\x02\x19\x36\x24"          // LXI H,0202h; DAD D; MVI M,'$'
                                               "\x0E\x02\x1E\x3D\xCD\x05\x00"      // MVI C,2; MVI E,'='; CALL 5
                                               "\x0E\x09\x11\x02\x02\xCD\x05\x00"  // MVI C,9; LXI D,0202h; CALL 5
                                               "\xC3\x00\x01", 44));                // JMP 0100h: the next line
        WriteAll(Path("lines.txt"), "one\ntwo\r\n");
        WriteAll(Path("low.hex"), ":0100F000C946\n:00000001FF\n");      // a RET at 00F0h
        WriteAll(Path("spin.com"), std::string("\xC3\x00\x01", 3));                    // JMP 0100h
        // Prints the text at 3000h through function 9, then ends.
        WriteAll(Path("show.com"), std::string("\x2A\x06\x00\xF9\x0E\x09\x11\x00\x30\xCD\x05\x00\xC3\x00\x00", 15));
        WriteAll(Path("text.bin"), "LOADED$");
        std::string textDump(65536, '\0');
        textDump.replace(0x3000, 9, "FROM DUMP");
        WriteAll(Path("text.zvd"), textDump + "$");
        textDump.replace(0x3009, 1, "$");
        WriteAll(Path("textdump.zvd"), textDump);
        WriteAll(Path("empty.zvd"), "");
        WriteAll(Path("short.zvd"), std::string(16, '\0'));
        WriteAll(Path("short.rom"), rom.substr(0, 100));
        WriteAll(Path("long.rom"), std::string(rom.begin(), rom.end()) + std::string(952, '\xFF'));
        ::mkfifo(Path("fifo").c_str(), 0600);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    static std::string CpmText()
    {
        std::string text;
        for (int i = 0; i < 300; ++i) text += char('A' + i % 26);
        return text + "\r\n";
    }

    static std::vector<std::string> Rom(std::vector<std::string> more)
    {
        more.insert(more.begin(), {"--rom", Path("fixture.rom")});
        return more;
    }
};

// --- CP/M exercisers -------------------------------------------------------

class CpmProgramTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CpmProgramTest, PrintsExactlyTheExpectedBytes)
{
    const std::string dir = SharedDir() + "/cpu-tests/";
    const std::string program = dir + GetParam() + ".COM";
    const std::string expected = dir + "expected/" + GetParam() + ".out";
    if (!fs::exists(program) || !fs::exists(expected)) GTEST_SKIP() << "no " << program;
    const TRun r = Runner({"--cpm", program});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, ReadAll(expected));
    EXPECT_EQ(r.Err, "");
}

INSTANTIATE_TEST_SUITE_P(CpuTests, CpmProgramTest, ::testing::Values("TST8080", "8080PRE", "CPUTEST"));

TEST_F(RunnerTest, CpmConsoleFunctions)
{
    const TRun r = Runner({"--cpm", Path("hello.com")});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, CpmText() + "!");
}

TEST_F(RunnerTest, CpmRunOutOfCyclesExitsOne)
{
    const std::string program = SharedDir() + "/cpu-tests/CPUTEST.COM";
    if (!fs::exists(program)) GTEST_SKIP() << "no " << program;
    const TRun r = Runner({"--cpm", program, "--cycles", "20000"});
    EXPECT_EQ(r.Exit, 1);
}

// --- bad arguments and files ----------------------------------------------

TEST_F(RunnerTest, BadArgumentsGiveOneLineAndExitTwo)
{
    struct TCase { std::vector<std::string> Args; std::string Named; };
    const std::string missing = Path("missing.bin");
    const TCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"extra"}, "extra"},
        {{"--cycles"}, "--cycles"},
        {{"--cycles", "abc"}, "abc"},
        {{"--cycles", ""}, "cycles"},
        {{"--cycles", "-5"}, "-5"},
        {{"--cycles", "99999999999999999999999"}, "99999999999999999999999"},
        {{"--rate", "0"}, "rate"},
        {{"--rate", "fast"}, "fast"},
        {{"--start", "G000"}, "G000"},
        {{"--start", "10000"}, "10000"},
        {{"--rom", missing}, missing},
        {{"--rom", Dir}, Dir},
        {{"--dump", missing}, missing},
        {{"--dump", Dir}, Dir},
        {{"--load", Path("echo.bin")}, "FILE@ADDR"},
        {{"--load", "@2000"}, "@2000"},
        {{"--load", Path("echo.bin") + "@XYZ"}, "XYZ"},
        {{"--load", Path("echo.bin") + "@"}, "address"},
        {{"--load", missing + "@2000"}, missing},
        {{"--load", Dir + "@2000"}, Dir},
        {{"--load", Path("two.bin") + "@FFFF"}, "two.bin"},
        {{"--keys", "\\q"}, "\\q"},
        {{"--keys", "abc\\"}, "backslash"},
        {{"--keys", "\\x4"}, "\\x"},
        {{"--keys", "\\xZZ"}, "ZZ"},
        {{"--keys", "A\\wB"}, "\\w"},
        {{"--keys", "A\\w{}B"}, "empty"},
        {{"--keys", "A\\w{READY"}, "\\w"},
        {{"--start", "0x2000h"}, "0x2000h"},
        {{"--load", Path("echo.bin") + "@0x2000h"}, "0x2000h"},
        {{"--cpm", missing}, missing},
        {{"--cpm", Dir}, Dir},
        {{"--cpm", Path("huge.com")}, "huge.com"},
        // Files that are not plain files, and files past their limits.
        {{"--cpm", "/dev/zero"}, "not a regular file"},
        {{"--load", "/dev/zero@0"}, "not a regular file"},
        {{"--dump", "/dev/zero"}, "not a regular file"},
        {{"--rom", "/dev/zero"}, "not a regular file"},
        {{"--dump", Path("fifo")}, "not a regular file"},
        {{"--load", Path("fifo") + "@2000"}, "not a regular file"},
        {{"--cpm", Path("fifo")}, "not a regular file"},
        {{"--rom", Path("fifo")}, "not a regular file"},
        {{"--cpm", Path("over.com")}, "FA00h"},
        {{"--cpm", Path("empty.com")}, "empty"},
        {{"--cpm", Path("low.hex")}, "00F0h"},
        {{"--cpm", Path("hello.com"), "--cpm-dir", missing}, missing},
        {{"--cpm", Path("hello.com"), "--cpm-dir", Path("hello.com")}, "Not a directory"},
        {{"--cpm", Path("hello.com"), "--cpm-dir", ""}, "--cpm-dir"},
        {{"--cpm-dir", Dir}, "--cpm-dir"},
        {{"--cpm-args", "A B"}, "--cpm-args"},
        {{"--cpm", Path("hello.com"), "--cpm-args", std::string(127, 'A')}, "--cpm-args"},
        {{"--cpm", Path("hello.com"), "--cpm-args", "A\tB"}, "--cpm-args"},
        {{"--load", Path("echo.bin") + "@FFF0"}, "past FFFFh"},
        {{"--rom", "/proc/self/mem"}, "Input/output error"},
        {{"--dump", Path("empty.zvd")}, "empty"},
        {{"--rom", Path("empty.zvd")}, "empty"},
        {{"--cpm", Path("hello.com"), "--rom", Path("empty.zvd")}, "empty"},
        // --disasm runs nothing: what needs a run is refused beside it.
        {{"--disasm", "0,1", "--trace", "4"}, "--trace"},
        {{"--break", "0", "--disasm", "0,1"}, "--break"},
        {{"--disasm", "0,1", "--keys", "A"}, "--keys"},
        {{"--disasm", "0,1", "--until", "A"}, "--until"},
        // Empty values, and options that do not apply to a CP/M program.
        {{"--until", ""}, "--until"},
        {{"--dump", ""}, "--dump"},
        {{"--cpm", ""}, "--cpm"},
        {{"--cpm", Path("hello.com"), "--start", "100"}, "--start"},
        {{"--cpm", Path("hello.com"), "--until", "x"}, "--until"},
        {{"--cpm", Path("hello.com"), "--until-halt"}, "--until-halt"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = Rom(c.Args);
        args.insert(args.end(), {"--cycles", "1000"});
        if (c.Args[0] == "--cycles") args.resize(args.size() - 2);
        std::string shown;
        for (const auto& a : c.Args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const TRun r = Runner(args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        ASSERT_FALSE(r.Err.empty());
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;      // exactly one line
        EXPECT_EQ(r.Err.rfind("zorvan-run: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Named), std::string::npos) << r.Err;
    }
}

TEST_F(RunnerTest, HelpPrintsTheUsageAndRunsNothing)
{
    // Whatever follows --help is not looked at, nor is a ROM needed.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help", "--bogus"},
                                                 {"-h", "--rom", Path("missing.bin")}}) {
        SCOPED_TRACE(args[0]);
        const TRun r = Runner(args, kRunner, Dir);
        EXPECT_EQ(r.Exit, 0);
        EXPECT_EQ(r.Out.rfind("usage: zorvan-run [--rom FILE]", 0), 0u) << r.Out;
        EXPECT_EQ(r.Err, "");
    }
}

// Without a ROM found the runner stops unless --cpm is given; --rom '' asks
// for the all-zero ROM on purpose.
TEST_F(RunnerTest, RomIsNeededUnlessAskedAwayOrCpm)
{
    // A copy of the runner in a folder without a data folder: no ROM to find.
    const std::string alone = Path("alone/");
    fs::create_directories(alone);
    fs::copy_file(kRunner, alone + "zorvan-run", fs::copy_options::overwrite_existing);
    const std::string runner = alone + "zorvan-run";
    const std::string loop = Path("loop.bin") + "@2000";

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--cycles", "1000"},
                                                 {"--load", loop, "--start", "2000", "--cycles", "1000"}}) {
        const TRun r = Runner(args, runner, alone);
        EXPECT_EQ(r.Exit, 2) << args.size();
        EXPECT_NE(r.Err.find("ROM not found"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    }
    TRun r = Runner({"--rom", "", "--load", loop, "--start", "2000", "--cycles", "1000"}, runner, alone);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    r = Runner({"--cpm", Path("hello.com")}, runner, alone);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, CpmText() + "!");

    // A data folder "BIN" in the working directory, found whatever its case.
    fs::create_directories(alone + "BIN");
    fs::copy_file(Path("fixture.rom"), alone + "BIN/zorvan.ROM", fs::copy_options::overwrite_existing);
    r = Runner({"--until-halt", "--screen"}, runner, alone);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).at(0), test_rom::kSignOn);
}

// As installed: PREFIX/bin/zorvan-run finds PREFIX/share/zorvan/bin from any
// folder, and a working directory's "bin" without the ROM gives way to it.
TEST_F(RunnerTest, InstalledRunnerFindsItsDataFolder)
{
    const std::string prefix = Path("prefix/");
    fs::create_directories(prefix + "bin");
    fs::create_directories(prefix + "share/zorvan/bin");
    fs::copy_file(kRunner, prefix + "bin/zorvan-run", fs::copy_options::overwrite_existing);
    fs::copy_file(Path("fixture.rom"), prefix + "share/zorvan/bin/ZORVAN.rom", fs::copy_options::overwrite_existing);
    const std::string elsewhere = Path("elsewhere/");
    fs::create_directories(elsewhere + "bin");            // a user's own bin, no ROM in it
    const TRun r = Runner({"--until-halt", "--screen"}, prefix + "bin/zorvan-run", elsewhere);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).at(0), test_rom::kSignOn);
}

// A file shorter or longer than its image gives one line on standard error,
// and the run goes on.
TEST_F(RunnerTest, ShortAndLongImagesAreNotedAndLoaded)
{
    struct TCase { std::vector<std::string> Args; std::string Note; };
    const TCase cases[] = {
        {{"--rom", Path("short.rom")}, "ROM " + Path("short.rom") + " holds 100 bytes of 2048"},
        {{"--rom", Path("long.rom")}, "ROM " + Path("long.rom") + " is longer than 2048 bytes"},
        {{"--rom", Path("fixture.rom"), "--dump", Path("short.zvd")}, "dump " + Path("short.zvd") + " holds 16 bytes of 65536"},
        {{"--rom", Path("fixture.rom"), "--dump", Path("text.zvd")}, "dump " + Path("text.zvd") + " is longer than 65536 bytes"},
        {{"--rom", Path("fixture.rom"), "--dump", Path("program.zvd")}, ""},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--cycles", "1000"});
        SCOPED_TRACE(c.Args.back());
        const TRun r = Runner(args);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        if (c.Note.empty()) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
            EXPECT_NE(r.Err.find(c.Note), std::string::npos) << r.Err;
        }
    }
    // The long ROM's first 2048 bytes are the fixture: it still signs on.
    const TRun r = Runner({"--rom", Path("long.rom"), "--until", test_rom::kSignOn, "--cycles", "200000"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
}

// --- CP/M mode ------------------------------------------------------------------

TEST_F(RunnerTest, CpmStopsAndSaysWhy)
{
    struct TCase { std::vector<std::string> Args; std::string Said; };
    const TCase cases[] = {
        {{"--cpm", Path("hlt.com")}, "zorvan-run: the program halted at 0101h with interrupts disabled\n"},
        {{"--cpm", Path("eihlt.com")},
         "zorvan-run: the program halted at 0101h with interrupts enabled, and nothing can interrupt it\n"},
        {{"--cpm", Path("f41.com")}, "zorvan-run: BDOS function 41 called from 0102h: not served\n"},
        {{"--cpm", Path("list.com")}, "zorvan-run: BIOS LIST (FE0Fh) called from 0100h: not served\n"},
        {{"--cpm", Path("getkey.com")},
         "zorvan-run: BDOS function 1 called from 0102h: end of input: the program waits for a key\n"},
        {{"--cpm", Path("spin.com"), "--cycles", "20000"}, "zorvan-run: stop condition not met within 20000 bus cycles\n"},
        {{"--cpm", Path("full.com"), "--cycles", "1000"}, "zorvan-run: stop condition not met within 1000 bus cycles\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        const TRun r = Runner(c.Args);
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err, c.Said);
    }
}

// --dump and --load fill memory before a CP/M program runs.
TEST_F(RunnerTest, CpmTakesLoadsAndDumps)
{
    TRun r = Runner({"--cpm", Path("show.com"), "--load", Path("text.bin") + "@3000"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "LOADED");
    r = Runner({"--cpm", Path("show.com"), "--dump", Path("textdump.zvd")});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "FROM DUMP");
}

// RET, BDOS function 0 and a jump to 0000h each end the program once.
TEST_F(RunnerTest, CpmProgramEndsOnce)
{
    for (const char* name : {"ret.com", "reset.com", "jmp0.com"}) {
        SCOPED_TRACE(name);
        const TRun r = Runner({"--cpm", Path(name)});
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Out, "X");
        EXPECT_EQ(r.Err, "");
    }
}

// A HLT with interrupts enabled waits while the timer can still interrupt it.
TEST_F(RunnerTest, CpmHaltWakesOnTheTimer)
{
    const TRun r = Runner({"--cpm", Path("eitimer.com"), "--load", Path("rst1.bin") + "@0008", "--cycles", "1000000"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
}

// Console input: --keys first, then standard input, its line ends as CR; the
// end of input stops the run.
TEST_F(RunnerTest, CpmConsoleReadsKeysThenStandardInput)
{
    const TRun r = Runner({"--cpm", Path("line.com"), "--keys", "AB\\r"}, kRunner, {}, Path("lines.txt"));
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "AB\r=ABone\r=onetwo\r=two");
    EXPECT_EQ(r.Err, "zorvan-run: BDOS function 10 called from 010Ah: end of input: the program waits for a line\n");

    // A wait holds the keys after it back until the program has printed its text.
    TRun w = Runner({"--cpm", Path("line.com"), "--keys", "AB\\r\\w{=AB}CD\\r\\w{NEVER}EF\\r"});
    EXPECT_EQ(w.Exit, 1);
    EXPECT_EQ(w.Out, "AB\r=ABCD\r=CD");
    EXPECT_EQ(w.Err, "zorvan-run: BDOS function 10 called from 010Ah: --keys: \\w{NEVER} not seen: "
                     "the program waits for a line\n");
}

// The project's own CP/M program: copies a file of the folder, reads a name
// from the console, lists the folder.
TEST_F(RunnerTest, CpmExampleCopiesReadsAndLists)
{
    const std::string disk = Path("disk/");
    fs::remove_all(disk);
    fs::create_directories(disk);
    std::string text;
    for (int i = 0; i < 300; ++i) text += char('A' + i % 26);
    WriteAll(disk + "from.txt", text);
    WriteAll(disk + "Other.Dat", "keep");
    const TRun r = Runner({"--cpm", std::string(ZORVAN_SOURCE_DIR) + "/examples/cpmcopy.hex", "--cpm-dir", disk,
                           "--cpm-args", "from.txt to.txt", "--keys", "ANN\\r"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, "COPIED 0003h RECORDS\r\nNAME? ANN\r\nHELLO, ANN\r\nDIRECTORY OF A:\r\n"
                     "FROM     TXT\r\nOTHER    DAT\r\nTO       TXT\r\n");
    EXPECT_EQ(ReadAll(disk + "TO.TXT"), text + std::string(84, '\x1A'));     // whole records
    EXPECT_EQ(ReadAll(disk + "from.txt"), text);
    EXPECT_EQ(ReadAll(disk + "Other.Dat"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 3);

    // Cut short while it copies: the copy still open is written as it stands, with a note.
    const std::string program = std::string(ZORVAN_SOURCE_DIR) + "/examples/cpmcopy.hex";
    WriteAll(disk + "big.txt", std::string(64 * 128, 'x'));
    TRun cut = Runner({"--cpm", program, "--cpm-dir", disk, "--cpm-args", "BIG.TXT CUT.TXT", "--cycles", "1000"});
    EXPECT_EQ(cut.Exit, 1);
    EXPECT_EQ(cut.Err, "zorvan-run: A:CUT.TXT was still open at the end: written as it stands\n"
                       "zorvan-run: stop condition not met within 1000 bus cycles\n");
    EXPECT_EQ(ReadAll(disk + "CUT.TXT"), std::string(13 * 128, 'x'));

    // A read-only copy is CP/M's fatal error: the run stops, the file stays.
    fs::permissions(disk + "TO.TXT", fs::perms::owner_read);
    cut = Runner({"--cpm", program, "--cpm-dir", disk, "--cpm-args", "BIG.TXT TO.TXT"});
    EXPECT_EQ(cut.Exit, 1);
    EXPECT_EQ(cut.Err, "zorvan-run: BDOS function 19 called from 0131h: BDOS error on A: file R/O: TO.TXT\n");
    EXPECT_EQ(ReadAll(disk + "TO.TXT"), text + std::string(84, '\x1A'));
}

// The debugging options work with --cpm as they do without it.
TEST_F(RunnerTest, CpmTakesTheDebuggingOptions)
{
    TRun r = Runner({"--cpm", Path("ret.com"), "--regs", "--trace", "3"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 4u) << r.Out;
    EXPECT_EQ(lines[0].rfind("XPC=FF02 SP=FB06 ", 0), 0u) << lines[0];     // the warm boot's entry

    r = Runner({"--cpm", Path("ret.com"), "--break", "104"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("0104"), std::string::npos) << r.Err;

    const std::string saved = Path("saved.bin");
    r = Runner({"--cpm", Path("ret.com"), "--save", saved + "@0100,0107"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadAll(saved), ReadAll(Path("ret.com")));

    WriteAll(Path("text.hex"), ":0430000048455824C3\n:00000001FF\n");        // "HEX$" at 3000h
    r = Runner({"--cpm", Path("show.com"), "--load", Path("text.hex")});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "HEX");

    r = Runner({"--cpm", Path("ret.com"), "--disasm", "0000,0002"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 1u) << r.Out;
    EXPECT_NE(lines[0].find("FE03"), std::string::npos) << lines[0];
}

// --- stop conditions ----------------------------------------------------------

TEST_F(RunnerTest, StopConditions)
{
    struct TCase { std::vector<std::string> Args; int Exit; };
    const std::string loop = Path("loop.bin") + "@2000";
    const TCase cases[] = {
        {{"--until", "FIXTURE READY", "--cycles", "100000"}, 0},
        {{"--until", "READY"}, 0},                                  // the default cycle limit
        {{"--until", "NEVER SHOWN", "--cycles", "20000"}, 1},
        {{"--until-halt", "--cycles", "100000"}, 0},
        {{"--until-halt", "--load", loop, "--start", "2000", "--cycles", "20000"}, 1},
        {{"--cycles", "20000"}, 0},
        {{"--until", "READY", "--cycles", "0"}, 1},
    };
    for (const TCase& c : cases) {
        std::string shown;
        for (const auto& a : c.Args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const TRun r = Runner(Rom(c.Args));
        EXPECT_EQ(r.Exit, c.Exit) << r.Err;
        if (c.Exit == 1) {
            EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
        } else {
            EXPECT_EQ(r.Err, "");
        }
    }
}

TEST_F(RunnerTest, UntilTextAndUntilHaltTogetherStopAtEither)
{
    const std::string loop = Path("loop.bin") + "@2000";
    struct TCase { std::vector<std::string> Args; int Exit; uint64_t MaxCycles; };
    const TCase cases[] = {
        {{"--until", "NEVER SHOWN", "--until-halt", "--cycles", "5000000"}, 0, 100000},   // the halt
        {{"--until-halt", "--until", "FIXTURE", "--cycles", "5000000"}, 0, 100000},       // the text
        {{"--until", "NEVER SHOWN", "--until-halt", "--load", loop, "--start", "2000", "--cycles", "20000"}, 1, 20000},
    };
    for (const TCase& c : cases) {
        std::string shown;
        for (const auto& a : c.Args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        auto args = Rom(c.Args);
        args.push_back("--stats");
        const TRun r = Runner(args);
        EXPECT_EQ(r.Exit, c.Exit) << r.Err;
        const auto at = r.Err.find("bus cycles: ");
        ASSERT_NE(at, std::string::npos) << r.Err;
        EXPECT_LE(std::stoull(r.Err.substr(at + 12)), c.MaxCycles);
    }
}

TEST_F(RunnerTest, StatsGoToStandardError)
{
    const TRun r = Runner(Rom({"--until-halt", "--stats"}));
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out, "");
    for (const char* item : {"bus cycles:", "instructions:", "host seconds:", "bus cycles per second:"})
        EXPECT_NE(r.Err.find(item), std::string::npos) << item << " in " << r.Err;
}

// --- keys and output --------------------------------------------------------

TEST_F(RunnerTest, KeysWithEscapesReachTheProgram)
{
    const auto args = Rom({"--load", Path("echo.bin") + "@2000", "--start", "2000", "--cycles", "200000",
                           "--keys", "A\\rB\\nC\\e#\\\\\\x41\\x61"});
    TRun r = Runner([&] { auto a = args; a.push_back("--transcript"); return a; }());
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "A\rB\nC\x1B#\\AА");

    r = Runner([&] { auto a = args; a.push_back("--screen"); return a; }());
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "A B");                 // CR shows as a blank
    EXPECT_EQ(lines[1], "C\\AА");               // ESC # shows nothing; 61h is Cyrillic А
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
}

TEST_F(RunnerTest, KeysAreHandedOverInOrderNoneLost)
{
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789";
    const TRun r = Runner(Rom({"--load", Path("echo.bin") + "@2000", "--start", "2000", "--until", "6789",
                            "--cycles", "1000000", "--keys", text, "--transcript"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, text);                     // every key, in order: none dropped by a full ring
}

TEST_F(RunnerTest, ScreenPrintsCyrillicAsUtf8)
{
    const TRun r = Runner(Rom({"--load", Path("echo.bin") + "@2000", "--start", "2000", "--cycles", "100000",
                            "--keys", "\\x60\\x61\\x62\\x77\\x7E ZORVAN", "--screen"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).at(0), "ЮАБВЧ ZORVAN");
}

TEST_F(RunnerTest, TimerCountsAtTheGivenRate)
{
    // 65535 counts at 1.5 per microsecond: 21845 bus cycles of 2 us at the default
    // 500000 a second, half as many at 250000, twice as many at 1000000.
    struct TCase { std::vector<std::string> Rate; const char* Cycles; int Exit; };
    const TCase cases[] = {
        {{}, "15000", 1}, {{}, "30000", 0},
        {{"--rate", "500000"}, "15000", 1},
        {{"--rate", "250000"}, "15000", 0},
        {{"--rate", "1000000"}, "30000", 1}, {{"--rate", "1000000"}, "50000", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Rate.empty() ? "default" : c.Rate[1]) << " " << c.Cycles);
        auto args = Rom({"--load", Path("timer.bin") + "@2000", "--start", "2000", "--until-halt", "--cycles", c.Cycles});
        args.insert(args.end(), c.Rate.begin(), c.Rate.end());
        EXPECT_EQ(Runner(args).Exit, c.Exit);
    }
}

TEST_F(RunnerTest, UntilTextMayBeCyrillic)
{
    const TRun r = Runner(Rom({"--load", Path("echo.bin") + "@2000", "--start", "2000", "--keys", "\\x72\\x73",
                               "--until", "РС", "--cycles", "100000"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
}

TEST_F(RunnerTest, LoadAddressForms)
{
    for (const char* addr : {"2000", "2000h", "2000H", "0x2000", "02000", " 2000 ", "0X2000"}) {
        SCOPED_TRACE(addr);
        const TRun r = Runner(Rom({"--load", Path("echo.bin") + "@" + addr, "--start", addr, "--keys", "OK",
                                "--until", "OK", "--cycles", "100000"}));
        EXPECT_EQ(r.Exit, 0) << r.Err;
    }
}

// The example that drops keys it finds while it works: typed ahead, the
// second name is lost; waiting for the prompt, every name gets through.
TEST_F(RunnerTest, KeysWaitForThePromptOfAProgramThatDropsKeys)
{
    const std::string busy = std::string(ZORVAN_SOURCE_DIR) + "/examples/busy.hex";
    auto run = [&](const std::string& keys, std::vector<std::string> more = {"--until", "HELLO, BOB"}) {
        std::vector<std::string> args{"--rom", "", "--load", busy, "--start", "2000", "--keys", keys,
                                      "--cycles", "3000000", "--screen"};
        args.insert(args.end(), more.begin(), more.end());
        return Runner(args);
    };
    TRun r = run("ANN\\rBOB\\r");
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(Lines(r.Out).at(4), "NAME?");                 // B, O, B and CR went while it worked
    EXPECT_EQ(r.Err, "zorvan-run: stop condition not met within 3000000 bus cycles\n");

    r = run("ANN\\r\\w{NAME? }BOB\\r");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const std::vector<std::string> dialogue{"NAME? ANN", "WORKING........", "HELLO, ANN", "READY",
                                            "NAME? BOB", "WORKING........", "HELLO, BOB"};
    const auto lines = Lines(r.Out);
    ASSERT_GE(lines.size(), dialogue.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(dialogue.size())), dialogue);

    // Two --keys make one script; a text that never comes stops the run with exit 1.
    r = run("ANN\\r\\w{NAME? }", {"--keys", "BOB\\r\\w{HELLO, BOB}\\w{NEVER}X"});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, "zorvan-run: --keys: \\w{NEVER} not seen within 3000000 bus cycles\n");
    EXPECT_NE(r.Out.find("HELLO, BOB"), std::string::npos);
    // Met stop conditions still count while keys wait.
    r = run("ANN\\r\\w{NEVER}BOB", {"--until", "HELLO, ANN"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
}

// --save writes what memory holds, as a dump does; --disasm lists what the
// processor would fetch, the ROM over it. With --disasm, --regs and --save are done too.
TEST_F(RunnerTest, SaveWritesMemoryUnderTheRomWhileTheListingShowsTheRom)
{
    const std::string saved = Path("saved.bin");
    const auto rom = test_rom::Image();
    const std::string romBytes = HexByte(rom[0]).substr(0, 2) + " ";
    TRun r = Runner(Rom({"--load", Path("two.bin") + "@0000", "--save", saved + "@0000,0001", "--cycles", "0"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadAll(saved), "ab");
    std::remove(saved.c_str());

    r = Runner(Rom({"--load", Path("two.bin") + "@0000", "--disasm", "0000,0000", "--regs", "--save", saved + "@0,1"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 2u) << r.Out;
    EXPECT_EQ(lines[0].substr(0, 9), "0000  " + romBytes) << "the ROM's first byte, not the 'a' under it";
    EXPECT_EQ(lines[1].substr(0, 8), "PC=0000 ");
    EXPECT_EQ(ReadAll(saved), "ab");
}

// A write to standard output that fails is an error: one line, exit 2.
TEST_F(RunnerTest, FailedWritesToStandardOutputExitTwo)
{
    const std::string err = Path("full.err");
    const std::string echo = Path("echo.bin") + "@2000";
    const std::vector<std::vector<std::string>> cases = {
        Rom({"--disasm", "0,FFFF"}),
        Rom({"--until-halt", "--screen"}),
        Rom({"--until-halt", "--regs"}),
        Rom({"--until-halt", "--transcript"}),
        Rom({"--load", echo, "--start", "2000", "--keys", "A", "--cycles", "20000", "--transcript"}),
        {"--cpm", Path("hello.com")},
    };
    for (const auto& args : cases) {
        std::string cmd = Quote(kRunner);
        for (const auto& a : args) cmd += " " + Quote(a);
        SCOPED_TRACE(cmd);
        const int status = std::system((cmd + " >/dev/full 2>" + Quote(err)).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string said = ReadAll(err);
        EXPECT_EQ(said, "zorvan-run: cannot write the standard output: No space left on device\n");
    }
}

TEST_F(RunnerTest, DumpIsLoadedBeforeTheRun)
{
    const TRun r = Runner(Rom({"--dump", Path("program.zvd"), "--start", "2000", "--until-halt", "--screen"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).at(0), "FROM DUMP");
}

TEST_F(RunnerTest, LoadGoesOverTheDump)
{
    const TRun r = Runner(Rom({"--dump", Path("program.zvd"), "--load", Path("loop.bin") + "@2000", "--start", "2000",
                            "--until-halt", "--cycles", "50000"}));
    EXPECT_EQ(r.Exit, 1);                       // the loop replaced the printing program
}

TEST_F(RunnerTest, SameArgumentsGiveTheSameOutput)
{
    // How many stars fit in the cycles depends on every busy time of the terminal.
    const auto args = Rom({"--load", Path("stars.bin") + "@2000", "--start", "2000", "--cycles", "60000",
                           "--screen", "--transcript"});
    const TRun first = Runner(args);
    const TRun second = Runner(args);
    EXPECT_EQ(first.Exit, 0);
    EXPECT_GT(first.Out.size(), 300u);
    EXPECT_EQ(first.Out, second.Out);
}

// --- the built-in test program on the stand-in ROM ---------------------------

TEST_F(RunnerTest, ColdStartOfTheStandInRom)
{
    const TRun r = Runner(Rom({"--until-halt", "--screen"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], test_rom::kSignOn);
}

TEST_F(RunnerTest, TestProgramPrintsBannerChecksumAndRestarts)
{
    const TRun r = Runner(Rom({"--start", "1000", "--until-halt", "--cycles", "2000000", "--screen"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 24u);
    const auto expected = test_rom::TestProgramScreen();
    for (int i = 0; i < 24; ++i) {
        if (i == test_rom::kCreditRow) {
            EXPECT_NE(lines[i], "");
        } else {
            EXPECT_EQ(lines[i], expected[i]) << "row " << i;
        }
    }
}

TEST_F(RunnerTest, TestProgramTranscript)
{
    const TRun r = Runner(Rom({"--start", "1000", "--until-halt", "--cycles", "2000000", "--transcript"}));
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const std::string line(30, '_');
    const std::string head = "\n\n" + line + "\n\n    ZORVAN EMULATOR V3.02\n";
    const std::string tail = "\n\n    ROM CHECKSUM = " + test_rom::Checksum() + "(HEX)\n" + line + "\n\n" +
                             test_rom::kSignOn;
    ASSERT_GT(r.Out.size(), head.size() + tail.size());
    EXPECT_EQ(r.Out.substr(0, head.size()), head);
    EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
    EXPECT_EQ(r.Out.find('\n', head.size()), r.Out.size() - tail.size());   // one credit line between
}

// --- machine states ------------------------------------------------------------

TEST_F(RunnerTest, ARunSavedAndLoadedGoesOnAsOneRun)
{
    // The stars' count depends on every busy time of the terminal: the state carries all.
    const auto program = Rom({"--load", Path("stars.bin") + "@2000", "--start", "2000"});
    auto whole = program, first = program;
    whole.insert(whole.end(), {"--cycles", "60000", "--screen"});
    first.insert(first.end(), {"--cycles", "25000", "--save-state", Path("half.zvs")});
    const TRun all = Runner(whole);
    ASSERT_EQ(Runner(first).Exit, 0);
    // No ROM, no program: the state holds them.
    const TRun rest = Runner({"--load-state", Path("half.zvs"), "--cycles", "35000", "--screen"});
    EXPECT_EQ(rest.Exit, 0) << rest.Err;
    EXPECT_GT(all.Out.size(), 300u);
    EXPECT_EQ(rest.Out, all.Out);
}

TEST_F(RunnerTest, ALoadedStateKeepsItsTimerRateUnlessRateIsGiven)
{
    // timer.bin halts after 21845 bus cycles at 500000 a second, half as many at 250000.
    ASSERT_EQ(Runner(Rom({"--load", Path("timer.bin") + "@2000", "--start", "2000", "--rate", "250000",
                          "--cycles", "0", "--save-state", Path("slow.zvs")})).Exit, 0);
    struct TCase { std::vector<std::string> Rate; int Exit; };
    for (const TCase& c : {TCase{{}, 0}, TCase{{"--rate", "500000"}, 1}, TCase{{"--rate", "250000"}, 0}}) {
        std::vector<std::string> args = {"--load-state", Path("slow.zvs"), "--until-halt", "--cycles", "15000"};
        args.insert(args.end(), c.Rate.begin(), c.Rate.end());
        EXPECT_EQ(Runner(args).Exit, c.Exit) << (c.Rate.empty() ? "the state's rate" : c.Rate[1]);
    }
}

TEST_F(RunnerTest, ABadStateFileIsRefusedWithItsReason)
{
    struct TCase { std::vector<std::string> Args; const char* Said; };
    const TCase cases[] = {
        {{"--load-state", Path("none.zvs")}, "cannot load state " },
        {{"--load-state", Path("program.zvd")}, "not a ZORVAN state file"},
        {{"--load-state", Dir}, "cannot load state "},
        {{"--cpm", Path("hello.com"), "--load-state", Path("half.zvs")}, "--load-state does not apply with --cpm"},
        {{"--rom", "", "--cycles", "10", "--save-state", Path("no/such/folder/s.zvs")}, "cannot save state "},
        {{"--load-state", ""}, "needs a file name"},
    };
    for (const TCase& c : cases) {
        const TRun r = Runner(c.Args);
        EXPECT_EQ(r.Exit, 2) << c.Args.back();
        EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
        EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err;
    }
}

}  // namespace
