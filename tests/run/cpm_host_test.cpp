// The CP/M host in process: page zero and the command tail, a table of BDOS
// calls with their registers in and out, and the names that drive A: refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "run/cpm_host.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

using whole_files::ReadAll;
using whole_files::WriteAll;
using EAction = CCpmBdos::EAction;

// A file control block of 36 bytes for an 11-byte name on drive 0 (the current one).
std::string Fcb(const std::string& name11)
{
    // Offsets follow the CP/M layout: drive at 0, name and type at 1 to 11, record count at 15,
    // current record at 32, random record at 33 to 35. The name must have all 11 characters,
    // padded with blanks; the zeros elsewhere start the file at record 0.
    std::string f(36, '\0');
    f.replace(1, name11.size(), name11);
    return f;
}

// Reads RAM directly, not through the processor, and returns a counted string, so zero bytes take
// part in a comparison. The range must end inside Ram: nothing here checks or wraps it.
std::string Bytes(const CMachine& m, uint16_t at, size_t n)
{
    return std::string(m.Memory.Ram.begin() + at, m.Memory.Ram.begin() + at + n);
}

// GoogleTest builds a new fixture for each test, so machine, host, folder and recorded output
// start afresh. Tests fill memory with Put, make a BDOS call with Call, then look at the
// registers, Bytes, Out, Notes or the host folder; no program is executed.
class CpmHostTest : public ::testing::Test {
protected:
    std::string Root, Disk;
    // Owner, m and Host stand in this order because members are initialised as declared: m binds
    // to the machine Owner made, and Host is built on m.
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CCpmHost Host{m};
    std::string Out;
    std::vector<std::string> Notes;

    void SetUp() override
    {
        // The process number and the test name keep runs side by side apart. Disk lies inside
        // Root, so a test can put a file beside the drive's folder; both end in a slash, so names
        // are appended directly.
        Root = testing::TempDir() + "zorvan_cpm_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        Disk = Root + "a/";
        fs::remove_all(Root);
        fs::create_directories(Disk);
        Host.Note = [this](const std::string& s) { Notes.push_back(s); };
        Host.SetOutput([this](char c) { Out += c; });
    }
    void TearDown() override
    {
        // The calls with ec do not throw on a file system error, so a test without a hello.txt
        // gets through here too. The table test leaves that file read-only, hence the permission
        // given back.
        std::error_code ec;
        fs::permissions(Disk + "hello.txt", fs::perms::owner_all, ec);
        fs::remove_all(Root, ec);
    }

    void Mount()
    {
        // Success is an empty string, otherwise the reason. An ASSERT in this helper leaves only
        // the helper: the test that called it goes on.
        ASSERT_EQ(Host.Disk.Mount(Disk), "");
        ASSERT_EQ(Host.Prepare({0xC9}), "");
    }

    // An empty string copies nothing, which lets a table row without bytes leave At at 0 and page
    // zero untouched.
    void Put(uint16_t at, const std::string& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), m.Memory.Ram.begin() + at);
    }

    // C and DE in, the outcome out; A = L and B = H hold the result.
    CCpmBdos::TOutcome Call(uint8_t c, uint16_t de)
    {
        // DE = 2100h gives D = 21h and E = 00h. CallBdos then serves the call at once from
        // registers and memory, without a CALL 5 being executed.
        m.CPU.C = c;
        m.CPU.D = uint8_t(de >> 8);
        m.CPU.E = uint8_t(de);
        return Host.CallBdos();
    }
};

TEST_F(CpmHostTest, PageZeroCommandTailAndStack)
{
    ASSERT_EQ(Host.Prepare({0x00, 0xC9}, "src.txt b:*.bak"), "");
    // JMP FE03h at 0000h for the warm boot, zeros at 0003h and 0004h, JMP FB06h at 0005h for the
    // BDOS. The strings carry their length because a plain literal would end at its first zero.
    EXPECT_EQ(Bytes(m, 0x0000, 8), std::string("\xC3\x03\xFE\x00\x00\xC3\x06\xFB", 8));
    // The count 10h is 16: a blank, SRC.TXT, a blank and B:*.BAK make 1 + 7 + 1 + 7. The closing
    // zero is not counted.
    EXPECT_EQ(Bytes(m, 0x0080, 18), std::string("\x10 SRC.TXT B:*.BAK\0", 18));
    EXPECT_EQ(Bytes(m, 0x005C, 16), std::string("\0SRC     TXT\0\0\0\0", 16));
    // "b:" becomes drive 2 and the star eight question marks. This block starts 16 bytes after the
    // first, inside its 36 bytes, so a program has to copy it away before it opens the first.
    EXPECT_EQ(Bytes(m, 0x006C, 16), std::string("\2????????BAK\0\0\0\0", 16));
    EXPECT_EQ(m.CPU.PC, 0x0100);
    // One word below the BDOS entry at FB06h: the RET that ends a program takes the zero word and
    // leaves SP = FB06h.
    EXPECT_EQ(m.CPU.SP, 0xFB04);
    EXPECT_EQ(Bytes(m, m.CPU.SP, 2), std::string("\0\0", 2));      // RET goes to 0000h
    // The BIOS jump table: WBOOT at the word of 0001h, each entry a jump to its own trap.
    EXPECT_EQ(Bytes(m, 0xFE03, 3), "\xC3\x02\xFF");
    // Entries are three bytes long, so FE03h is entry 1 and FE0Ch entry 4; their traps FF02h and
    // FF05h lie three apart too, one address for each entry.
    EXPECT_EQ(Bytes(m, 0xFE0C, 3), "\xC3\x05\xFF");

    EXPECT_NE(Host.Prepare({}), "");
    // With the blank put before it this tail needs 128 bytes, and after the count byte only 127
    // are left from 0081h to 00FFh.
    EXPECT_NE(Host.Prepare({0xC9}, std::string(127, 'A')), "");
    EXPECT_NE(Host.Prepare(std::vector<uint8_t>(CCpmHost::MaxProgram + 1)), "");
    EXPECT_EQ(Host.Prepare(std::vector<uint8_t>(CCpmHost::MaxProgram)), "");
}

// A table of calls run in turn on one host: console, disk, files.
TEST_F(CpmHostTest, BdosCallsTakeAndGiveTheirRegisters)
{
    // 200 bytes are one full record and 72 bytes of a second, so the second read must show 56
    // bytes of 1Ah after the text, and the file size must be 2 records.
    std::string hello;
    for (int i = 0; i < 200; ++i) hello += char('a' + i % 26);
    WriteAll(Disk + "hello.txt", hello);
    Mount();
    const std::string nRecord(128, 'N');
    // Function 23 takes the old name from the first 16 bytes of the block and the new name from
    // the next 16; 16 + 20 keeps the whole at 36 bytes.
    const std::string renameFcb = Fcb("NEW     DAT").substr(0, 16) + Fcb("OLD     DAT").substr(0, 20);
    const std::string ontoHello = Fcb("OLD     DAT").substr(0, 16) + Fcb("HELLO   TXT").substr(0, 20);
    // The defaults stand for "nothing to do": no memory put, no input added, no output expected,
    // no memory checked, and a normal return to the program.
    struct TCall {
        const char* What;
        uint8_t C;
        uint16_t DE;
        uint16_t HL;                  // out: A = L, B = H
        std::string Out = {};         // console output
        uint16_t At = 0;              // memory put before the call
        std::string Bytes = {};
        std::string Input = {};       // console input added before the call
        uint16_t CheckAt = 0;         // memory expected after it
        std::string Expect = {};
        EAction Action = EAction::Return;
    };
    // The order matters, since each row starts from what the rows before it left: the DMA address
    // 3000h, the open file's block at 2000h, the one being written at 2100h. NEW.DAT, for example,
    // gets records 0 and 3, so the search shows 4 records; it is then renamed to OLD.DAT and
    // deleted under that name.
    const TCall calls[] = {
        {"version", 12, 0, 0x0022},
        {"status, nothing typed", 11, 0, 0x0000},
        {"status, a key waiting", 11, 0, 0x00FF, "", 0, "", "q"},
        {"input with echo", 1, 0, 'q', "q"},
        {"direct input, nothing typed", 6, 0xFF, 0},
        {"direct output", 6, '*', 0, "*"},
        {"output", 2, '!', 0, "!"},
        {"print a string", 9, 0x2300, 0, "AB", 0x2300, "AB$C"},
        {"read a line, a backspace in it", 10, 0x2200, 0, "HI\b \bO\r", 0x2200, "\x05", "HI\bO\r", 0x2200, "\x05\x02HO"},
        {"read a line, full", 10, 0x2200, 0, "ABC\r", 0x2200, "\x03", "ABCD", 0x2200, "\x03\x03" "ABC"},
        {"set IOBYTE", 8, 0x95, 0},
        {"get IOBYTE", 7, 0, 0x95},
        {"reset the disks", 13, 0, 0},
        {"select A:", 14, 0, 0},
        {"login vector", 24, 0, 0x0001},
        {"current disk", 25, 0, 0},
        {"set the DMA", 26, 0x3000, 0},
        {"get the user", 32, 0xFF, 0},
        {"set the user", 32, 3, 0},
        {"get the user set", 32, 0xFF, 3},
        {"set the user back", 32, 0, 0},
        {"open", 15, 0x2000, 0, "", 0x2000, Fcb("HELLO   TXT"), "", 0x200C, std::string("\0\0\0\x02", 4)},
        {"read record 0", 20, 0x2000, 0, "", 0, "", "", 0x3000, hello.substr(0, 128)},
        {"read the partial record", 20, 0x2000, 0, "", 0, "", "", 0x3000, hello.substr(128) + std::string(56, '\x1A')},
        {"read past the end", 20, 0x2000, 1},
        {"file size", 35, 0x2000, 0, "", 0, "", "", 0x2021, std::string("\x02\0\0", 3)},
        {"random read of record 0", 33, 0x2000, 0, "", 0x2021, std::string("\0\0\0", 3), "", 0x3000, hello.substr(0, 128)},
        {"sequential read goes on from it", 20, 0x2000, 0, "", 0, "", "", 0x3000, hello.substr(0, 128)},
        {"set random record", 36, 0x2000, 0, "", 0, "", "", 0x2021, std::string("\x01\0\0", 3)},
        {"random read past the end", 33, 0x2000, 1, "", 0x2021, std::string("\x05\0\0", 3)},
        {"random read past the disk", 33, 0x2000, 6, "", 0x2021, std::string("\0\0\x01", 3)},
        {"close", 16, 0x2000, 0},
        {"make with a wildcard", 22, 0x2100, 0xFF, "", 0x2100, Fcb("NEW?    DAT")},
        {"make", 22, 0x2100, 0, "", 0x2100, Fcb("NEW     DAT")},
        {"write a record", 21, 0x2100, 0, "", 0x3000, nRecord, "", 0x2120, "\x01"},
        {"write record 3, zeros between", 40, 0x2100, 0, "", 0x2121, std::string("\x03\0\0", 3)},
        {"close what was made", 16, 0x2100, 0},
        {"search", 17, 0x2000, 0, "", 0x2000, Fcb("???????????"), "", 0x3000, std::string("\0HELLO   TXT\0\0\0\x02", 16)},
        {"search next", 18, 0x2000, 0, "", 0, "", "", 0x3000, std::string("\0NEW     DAT\0\0\0\x04", 16)},
        {"search next, nothing more", 18, 0x2000, 0xFF},
        {"rename", 23, 0x2100, 0, "", 0x2100, renameFcb},
        {"rename onto a file there", 23, 0x2100, 0xFF, "", 0x2100, ontoHello},
        {"delete", 19, 0x2100, 0, "", 0x2100, Fcb("OLD     DAT")},
        {"delete what is gone", 19, 0x2100, 0xFF},
        {"open what is gone", 15, 0x2100, 0xFF},
        {"set read-only", 30, 0x2000, 0, "", 0x2000, Fcb("HELLO   \xD4XT")},
        {"search shows it read-only", 17, 0x2000, 0, "", 0, "", "", 0x3000, std::string("\0HELLO   \xD4XT", 12)},
        {"write to a read-only file", 21, 0x2000, 0, "", 0, "", "", 0, "", EAction::Fault},
        {"allocation vector", 27, 0, CCpmHost::Alv, "", 0, "", "", CCpmHost::Alv, std::string("\xFF\xFF\x80\0", 4)},
        {"disk parameters", 31, 0, CCpmHost::Dpb, "", 0, "", "", CCpmHost::Dpb,
         std::string("\x80\0\x04\x0F\0\xFF\x0F\xFF\x03\xFF\xFF\0\0\0\0", 15)},
        {"write protect", 28, 0, 0},
        {"read-only vector", 29, 0, 1},
        {"reset drive A:", 37, 1, 0},
        {"read-only vector after it", 29, 0, 0},
        {"MP/M's access drive", 38, 1, 0},
        {"select B:", 14, 1, 0, "", 0, "", "", 0, "", EAction::Fault},
        {"a function CP/M 2.2 lacks", 41, 0, 0, "", 0, "", "", 0, "", EAction::Fault},
        {"system reset", 0, 0, 0, "", 0, "", "", 0, "", EAction::End},
    };
    for (const TCall& c : calls) {
        SCOPED_TRACE(c.What);
        Put(c.At, c.Bytes);
        Host.Input.Add(c.Input);
        Out.clear();
        // A marker in all four result registers: a call that forgets to set one leaves 5Ah behind
        // instead of passing on a leftover value.
        m.CPU.A = m.CPU.B = m.CPU.H = m.CPU.L = 0x5A;
        const CCpmBdos::TOutcome o = Call(c.C, c.DE);
        EXPECT_EQ(int(o.Action), int(c.Action)) << o.Message;
        // After a fault or the end of the program there is no result to hand back, so the
        // registers are compared for normal returns only.
        if (c.Action == EAction::Return) {
            EXPECT_EQ(m.CPU.H << 8 | m.CPU.L, c.HL);
            EXPECT_EQ(m.CPU.A, m.CPU.L);
            EXPECT_EQ(m.CPU.B, m.CPU.H);
        }
        // Compared in every row, so a disk call that prints something fails as well.
        EXPECT_EQ(Out, c.Out);
        if (!c.Expect.empty()) {
            EXPECT_EQ(Bytes(m, c.CheckAt, c.Expect.size()), c.Expect);
        }
    }
    EXPECT_EQ(ReadAll(Disk + "hello.txt"), hello);
    EXPECT_FALSE(fs::exists(Disk + "NEW.DAT"));
    EXPECT_FALSE(fs::exists(Disk + "OLD.DAT"));
    // The attribute row sends D4h, the letter T (54h) with its high bit set, which is CP/M's
    // read-only mark; on the host it takes away the owner's write permission.
    EXPECT_EQ((fs::status(Disk + "hello.txt").permissions() & fs::perms::owner_write), fs::perms::none);
    // Just the make with a wildcard and the rename onto an existing file leave a note, in table
    // order. The other rows that return 0FFh, such as deleting what is gone, are ordinary answers
    // and stay silent.
    ASSERT_EQ(Notes.size(), 2u);
    EXPECT_NE(Notes[0].find("wildcard"), std::string::npos) << Notes[0];
    EXPECT_NE(Notes[1].find("A:HELLO.TXT exists"), std::string::npos) << Notes[1];
}

// Records reach the host file at the close: the zeros of a random write with
// zero fill between them; a file still open at the end is written with a note.
TEST_F(CpmHostTest, WritesReachTheHostAtCloseAndAtTheEnd)
{
    Mount();
    Call(26, 0x3000);
    Put(0x3000, std::string(128, 'N'));
    Put(0x2000, Fcb("MADE    DAT"));
    ASSERT_EQ(Call(22, 0x2000).Result, 0);
    EXPECT_EQ(ReadAll(Disk + "MADE.DAT"), "");        // made at once, empty
    ASSERT_EQ(Call(21, 0x2000).Result, 0);
    // The random record number is at offset 33 of the block, 2000h + 21h, low byte first. Writing
    // record 3 after record 0 leaves records 1 and 2 as the 256 zeros checked below.
    Put(0x2021, std::string("\x03\0\0", 3));
    ASSERT_EQ(Call(40, 0x2000).Result, 0);
    EXPECT_EQ(ReadAll(Disk + "MADE.DAT"), "");        // nothing before the close
    ASSERT_EQ(Call(16, 0x2000).Result, 0);
    EXPECT_EQ(ReadAll(Disk + "MADE.DAT"), std::string(128, 'N') + std::string(256, '\0') + std::string(128, 'N'));

    // An existing file made again: the old one stays until the new one is written.
    Put(0x2000, Fcb("MADE    DAT"));
    // The new block put above matters: the old one still carries the position of the last write,
    // while this file has to begin at record 0.
    ASSERT_EQ(Call(22, 0x2000).Result, 0);
    Put(0x3000, std::string(128, 'M'));
    ASSERT_EQ(Call(21, 0x2000).Result, 0);
    EXPECT_EQ(ReadAll(Disk + "MADE.DAT").size(), 512u);
    EXPECT_TRUE(Notes.empty());
    // Takes the place of the missing close. The result is 128 bytes, not 512: the new file
    // replaces the old one and nothing of it is merged in.
    Host.WriteOpenFiles();
    EXPECT_EQ(ReadAll(Disk + "MADE.DAT"), std::string(128, 'M'));
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_EQ(Notes[0], "A:MADE.DAT was still open at the end: written as it stands");
    for (const auto& e : fs::directory_iterator(Disk))
        EXPECT_EQ(e.path().filename(), "MADE.DAT");     // no temporary file left behind
}

// A wait in the console input: the status shows no key until the program has
// printed the text, as a BASIC that drops keys typed ahead needs.
TEST_F(CpmHostTest, ConsoleInputWaitsForPrintedText)
{
    ASSERT_EQ(Host.Prepare({0xC9}), "");
    Host.Input.Add("A");
    // The wait stands in the queue between the two keys, so B stays hidden until the text has gone
    // out through the console.
    Host.Input.AddWait("NAME? ");
    Host.Input.Add("B");
    EXPECT_EQ(Call(11, 0).Result, 0xFF);
    EXPECT_EQ(Call(6, 0xFF).Result, 'A');
    EXPECT_EQ(Call(11, 0).Result, 0);
    EXPECT_EQ(Call(6, 0xFF).Result, 0);           // nothing yet: no key lost
    // The text is matched across calls that print one character each; four of its six characters,
    // even five, are not enough, and the blank at the end counts.
    for (char c : std::string("NAME")) Call(2, uint8_t(c));
    EXPECT_EQ(Call(11, 0).Result, 0);
    Call(2, '?');
    Call(2, ' ');
    EXPECT_EQ(Call(11, 0).Result, 0xFF);
    EXPECT_EQ(Call(1, 0).Result, 'B');
    // With the queue empty a blocking read could never return, so it becomes a fault with a
    // message.
    const CCpmBdos::TOutcome end = Call(1, 0);
    EXPECT_EQ(int(end.Action), int(EAction::Fault));
    EXPECT_EQ(end.Message, "end of input: the program waits for a key");

    // Status checks of an input at its end: no key, until so many in a row
    // that the program can only be waiting for one.
    Host.Input.AddWait("NEVER");
    // Counts the calls made, the one below included, so at the end it is the number of the call
    // that faulted. Functions 11 and 6 are mixed to show that they share one count; the bound of
    // twice the limit ends the loop if no fault comes.
    uint32_t polls = 1;
    CCpmBdos::TOutcome o = Call(11, 0);
    for (; o.Action == EAction::Return && polls < 2 * CCpmBdos::MaxEmptyPolls; ++polls) {
        ASSERT_EQ(o.Result, 0);
        o = Call(polls % 2 ? 11 : 6, 0xFF);
    }
    EXPECT_EQ(polls, CCpmBdos::MaxEmptyPolls);
    EXPECT_EQ(o.Message, "--keys: \\w{NEVER} not seen: the program keeps asking for a key");
}

// Files only read make room for more; files being written are kept until
// they are closed, up to a limit.
TEST_F(CpmHostTest, ManyFilesOpenAtOnce)
{
    for (int i = 0; i < 70; ++i) WriteAll(Disk + "r" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    Mount();
    Call(26, 0x3000);
    // Pads the name to 8 characters: R and 7 give "R7", six blanks and "TXT". Base and number
    // together must not exceed 8, or the unsigned subtraction wraps.
    auto fcb = [](const std::string& base, int i) {
        std::string name = base + std::to_string(i);
        return Fcb(name + std::string(8 - name.size(), ' ') + "TXT");
    };
    // All 70 files are opened before the first is read, so a file whose place was given to another
    // has to be found again from its block.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 70; ++i) {
            SCOPED_TRACE(i);
            // A block for each file, 36 bytes apart: the last starts at 49B4h, well clear of the
            // record buffer at 3000h.
            const uint16_t at = uint16_t(0x4000 + 36 * i);
            if (pass == 0) {
                Put(at, fcb("R", i));
                ASSERT_EQ(Call(15, at).Result, 0);
            } else {
                ASSERT_EQ(Call(20, at).Result, 0);
                EXPECT_EQ(Bytes(m, 0x3000, 8).substr(0, 5 + std::to_string(i).size()), "file " + std::to_string(i));
            }
        }
    for (int i = 0; i < 64; ++i) {
        // The same 36 bytes serve all the files, so the host cannot tell them apart by the address
        // of the block. The close of W0 further down works from a fresh block with just the name.
        Put(0x2000, fcb("W", i));
        ASSERT_EQ(Call(22, 0x2000).Result, 0);
        ASSERT_EQ(Call(21, 0x2000).Result, 0);
    }
    Put(0x2000, fcb("W", 64));
    EXPECT_EQ(Call(22, 0x2000).Result, 0xFF);
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_NE(Notes[0].find("64 files are being written"), std::string::npos) << Notes[0];
    Put(0x2000, fcb("W", 0));
    ASSERT_EQ(Call(16, 0x2000).Result, 0);
    Put(0x2000, fcb("W", 64));
    EXPECT_EQ(Call(22, 0x2000).Result, 0);
}

// Mount is left out on purpose: the folder and its file exist, but the drive has not been given
// them. Four calls fail and a single note is expected, so the reason is told once and not at each
// call.
TEST_F(CpmHostTest, WithoutAFolderNoFileIsVisible)
{
    WriteAll(Disk + "hello.txt", "x");
    ASSERT_EQ(Host.Prepare({0xC9}), "");
    Call(26, 0x3000);
    Put(0x2000, Fcb("HELLO   TXT"));
    EXPECT_EQ(Call(15, 0x2000).Result, 0xFF);
    EXPECT_EQ(Call(17, 0x2000).Result, 0xFF);
    Put(0x2000, Fcb("NEW     TXT"));
    EXPECT_EQ(Call(22, 0x2000).Result, 0xFF);
    EXPECT_EQ(Call(19, 0x2000).Result, 0xFF);
    EXPECT_FALSE(fs::exists(Disk + "NEW.TXT"));
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_NE(Notes[0].find("--cpm-dir"), std::string::npos) << Notes[0];
}

// Host names match whatever their letter case; a link to a file of the folder
// shows as a file; every name that could leave the folder is refused.
TEST_F(CpmHostTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    WriteAll(Disk + "Hello.Txt", "hello");
    WriteAll(Disk + "dup.txt", "1");
    WriteAll(Disk + "DUP.TXT", "2");
    // Lies in Root, beside the drive's folder: the target that the links out of the folder try to
    // reach.
    WriteAll(Root + "secret.txt", "secret");
    fs::create_directories(Disk + "sub");
    WriteAll(Disk + "sub/x.txt", "x");
    fs::create_symlink("Hello.Txt", Disk + "alias.txt");
    fs::create_symlink("../secret.txt", Disk + "out.txt");
    fs::create_symlink(Root + "secret.txt", Disk + "abs.txt");
    fs::create_symlink("sub/x.txt", Disk + "deep.txt");
    fs::create_symlink("missing.txt", Disk + "gone.txt");
    fs::create_symlink("sub", Disk + "folder.txt");
    Mount();
    Call(26, 0x3000);

    struct TName { const char* What; std::string Name; const char* Why; };
    // Why is a piece of the note expected, so each name must be refused for its own reason and not
    // by some other check that happens to catch it.
    const TName refused[] = {
        {"a path separator", "A/B     TXT", "path separator"},
        {"a backslash", "A\\B     TXT", "path separator"},
        {"the parent folder", "..         ", "a dot"},
        {"a control character", "A\x01      TXT", "control character"},
        {"a space inside", "A B     TXT", "space inside"},
        {"an empty name", "           ", "empty name"},
        {"two host names in different case", "DUP     TXT", "differ only in letter case"},
        {"a link out by a relative path", "OUT     TXT", "leads out"},
        {"a link out by an absolute path", "ABS     TXT", "leads out"},
        {"a link into a subfolder", "DEEP    TXT", "leads out"},
        {"a link to nothing", "GONE    TXT", "leads out"},
        {"a link to a folder", "FOLDER  TXT", "leads out"},
    };
    for (const TName& n : refused) {
        // Open, make, delete, file size and set attributes: each takes the name by its own call,
        // so each has to refuse it. The program gets 0FFh and goes on; the reason goes to the
        // note.
        for (const uint8_t function : {15, 22, 19, 35, 30}) {
            SCOPED_TRACE(std::string(n.What) + ", function " + std::to_string(function));
            Notes.clear();
            Put(0x2000, Fcb(n.Name));
            const CCpmBdos::TOutcome o = Call(function, 0x2000);
            EXPECT_EQ(int(o.Action), int(EAction::Return));
            EXPECT_EQ(o.Result, 0xFF);
            ASSERT_EQ(Notes.size(), 1u);
            EXPECT_NE(Notes[0].find(n.Why), std::string::npos) << Notes[0];
        }
    }
    // Make and delete were among the calls, so unchanged contents and links still in place show
    // that neither went through a link or removed it.
    EXPECT_EQ(ReadAll(Root + "secret.txt"), "secret");
    EXPECT_EQ(ReadAll(Disk + "sub/x.txt"), "x");
    EXPECT_TRUE(fs::is_symlink(Disk + "out.txt"));
    EXPECT_TRUE(fs::is_symlink(Disk + "abs.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Root), fs::directory_iterator()), 2);       // the folder and secret.txt, nothing made beside them

    // Found whatever the case; the link inside the folder reads its file.
    for (const char* name : {"HELLO   TXT", "ALIAS   TXT"}) {
        SCOPED_TRACE(name);
        Put(0x2000, Fcb(name));
        ASSERT_EQ(Call(15, 0x2000).Result, 0);
        ASSERT_EQ(Call(20, 0x2000).Result, 0);
        EXPECT_EQ(Bytes(m, 0x3000, 6), "hello\x1A");
    }
    // The directory shows what may be used, nothing that is refused.
    std::vector<std::string> listed;
    Put(0x2000, Fcb("???????????"));
    // Function 17 starts the search and 18 continues it until the result is no longer 0. The name
    // begins at 3001h, after the entry's first byte. The expected list is in alphabetical order,
    // so the host must not pass on the folder's own order.
    for (auto o = Call(17, 0x2000); o.Result == 0; o = Call(18, 0x2000)) listed.push_back(Bytes(m, 0x3001, 11));
    EXPECT_EQ(listed, (std::vector<std::string>{"ALIAS   TXT", "HELLO   TXT"}));
}

}  // namespace
