// Reading regular files with a byte limit, and saving in place of a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/file_io.h"
#include "file_fixture.h"

namespace fs = std::filesystem;
using file_fixture::Listing;
using file_fixture::WithSmallFileLimit;

namespace {

class FileIo : public ::testing::Test {
protected:
    file_fixture::TempDir Temp;
    const fs::path& Dir = Temp.Path;
    std::string File(const std::string& name) const { return Temp.File(name); }
    static void Write(const std::string& path, size_t n, char c = 'x')
    {
        std::ofstream(path, std::ios::binary) << std::string(n, c);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
};

TEST_F(FileIo, ReadStopsOneBytePastTheLimit)
{
    struct TCase { size_t Size, Limit, Got; bool Longer; };
    const TCase cases[] = {
        {0, 16, 0, false}, {15, 16, 15, false}, {16, 16, 16, false},
        {17, 16, 16, true}, {100000, 16, 16, true}, {100000, 0, 0, true}, {70000, 65536, 65536, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + " bytes, limit " + std::to_string(c.Limit));
        Write(File("f"), c.Size);
        const TFileRead r = ReadRegularFile(File("f"), c.Limit);
        EXPECT_TRUE(r.Status.Ok());
        EXPECT_EQ(r.Bytes.size(), c.Got);
        EXPECT_EQ(r.Longer, c.Longer);
    }
}

// Devices and FIFOs are refused before they are opened: nothing blocks and
// nothing reads without end.
TEST_F(FileIo, ReadRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    struct TCase { std::string Path; EFileFault Fault; int Errno; };
    const TCase cases[] = {
        {File("missing"), EFileFault::System, ENOENT},
        {Dir.string(), EFileFault::System, EISDIR},
        {File("fifo"), EFileFault::NotRegular, 0},
        {"/dev/zero", EFileFault::NotRegular, 0},
        {"/dev/null", EFileFault::NotRegular, 0},
        {File("missing/inside"), EFileFault::System, ENOENT},
        {(Dir / std::string(300, 'n')).string(), EFileFault::System, ENAMETOOLONG},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const TFileRead r = ReadRegularFile(c.Path, 65536);
        EXPECT_EQ(r.Status.Fault, c.Fault);
        EXPECT_EQ(r.Status.Errno, c.Errno);
        EXPECT_TRUE(r.Bytes.empty());
    }
    Write(File("plain"), 3);
    const TFileRead r = ReadRegularFile(File("plain") + "/below", 10);
    EXPECT_EQ(r.Status.Errno, ENOTDIR);
}

// A file that exists and opens but whose bytes cannot be read.
TEST_F(FileIo, ReadErrorIsReported)
{
    const TFileRead r = ReadRegularFile("/proc/self/mem", 2048);
    EXPECT_EQ(r.Status.Fault, EFileFault::System);
    EXPECT_EQ(r.Status.Errno, EIO);
    if (::geteuid() != 0) {                     // root reads whatever the mode says
        Write(File("locked"), 10);
        fs::permissions(File("locked"), fs::perms::none);
        EXPECT_EQ(ReadRegularFile(File("locked"), 10).Status.Errno, EACCES);
    }
}

TEST_F(FileIo, SaveCreatesAndReplaces)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    ASSERT_TRUE(WriteFileSafely(File("new"), bytes).Ok());
    EXPECT_EQ(Read(File("new")), "\x01\x02\x03\x04");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(File("new")).permissions(), fs::perms(0666 & ~mask));

    Write(File("old"), 100);
    fs::permissions(File("old"), fs::perms(0600));
    ASSERT_TRUE(WriteFileSafely(File("old"), bytes).Ok());
    EXPECT_EQ(Read(File("old")), "\x01\x02\x03\x04");
    EXPECT_EQ(fs::status(File("old")).permissions(), fs::perms(0600)) << "the old file's mode stays";
    EXPECT_EQ(Listing(Dir), (std::vector<std::string>{"new", "old"})) << "no temporary left";
}

// A save through a link writes the link's target, with the temporary beside
// the target; the link stays a link.
TEST_F(FileIo, SaveThroughALinkWritesItsTarget)
{
    fs::create_directories(Dir / "real");
    fs::create_directories(Dir / "links");
    Write(File("real/target"), 10);
    fs::permissions(File("real/target"), fs::perms(0640));
    fs::create_symlink("../real/target", Dir / "links/relative");
    fs::create_symlink(Dir / "links/relative", Dir / "links/chain");
    const std::vector<uint8_t> bytes{'a', 'b'};
    for (const char* link : {"links/relative", "links/chain"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(WriteFileSafely(File(link), bytes).Ok());
        EXPECT_TRUE(fs::is_symlink(File(link)));
        EXPECT_EQ(Read(File("real/target")), "ab");
        EXPECT_EQ(fs::status(File("real/target")).permissions(), fs::perms(0640));
    }
    EXPECT_EQ(Listing(Dir / "real"), std::vector<std::string>{"target"});
    EXPECT_EQ(Listing(Dir / "links"), (std::vector<std::string>{"chain", "relative"}));

    // A dangling link: the save creates its target.
    fs::create_symlink("../real/later", Dir / "links/dangling");
    ASSERT_TRUE(WriteFileSafely(File("links/dangling"), bytes).Ok());
    EXPECT_EQ(Read(File("real/later")), "ab");
    EXPECT_TRUE(fs::is_symlink(File("links/dangling")));
}

TEST_F(FileIo, FailedSaveLeavesTheOldFileWhole)
{
    fs::create_directories(Dir / "folder");
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    const std::vector<uint8_t> bytes(8192, 0x55);
    struct TCase { std::string Path; EFileFault Fault; int Errno; };
    const TCase cases[] = {
        {File("folder"), EFileFault::System, EISDIR},
        {File("no/such/file"), EFileFault::System, ENOENT},
        {File("fifo"), EFileFault::NotRegular, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const TFileStatus s = WriteFileSafely(c.Path, bytes);
        EXPECT_EQ(s.Fault, c.Fault);
        EXPECT_EQ(s.Errno, c.Errno);
    }
    EXPECT_EQ(Listing(Dir), (std::vector<std::string>{"fifo", "folder"}));

    // Half way through the write: the file size limit holds for root as well.
    Write(File("old"), 100, 'o');
    TFileStatus s;
    if (!WithSmallFileLimit([&] { s = WriteFileSafely(File("old"), bytes); }))
        GTEST_SKIP() << "file size limit already low";
    EXPECT_EQ(s.Errno, EFBIG);
    EXPECT_EQ(Read(File("old")), std::string(100, 'o'));
    EXPECT_EQ(Listing(Dir), (std::vector<std::string>{"fifo", "folder", "old"}));
}

// A save over a file keeps its permission bits but never setuid, setgid or
// sticky; a read-only file of the user's is replaced as editors do.
TEST_F(FileIo, SaveDropsSpecialBitsAndReplacesAReadOnlyFile)
{
    const std::vector<uint8_t> bytes{'n', 'e', 'w'};
    const struct { mode_t Old, New; } cases[] = {
        {04755, 0755}, {02775, 0775}, {01777, 0777}, {06700, 0700}, {0444, 0444}, {0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Old);
        Write(File("f"), 10, 'o');
        ASSERT_EQ(::chmod(File("f").c_str(), c.Old), 0);
        ASSERT_TRUE(WriteFileSafely(File("f"), bytes).Ok());
        EXPECT_EQ(Read(File("f")), "new");
        struct stat st {};
        ASSERT_EQ(::stat(File("f").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.New);
    }
    EXPECT_EQ(Listing(Dir), std::vector<std::string>{"f"});
}

// Where the process may (root here), the file keeps its owner and group.
TEST_F(FileIo, SaveKeepsTheOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    Write(File("theirs"), 10);
    ASSERT_EQ(::chown(File("theirs").c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(File("theirs").c_str(), 04750), 0);
    ASSERT_TRUE(WriteFileSafely(File("theirs"), std::vector<uint8_t>{1}).Ok());
    struct stat st {};
    ASSERT_EQ(::stat(File("theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

// A pid that no longer runs: a child that has ended and been reaped.
pid_t GonePid()
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// The writer killed at each point between the steps, with and without an
// unnamed temporary: the old file stays whole until the rename, and nothing
// else stays beside it once the next save has run.
TEST_F(FileIo, SaveKilledBetweenStepsLeavesTheOldFileAndNothingElse)
{
    const std::vector<uint8_t> next{'n', 'e', 'x', 't'};
    const ESaveStep points[] = {ESaveStep::Created, ESaveStep::Written, ESaveStep::Synced, ESaveStep::Named,
                                ESaveStep::Renamed};
    // Where the folder's file system has no unnamed files, the save names its temporary from the start.
    const int probe = ::open(Dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    const bool hasUnnamed = probe >= 0;
    if (hasUnnamed) ::close(probe);
    for (bool unnamed : {hasUnnamed, false}) {
        for (ESaveStep point : points) {
            SCOPED_TRACE(testing::Message() << (unnamed ? "unnamed" : "named") << " temporary, killed after step "
                                            << int(point));
            Write(File("target"), 5000, 'o');
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ESaveStep stop = point;
                TSaveSteps steps;
                steps.NoUnnamedTemporary = !unnamed;
                steps.Context = &stop;
                steps.After = [](ESaveStep step, void* context) {
                    if (step == *static_cast<ESaveStep*>(context)) ::raise(SIGKILL);
                };
                WriteFileSafely(File("target"), std::vector<uint8_t>(8000, 'n'), steps);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const bool renamed = point == ESaveStep::Renamed;
            EXPECT_EQ(Read(File("target")), renamed ? std::string(8000, 'n') : std::string(5000, 'o'));
            std::vector<std::string> left = Listing(Dir);
            left.erase(std::remove(left.begin(), left.end(), "target"), left.end());
            // Only a temporary that had its name may stay, named for the killed writer.
            const bool named = !renamed && (!unnamed || point == ESaveStep::Named);
            ASSERT_EQ(left.size(), named ? 1u : 0u) << testing::PrintToString(left);
            if (named) EXPECT_EQ(left[0].rfind(".zorvan-" + std::to_string(child) + "-", 0), 0u) << left[0];

            ASSERT_TRUE(WriteFileSafely(File("target"), next).Ok());
            EXPECT_EQ(Read(File("target")), "next");
            EXPECT_EQ(Listing(Dir), std::vector<std::string>{"target"}) << "the stale temporary is removed";
        }
    }
}

// Only our own temporaries whose writer has gone are removed.
TEST_F(FileIo, SaveRemovesOnlyStaleTemporariesOfItsOwn)
{
    const std::string gone = std::to_string(GonePid());
    const std::string self = std::to_string(::getpid());
    const std::vector<std::string> kept{".zorvan-1-abcdef",                  // pid 1 runs
                                        ".zorvan-" + self + "-abcdef",        // this process
                                        ".zorvan-" + gone + "-abcde",         // not our pattern
                                        ".zorvan-" + gone + "-abc.ef",
                                        ".zorvan-x" + gone + "-abcdef",
                                        ".zorvan-notes", "zorvan-" + gone + "-abcdef"};
    for (const auto& name : kept) Write(File(name), 3);
    Write(File(".zorvan-" + gone + "-Ab3dEf"), 3);
    fs::create_directories(Dir / (".zorvan-" + gone + "-folder"));        // not a regular file: kept
    ASSERT_TRUE(WriteFileSafely(File("target"), std::vector<uint8_t>{1}).Ok());
    std::vector<std::string> want = kept;
    want.push_back(".zorvan-" + gone + "-folder");
    want.push_back("target");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Listing(Dir), want);
}

}  // namespace
