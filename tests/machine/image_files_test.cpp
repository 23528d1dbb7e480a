// Memory dump files and the ROM image file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "machine/image_files.h"
#include "machine/machine.h"
#include "file_fixture.h"

namespace fs = std::filesystem;
using namespace file_fixture;

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening this way empties a file that already exists, so a shorter content leaves no tail of
    // the old one. The ROM tests count on it when they put 100 bytes where 2048 were.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, which then fails the caller's comparison
    // of size or content.
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    // Without the i >> 8 term the bytes would repeat every 256, and a page loaded to the wrong
    // place would pass unnoticed. With seed 3, byte 0 is 3 and byte 256 is 4.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 8));
    return v;
}

// Both ends belong to the range, 186 bytes in all. A load puts the test program back there, so
// comparisons with a file's content must leave these cells out.
bool InTestProgram(size_t a) { return a >= 0x1000 && a <= 0x10B9; }

bool TestProgramInPlace(const CMemory& mem)
{
    return std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(), mem.Ram.begin() + 0x1000);
}

TEST(Dump, SaveAndLoadRoundTrip)
{
    TempDir dir;
    CMachine m;
    const std::string path = dir.File("start.zvd");
    ASSERT_TRUE(SaveDump(m.Memory, path).Ok());
    const std::vector<uint8_t> file = ReadFile(path);
    // The file is the bare 64K of memory with no header, so an offset in it is the address.
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), m.Memory.Ram.begin()));
    EXPECT_TRUE(std::equal(CMemory::TestProgram().begin(), CMemory::TestProgram().end(), file.begin() + 0x1000));
    EXPECT_EQ(Listing(dir.Path), std::vector<std::string>{"start.zvd"}) << "no temporary file left";

    // A full memory back from its file.
    const std::vector<uint8_t> pattern = Pattern(65536, 3);
    std::copy(pattern.begin(), pattern.end(), m.Memory.Ram.begin());
    // The load puts the test program in place whatever the file holds. Were the pattern left in
    // those cells, the memory after loading would differ from the saved copy.
    m.Memory.InstallTestProgram();
    const auto saved = m.Memory.Ram;
    // The pattern has 0x0C at this address, so 0x77 in the file would show that the shadow RAM was
    // saved in place of the main one.
    m.ShadowMemory.Cells[0x900] = 0x77;
    ASSERT_TRUE(SaveDump(m.Memory, path).Ok());
    // Makes sure that the bytes compared below came from the file.
    m.Memory.Clear();
    ASSERT_TRUE(LoadDump(m.Memory, path).Status.Ok());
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
    // The name is 254 bytes long, one below the usual limit of 255, so a temporary name made by
    // adding a suffix to it could not be created.
    const std::string longName = dir.File(std::string(250, 'd') + ".zvd");
    WriteFile(dir.File("start.zvd.tmp~"), {1, 2, 3});
    ASSERT_TRUE(SaveDump(m.Memory, longName).Ok());
    ASSERT_TRUE(SaveDump(m.Memory, dir.File("start.zvd")).Ok());
    EXPECT_EQ(ReadFile(dir.File("start.zvd.tmp~")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFile(longName).size(), 65536u);
    // Only the owner's bits are checked, since those for group and others depend on the umask of
    // whoever runs the test.
    const auto perms = fs::status(dir.File("start.zvd")).permissions();
    EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    // The two dumps and the file that was there before.
    EXPECT_EQ(Listing(dir.Path).size(), 3u) << "no temporary file left";
}

TEST(Dump, LoadRestoresTheTestProgram)
{
    TempDir dir;
    CMachine m;
    std::vector<uint8_t> image = Pattern(65536 + 100, 9);   // longer than memory: the rest is ignored
    // Spoils the test program in the file, so that finding it whole after the load proves it was
    // restored and not just read.
    for (size_t a = 0x1000; a <= 0x10B9; ++a) image[a] = 0xEE;
    WriteFile(dir.File("d.zvd"), image);
    const TImageLoad r = LoadDump(m.Memory, dir.File("d.zvd"));
    ASSERT_TRUE(r.Status.Ok());
    // Counts the bytes put in memory, not the 65636 of the file; Longer tells that some were left
    // over.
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
    // This wipes the test program too. The file ends at byte 100, far below 1000h, so only the
    // load itself can have put the program back.
    m.Memory.Ram.fill(0xA5);
    const std::vector<uint8_t> image = Pattern(100, 1);
    WriteFile(dir.File("short.zvd"), image);
    const TImageLoad r = LoadDump(m.Memory, dir.File("short.zvd"));
    ASSERT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 100u);
    EXPECT_FALSE(r.Longer);
    for (size_t a = 0; a < 100; ++a) ASSERT_EQ(m.Memory.Ram[a], image[a]) << a;
    for (size_t a = 100; a < 65536; ++a) {
        if (!InTestProgram(a)) { ASSERT_EQ(m.Memory.Ram[a], 0xA5) << std::hex << a; }
    }
    EXPECT_TRUE(TestProgramInPlace(m.Memory));
}

// Missing, a folder, empty, a FIFO or a device: refused, memory as it was
// (the test program's bytes included).
TEST(Dump, RefusedFileLeavesMemoryUntouched)
{
    TempDir dir;
    CMachine m;
    // Overwrites the test program as well, so a refused load that still installed it would show up
    // as a change.
    for (size_t a = 0; a < m.Memory.Ram.size(); ++a) m.Memory.Ram[a] = uint8_t(a >> 3);
    const auto before = m.Memory.Ram;
    WriteFile(dir.File("empty.zvd"), {});
    // Nobody writes to this FIFO, and a plain blocking open for reading would wait for a writer
    // and hang the test. The load has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(dir.File("fifo.zvd").c_str(), 0600), 0);
    // Errno is set only with the System fault; the other two are the loader's own findings and
    // leave it 0. A folder counts as a System fault with EISDIR, not as NotRegular.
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
        const TImageLoad r = LoadDump(m.Memory, c.Path);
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
    EXPECT_EQ(SaveDump(m.Memory, path).Errno, ENOENT);
    // The first missing folder is enough to look at: "such" could not exist without it.
    EXPECT_FALSE(fs::exists(dir.Path / "no"));
    EXPECT_TRUE(Listing(dir.Path).empty());
}

TEST(Dump, SaveOverADirectoryLeavesItWhole)
{
    TempDir dir;
    CMachine m;
    const fs::path target = dir.Path / "taken.zvd";
    fs::create_directory(target);
    // Something inside, so that the check covers the folder's content and not only its presence.
    WriteFile((target / "inside").string(), {1, 2, 3});
    EXPECT_EQ(SaveDump(m.Memory, target.string()).Errno, EISDIR);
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
    TFileStatus err;
    // The status comes out through the captured err, as the helper's own result says only whether
    // the limit could be set. Without the limit nothing would make the write fail, so the test is
    // skipped.
    if (!WithSmallFileLimit([&] { err = SaveDump(m.Memory, path); })) GTEST_SKIP() << "file size limit already low";
    EXPECT_EQ(err.Errno, EFBIG);
    // The old content is a pattern unlike the machine's memory, so even a partly written dump
    // would be noticed.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Listing(dir.Path), std::vector<std::string>{"old.zvd"}) << "no temporary file left";
}

// --- The ROM image file ----------------------------------------------------

class RomFile : public ::testing::Test {
protected:
    // Members are built in this order, and romPath needs the folder to exist. The folder is also
    // destroyed last, after the machine that reads from it.
    TempDir dir;
    std::vector<uint8_t> rom = Pattern(2048, 0x40);
    std::string romPath = dir.File("ZORVAN.rom");
    // A pointer because the machine reads its ROM while being constructed, and SetUp has to write
    // that file first.
    std::unique_ptr<CMachine> mp;
    void SetUp() override
    {
        WriteFile(romPath, rom);
        mp = std::make_unique<CMachine>(romPath);
    }
    CMachine& m() { return *mp; }
};

TEST_F(RomFile, LoadRomShortLongAndMissing)
{
    m().ShadowMemory.Cells[0xA00] = 0x3C;         // shadow RAM: never touched by a ROM load
    // Both set so that the load can be seen to clear them.
    m().ShadowMemory.PortOff = m().ShadowMemory.PanelOff = 1;

    const std::vector<uint8_t> shortRom(100, 0xE1);
    WriteFile(romPath, shortRom);
    // The three loads of this test build on each other. Here the cells from 100 on still hold the
    // ROM read at construction: a short file replaces only as many bytes as it has.
    TImageLoad r = m().RomFile.LoadRom();
    EXPECT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 100u);
    EXPECT_FALSE(r.Longer);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0xE1) << i;
    for (int i = 100; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], rom[i]) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
    EXPECT_EQ(m().ShadowMemory.PortOff, 0);
    EXPECT_EQ(m().ShadowMemory.PanelOff, 0);

    // Long enough to reach cell 0xA00 if the load did not stop at 2048: the pattern has 0x1B
    // there, which would replace the 0x3C.
    const std::vector<uint8_t> longRom = Pattern(3072, 0x11);
    WriteFile(romPath, longRom);
    r = m().RomFile.LoadRom();
    EXPECT_TRUE(r.Status.Ok());
    EXPECT_EQ(r.Loaded, 2048u);
    EXPECT_TRUE(r.Longer);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], longRom[i]) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);

    m().ShadowMemory.PortOff = 1;
    fs::remove(romPath);
    // Unlike a short file, a missing one keeps nothing of the former ROM: all 2048 cells become
    // zero. The flag set just above is cleared even though the load failed.
    EXPECT_EQ(m().RomFile.LoadRom().Status.Errno, ENOENT);
    EXPECT_EQ(m().RomFile.LastLoad().Status.Errno, ENOENT);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0) << i;
    EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
    EXPECT_EQ(m().ShadowMemory.PortOff, 0);
}

// A ROM file that cannot be read (a folder, a FIFO, a device, a read
// error) is reported and gives a zero ROM.
TEST_F(RomFile, UnreadableRomGivesAZeroRom)
{
    fs::remove(romPath);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    struct TCase { std::string Path; EFileFault Fault; int Errno; };
    // /proc/self/mem stands for a read error: it opens like a regular file, but address 0 is not
    // mapped, so the first read fails with EIO.
    const TCase cases[] = {
        {dir.Path.string(), EFileFault::System, EISDIR},
        {dir.File("fifo"), EFileFault::NotRegular, 0},
        {"/dev/zero", EFileFault::NotRegular, 0},
        {"/proc/self/mem", EFileFault::System, EIO},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        // Each round starts from a good ROM in the cells; otherwise the zeros left by one case
        // would make the next pass without any work.
        WriteFile(romPath, rom);
        m().RomFile.LoadRom();
        m().ShadowMemory.Cells[0xA00] = 0x3C;
        m().RomFile.SetPath(c.Path);
        const TImageLoad r = m().RomFile.LoadRom();
        EXPECT_EQ(r.Status.Fault, c.Fault);
        EXPECT_EQ(r.Status.Errno, c.Errno);
        for (int i = 0; i < 2048; ++i) ASSERT_EQ(m().ShadowMemory.Cells[i], 0) << i;
        EXPECT_EQ(m().ShadowMemory.Cells[0xA00], 0x3C);
        // The next round's first LoadRom must find the good file again, not the path just refused.
        m().RomFile.SetPath(romPath);
    }
}

}  // namespace
