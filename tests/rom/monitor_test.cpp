// The monitor ROM (bin/ZORVAN.rom) on the headless machine: cold start,
// commands, entry points, interrupts and breakpoints.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

// Both RomBytes and every TMonitor read this one path, so the bytes a test compares with come from
// the same image that its machine runs.
const std::string kRomPath = std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom";
const std::string kSignOn = "ZORVAN MONITOR V1.0";

// A file that cannot be opened gives an empty vector and no error, so a caller must know that the
// file exists, or check the size, before it indexes the result.
std::vector<uint8_t> RomBytes()
{
    std::ifstream f(kRomPath, std::ios::binary);
    // The iterators do not convert to uint8_t, so the braces pick the vector's range constructor.
    // Binary mode keeps the platform from translating line-end bytes of the image.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Only the low eight bits are printed, always as two digits: 5 gives "05" and 1234h gives "34".
// The checksum test relies on this to cut its plain sum down to one byte.
std::string Hex2(unsigned v)
{
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v & 0xFF);
    return s;
}

// One machine with the monitor, driven from its keyboard. Out collects every
// byte the terminal takes (7-bit), so whole command outputs can be compared.
class TMonitor {
public:
    CMachine M{kRomPath};
    std::string Out;

    TMonitor()
    {
        M.Timer.SetRate(2.0);     // 500000 bus cycles a second
        // The handler holds this object's address, so a TMonitor must not be copied or moved once
        // built. The fixture therefore makes it in place behind a unique_ptr, and other tests keep
        // it as a local.
        M.Terminal.Events.ByteTaken.Add([this](uint8_t b) { Out += char(b & 0x7F); });
    }

    // Writes straight into the RAM array, without running the machine. The 16-bit address wraps
    // from FFFFh to 0000h.
    void Load(uint16_t addr, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) M.Memory.Ram[addr++] = b;
    }
    // Takes one byte more than the text for the closing zero: "HELLO" at 2100h fills 2100h-2104h
    // and puts the zero at 2105h. An empty text writes just the zero.
    void LoadText(uint16_t addr, const std::string& text)
    {
        for (char c : text) M.Memory.Ram[addr++] = uint8_t(c);
        M.Memory.Ram[addr] = 0;
    }
    // Only queues the keys. None reaches the machine until a Run method calls Feed.
    void Type(const std::string& keys) { Keys += keys; }
    // A key can wait in two places, the queue here or the machine's own ring, and both must be
    // empty before the monitor can have read everything.
    bool KeysLeft() const { return Next < Keys.size() || !M.Keyboard.BufferEmpty(); }

    // Runs in small chunks, typing keys as the ring takes them, until done().
    template <class F>
    bool RunUntil(F done, uint64_t budget = 20'000'000)
    {
        // Keys go in before the test, so done() never sees a state with room in the ring and keys
        // held back. A condition that already holds runs nothing; otherwise the machine may run on
        // past it to the end of its 200-unit chunk. The default budget allows 100000 chunks.
        for (uint64_t n = 0; n < budget; n += 200) {
            Feed();
            if (done()) return true;
            M.RunBatch(200);
        }
        // The last chunk may have met the condition just as the budget ran out, so it is tested
        // once more.
        Feed();
        return done();
    }
    // Waits until the monitor shows a fresh prompt after position from.
    bool RunToPrompt(size_t from, uint64_t budget = 20'000'000)
    {
        // The size test comes first for two reasons: it keeps size() - 2 from going below zero,
        // and it stops the old prompt from counting. Right after Type, Out still ends in "\n>",
        // but its size is only from.
        return RunUntil([&] {
            return !KeysLeft() && Out.size() >= from + 2 && Out.compare(Out.size() - 2, 2, "\n>") == 0;
        }, budget);
    }
    // The way to end a run whose program stops in HLT, since no prompt will come. PC then stands
    // one past the HLT: 2041h for a HLT at 2040h.
    bool RunToHalt(uint64_t budget = 20'000'000)
    {
        return RunUntil([&] { return M.CPU.HALT != 0; }, budget);
    }
    // Sets no registers itself, so a test can change PC, RAM or the screen first and the machine
    // starts from that state.
    bool Boot() { return RunToPrompt(0); }

    // Types a line and Enter; returns what the terminal took from the echo of
    // the line up to the next prompt, or "<no prompt>".
    std::string Command(const std::string& line)
    {
        // The position is taken before any key goes in, so the echo of the line belongs to the
        // result. Enter comes back as a line feed, so a command that prints nothing returns its
        // line and then "\n>". On a timeout the returned marker makes the caller's comparison fail
        // with a readable text.
        const size_t from = Out.size();
        Type(line + "\r");
        if (!RunToPrompt(from)) return "<no prompt>";
        return Out.substr(from);
    }

    std::string Row(int i) const { return std::string(M.Terminal.Row(i)); }
    // Returns the topmost row that begins with the text, or -1. Text after the match does not
    // matter, so a caller that needs the whole row compares Row(i) as well.
    int FindRow(const std::string& start) const
    {
        for (int i = 0; i < CTerminal::RowCount; ++i)
            if (Row(i).compare(0, start.size(), start) == 0) return i;
        return -1;
    }
    // Low byte first, as the processor stores words. It reads the shadow memory, where the vector
    // table and the monitor's stack lie; RamWord reads the main RAM array instead, so the same
    // address can give another value there.
    uint16_t ShadowWord(uint16_t addr) const
    {
        return uint16_t(M.ShadowMemory.Peek(addr) | M.ShadowMemory.Peek(uint16_t(addr + 1)) << 8);
    }
    // For words that test programs leave with SHLD, PUSH or CALL. Bytes 0Ch, 20h at 2EFEh read as
    // 200Ch.
    uint16_t RamWord(uint16_t addr) const
    {
        return uint16_t(M.Memory.Ram[addr] | M.Memory.Ram[uint16_t(addr + 1)] << 8);
    }

private:
    // Typed keys are never removed; Next marks the first one not yet given to the keyboard.
    std::string Keys;
    size_t Next = 0;
    // Stops when the ring is full and leaves the rest for the next chunk, so a text longer than
    // the ring loses no keys.
    void Feed()
    {
        while (Next < Keys.size() && !M.Keyboard.BufferFull()) M.Keyboard.PutKey(uint8_t(Keys[Next++]));
    }
};

// Gives each test a new machine. The parameterised suites below do not derive from it and build
// their own TMonitor.
class Monitor : public ::testing::Test {
protected:
    std::unique_ptr<TMonitor> T;
    void SetUp() override
    {
        // The machine is built only after this check. When it fails, the test body is not run, so
        // T is never used while null.
        ASSERT_TRUE(std::filesystem::is_regular_file(kRomPath)) << kRomPath;
        T = std::make_unique<TMonitor>();
    }
    // Boots to the prompt and fills 2000h-20FFh with 00h..FFh.
    void BootWithPattern()
    {
        // The pattern goes in before the boot, so tests that use it also rely on the cold start
        // leaving this RAM alone. Each byte equals the low half of its address, which makes a
        // misplaced read or write easy to see.
        for (int i = 0; i < 256; ++i) T->M.Memory.Ram[0x2000 + i] = uint8_t(i);
        ASSERT_TRUE(T->Boot());
    }
};

// ---------------------------------------------------------------- the image

TEST(MonitorImage, IsTwoKilobytesWithTheEntryTable)
{
    const auto rom = RomBytes();
    // Must stop the test on failure, because the checks below index the image without testing its
    // size.
    ASSERT_EQ(rom.size(), 2048u);
    // Entry k at 0040h + 3k is a JMP into the ROM.
    for (int k = 0; k < 12; ++k) {
        // Twelve entries of three bytes run from 0040h to 0063h; the last one starts at 0061h.
        // That is why a target below 0064h would point back into the table.
        const int a = 0x40 + 3 * k;
        SCOPED_TRACE("entry at " + Hex2(a) + "h");
        EXPECT_EQ(rom[a], 0xC3);
        const int target = rom[a + 1] | rom[a + 2] << 8;
        EXPECT_GE(target, 0x64);
        EXPECT_LT(target, 0x800);
    }
    EXPECT_EQ(rom[0x38], 0xC3) << "RST 7 jumps to the breakpoint handler";
}

// ---------------------------------------------------------------- cold start

TEST_F(Monitor, ColdStartSignsOnWithoutClearingTheScreen)
{
    // The text is put on the screen without a line feed, so finding the sign-on in row 1 shows
    // both that the old row survives and that the monitor starts a new line.
    for (char c : std::string("LEFT BY A PROGRAM")) T->M.Terminal.PutChar(uint8_t(c));
    T->M.Terminal.BusyCount = 0;
    ASSERT_TRUE(T->Boot());
    EXPECT_EQ(T->Row(0), "LEFT BY A PROGRAM");
    EXPECT_EQ(T->Row(1), kSignOn);
    EXPECT_EQ(T->Row(2), ">");
    EXPECT_EQ(T->M.Terminal.CursorRow, 2);
    EXPECT_EQ(T->M.Terminal.CursorCol, 2);
    // The stack lies in the shadow RAM; interrupts off, level 0, ROM on.
    EXPECT_GE(T->M.CPU.SP, 0x0B00);
    // 0C00h itself is allowed: a push lowers SP before it stores, so an empty stack has SP one
    // past its highest byte.
    EXPECT_LE(T->M.CPU.SP, 0x0C00);
    EXPECT_EQ(T->M.CPU.IFF, 0);
    EXPECT_EQ(T->M.IntController.Level, 0);
    EXPECT_EQ(T->M.ShadowMemory.PortOff, 0);
}

TEST_F(Monitor, ColdStartPointsEveryVectorAtAHandlerThatReturnsWithEI)
{
    // Garbage in the vector table from an earlier run.
    for (uint16_t a = 0x0800; a < 0x080C; ++a) T->M.ShadowMemory.Cells[a] = 0x5A;
    ASSERT_TRUE(T->Boot());
    // Only RST 1 to 6 have a word in the table, from 0800h for RST 1 to 080Ah for RST 6. RST 0
    // shares address 0000h with reset, and RST 7 has its own jump at 0038h.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("RST " + std::to_string(n));
        const uint16_t handler = T->ShadowWord(uint16_t(0x0800 + 2 * (n - 1)));
        // The address must lie in the ROM. Leftover garbage would read as 5A5Ah and fail here,
        // before the handler's bytes are looked at.
        ASSERT_LT(handler, 0x0800);
        // EI takes effect only after the instruction that follows it, so the RET is done before
        // the next interrupt can come and waiting requests do not pile up on the stack.
        EXPECT_EQ(T->M.ShadowMemory.Peek(handler), 0xFB);                   // EI
        EXPECT_EQ(T->M.ShadowMemory.Peek(uint16_t(handler + 1)), 0xC9);     // RET
    }
}

TEST_F(Monitor, TestProgramBannerAndChecksumStayAboveTheSignOn)
{
    const auto rom = RomBytes();
    // A plain sum of all the ROM bytes; 2048 of them cannot overflow it. Just the low byte is
    // compared with the screen.
    unsigned sum = 0;
    for (uint8_t b : rom) sum += b;
    // Starts the machine at 1000h instead of at the monitor. The program there prints its banner
    // and checksum, then the monitor comes up, and the rows must stand in that order.
    T->M.CPU.PC = 0x1000;
    ASSERT_TRUE(T->Boot());
    const int banner = T->FindRow("    ZORVAN EMULATOR V3.02");
    const int checksum = T->FindRow("    ROM CHECKSUM = ");
    const int signOn = T->FindRow(kSignOn);
    ASSERT_GE(banner, 0);
    ASSERT_GE(checksum, 0);
    ASSERT_GE(signOn, 0);
    EXPECT_EQ(T->Row(checksum), "    ROM CHECKSUM = " + Hex2(sum) + "(HEX)");
    EXPECT_LT(banner, checksum);
    EXPECT_LT(checksum, signOn);
    EXPECT_EQ(T->Row(signOn + 1), ">");
}

// A test name from a command line: letters and digits kept, the rest as
// hex codes, with the case index in front so names stay unique.
std::string CaseName(size_t index, const std::string& text)
{
    // GoogleTest takes only letters, digits and underscores in a case name. Index 7 with "D 2000,"
    // becomes "L7_D_2000x2C", and an empty text at index 5 becomes "L5_".
    std::string name = "L";
    name.append(std::to_string(index)).append("_");
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += char(c);
        else if (c == ' ') name += '_';
        else name.append("x").append(Hex2(c));
    }
    return name;
}

// ---------------------------------------------------------------- errors

struct TBadLine {
    const char* Line;
    // Shown when a case fails; it takes no part in the comparison.
    const char* Why;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct.
// Without it a failed case would be printed as raw bytes.
void PrintTo(const TBadLine& c, std::ostream* os) { *os << '"' << c.Line << "\" (" << c.Why << ')'; }

class MonitorBadLine : public ::testing::TestWithParam<TBadLine> {};

TEST_P(MonitorBadLine, PrintsTheErrorMarkAndChangesNothing)
{
    TMonitor t;
    for (int i = 0; i < 256; ++i) t.M.Memory.Ram[0x2000 + i] = uint8_t(i);
    // A trap for the G lines of the list: if one of them ran in spite of its error, the byte
    // written to 4000h would show up in the memory comparison.
    t.Load(0x3000, {0x3E, 0x55, 0x32, 0x00, 0x40, 0xC9});   // MVI A,55h; STA 4000h; RET
    ASSERT_TRUE(t.Boot());
    // The states to compare with are taken after the boot, because the cold start itself fills the
    // vector table.
    const auto ram = t.M.Memory.Ram;
    const auto shadowVectors = std::vector<uint8_t>(t.M.ShadowMemory.Cells.begin() + 0x800,
                                                    t.M.ShadowMemory.Cells.begin() + 0x80C);
    const std::string line = GetParam().Line;
    // The whole output is compared, so a command that prints part of its result before it finds
    // the error fails too.
    EXPECT_EQ(t.Command(line), line + "\n?\n>") << GetParam().Why;
    // Compared inside EXPECT_TRUE so that a failure prints one short message and not the contents
    // of the memory.
    EXPECT_TRUE(t.M.Memory.Ram == ram) << "memory changed";
    EXPECT_EQ(std::vector<uint8_t>(t.M.ShadowMemory.Cells.begin() + 0x800, t.M.ShadowMemory.Cells.begin() + 0x80C),
              shadowVectors);
    // These catch an O line that acts in spite of its error. "O 3,104" cut to one byte would set
    // level 4, and "O 64,1,2" with its last argument dropped would enable the timer interrupt.
    EXPECT_EQ(t.M.IntController.Level, 0);
    EXPECT_EQ(t.M.ShadowMemory.PortOff, 0);
    EXPECT_EQ(t.M.Timer.IntEnable, 0);
    // The monitor still works.
    EXPECT_EQ(t.Command("D 2041,2041"), "D 2041,2041\n2041  41" + std::string(45, ' ') + "  A\n>");
}

// The range cases sit just past the limits. "T 2000,200F,FFF8" moves 16 bytes, so its last one
// would land at 10007h; "C 2000,200F,FFFF" would end at 1000Eh. Blanks separate arguments as
// commas do, which makes "D 1 2 3 4" a line with four.
INSTANTIATE_TEST_SUITE_P(
    Lines, MonitorBadLine,
    ::testing::Values(
        TBadLine{"Q", "not a command"}, TBadLine{"d 2000", "lower case (shown as Cyrillic)"},
        TBadLine{"\x60", "Cyrillic letter"}, TBadLine{"\x7E 1", "Cyrillic letter"},
        TBadLine{"DX", "garbage after the command"}, TBadLine{"HELP", "no such command"},
        TBadLine{"D 10000", "five digits"}, TBadLine{"D 2000,", "comma without an argument"},
        TBadLine{",D", "comma first"}, TBadLine{"D ,2000", "leading comma"},
        TBadLine{"D 2000,,2001", "empty argument"}, TBadLine{"D 20G0", "not a hex digit"},
        TBadLine{"D 2000x", "lower-case after digits"}, TBadLine{"D 2001,2000", "end below start"},
        TBadLine{"D 1,2,3", "too many"}, TBadLine{"D 1 2 3 4", "four arguments"},
        TBadLine{"M", "no address"}, TBadLine{"M 2000,2001", "two addresses"},
        TBadLine{"F 2000,20FF", "no fill byte"}, TBadLine{"F 2000,20FF,100", "fill byte too big"},
        TBadLine{"F 20FF,2000,1", "end below start"},
        TBadLine{"T 2000,20FF", "no destination"}, TBadLine{"T 2010,2000,2100", "end below start"},
        TBadLine{"T 2000,200F,FFF8", "destination runs past FFFFh"},
        TBadLine{"C 2000,2001", "no second range"}, TBadLine{"C 2000,200F,FFFF", "second range past FFFFh"},
        TBadLine{"G", "no address"}, TBadLine{"G 3000,3005,3006", "too many"},
        TBadLine{"G 3000,0100", "breakpoint in the ROM"},
        TBadLine{"X 1", "X takes nothing"}, TBadLine{"H 1", "H takes nothing"},
        TBadLine{"I", "no port"}, TBadLine{"I 100", "port above FFh"},
        TBadLine{"O 3", "no value"}, TBadLine{"O 103,0", "port above FFh"}, TBadLine{"O 3,104", "value above FFh"},
        TBadLine{"O 64,1,2", "too many"}),
    [](const auto& info) { return CaseName(info.index, info.param.Line); });

// ---------------------------------------------------------------- D

TEST_F(Monitor, DumpShowsAddressBytesAndCharacters)
{
    BootWithPattern();
    // The second line holds three bytes, and 13 times three blanks keep its characters under those
    // of the line above.
    EXPECT_EQ(T->Command("D 2040,2052"),
              "D 2040,2052\n"
              "2040  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO\n"
              "2050  50 51 52" + std::string(13 * 3, ' ') + "  PQR\n>");
    // Codes below 20h and from 7Fh are shown as dots; 60h-7Eh are the terminal's Cyrillic letters.
    EXPECT_EQ(T->Command("D 207C 2081"), "D 207C 2081\n207C  7C 7D 7E 7F 80 81" + std::string(10 * 3, ' ') +
                                            "  \x7C\x7D\x7E...\n>");
    // Out holds the codes as sent, while the screen holds what the terminal made of them. The
    // expected row end is therefore built with DisplayChar, and only its last six characters are
    // compared.
    const int row = T->FindRow("207C  ");
    ASSERT_GE(row, 0);
    const std::string shown = {CTerminal::DisplayChar(0x7C), CTerminal::DisplayChar(0x7D),
                               CTerminal::DisplayChar(0x7E), '.', '.', '.'};
    EXPECT_EQ(T->Row(row).substr(T->Row(row).size() - 6), shown);
    // Extra blanks before an argument and on either side of the comma are accepted and echoed as
    // typed.
    EXPECT_EQ(T->Command("D  2000 ,  2000 "), "D  2000 ,  2000 \n2000  00" + std::string(45, ' ') + "  .\n>");
}

TEST_F(Monitor, DumpWithoutEndShowsSixteenLinesAndASecondDContinues)
{
    BootWithPattern();
    // Drops the echoed command, then takes each piece that ends in a line feed; the prompt has
    // none after it and falls away. "<no prompt>" has no line feed at all, so it gives an empty
    // list and the size checks fail.
    auto lines = [](const std::string& out) {
        std::vector<std::string> v;
        size_t p = out.find('\n') + 1;
        for (size_t q; (q = out.find('\n', p)) != std::string::npos; p = q + 1) v.push_back(out.substr(p, q - p));
        return v;
    };
    auto first = lines(T->Command("D 2000"));
    // 16 lines of 16 bytes cover 2000h-20FFh, so the next D has to start at 2100h.
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first[0].substr(0, 10), "2000  00 0");
    EXPECT_EQ(first[15].substr(0, 6), "20F0  ");
    auto next = lines(T->Command("D"));
    ASSERT_EQ(next.size(), 16u);
    EXPECT_EQ(next[0].substr(0, 6), "2100  ");
    // Near the top of memory the dump stops at FFFFh and the next one starts at 0000h.
    auto top = lines(T->Command("D FFF8"));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].substr(0, 5), "FFF8 ");
    // Address, one blank, eight bytes of three columns, eight empty places of three columns, two
    // blanks and eight characters: 63 in all. The line is padded although the dump ends at FFFFh.
    EXPECT_EQ(top[0].size(), 4 + 1 + 8 * 3 + 8 * 3 + 2 + 8u);
    const auto rom = RomBytes();
    // The wrapped dump reads address 0000h, where the monitor's own ROM is seen, so the bytes
    // expected come from the image.
    EXPECT_EQ(lines(T->Command("D"))[0].substr(0, 11), "0000  " + Hex2(rom[0]) + " " + Hex2(rom[1]));
    // A range that ends exactly on a line boundary.
    auto exact = lines(T->Command("D 2000,201F"));
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(lines(T->Command("D"))[0].substr(0, 6), "2020  ");
}

// ---------------------------------------------------------------- M

TEST_F(Monitor, ExamineAndChangeStepsForwardBackAndEnds)
{
    BootWithPattern();
    // AA and Enter store and step on; Enter alone leaves 2001h as it is; the single digit B is
    // stored as 0Bh. Each minus steps back without a change, from 2003h to 2002h, which now shows
    // 0B, and then to 2001h, where C is stored as 0Ch and the full stop ends the command.
    const std::string out = T->Command("M 2000\rAA\r\rB\r--C.");
    EXPECT_EQ(out, "M 2000\n"
                   "2000 00 AA\n"
                   "2001 01 \n"
                   "2002 02 B\n"
                   "2003 03 -\n"
                   "2002 0B -\n"
                   "2001 01 C.\n>");
    const auto& ram = T->M.Memory.Ram;
    EXPECT_EQ(ram[0x2000], 0xAA);
    EXPECT_EQ(ram[0x2001], 0x0C);
    EXPECT_EQ(ram[0x2002], 0x0B);
    EXPECT_EQ(ram[0x2003], 0x03);
}

TEST_F(Monitor, ExamineRejectsBadKeysAndKeepsTheByte)
{
    BootWithPattern();
    // A non-hex key, a lower-case letter, a third digit; erasing a digit with 08h.
    const std::string out = T->Command("M 2010\rG1a12312\x08" "5.");
    // Each rejected key prints "?" and asks for the same address again, with the digits typed so
    // far dropped: G at once, "a" after 1, the third digit after 12. In the last try 08h takes
    // back the 2, echoed as cursor left, blank, cursor left, so 1 and 5 make 15h.
    EXPECT_EQ(out, "M 2010\n"
                   "2010 10 ?\n"
                   "2010 10 1?\n"
                   "2010 10 12?\n"
                   "2010 10 12\x1B" "D \x1B" "D5.\n>");
    EXPECT_EQ(T->M.Memory.Ram[0x2010], 0x15);
    EXPECT_EQ(T->M.Memory.Ram[0x2011], 0x11);
}

// ---------------------------------------------------------------- F, T, C

TEST_F(Monitor, FillWritesExactlyTheRange)
{
    BootWithPattern();
    EXPECT_EQ(T->Command("F 2010,201F,EE"), "F 2010,201F,EE\n>");
    const auto& ram = T->M.Memory.Ram;
    // The bytes on both sides of the range keep their pattern values, which shows that the end
    // address is included and nothing after it is written.
    EXPECT_EQ(ram[0x200F], 0x0F);
    for (int a = 0x2010; a <= 0x201F; ++a) EXPECT_EQ(ram[a], 0xEE) << a;
    EXPECT_EQ(ram[0x2020], 0x20);
    EXPECT_EQ(T->Command("F 2030 2030 0"), "F 2030 2030 0\n>");
    EXPECT_EQ(ram[0x2030], 0x00);
    EXPECT_EQ(ram[0x2031], 0x31);
}

// After lists all 16 bytes, so a case also checks those the copy must leave alone.
struct TCopyCase {
    const char* Line;
    std::array<uint8_t, 16> After;   // 2000h-200Fh, which start as 00h..0Fh
};
void PrintTo(const TCopyCase& c, std::ostream* os) { *os << '"' << c.Line << '"'; }

class MonitorCopy : public ::testing::TestWithParam<TCopyCase> {};

TEST_P(MonitorCopy, CopiesRightWhateverTheOverlap)
{
    TMonitor t;
    for (int i = 0; i < 256; ++i) t.M.Memory.Ram[0x2000 + i] = uint8_t(i);
    ASSERT_TRUE(t.Boot());
    const std::string line = GetParam().Line;
    EXPECT_EQ(t.Command(line), line + "\n>");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.M.Memory.Ram[0x2000 + i], GetParam().After[i]) << "at 20" << Hex2(i);
    // The first byte past the checked block. "T 2000,200E,2001" writes up to 200Fh, so a copy one
    // byte too long would change this one.
    EXPECT_EQ(t.M.Memory.Ram[0x2010], 0x10);
}

// In the first case a copy from the bottom up would write 0 to 2004h and later read it back as
// source, ending in 0 1 2 3 at 2008h instead of 4 5 6 7. The cases with the destination below the
// source fail in the same way if copied from the top down.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MonitorCopy,
    ::testing::Values(
        // destination inside the source, above its start: must copy from the top down
        TCopyCase{"T 2000,2007,2004", {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15}},
        TCopyCase{"T 2000,200E,2001", {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // destination below the source, overlapping: from the bottom up
        TCopyCase{"T 2004,200B,2000", {4, 5, 6, 7, 8, 9, 10, 11, 8, 9, 10, 11, 12, 13, 14, 15}},
        TCopyCase{"T 2001,200F,2000", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}},
        // apart, the same place, one byte
        TCopyCase{"T 2000,2003,2008", {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15}},
        TCopyCase{"T 2000,200F,2000", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        TCopyCase{"T 200F 200F 2000", {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}),
    [](const auto& info) { return CaseName(info.index, info.param.Line); });

TEST_F(Monitor, CompareListsEachDifference)
{
    BootWithPattern();
    // Differs from the pattern at offsets 2 and 5 only, so two lines are expected, each with both
    // addresses and both bytes. Equal ranges print nothing.
    T->Load(0x3000, {0x00, 0x01, 0xFF, 0x03, 0x04, 0x50});
    EXPECT_EQ(T->Command("C 2000,2005,3000"), "C 2000,2005,3000\n"
                                              "2002 02  3002 FF\n"
                                              "2005 05  3005 50\n>");
    EXPECT_EQ(T->Command("C 2000,2001,3000"), "C 2000,2001,3000\n>");
    EXPECT_EQ(T->Command("C 2010,2010,2010"), "C 2010,2010,2010\n>");
}

// ---------------------------------------------------------------- I, O, H, X

TEST_F(Monitor, InputAndOutputReachThePorts)
{
    ASSERT_TRUE(T->Boot());
    // Timer status: interrupt disabled (bit 4) and not counting (bit 0).
    EXPECT_EQ(T->Command("I 64"), "I 64\n11\n>");
    EXPECT_EQ(T->Command("I 3"), "I 3\n00\n>");
    // Arguments are hex, so this is port 64h, the one the test programs write with OUT. The status
    // then loses bit 4, which is set while the interrupt is disabled, and keeps bit 0: 11 becomes
    // 01.
    EXPECT_EQ(T->Command("O 64,1"), "O 64,1\n>");
    EXPECT_EQ(T->M.Timer.FastClock, 1);
    EXPECT_EQ(T->M.Timer.IntEnable, 1);
    EXPECT_EQ(T->Command("I 64"), "I 64\n01\n>");
    EXPECT_EQ(T->Command("O 3 4"), "O 3 4\n>");
    EXPECT_EQ(T->M.IntController.Level, 4);
}

TEST_F(Monitor, HelpListsEveryCommand)
{
    ASSERT_TRUE(T->Boot());
    const std::string out = T->Command("H");
    std::string starts;
    // Walks the output line by line after the echo and collects the first character of each, up to
    // the prompt. The result must name the commands in this order, one line each.
    for (size_t p = out.find('\n') + 1; p < out.size() && out[p] != '>'; p = out.find('\n', p) + 1) {
        starts += out[p];
        const size_t end = out.find('\n', p);
        EXPECT_LE(end - p, 80u) << "line fits the screen";
        // Codes from 60h up appear on this terminal as Cyrillic letters, so a lower-case letter in
        // the help text would be unreadable.
        for (size_t i = p; i < end; ++i) EXPECT_LT(uint8_t(out[i]), 0x60) << "no lower case: " << out.substr(p, end - p);
    }
    EXPECT_EQ(starts, "DMFTCGXIOH");
}

TEST_F(Monitor, RegistersAreZeroBeforeAnyBreakpoint)
{
    ASSERT_TRUE(T->Boot());
    // X prints the registers saved at a breakpoint, and none has been hit yet. The blank before
    // the line feed is part of the format.
    EXPECT_EQ(T->Command("X"), "X\nPC=0000 SP=0000 AF=0000 BC=0000 DE=0000 HL=0000 \n>");
}

// ---------------------------------------------------------------- line editor

class MonitorEditing : public ::testing::TestWithParam<const char*> {};

TEST_P(MonitorEditing, ErasesAndIgnoresKeysAsTheTerminalExpects)
{
    TMonitor t;
    // 5Ah is the letter Z, so the one dumped byte can be told apart in both the hex and the
    // character column.
    t.M.Memory.Ram[0x2000] = 0x5A;
    ASSERT_TRUE(t.Boot());
    const std::string keys = GetParam();
    const size_t from = t.Out.size();
    // Command is not used here because the echo holds erase sequences that differ from case to
    // case. The end of the output, the same for all of them, is compared instead.
    t.Type(keys + "\r");
    ASSERT_TRUE(t.RunToPrompt(from));
    const std::string expected = "2000  5A" + std::string(45, ' ') + "  Z\n>";
    EXPECT_EQ(t.Out.substr(t.Out.size() - expected.size()), expected);
    // What is left on the screen is the line as the monitor took it.
    EXPECT_GE(t.FindRow(">D 2000,2000"), 0);
    EXPECT_EQ(t.Row(t.FindRow(">D 2000,2000")), ">D 2000,2000");
}

// Every entry must come out as "D 2000,2000". The string literals are split after an escape such
// as \x1B because a following D or A would be read as one more hex digit of it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MonitorEditing,
    ::testing::Values("DX\x08 2000,2000",              // backspace
                      "DX\x7F 2000,2000",              // DEL
                      "DX\x1B" "D 2000,2000",          // ESC D from the host's Backspace and Left keys
                      "\x08\x7F" "D 2000,2001\x08\x08" "00",   // erasing at the line start does nothing
                      "D\x1B" "A 2000\x1B" "K,2000",   // other cursor keys are ignored
                      "D\x1B#5 2000,2000",             // ESC # and the keypad key after it
                      "\x01" "D 2000,\x07" "2000"),    // control codes
    [](const auto& info) { return CaseName(info.index, info.param); });

TEST_F(Monitor, LongLineStopsAtSixtyThreeCharacters)
{
    ASSERT_TRUE(T->Boot());
    std::string keys = "D";
    keys += std::string(70, ' ');
    const size_t from = T->Out.size();
    T->Type(keys + "\r");
    ASSERT_TRUE(T->RunToPrompt(from));
    // 63 characters echoed, then a bell for each key that did not fit.
    const std::string out = T->Out.substr(from);
    // D and 70 blanks make 71 keys. 63 fit, so the echo is D with 62 blanks, and the other eight
    // ring the bell.
    EXPECT_EQ(out.substr(0, 63), std::string("D").append(62, ' '));
    EXPECT_EQ(out.substr(63, 8), std::string(8, '\x07'));
    // Enter still works with the line full. The bells end at position 71, and the dump starts at
    // 0000h because no D has moved the address yet.
    EXPECT_EQ(out.substr(71, 7), "\n0000  ") << "then D without arguments dumps";
}

// ---------------------------------------------------------------- G and breakpoints

// 3000h: MVI A,11h; LXI B,1234h; LXI D,5678h; LXI H,9ABCh; NOP; RET
void LoadRegisterProgram(TMonitor& t)
{
    // The NOP lands at 300Bh and the RET at 300Ch. A breakpoint on the NOP is thus reached with
    // every register pair loaded and the return address still on the stack.
    t.Load(0x3000, {0x3E, 0x11, 0x01, 0x34, 0x12, 0x11, 0x78, 0x56, 0x21, 0xBC, 0x9A, 0x00, 0xC9});
}

TEST_F(Monitor, BreakpointRoundTrip)
{
    LoadRegisterProgram(*T);
    ASSERT_TRUE(T->Boot());
    const std::string hit = T->Command("G 3000,300B");
    // The breakpoint stops before the instruction at its address, so PC is 300Bh itself. SP is
    // 0BFEh because only the return address pushed by G lies below 0C00h.
    EXPECT_EQ(hit.substr(0, 20), "G 3000,300B\n\nPC=300B");
    EXPECT_NE(hit.find("SP=0BFE AF=11"), std::string::npos) << hit;
    EXPECT_NE(hit.find("BC=1234 DE=5678 HL=9ABC \n>"), std::string::npos) << hit;
    EXPECT_EQ(T->M.Memory.Ram[0x300B], 0x00) << "the NOP is back";
    // X shows the same registers again.
    const std::string x = T->Command("X");
    // Position 12 of the first output is the second line feed after the 11-character command, so
    // what follows it is the register line and the prompt.
    EXPECT_EQ(x, std::string("X").append(hit, 12)) << x;
    // Going on from the breakpoint: the RET returns to the prompt.
    EXPECT_EQ(T->Command("G 300B"), "G 300B\n\n>");
    EXPECT_EQ(T->M.Memory.Ram[0x300B], 0x00);
}

TEST_F(Monitor, BreakpointNotReachedIsTakenBackAtThePrompt)
{
    LoadRegisterProgram(*T);
    // A byte unlike its surroundings, so that the check can tell the program's own byte from a
    // breakpoint left behind. The two runs come back to the prompt by different ways, a RET and a
    // jump to the warm start, and both must restore it.
    T->Load(0x3020, {0x77});
    T->Load(0x3040, {0xC3, 0x40, 0x00});   // JMP 0040h: warm start
    ASSERT_TRUE(T->Boot());
    EXPECT_EQ(T->Command("G 3000,3020"), "G 3000,3020\n\n>");
    EXPECT_EQ(T->M.Memory.Ram[0x3020], 0x77);
    EXPECT_EQ(T->Command("G 3040,3020"), "G 3040,3020\n\n>");
    EXPECT_EQ(T->M.Memory.Ram[0x3020], 0x77);
}

TEST_F(Monitor, PanelForcedRst7ShowsTheInterruptedAddress)
{
    T->Load(0x3000, {0xC3, 0x00, 0x30});   // JMP 3000h
    ASSERT_TRUE(T->Boot());
    const size_t from = T->Out.size();
    T->Type("G 3000\r");
    // "G 3000" echoes six characters, so a seventh means that Enter has been taken. The extra
    // batch then gives G time to enter the loop; a request made earlier would interrupt the
    // monitor instead.
    ASSERT_TRUE(T->RunUntil([&] { return T->Out.size() > from + 6; }));
    T->M.RunBatch(1000);
    // 80h has only bit 7 set, the request for RST 7. The program is a single jump to itself, so
    // the interrupted address can only be 3000h.
    T->M.IntController.ForceRequest(0x80);
    ASSERT_TRUE(T->RunToPrompt(from + 8));
    EXPECT_EQ(T->Out.substr(from, 16), "G 3000\n\nPC=3000 ");
}

// ---------------------------------------------------------------- interrupts

// 2000h: RST 1 vector -> 2040h, timer loaded with 0040h on the fast clock
// with its interrupt enabled, the given level, known BC DE HL, EI, wait.
// 2040h: stores HL, DE, BC and the interrupted PC at 2100h, halts.
void LoadTimerProgram(TMonitor& t, uint8_t level)
{
    // The order matters: the vector is set before the timer can ask, and EI comes after BC, DE and
    // HL are loaded, so the handler always finds the known values. The count goes in low byte
    // first, 40h and then 00h.
    t.Load(0x2000, {0x21, 0x40, 0x20, 0x22, 0x00, 0x08,   // LXI H,2040h; SHLD 0800h
                    0x3E, 0x01, 0xD3, 0x64,               // fast clock, interrupt enabled
                    0x3E, 0x30, 0xD3, 0x63,               // low byte, then high byte
                    0x3E, 0x40, 0xD3, 0x60, 0x3E, 0x00, 0xD3, 0x60,
                    0x3E, level, 0xD3, 0x03,              // interrupt level
                    0x01, 0x34, 0x12, 0x11, 0x78, 0x56, 0x21, 0xBC, 0x9A,
                    0xFB,                                 // EI
                    0xC3, 0x24, 0x20});                   // 2024h: JMP 2024h
    // HL is stored first because it is needed to store the rest: DE comes in through XCHG, BC
    // through two moves. POP H then takes the interrupted PC, which works only if the ROM's RST 1
    // entry leaves nothing of its own on the stack.
    t.Load(0x2040, {0x22, 0x00, 0x21, 0xEB, 0x22, 0x02, 0x21, 0x60, 0x69, 0x22, 0x04, 0x21,
                    0xE1, 0x22, 0x06, 0x21, 0x76});
}

TEST_F(Monitor, TimerInterruptReachesTheProgramsRst1Handler)
{
    LoadTimerProgram(*T, 2);
    ASSERT_TRUE(T->Boot());
    T->Type("G 2000\r");
    ASSERT_TRUE(T->RunToHalt());
    // The handler is 17 bytes long from 2040h, so its HLT is at 2050h and PC stands one past it.
    EXPECT_EQ(T->M.CPU.PC, 0x2051);
    EXPECT_EQ(T->RamWord(0x2100), 0x9ABC) << "HL as the program left it";
    EXPECT_EQ(T->RamWord(0x2102), 0x5678) << "DE";
    EXPECT_EQ(T->RamWord(0x2104), 0x1234) << "BC";
    EXPECT_EQ(T->RamWord(0x2106), 0x2024) << "interrupted in the wait loop";
    EXPECT_EQ(T->M.IntController.Level, 0);
}

TEST_F(Monitor, TimerInterruptAtLevelOneNeverArrives)
{
    LoadTimerProgram(*T, 1);
    ASSERT_TRUE(T->Boot());
    T->Type("G 2000\r");
    // The run is expected to use up its whole budget, so it is set much smaller than the default.
    // The checks below show that the timer did its part and the program is still in its loop at
    // 2024h-2026h.
    EXPECT_FALSE(T->RunToHalt(300'000));
    EXPECT_EQ(T->M.Timer.Out, 1) << "the timer did run out";
    EXPECT_EQ(T->RamWord(0x2106), 0x0000);
    EXPECT_GE(T->M.CPU.PC, 0x2024);
    EXPECT_LE(T->M.CPU.PC, 0x2027);
}

TEST_F(Monitor, DefaultHandlerReturnsWithInterruptsEnabled)
{
    // Status bit 0 is zero while the timer counts, and the JZ at 2019h loops on that. The four
    // NOPs give the request time to be taken before the HLT at 2020h; an interrupt taken during
    // the halt would return to the code behind it.
    T->Load(0x2000, {0x3E, 0x01, 0xD3, 0x64, 0x3E, 0x30, 0xD3, 0x63,
                     0x3E, 0x40, 0xD3, 0x60, 0x3E, 0x00, 0xD3, 0x60,
                     0x3E, 0x02, 0xD3, 0x03, 0xFB,
                     0xDB, 0x64, 0xE6, 0x01, 0xCA, 0x15, 0x20,   // wait until the count ran out
                     0x00, 0x00, 0x00, 0x00, 0x76});
    ASSERT_TRUE(T->Boot());
    T->Type("G 2000\r");
    ASSERT_TRUE(T->RunToHalt());
    EXPECT_EQ(T->M.CPU.PC, 0x2021);
    EXPECT_EQ(T->M.IntController.Level, 0) << "the interrupt was taken";
    EXPECT_EQ(T->M.CPU.IFF, 1) << "and the handler ended with EI";
    EXPECT_EQ(T->M.CPU.SP, 0x0BFE) << "only G's return address on the stack";
}

class MonitorRst : public ::testing::TestWithParam<int> {};

TEST_P(MonitorRst, RstGoesThroughItsVector)
{
    const int n = GetParam();
    TMonitor t;
    // RST 3, for example, has its vector at 0804h and the opcode C7h + 18h = DFh.
    const uint16_t vector = uint16_t(0x0800 + 2 * (n - 1));
    // LXI H,2040h; SHLD vector; LXI H,9ABCh; LXI B,1234h; STC; RST n.  2040h: HLT
    t.Load(0x2000, {0x21, 0x40, 0x20, 0x22, uint8_t(vector), uint8_t(vector >> 8), 0x21, 0xBC, 0x9A,
                    0x01, 0x34, 0x12, 0x37, uint8_t(0xC7 + 8 * n)});
    t.Load(0x2040, {0x76});
    ASSERT_TRUE(t.Boot());
    t.Type("G 2000\r");
    ASSERT_TRUE(t.RunToHalt());
    EXPECT_EQ(t.M.CPU.PC, 0x2041);
    EXPECT_EQ(t.M.CPU.H << 8 | t.M.CPU.L, 0x9ABC);
    EXPECT_EQ(t.M.CPU.B << 8 | t.M.CPU.C, 0x1234);
    EXPECT_EQ(t.M.CPU.F & 1, 1) << "flags untouched";
    // Two words lie below 0C00h: the return address pushed by G and the one pushed by the RST. The
    // program is 14 bytes long, so the latter is 200Eh.
    EXPECT_EQ(t.M.CPU.SP, 0x0BFC);
    EXPECT_EQ(t.ShadowWord(0x0BFC), 0x200E) << "return address after the RST";
}

INSTANTIATE_TEST_SUITE_P(Numbers, MonitorRst, ::testing::Range(1, 7));

// ---------------------------------------------------------------- entry points

struct TEntryCase {
    // Used unchanged as the GoogleTest case name, so it must be unique and hold only letters and
    // digits.
    const char* Name;
    // An address in the jump table at 0040h: 0052h is entry 6, as 40h + 3 * 6 = 52h.
    uint16_t Entry;
    uint8_t A;
    uint16_t BC;
    uint16_t HL;
    const char* Printed;
};
void PrintTo(const TEntryCase& c, std::ostream* os) { *os << c.Name; }

class MonitorEntry : public ::testing::TestWithParam<TEntryCase> {};

// 2000h: LXI SP,2F00h; LXI B; LXI D,5678h; LXI H; MVI A; ORA A; PUSH PSW;
//        CALL entry; PUSH PSW; HLT. 2100h holds the text "HELLO".
TEST_P(MonitorEntry, PrintsAndKeepsEveryRegister)
{
    const auto& c = GetParam();
    TMonitor t;
    // The stack is moved to main RAM so that RamWord can read it. The first PUSH PSW lands at
    // 2EFEh; the CALL uses 2EFCh and frees it again, and the second PUSH PSW fills that word. ORA
    // A sets the flags from A beforehand, so they are known as well.
    t.Load(0x2000, {0x31, 0x00, 0x2F, 0x01, uint8_t(c.BC), uint8_t(c.BC >> 8), 0x11, 0x78, 0x56,
                    0x21, uint8_t(c.HL), uint8_t(c.HL >> 8), 0x3E, c.A, 0xB7, 0xF5,
                    0xCD, uint8_t(c.Entry), uint8_t(c.Entry >> 8), 0xF5, 0x76});
    t.LoadText(0x2100, "HELLO");
    ASSERT_TRUE(t.Boot());
    t.Type("G 2000\r");
    ASSERT_TRUE(t.RunToHalt());
    const std::string prefix = "G 2000\n";
    const size_t at = t.Out.rfind(prefix);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(t.Out.substr(at + prefix.size()), c.Printed);
    EXPECT_EQ(t.M.CPU.B << 8 | t.M.CPU.C, c.BC);
    EXPECT_EQ(t.M.CPU.D << 8 | t.M.CPU.E, 0x5678);
    EXPECT_EQ(t.M.CPU.H << 8 | t.M.CPU.L, c.HL);
    EXPECT_EQ(t.RamWord(0x2EFE), t.RamWord(0x2EFC)) << "A and flags before and after the call";
    // PUSH PSW puts the flags at the lower address and A above them, so A is the byte at 2EFFh.
    EXPECT_EQ(t.M.Memory.Ram[0x2EFF], c.A);
}

// Registers that an entry does not use get values of their own, so a change to them is noticed.
// The cases with 0000 and 00 show that leading zeros are printed.
INSTANTIATE_TEST_SUITE_P(
    Output, MonitorEntry,
    ::testing::Values(TEntryCase{"PutChInC", 0x0049, 0x00, 0x205A, 0x0000, "Z"},
                      TEntryCase{"PutsAtBC", 0x004C, 0x80, 0x2100, 0x1111, "HELLO"},
                      TEntryCase{"NewLine", 0x004F, 0x01, 0x0000, 0x2222, "\n"},
                      TEntryCase{"HexHL", 0x0052, 0xFF, 0x3333, 0x9ABC, "9ABC"},
                      TEntryCase{"HexHLZero", 0x0052, 0x7F, 0x3333, 0x0000, "0000"},
                      TEntryCase{"PutA", 0x0058, 0x51, 0x4444, 0x5555, "Q"},
                      TEntryCase{"Blank", 0x005E, 0x42, 0x6666, 0x7777, " "},
                      TEntryCase{"HexA3C", 0x0061, 0x3C, 0x8888, 0x9999, "3C"},
                      TEntryCase{"HexA5A", 0x0061, 0xA5, 0xAAAA, 0xBBBB, "A5"},
                      TEntryCase{"HexA00", 0x0061, 0x00, 0xCCCC, 0xDDDD, "00"},
                      TEntryCase{"HexAFF", 0x0061, 0xFF, 0xEEEE, 0xFFFF, "FF"}),
    [](const auto& info) { return std::string(info.param.Name); });

// 2000h: LXI SP,2F00h; LXI B,1234h; LXI D,5678h; CALL entry; HLT
void LoadCall(TMonitor& t, uint16_t entry)
{
    // The CALL is at 2009h-200Bh, so it pushes 200Ch, the address of the HLT.
    // WaitForKeyReturnsTheCode waits for that word to appear.
    t.Load(0x2000, {0x31, 0x00, 0x2F, 0x01, 0x34, 0x12, 0x11, 0x78, 0x56, 0xCD, uint8_t(entry),
                    uint8_t(entry >> 8), 0x76});
}

TEST_F(Monitor, WaitForKeyReturnsTheCode)
{
    LoadCall(*T, 0x0043);
    ASSERT_TRUE(T->Boot());
    T->Type("G 2000\r");
    // The CALL has pushed its return address 200Ch.
    ASSERT_TRUE(T->RunUntil([&] { return T->RamWord(0x2EFE) == 0x200C; }));
    // The key is typed only after this pause, so the entry is first seen waiting with an empty
    // keyboard.
    T->M.RunBatch(5000);
    EXPECT_EQ(T->M.CPU.HALT, 0) << "waits for a key";
    T->Type("\x64");
    ASSERT_TRUE(T->RunToHalt());
    EXPECT_EQ(T->M.CPU.A, 0x64);
    EXPECT_EQ(T->M.CPU.B << 8 | T->M.CPU.C, 0x1234);
    EXPECT_EQ(T->M.CPU.D << 8 | T->M.CPU.E, 0x5678);
}

TEST_F(Monitor, KeyWaitingTellsWithoutTakingTheKey)
{
    for (bool withKey : {false, true}) {
        SCOPED_TRACE(withKey ? "a key waits" : "no key");
        TMonitor t;
        LoadCall(t, 0x0046);
        ASSERT_TRUE(t.Boot());
        // The K goes in right behind Enter and stays in the ring, since the program asks only
        // whether a key waits. RunToHalt fits here because a wait for the prompt would also want
        // the ring empty.
        t.Type(withKey ? "G 2000\rK" : "G 2000\r");
        ASSERT_TRUE(t.RunToHalt());
        EXPECT_EQ(t.M.CPU.A, withKey ? 0xFF : 0x00);
        EXPECT_EQ(t.M.Keyboard.BufferEmpty(), !withKey);
        EXPECT_EQ(t.M.CPU.B << 8 | t.M.CPU.C, 0x1234);
        EXPECT_EQ(t.M.CPU.D << 8 | t.M.CPU.E, 0x5678);
    }
}

TEST_F(Monitor, ReadLineReturnsTheEditedLine)
{
    LoadCall(*T, 0x0055);
    ASSERT_TRUE(T->Boot());
    // AB loses its B, C is typed and erased by DEL, and ESC D erases the A, which leaves an empty
    // line. Then X1 is taken, ESC A dropped, 2 taken, ESC # and the 9 after it dropped, and "3 d"
    // taken: "X123 d", six characters, the count expected in A.
    T->Type("G 2000\rAB\x08" "C\x7F\x1B" "DX1\x1B" "A2\x1B#93 d\r");
    ASSERT_TRUE(T->RunToHalt());
    const uint16_t hl = uint16_t(T->M.CPU.H << 8 | T->M.CPU.L);
    EXPECT_EQ(hl, 0x0830);
    std::string line;
    // The line ends in a zero byte; the limit of 80 ends the loop if that byte is not there.
    for (uint16_t a = hl; T->M.ShadowMemory.Peek(a) != 0 && line.size() < 80; ++a) line += char(T->M.ShadowMemory.Peek(a));
    EXPECT_EQ(line, "X123 d");
    EXPECT_EQ(T->M.CPU.A, 6);
    EXPECT_EQ(T->M.CPU.B << 8 | T->M.CPU.C, 0x1234);
    EXPECT_EQ(T->M.CPU.D << 8 | T->M.CPU.E, 0x5678);
    EXPECT_EQ(T->Out.back(), '\n') << "Enter echoed as a line feed";
}

// Value and Used count only when Bad is false; for a bad text the test checks the carry flag and
// BC alone.
struct THexCase {
    const char* Text;
    uint16_t Value;
    int Used;      // characters taken, blanks included
    bool Bad;
};
void PrintTo(const THexCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class MonitorHexIn : public ::testing::TestWithParam<THexCase> {};

// 2000h: LXI H,2100h; CALL 005Bh; HLT
TEST_P(MonitorHexIn, ReadsOneToFourDigits)
{
    const auto& c = GetParam();
    TMonitor t;
    t.Load(0x2000, {0x31, 0x00, 0x2F, 0x01, 0x34, 0x12, 0x21, 0x00, 0x21, 0xCD, 0x5B, 0x00, 0x76});
    t.LoadText(0x2100, c.Text);
    ASSERT_TRUE(t.Boot());
    t.Type("G 2000\r");
    ASSERT_TRUE(t.RunToHalt());
    // Carry is bit 0 of the flags, and the entry reports a bad number through it.
    EXPECT_EQ(t.M.CPU.F & 1, c.Bad ? 1 : 0);
    EXPECT_EQ(t.M.CPU.B << 8 | t.M.CPU.C, 0x1234);
    if (!c.Bad) {
        EXPECT_EQ(t.M.CPU.D << 8 | t.M.CPU.E, c.Value);
        // HL must be left on the first character not used. For "  7,8" that is the comma at 2103h,
        // so 3 characters were taken.
        EXPECT_EQ((t.M.CPU.H << 8 | t.M.CPU.L) - 0x2100, c.Used);
    }
}

// A number must end at a blank, a comma or the end of the text, so "12G" is bad although it starts
// well. "00012" is bad for its five digits even though its value would fit, and the blank after
// "FFFF" is not counted as used.
INSTANTIATE_TEST_SUITE_P(
    Texts, MonitorHexIn,
    ::testing::Values(THexCase{"1A2F", 0x1A2F, 4, false}, THexCase{"  7,8", 0x0007, 3, false},
                      THexCase{"FFFF ", 0xFFFF, 4, false}, THexCase{"0", 0, 1, false},
                      THexCase{"00012", 0, 0, true}, THexCase{"", 0, 0, true}, THexCase{"G", 0, 0, true},
                      THexCase{"12G", 0, 0, true}, THexCase{"ab", 0, 0, true}, THexCase{",1", 0, 0, true}),
    [](const auto& info) { return CaseName(info.index, info.param.Text); });

}  // namespace
