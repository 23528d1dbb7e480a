// The disassembler against the processor's own microprogram, over all opcodes.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "core/microprogram.h"
#include "asm/disasm.h"

namespace {

// Bytes the microprogram reads at PC after the opcode.
int OperandFetches(int op)
{
    int n = 0;
    // A fetch from any other source adds nothing to the length. LXI H,1000h has two fetches at PC,
    // so its expected length is 1 + 2 = 3.
    for (const MicroStep& s : Microprogram[op])
        if (s.Type == step::Fetch && s.Src == code::AtPC) ++n;
    return n;
}

TEST(DisasmTest, EveryOpcodeAgreesWithTheMicroprogram)
{
    std::set<std::string> names;
    int invalid = 0;
    for (int op = 0; op < 256; ++op) {
        // The first step alone tells whether the opcode has an instruction.
        const bool none = Microprogram[op][0].Type == step::NoInstruction;
        EXPECT_EQ(IsInstruction(uint8_t(op)), !none) << op;
        EXPECT_EQ(InstructionLength(uint8_t(op)), 1 + OperandFetches(op)) << op;
        if (none) {
            ++invalid;
            // The high digit is made a std::string first, because adding a char to a literal would
            // move the pointer instead of joining text. CBh gives C from 12 and B from 11.
            EXPECT_EQ(Disassemble(uint8_t(op)), "DB " + std::string(1, "0123456789ABCDEF"[op >> 4]) +
                                                     "0123456789ABCDEF"[op & 15] + "h");
        } else {
            // insert() returns false in second for a name already in the set, so names must differ
            // by register too, as PUSH B and PUSH PSW do.
            EXPECT_TRUE(names.insert(OpcodeName(uint8_t(op))).second) << "two opcodes named " << OpcodeName(uint8_t(op));
        }
    }
    // A fixed count catches an error that the table and the disassembler share.
    EXPECT_EQ(invalid, 12);
}

TEST(DisasmTest, IntelMnemonicsWithHexOperands)
{
    const struct {
        // The opcode, then its operands with the low byte first: C2 B3 31 reads as JNZ 31B3h.
        // Unused places hold 0 and must not show in the text.
        std::array<uint8_t, 3> Bytes;
        const char* Text;
    } cases[] = {
        {{0x3E, 0x3E, 0}, "MVI A,3Eh"},   {{0x21, 0x00, 0x10}, "LXI H,1000h"}, {{0xC2, 0xB3, 0x31}, "JNZ 31B3h"},
        {{0x7E, 0, 0}, "MOV A,M"},        {{0x77, 0, 0}, "MOV M,A"},           {{0x76, 0, 0}, "HLT"},
        {{0x31, 0xFF, 0x7F}, "LXI SP,7FFFh"}, {{0x36, 0x00, 0}, "MVI M,00h"},  {{0xF5, 0, 0}, "PUSH PSW"},
        {{0xF1, 0, 0}, "POP PSW"},        {{0xC5, 0, 0}, "PUSH B"},            {{0xFF, 0, 0}, "RST 7"},
        {{0xC7, 0, 0}, "RST 0"},          {{0xDB, 0x01, 0}, "IN 01h"},         {{0xD3, 0xFE, 0}, "OUT FEh"},
        {{0xCD, 0x34, 0x12}, "CALL 1234h"}, {{0xFC, 0x00, 0x80}, "CM 8000h"}, {{0xE8, 0, 0}, "RPE"},
        {{0xFE, 0x0D, 0}, "CPI 0Dh"},     {{0xBE, 0, 0}, "CMP M"},             {{0x09, 0, 0}, "DAD B"},
        {{0x39, 0, 0}, "DAD SP"},         {{0x2A, 0x00, 0x20}, "LHLD 2000h"},  {{0x32, 0xFF, 0xFF}, "STA FFFFh"},
        {{0x1A, 0, 0}, "LDAX D"},         {{0xE3, 0, 0}, "XTHL"},              {{0x08, 0, 0}, "DB 08h"},
        {{0xCB, 0, 0}, "DB CBh"},         {{0xED, 0, 0}, "DB EDh"},
    };
    for (const auto& c : cases) EXPECT_EQ(Disassemble(c.Bytes[0], c.Bytes[1], c.Bytes[2]), c.Text);
}

TEST(DisasmTest, ListingStepsByInstructionAndWrapsAtTheTop)
{
    std::array<uint8_t, 0x10000> mem{};
    const uint8_t prog[] = {0x3E, 0x05, 0x21, 0x00, 0x10, 0xED, 0x76};
    std::copy(std::begin(prog), std::end(prog), mem.begin() + 0x1000);
    // Captures mem by reference, so the bytes changed below are seen by the second listing.
    const auto read = [&](uint16_t a) { return mem[a]; };
    // The end address is included: HLT at 1006h is the fourth line.
    const auto lines = ListRange(0x1000, 0x1006, read);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(FormatListingLine(lines[0]), "1000  3E 05     MVI A,05h");
    EXPECT_EQ(FormatListingLine(lines[1]), "1002  21 00 10  LXI H,1000h");
    EXPECT_EQ(FormatListingLine(lines[2]), "1005  ED        DB EDh");
    EXPECT_EQ(FormatListingLine(lines[3]), "1006  76        HLT");

    mem[0xFFFF] = 0xC3;                   // JMP whose address bytes are at 0000h and 0001h
    mem[0x0000] = 0x34;
    mem[0x0001] = 0x12;
    // The instruction runs past the end address but still gives one line, and the listing must
    // stop although the next address wraps to 0002h.
    const auto top = ListRange(0xFFFF, 0xFFFF, read);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].Text, "JMP 1234h");
}

}  // namespace

// Scrolling back: a start from which whole instructions run into the address.
TEST(DisasmTest, StartBeforeWalksWholeInstructionsIntoTheAddress)
{
    std::array<uint8_t, 0x10000> mem{};
    const uint8_t code[] = {0x3E, 0x05, 0x21, 0x34, 0x12, 0x00, 0xCA, 0x00, 0x20};   // MVI A; LXI H; NOP; JZ
    std::copy(std::begin(code), std::end(code), mem.begin() + 0x2000);
    mem[0x0000] = 0x3E;             // MVI A at 0000h: 0001h has no start before it
    const auto read = [&](uint16_t a) { return mem[a]; };
    // The nearest byte that decodes to the right length is not enough: 12h at 2004h is a one-byte
    // STAX D ending at 2005h, yet the expected start is the LXI at 2002h. Four lines back from
    // 2006h pass 2005h, 2002h and 2000h to a zero byte at 1FFFh. With no start available the
    // address itself comes back, and 0000h does not wrap to the top.
    const struct { uint16_t Address; int Lines; uint16_t Start; } cases[] = {
        {0x2006, 1, 0x2005}, {0x2006, 2, 0x2002}, {0x2006, 3, 0x2000}, {0x2006, 4, 0x1FFF},   // NOPs before
        {0x2005, 1, 0x2002}, {0x2002, 1, 0x2000}, {0x0001, 3, 0x0001}, {0x0000, 2, 0x0000},
    };
    for (const auto& c : cases) EXPECT_EQ(StartBefore(c.Address, c.Lines, read), c.Start) << std::hex << c.Address << " " << c.Lines;
}
