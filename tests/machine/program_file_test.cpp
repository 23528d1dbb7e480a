// Intel HEX in and out, and how a program file's format is chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/program_file.h"

namespace {

// Checks the text-to-segments path of program files: parsing Intel HEX into address-tagged byte
// runs, measuring the addresses those runs cover, writing bytes back out as HEX, and choosing a
// format from name and content. The parser's result carries segments on success, or an error with
// a line number that the message text is built from. The cover test takes hand-made segments and
// also parsed ones, and the writer test feeds its output back to the parser, so a change to the
// segment form shows in several tests. No machine is run here; the functions work on strings and
// byte vectors.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(IntelHexTest, ReadsDataRecordsAndJoinsRunsOfAddresses)
{
    // The first record fills 1000h to 1002h and the second starts at 1003h, so the two become one
    // five-byte run; 2000h leaves a gap and opens a new segment. The checksum makes a record's
    // bytes sum to zero: 03+10+00+00+3E+05+C9 is 11Fh, and 1Fh+E1h is 100h.
    const THexResult r = ParseIntelHex(
        ":031000003E05C9E1\r\n"
        ":021003003C00AF\n"
        "\n"
        ":012000007669\n"
        ":00000001FF\n");
    ASSERT_TRUE(r.Ok()) << HexErrorText(r);
    // An assertion rather than an expectation, since the lines below index both segments.
    ASSERT_EQ(r.Segments.size(), 2u);
    EXPECT_EQ(r.Segments[0].Address, 0x1000);
    EXPECT_EQ(r.Segments[0].Bytes, (std::vector<uint8_t>{0x3E, 0x05, 0xC9, 0x3C, 0x00}));
    EXPECT_EQ(r.Segments[1].Address, 0x2000);
    EXPECT_EQ(r.Segments[1].Bytes, (std::vector<uint8_t>{0x76}));
}

TEST(ProgramCoverTest, EachAddressCountsOnceAndOverlapsAreSeen)
{
    // The fill byte is arbitrary: cover depends on addresses and lengths, not on contents.
    auto seg = [](uint16_t a, size_t n) { return TProgramSegment{a, std::vector<uint8_t>(n, 0x5A)}; };
    const struct {
        std::vector<TProgramSegment> Segments;
        // Wider than an address, because a full 64K cover is 10000h and would become 0 in sixteen
        // bits.
        size_t Addresses;
        // High is inclusive: two bytes at 2000h and one at 2002h give 2002h. With no bytes at all,
        // even from a zero-length segment, both ends are 0.
        uint16_t Low, High;
        bool Overlap;
    } cases[] = {
        {{}, 0, 0, 0, false},
        {{seg(0x2000, 0)}, 0, 0, 0, false},
        {{seg(0x2000, 2), seg(0x2002, 1)}, 3, 0x2000, 0x2002, false},
        {{seg(0x3000, 1), seg(0x1000, 1)}, 2, 0x1000, 0x3000, false},
        {{seg(0x2000, 2), seg(0x2001, 2)}, 3, 0x2000, 0x2002, true},
        {{seg(0x2000, 16), seg(0x2000, 16), seg(0x2000, 16)}, 16, 0x2000, 0x200F, true},
        {{seg(0x0000, 0x8000), seg(0x8000, 0x8000)}, 0x10000, 0x0000, 0xFFFF, false},
        {{seg(0xFFFF, 1), seg(0x0000, 0x10000)}, 0x10000, 0x0000, 0xFFFF, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const TProgramCover c = CoverOf(cases[i].Segments);
        EXPECT_EQ(c.Addresses, cases[i].Addresses);
        EXPECT_EQ(c.Low, cases[i].Low);
        EXPECT_EQ(c.High, cases[i].High);
        EXPECT_EQ(c.Overlap, cases[i].Overlap);
    }
    // As the parser gives them: a record written again over the first.
    const THexResult r = ParseIntelHex(":022000001122AB\n:02200100334466\n:00000001FF\n");
    ASSERT_TRUE(r.Ok());
    // The records hold 2000h-2001h and 2001h-2002h, so four bytes cover three addresses.
    EXPECT_EQ(CoverOf(r.Segments).Addresses, 3u);
    EXPECT_TRUE(CoverOf(r.Segments).Overlap);
}

TEST(IntelHexTest, BaseRecordsOffsetAndIgnoredStartRecords)
{
    // 02: segment 0100h moves by 1000h; 04 with 0000h keeps the address;
    // 03 and 05 carry start addresses and change nothing; lower-case digits read.
    const THexResult r = ParseIntelHex(
        ":020000020100FB\n"
        ":0100100011de\n"
        ":020000040000FA\n"
        ":0400000300001000E9\n"
        ":0400000500001000E7\n"
        ":01002000AA35\n"
        ":00000001FF\n",
        0x0200);
    ASSERT_TRUE(r.Ok()) << HexErrorText(r);
    ASSERT_EQ(r.Segments.size(), 2u);
    // Base 1000h, record address 0010h and the caller's offset 0200h add up to 1210h.
    EXPECT_EQ(r.Segments[0].Address, 0x1210);
    EXPECT_EQ(r.Segments[0].Bytes, std::vector<uint8_t>{0x11});
    // The 04 record replaces the segment base instead of adding to it, so only 0020h + 0200h
    // remains.
    EXPECT_EQ(r.Segments[1].Address, 0x0220);
    EXPECT_EQ(r.Segments[1].Bytes, std::vector<uint8_t>{0xAA});
}

TEST(IntelHexTest, TextAfterTheEndRecordIsNotRead)
{
    // The last line has no colon and would be an error if the parser went on past the end record.
    const THexResult r = ParseIntelHex(":01000000AA55\n:00000001FF\ngarbage\n");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Segments.size(), 1u);
}

struct TBadCase {
    const char* Name;
    const char* Text;
    // Added to the record addresses before the range check: F000h is valid alone, but with offset
    // 1000h it reaches 10000h and fails.
    uint16_t Offset;
    THexError Error;
    // Counted from 1 with blank lines included; 0 when the file has no record at all. For a
    // missing end record it is the last line with content, not the last line of the text.
    int Line;
};

TEST(IntelHexTest, BadFilesGiveTheReasonAndTheLine)
{
    // The final case guards the width of the sum: FFFF0000h + FFFFh + 1 is 100000000h, which is 0
    // in 32 bits and would pass as a valid address.
    const TBadCase cases[] = {
        {"empty", "", 0, THexError::Empty, 0},
        {"blank lines only", " \r\n\n\t\n", 0, THexError::Empty, 0},
        {"bad checksum", ":01000000AA55\n:01000100BB00\n:00000001FF\n", 0, THexError::BadChecksum, 2},
        {"count longer than the data", ":02000000AA54\n:00000001FF\n", 0, THexError::BadLength, 1},
        {"count shorter than the data", ":01000000AABB9A\n:00000001FF\n", 0, THexError::BadLength, 1},
        {"odd number of digits", ":01000000AA5\n", 0, THexError::BadLength, 1},
        {"too short for a record", ":00000001\n", 0, THexError::BadLength, 1},
        {"end record with data", ":01000001AA54\n", 0, THexError::BadLength, 1},
        {"segment record of three bytes", ":030000020100FFFB\n", 0, THexError::BadLength, 1},
        {"non-hex character", ":01000000AG55\n:00000001FF\n", 0, THexError::NotHex, 1},
        {"space inside a record", ":0100 0000AA55\n", 0, THexError::NotHex, 1},
        {"missing start colon", ":01000000AA55\n01000100BB43\n:00000001FF\n", 0, THexError::NoColon, 2},
        {"unknown record type", ":01000006AA4F\n:00000001FF\n", 0, THexError::UnknownType, 1},
        {"data past FFFFh", ":02FFFF00AABB9B\n:00000001FF\n", 0, THexError::PastEnd, 1},
        {"offset moves data past FFFFh", "\n:01F00000AA65\n:00000001FF\n", 0x1000, THexError::PastEnd, 2},
        {"segment base past FFFFh", ":02000002F0000C\n:01100000AA45\n:00000001FF\n", 0, THexError::PastEnd, 2},
        {"linear base above 64K", ":020000040001F9\n:01000000AA55\n:00000001FF\n", 0, THexError::PastEnd, 2},
        {"no end record", ":01000000AA55\n:01000100BB43\n", 0, THexError::NoEnd, 2},
        {"no end record before blank lines", ":01000000AA55\n\n \n", 0, THexError::NoEnd, 1},
        {"linear base near 4 GB wraps past zero", ":02000004FFFFFC\n:01FFFF00AA57\n:00000001FF\n", 1,
         THexError::PastEnd, 2},
    };
    for (const TBadCase& c : cases) {
        const THexResult r = ParseIntelHex(c.Text, c.Offset);
        EXPECT_EQ(r.Error, c.Error) << c.Name << ": " << HexErrorText(r);
        EXPECT_EQ(r.Line, c.Line) << c.Name;
        // Several cases have a good record before the bad one, so segments already gathered must
        // be dropped when a later line fails.
        EXPECT_TRUE(r.Segments.empty()) << c.Name << ": nothing may be loaded from a bad file";
    }
}

TEST(IntelHexTest, MessagesNameTheLine)
{
    THexResult r;
    r.Error = THexError::BadChecksum;
    r.Line = 7;
    EXPECT_EQ(HexErrorText(r), "line 7: bad checksum");
    EXPECT_EQ(HexErrorText(ParseIntelHex("")), "the file is empty");
    EXPECT_EQ(HexErrorText(ParseIntelHex(":01000000AA55\n")), "no end record after line 1");
}

TEST(IntelHexTest, WriterMakesSixteenByteRecordsThatReadBack)
{
    // 37 bytes from FFDBh end exactly at FFFFh, so the range check must accept a run whose end is
    // 10000h.
    std::vector<uint8_t> data(37);
    // The values run from 1 to 253 without repeating, so a lost or swapped byte changes the
    // comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
    const std::string text = WriteIntelHex(data, 0xFFDB);   // the last byte at FFFFh
    EXPECT_EQ(text.substr(0, 9), ":10FFDB00");
    EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // 16 + 16 + 5, then the end
    const THexResult back = ParseIntelHex(text);
    ASSERT_TRUE(back.Ok()) << HexErrorText(back);
    // The three data records touch, so reading them back must give one segment again.
    ASSERT_EQ(back.Segments.size(), 1u);
    EXPECT_EQ(back.Segments[0].Address, 0xFFDB);
    EXPECT_EQ(back.Segments[0].Bytes, data);
}

TEST(IntelHexTest, WriterRecordMatchesAHandMadeOne)
{
    const uint8_t code[] = {0x3E, 0x05, 0xC9};
    EXPECT_EQ(WriteIntelHex(code, 0x1000), ":031000003E05C9E1\n:00000001FF\n");
    // Empty data still yields a complete file: the end record alone.
    EXPECT_EQ(WriteIntelHex({}, 0), ":00000001FF\n");
}

TEST(ProgramFormatTest, ExtensionFirstThenContent)
{
    const auto hex = Bytes("\r\n  :00000001FF\n");
    const auto bin = Bytes("\x3E\x05\xC9");
    // A colon followed by bytes that are not hex digits: the colon alone must not make content
    // HEX.
    const auto colonBinary = Bytes(":\x01\x02");
    struct {
        const char* Name;
        std::vector<uint8_t> Content;
        TProgramFormat Format;
    } cases[] = {
        {"prog.hex", bin, TProgramFormat::IntelHex},   // the HEX reader then says what is wrong
        {"PROG.IHX", hex, TProgramFormat::IntelHex},
        {"prog.bin", hex, TProgramFormat::Binary},
        {"PROG.COM", hex, TProgramFormat::Binary},
        {"hello.asm", bin, TProgramFormat::Assembly},
        {"MON.A80", hex, TProgramFormat::Assembly},
        {"dir.asm/boot.s", hex, TProgramFormat::Assembly},
        {"prog.asm.txt", hex, TProgramFormat::IntelHex},
        {"prog", hex, TProgramFormat::IntelHex},
        {"prog.txt", bin, TProgramFormat::Binary},
        {"dir.hex/prog", colonBinary, TProgramFormat::Binary},
        {"prog.dat", {}, TProgramFormat::Binary},
    };
    // Letter case is ignored and only the last extension of the last path part counts:
    // "prog.asm.txt" is judged as .txt, which leaves the choice to the content, and the dot in
    // "dir.hex/prog" belongs to the directory.
    for (const auto& c : cases) EXPECT_EQ(DetectProgramFormat(c.Name, c.Content), c.Format) << c.Name;
}

}  // namespace
