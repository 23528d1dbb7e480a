// Main memory with the built-in test program and dump files; the ROM and
// shadow-RAM overlay.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "machine_fixture.h"

using namespace zt;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = fs::temp_directory_path() /
               ("zorvan-core-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    fs::path Path;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 8));
    return v;
}

std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string RamText(const CMemory& mem, uint16_t at)
{
    std::string s;
    while (mem.Ram[at] != 0) s += char(mem.Ram[at++]);
    return s;
}

bool InTestProgram(size_t a) { return a >= 0x1000 && a <= 0x10B9; }

bool TestProgramInPlace(const CMemory& mem)
{
    return std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(), mem.Ram.begin() + 0x1000);
}

TEST(TestProgram, CodeAndTexts)
{
    CMachine m;
    const auto& ram = m.Memory.Ram;
    const std::vector<uint8_t> code = {
        0x01, 0x20, 0x10, 0xCD, 0x4C, 0x00, 0x01, 0x00, 0x08, 0x61, 0x69, 0x79, 0x86, 0x23, 0x5F, 0x0B,
        0x78, 0xB1, 0x7B, 0xC2, 0x0C, 0x10, 0xCD, 0x61, 0x00, 0x01, 0x93, 0x10, 0xCD, 0x4C, 0x00, 0xC7};
    EXPECT_TRUE(std::equal(code.begin(), code.end(), ram.begin() + 0x1000));

    const std::string underline(30, '_');
    const std::string first = RamText(m.Memory, 0x1020);
    const std::string head = "\n\n" + underline + "\n\n    ZORVAN EMULATOR V3.02\n";
    const std::string tail = "\n\n    ROM CHECKSUM = ";
    ASSERT_GT(first.size(), head.size() + tail.size());
    EXPECT_EQ(first.substr(0, head.size()), head);
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    const std::string credit = first.substr(head.size(), first.size() - head.size() - tail.size());
    EXPECT_FALSE(credit.empty());
    EXPECT_EQ(credit.find('\n'), std::string::npos) << "one credit line";
    for (size_t a = 0x1020 + first.size(); a < 0x1093; ++a) EXPECT_EQ(ram[a], 0) << std::hex << a;

    EXPECT_EQ(RamText(m.Memory, 0x1093), "(HEX)\n" + underline + "\n\n");
    EXPECT_EQ(ram[0x10B9], 0);
    // Nothing else is written.
    for (size_t a = 0; a < ram.size(); ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(ram[a], 0) << std::hex << a; }
    }
}

TEST(Memory, ClearKeepsOnlyTheTestProgram)
{
    CMachine m;
    int cleared = 0;
    m.Hooks.MemoryCleared = [&] { ++cleared; };
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) m.Memory.Ram[a] = uint8_t(a | 1);
    m.ShadowMemory.Cells[0x900] = 0x55;
    m.ShadowMemory.Cells[0x10] = 0x66;
    m.Memory.Clear();
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], 0) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
    EXPECT_EQ(m.ShadowMemory.Cells[0x900], 0x55);
    EXPECT_EQ(m.ShadowMemory.Cells[0x10], 0x66);
    EXPECT_EQ(cleared, 1);
}

TEST(Memory, BusCycleReadsAndWritesOnlyMemoryCycles)
{
    CMachine m;
    m.Memory.Ram[0x4000] = 0x12;
    m.Bus = BusRecord{0x4000, 0x99, 0, 0, bus::Read, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Bus.Data, 0x12);
    m.Bus = BusRecord{0x4000, 0x34, 0, 0, bus::Write, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x34);
    m.Bus = BusRecord{0x4000, 0x56, 0, 0, bus::Write, bus::IO};
    m.Memory.BusCycle();
    m.Bus = BusRecord{0x4000, 0x56, 0, 0, bus::None, bus::Memory};
    m.Memory.BusCycle();
    EXPECT_EQ(m.Memory.Ram[0x4000], 0x34);
    EXPECT_EQ(m.Bus.Data, 0x56);
}

TEST(Dump, SaveAndLoadRoundTrip)
{
    TempDir dir;
    CMachine m;
    const std::string path = dir.File("start.zvd");
    ASSERT_TRUE(m.Memory.SaveDump(path).Ok());
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), m.Memory.Ram.begin()));
    EXPECT_TRUE(std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(), file.begin() + 0x1000));
    EXPECT_EQ(Listing(dir.Path), std::vector<std::string>{"start.zvd"}) << "no temporary file left";

    // A full memory back from its file.
    const std::vector<uint8_t> pattern = Pattern(65536, 3);
    std::copy(pattern.begin(), pattern.end(), m.Memory.Ram.begin());
    m.Memory.InstallTestProgram();
    const auto saved = m.Memory.Ram;
    m.ShadowMemory.Cells[0x900] = 0x77;
    ASSERT_TRUE(m.Memory.SaveDump(path).Ok());
    m.Memory.Clear();
    ASSERT_TRUE(m.Memory.LoadDump(path).Status.Ok());
    EXPECT_EQ(m.Memory.Ram, saved);
    EXPECT_EQ(ReadFile(path)[0x900], saved[0x900]) << "the shadow RAM is not in the file";
}

// The file beside the target is a fresh one: any name the folder takes
// works, a file of a like name nearby is left alone, and the saved file is
// readable as any new file would be.
TEST(Dump, SaveWorksForLongNamesAndTouchesNoOtherFile)
{
    TempDir dir;
    CMachine m;
    const std::string longName = dir.File(std::string(250, 'd') + ".zvd");
    WriteFile(dir.File("start.zvd.tmp~"), {1, 2, 3});
    ASSERT_TRUE(m.Memory.SaveDump(longName).Ok());
    ASSERT_TRUE(m.Memory.SaveDump(dir.File("start.zvd")).Ok());
    EXPECT_EQ(ReadFile(dir.File("start.zvd.tmp~")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFile(longName).size(), 65536u);
    const auto perms = fs::status(dir.File("start.zvd")).permissions();
    EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(Listing(dir.Path).size(), 3u) << "no temporary file left";
}

TEST(Dump, LoadRestoresTheTestProgram)
{
    TempDir dir;
    CMachine m;
    std::vector<uint8_t> image = Pattern(65536 + 100, 9);   // longer than memory: the rest is ignored
    for (size_t a = 0x1000; a <= 0x10B9; ++a) image[a] = 0xEE;
    WriteFile(dir.File("d.zvd"), image);
    const TImageLoad r = m.Memory.LoadDump(dir.File("d.zvd"));
    ASSERT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 65536u);
    EXPECT_TRUE(r.Longer);
    for (size_t a = 0; a < 65536; ++a) {
        if (InTestProgram(a)) continue;
        ASSERT_EQ(m.Memory.Ram[a], image[a]) << std::hex << a;
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
}

TEST(Dump, ShortFileReplacesOnlyItsBytes)
{
    TempDir dir;
    CMachine m;
    m.Memory.Ram.fill(0xA5);
    const std::vector<uint8_t> image = Pattern(100, 1);
    WriteFile(dir.File("short.zvd"), image);
    const TImageLoad r = m.Memory.LoadDump(dir.File("short.zvd"));
    ASSERT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 100u);
    EXPECT_FALSE(r.Longer);
    for (size_t a = 0; a < 100; ++a) ASSERT_EQ(m.Memory.Ram[a], image[a]) << a;
    for (size_t a = 100; a < 65536; ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], 0xA5) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
}

TEST(Dump, BytesInHandPastSixtyFourKilobytesAreLeftOut)
{
    CMachine m;
    std::vector<uint8_t> image = Pattern(65536, 3);
    image.insert(image.end(), 300, 0x5A);
    m.Memory.LoadDumpBytes(image);
    for (size_t a = 0; a < 65536; ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], image[a]) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
}

// Missing, a folder, empty, a FIFO or a device: refused, memory as it was
// (the test program's bytes included).
TEST(Dump, RefusedFileLeavesMemoryUntouched)
{
    TempDir dir;
    CMachine m;
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) m.Memory.Ram[a] = uint8_t(a >> 3);
    const auto before = m.Memory.Ram;
    WriteFile(dir.File("empty.zvd"), {});
    ASSERT_EQ(::mkfifo(dir.File("fifo.zvd").c_str(), 0600), 0);
    struct TCase { std::string Path; EFileFault Fault; int Errno; };
    const TCase cases[] = {
        {dir.File("missing.zvd"), EFileFault::System, ENOENT},
        {dir.Path.string(), EFileFault::System, EISDIR},
        {dir.File("empty.zvd"), EFileFault::Empty, 0},
        {dir.File("fifo.zvd"), EFileFault::NotRegular, 0},
        {"/dev/zero", EFileFault::NotRegular, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const TImageLoad r = m.Memory.LoadDump(c.Path);
        EXPECT_EQ(r.Status.Fault, c.Fault);
        EXPECT_EQ(r.Status.Errno, c.Errno);
        EXPECT_EQ(m.Memory.Ram, before);
    }
}

TEST(Dump, SaveIntoMissingFolderCreatesNothing)
{
    TempDir dir;
    CMachine m;
    const std::string path = (dir.Path / "no" / "such" / "dump.zvd").string();
    EXPECT_EQ(m.Memory.SaveDump(path).Errno, ENOENT);
    EXPECT_FALSE(fs::exists(dir.Path / "no"));
    EXPECT_TRUE(Listing(dir.Path).empty());
}

TEST(Dump, SaveOverADirectoryLeavesItWhole)
{
    TempDir dir;
    CMachine m;
    const fs::path target = dir.Path / "taken.zvd";
    fs::create_directory(target);
    WriteFile((target / "inside").string(), {1, 2, 3});
    EXPECT_EQ(m.Memory.SaveDump(target.string()).Errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(ReadFile((target / "inside").string()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Listing(dir.Path), std::vector<std::string>{"taken.zvd"}) << "no temporary file left";
}

// A write that fails half way (the file size limit holds for root as well)
// leaves the old file as it was.
TEST(Dump, FailedWriteLeavesTheOldFileWhole)
{
    TempDir dir;
    CMachine m;
    const std::string path = dir.File("old.zvd");
    const std::vector<uint8_t> old = Pattern(65536, 5);
    WriteFile(path, old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 4096) GTEST_SKIP() << "file size limit already low";
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const TFileStatus err = m.Memory.SaveDump(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(err.Errno, EFBIG);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Listing(dir.Path), std::vector<std::string>{"old.zvd"}) << "no temporary file left";
}

// --- The overlay -----------------------------------------------------------

class Overlay : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<uint8_t> rom = Pattern(2048, 0x40);
    std::string romPath = dir.File("ZORVAN.rom");
    std::unique_ptr<CMachine> mp;
    void SetUp() override
    {
        WriteFile(romPath, rom);
        mp = std::make_unique<CMachine>(romPath);
    }
    CMachine& m() { return *mp; }
    // LDA addr: the byte the processor reads there.
    uint8_t ReadByCpu(uint16_t addr)
    {
        LoadProgram(m(), {0x3A, uint8_t(addr), uint8_t(addr >> 8)});
        RunInstruction(m());
        return m().CPU.A;
    }
    // STA addr with A = v.
    void WriteByCpu(uint16_t addr, uint8_t v)
    {
        LoadProgram(m(), {0x32, uint8_t(addr), uint8_t(addr >> 8)});
        m().CPU.A = v;
        RunInstruction(m());
    }
};

TEST_F(Overlay, RomReadAndSwitchedOff)
{
    m().Memory.Ram[0x0000] = 0x99;
    EXPECT_EQ(m().ShadowMemory.Cells[0], rom[0]);
    EXPECT_EQ(ReadByCpu(0x0000), rom[0]);
    EXPECT_EQ(ReadByCpu(0x07FF), rom[0x7FF]);
    m().ShadowMemory.PortOff = 1;
    EXPECT_EQ(ReadByCpu(0x0000), 0x99);
    m().ShadowMemory.PortOff = 0;
    m().ShadowMemory.PanelOff = 1;
    EXPECT_EQ(ReadByCpu(0x0000), 0x99);
}

TEST_F(Overlay, WriteIntoRomChangesNothing)
{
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
    EXPECT_EQ(m().ShadowMemory.Peek(0x0C00), 0xFF);
    EXPECT_EQ(m().ShadowMemory.Peek(0x0000), rom[0]);
}

// An I/O cycle at a low port number is never a memory cycle.
TEST_F(Overlay, IoCyclesAreNotServed)
{
    ASSERT_NE(m().ShadowMemory.Cells[0x0303], 0x00);
    LoadProgram(m(), {0xDB, 0x03});      // IN 03h
    RunInstruction(m());
    EXPECT_EQ(m().CPU.A, 0x00);
    EXPECT_EQ(m().Bus.ReqSpace, bus::IO);
}

// A forced RST cancels the fetch before this stage: the ROM byte is not read.
TEST_F(Overlay, ForcedRestartFetchIsNotServed)
{
    m().CPU.PC = 0x0200;
    m().CPU.SP = 0x2000;
    m().IntController.ForceRequest(0x01);
    StagedCycle(m());
    EXPECT_EQ(m().CPU.CR, 0xC7);
    EXPECT_EQ(m().Bus.ReqSpace, bus::None);
    EXPECT_EQ(m().Bus.Space, bus::None);
}

TEST_F(Overlay, LoadRomShortLongAndMissing)
{
    m().ShadowMemory.Cells[0xA00] = 0x3C;         // shadow RAM: never touched by LoadRom
    m().ShadowMemory.PortOff = m().ShadowMemory.PanelOff = 1;

    const std::vector<uint8_t> shortRom(100, 0xE1);
    WriteFile(romPath, shortRom);
    TImageLoad r = m().ShadowMemory.LoadRom();
    EXPECT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 100u);
    EXPECT_FALSE(r.Longer);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0xE1) << i;
    for (int i = 100; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], rom[i]) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
    EXPECT_EQ(m().ShadowMemory.PortOff, 0);
    EXPECT_EQ(m().ShadowMemory.PanelOff, 0);

    const std::vector<uint8_t> longRom = Pattern(3072, 0x11);
    WriteFile(romPath, longRom);
    r = m().ShadowMemory.LoadRom();
    EXPECT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 2048u);
    EXPECT_TRUE(r.Longer);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], longRom[i]) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);

    m().ShadowMemory.PortOff = 1;
    fs::remove(romPath);
    EXPECT_EQ(m().ShadowMemory.LoadRom().Status.Errno, ENOENT);
    EXPECT_EQ(m().ShadowMemory.LastLoad().Status.Errno, ENOENT);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
    EXPECT_EQ(m().ShadowMemory.PortOff, 0);
}

// A ROM file that cannot be read (a folder, a FIFO, a device, a read
// error) is reported and gives a zero ROM.
TEST_F(Overlay, UnreadableRomGivesAZeroRom)
{
    fs::remove(romPath);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    struct TCase { std::string Path; EFileFault Fault; int Errno; };
    const TCase cases[] = {
        {dir.Path.string(), EFileFault::System, EISDIR},
        {dir.File("fifo"), EFileFault::NotRegular, 0},
        {"/dev/zero", EFileFault::NotRegular, 0},
        {"/proc/self/mem", EFileFault::System, EIO},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        WriteFile(romPath, rom);
        m().ShadowMemory.LoadRom();
        m().ShadowMemory.Cells[0xA00] = 0x3C;
        m().ShadowMemory.SetRomPath(c.Path);
        const TImageLoad r = m().ShadowMemory.LoadRom();
        EXPECT_EQ(r.Status.Fault, c.Fault);
        EXPECT_EQ(r.Status.Errno, c.Errno);
        for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0) << i;
        EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
        m().ShadowMemory.SetRomPath(romPath);
    }
}

TEST(OverlayNoRom, ZeroRomWithoutAFile)
{
    CMachine m;
    for (int i = 0; i < 3072; ++i) ASSERT_EQ(m.ShadowMemory.Cells[i], 0) << i;
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.ShadowMemory.PanelOff, 0);
}

}  // namespace
