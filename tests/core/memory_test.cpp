// Main memory with the built-in test program and dump images; the ROM and
// shadow-RAM overlay.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cpu_fixture.h"

using namespace zt;

namespace {

// The i >> 8 term makes the 256-byte pages differ; i * 7 alone repeats on every page because 7 *
// 256 is 0 in a byte. With seed 40h, byte 0 is 40h and byte 100h is 41h, so an access that lands
// on the wrong page shows.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 8));
    return v;
}

// Reads up to the first zero byte, which is not part of the result. The text must have one: the
// 16-bit address wraps from FFFFh to 0000h, so memory without a zero byte would keep the loop
// running.
std::string RamText(const CMemory& mem, uint16_t at)
{
    std::string s;
    while (mem.Ram[at] != 0) s += char(mem.Ram[at++]);
    return s;
}

// Both ends are included, 186 bytes in all. The last one, 10B9h, is the zero that ends the second
// text.
bool InTestProgram(size_t a) { return a >= 0x1000 && a <= 0x10B9; }

// The program's own length sets how much is compared, starting at 1000h.
bool TestProgramInPlace(const CMemory& mem)
{
    return std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(), mem.Ram.begin() + 0x1000);
}

TEST(TestProgram, CodeAndTexts)
{
    CpuRig m;
    const auto& ram = m.Memory.Ram;
    // These 32 bytes fill 1000h to 101Fh, so the first text follows directly at 1020h.
    const std::vector<uint8_t> code = {
        0x01, 0x20, 0x10, 0xCD, 0x4C, 0x00, 0x01, 0x00, 0x08, 0x61, 0x69, 0x79, 0x86, 0x23, 0x5F, 0x0B,
        0x78, 0xB1, 0x7B, 0xC2, 0x0C, 0x10, 0xCD, 0x61, 0x00, 0x01, 0x93, 0x10, 0xCD, 0x4C, 0x00, 0xC7};
    EXPECT_TRUE(std::equal(code.begin(), code.end(), ram.begin() + 0x1000));

    const std::string underline(30, '_');
    const std::string first = RamText(m.Memory, 0x1020);
    const std::string head = "\n\n" + underline + "\n\n    ZORVAN EMULATOR V3.02\n";
    const std::string tail = "\n\n    ROM CHECKSUM = ";
    // This has to stop the test before the substr calls: with a shorter text the unsigned
    // subtractions below would wrap round to huge numbers.
    ASSERT_GT(first.size(), head.size() + tail.size());
    EXPECT_EQ(first.substr(0, head.size()), head);
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    // What lies between the fixed head and tail is the credit line. Its wording is left open; it
    // must only be there and hold no line feed.
    const std::string credit = first.substr(head.size(), first.size() - head.size() - tail.size());
    EXPECT_FALSE(credit.empty());
    EXPECT_EQ(credit.find('\n'), std::string::npos) << "one credit line";
    // Starts on the zero that ends the first text and runs up to the second text, so the unused
    // room between them must be zero too.
    for (size_t a = 0x1020 + first.size(); a < 0x1093; ++a) EXPECT_EQ(ram[a], 0) << std::hex << a;

    // 6 + 30 + 2 = 38 characters, 26h, which puts the closing zero at 1093h + 26h = 10B9h.
    EXPECT_EQ(RamText(m.Memory, 0x1093), "(HEX)\n" + underline + "\n\n");
    EXPECT_EQ(ram[0x10B9], 0);
    // Nothing else is written.
    for (size_t a = 0; a < ram.size(); ++a) {
        // ASSERT stops at the first wrong byte; EXPECT could report up to 65,000 of them.
        if (!InTestProgram(a)) { ASSERT_EQ(ram[a], 0) << std::hex << a; }
    }
}

TEST(Memory, ClearKeepsOnlyTheTestProgram)
{
    CpuRig m;
    int cleared = 0;
    m.Memory.Cleared.Add([&] { ++cleared; });
    // Setting bit 0 makes every byte non-zero, so one that Clear() skipped cannot pass for a
    // cleared one.
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) m.Memory.Ram[a] = uint8_t(a | 1);
    // One cell in the shadow RAM and one in the ROM part: Clear() must leave both alone.
    m.ShadowMemory.Cells[0x900] = 0x55;
    m.ShadowMemory.Cells[0x10] = 0x66;
    m.Memory.Clear();
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], 0) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
    EXPECT_EQ(m.ShadowMemory.Cells[0x900], 0x55);
    EXPECT_EQ(m.ShadowMemory.Cells[0x10], 0x66);
    // Clear() must report once, not once per byte or block.
    EXPECT_EQ(cleared, 1);
}

TEST(Memory, BusCycleReadsAndWritesOnlyMemoryCycles)
{
    CpuRig m;
    m.Memory.Ram[0x4000] = 0x12;
    // The data field starts as 99h, so 12h can only have come from memory.
    m.Bus = BusRecord{0x4000, 0x99, 0, 0, bus::Read, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Bus.Data, 0x12);
    m.Bus = BusRecord{0x4000, 0x34, 0, 0, bus::Write, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x34);
    // The next two cycles must do nothing, the first because its space is I/O, the second because
    // it neither reads nor writes. Memory keeps 34h, and the data field keeps 56h, which shows
    // that no read took place either.
    m.Bus = BusRecord{0x4000, 0x56, 0, 0, bus::Write, bus::IO};
    m.Memory.BusCycle();
    m.Bus = BusRecord{0x4000, 0x56, 0, 0, bus::None, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x34);
    EXPECT_EQ(m.Bus.Data, 0x56);
}

TEST(Dump, BytesInHandPastSixtyFourKilobytesAreLeftOut)
{
    CpuRig m;
    std::vector<uint8_t> image = Pattern(65536, 3);
    // If the load wrapped round at 64K, these 300 bytes would overwrite addresses 0 to 12Bh and
    // the comparison would fail there.
    image.insert(image.end(), 300, 0x5A);
    m.Memory.LoadDumpBytes(image);
    for (size_t a = 0; a < 65536; ++a) {
        // The test program's range is left out because the program stays in place over the image's
        // bytes.
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], image[a]) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
}

// --- The overlay -----------------------------------------------------------

class Overlay : public ::testing::Test {
protected:
    std::vector<uint8_t> rom = Pattern(2048, 0x40);
    std::unique_ptr<CpuRig> mp;
    void SetUp() override
    {
        mp = std::make_unique<CpuRig>();
        // Without this load the ROM cells are all zero, and reads of the ROM could not be told
        // from reads of empty main memory.
        m().ShadowMemory.LoadRomBytes(rom);
    }
    CpuRig& m() { return *mp; }
    // LDA addr: the byte the processor reads there.
    uint8_t ReadByCpu(uint16_t addr)
    {
        // The address goes low byte first, as the 8080 expects. Running a real instruction sends
        // the read through the bus and the overlay, which a look into the arrays would not do.
        LoadProgram(m(), {0x3A, uint8_t(addr), uint8_t(addr >> 8)});
        RunInstruction(m());
        return m().CPU.A;
    }
    // STA addr with A = v.
    void WriteByCpu(uint16_t addr, uint8_t v)
    {
        LoadProgram(m(), {0x32, uint8_t(addr), uint8_t(addr >> 8)});
        // A is set after the program is loaded and before it runs, since STA stores what A holds
        // at that moment.
        m().CPU.A = v;
        RunInstruction(m());
    }
};

TEST_F(Overlay, RomReadAndSwitchedOff)
{
    // 99h in main memory against 40h in the ROM at the same address shows which of the two
    // answered.
    m().Memory.Ram[0x0000] = 0x99;
    EXPECT_EQ(m().ShadowMemory.Cells[0], rom[0]);
    EXPECT_EQ(ReadByCpu(0x0000), rom[0]);
    EXPECT_EQ(ReadByCpu(0x07FF), rom[0x7FF]);
    m().ShadowMemory.PortOff = 1;
    EXPECT_EQ(ReadByCpu(0x0000), 0x99);
    // The port switch goes back to 0 first, so that the panel switch is seen to turn the overlay
    // off by itself.
    m().ShadowMemory.PortOff = 0;
    m().ShadowMemory.PanelOff = 1;
    EXPECT_EQ(ReadByCpu(0x0000), 0x99);
}

TEST_F(Overlay, WriteIntoRomChangesNothing)
{
    // The old byte is kept because the write must not fall through to main memory under the ROM.
    // The ROM holds 41h here, so a stored 55h would show in either place.
    const uint8_t ram = m().Memory.Ram[0x0100];
    WriteByCpu(0x0100, 0x55);
    EXPECT_EQ(m().ShadowMemory.Cells[0x100], rom[0x100]);
    EXPECT_EQ(m().Memory.Ram[0x0100], ram);
    EXPECT_EQ(ReadByCpu(0x0100), rom[0x100]);
    // With the overlay off the write reaches main memory.
    m().ShadowMemory.PortOff = 1;
    WriteByCpu(0x0500, 0x5A);
    EXPECT_EQ(m().Memory.Ram[0x0500], 0x5A);
    EXPECT_EQ(m().ShadowMemory.Cells[0x500], rom[0x500]);
}

TEST_F(Overlay, ShadowRamHidesMainMemory)
{
    m().Memory.Ram[0x0900] = 0x11;
    WriteByCpu(0x0900, 0x55);
    EXPECT_EQ(m().ShadowMemory.Cells[0x900], 0x55);
    EXPECT_EQ(m().Memory.Ram[0x0900], 0x11);
    // Switching the overlay off and on again shows that both memories kept their own byte: 11h
    // below, 55h in the shadow RAM.
    m().ShadowMemory.PortOff = 1;
    EXPECT_EQ(ReadByCpu(0x0900), 0x11);
    m().ShadowMemory.PortOff = 0;
    EXPECT_EQ(ReadByCpu(0x0900), 0x55);
    EXPECT_EQ(ReadByCpu(0x0BFF), m().ShadowMemory.Cells[0xBFF]);
}

TEST_F(Overlay, MainMemoryFrom0C00)
{
    m().Memory.Ram[0x0C00] = 0x21;
    EXPECT_EQ(ReadByCpu(0x0C00), 0x21);
    WriteByCpu(0x0C00, 0x43);
    EXPECT_EQ(m().Memory.Ram[0x0C00], 0x43);
    EXPECT_EQ(m().ShadowMemory.Peek(0x0BFF), m().ShadowMemory.Cells[0xBFF]);
    // The overlay has 0C00h cells, 0 to 0BFFh. Peek() answers FFh from the first address past them
    // and does not fall back to main memory.
    EXPECT_EQ(m().ShadowMemory.Peek(0x0C00), 0xFF);
    EXPECT_EQ(m().ShadowMemory.Peek(0x0000), rom[0]);
}

// An I/O cycle at a low port number is never a memory cycle.
TEST_F(Overlay, IoCyclesAreNotServed)
{
    // The 8080 puts the port number on both halves of the address bus, so IN 03h shows address
    // 0303h, inside the ROM. The cell there holds 58h; a non-zero value keeps it apart from an A
    // that is simply 0.
    ASSERT_NE(m().ShadowMemory.Cells[0x0303], 0x00);
    LoadProgram(m(), {0xDB, 0x03});      // IN 03h
    RunInstruction(m());
    EXPECT_NE(m().CPU.A, m().ShadowMemory.Cells[0x0303]);
    EXPECT_EQ(m().Bus.ReqSpace, bus::IO);
}

// A forced RST cancels the fetch before this stage: the ROM byte is not read.
TEST_F(Overlay, ForcedRestartFetchIsNotServed)
{
    // The ROM byte at 0200h is 42h, so CR would read 42h if the fetch had been served. C7h is RST
    // 0.
    m().CPU.PC = 0x0200;
    m().CPU.SP = 0x2000;
    m().IntController.ForceRequest(0x01);
    StagedCycle(m());
    EXPECT_EQ(m().CPU.CR, 0xC7);
    EXPECT_EQ(m().Bus.ReqSpace, bus::None);
    EXPECT_EQ(m().Bus.Space, bus::None);
}

TEST(OverlayNoRom, ZeroRomWithoutAFile)
{
    CpuRig m;
    // 3072 cells are 2048 of ROM and 1024 of shadow RAM. Both switches start at 0, so the overlay
    // is on from the start.
    for (int i = 0; i < 3072; ++i) ASSERT_EQ(m.ShadowMemory.Cells[i], 0) << i;
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
}

}  // namespace
