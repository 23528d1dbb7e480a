// The assembler: the opcode table read both ways, the source grammar, the
// errors with their lines and columns, the listing and the line assembler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/disasm.h"
#include "asm/listing.h"
#include "asm/opcodes.h"

namespace {

std::string Errors(const TAsmResult& r)
{
    std::string s;
    for (const TAsmError& e : r.Errors) s += AsmErrorText("t", e) + "\n";
    return s;
}

// The bytes of a program that must assemble, from its first segment.
std::vector<uint8_t> Bytes(const std::string& source)
{
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    const TAsmResult r = Assemble(source);
    EXPECT_TRUE(r.Ok()) << source << "\n" << Errors(r);
    std::vector<uint8_t> all;
    // All segments are joined in order, so gaps left by ORG or DS do not show in the result.
    for (const TProgramSegment& s : r.Segments) all.insert(all.end(), s.Bytes.begin(), s.Bytes.end());
    return all;
}

// Each opcode is disassembled and the text assembled again, which must give the same bytes back,
// once with the address as a number and once with it as a name.
TEST(AssemblerTest, EveryOpcodeSurvivesTheSourceFormDisassembly)
{
    // Operands whose bytes differ in every field; C3A5h starts with a letter.
    const uint8_t b1 = 0xA5, b2 = 0xC3;
    CSymbolTable labels;
    labels.Define({"TARGET", 0xC3A5, ESymbolKind::Label, 1});
    for (int op = 0; op < 256; ++op) {
        const int length = InstructionLength(uint8_t(op));
        const std::vector<uint8_t> want = {uint8_t(op), b1, b2};
        for (const CSymbolTable* symbols : std::vector<const CSymbolTable*>{nullptr, &labels}) {
            const std::string text = Disassemble(uint8_t(op), b1, b2, {EDisasmForm::Source, symbols});
            const std::string source = (symbols ? "TARGET EQU 0C3A5h\n" : "") + std::string("  ") + text + "\n";
            const TAsmResult r = Assemble(source);
            ASSERT_TRUE(r.Ok()) << text << "\n" << Errors(r);
            ASSERT_EQ(r.Segments.size(), 1u) << text;
            EXPECT_EQ(r.Segments[0].Bytes, std::vector<uint8_t>(want.begin(), want.begin() + length)) << text;
        }
    }
    // The operand is stored low byte first, so A5h, C3h is C3A5h. Source form puts a 0 before a
    // number that starts with a letter, or it would read as a name. CBh is a second code for JMP
    // on the 8080; the mnemonic would assemble back to C3h, so the byte is written as DB.
    EXPECT_EQ(Disassemble(0xC3, 0xA5, 0xC3, {EDisasmForm::Source, &labels}), "JMP TARGET");
    EXPECT_EQ(Disassemble(0xC3, 0xA5, 0xC3, {EDisasmForm::Display, nullptr}), "JMP C3A5h");
    EXPECT_EQ(Disassemble(0x3E, 0xFF, 0, {EDisasmForm::Source, nullptr}), "MVI A,0FFh");
    EXPECT_EQ(Disassemble(0xCB, 0, 0, {EDisasmForm::Source, nullptr}), "DB 0CBh");
}

TEST(AssemblerTest, JumpTargetsTakeAnyNameOtherAddressesOnlyLabels)
{
    CSymbolTable s;
    s.Define({"PUTS", 0x004C, ESymbolKind::Equ, 1});
    s.Define({"BUF", 0x2100, ESymbolKind::Equ, 2});
    s.Define({"LOOP", 0x2000, ESymbolKind::Label, 3});
    const TDisasmStyle style{EDisasmForm::Display, &s};
    EXPECT_EQ(Disassemble(0xCD, 0x4C, 0x00, style), "CALL PUTS");
    EXPECT_EQ(Disassemble(0xC2, 0x00, 0x20, style), "JNZ LOOP");
    EXPECT_EQ(Disassemble(0x21, 0x00, 0x20, style), "LXI H,LOOP");
    EXPECT_EQ(Disassemble(0x21, 0x00, 0x21, style), "LXI H,2100h");
    // 2002h is described from the label below it. 1FFFh has only the Equ PUTS below it, and that
    // gives an empty text.
    EXPECT_EQ(s.Describe(0x2002), "LOOP+2");
    EXPECT_EQ(s.Describe(0x1FFF), "");
    EXPECT_EQ(s.At(0x2000)->Name, "LOOP");
    EXPECT_EQ(s.Address("loop"), 0x2000);
}

TEST(AssemblerTest, NumbersExpressionsAndData)
{
    // Comparisons give FFFFh for true and bind tighter than AND and OR: 2 GT 1 AND 1 is FFFFh AND
    // 1, which is 1. $ is the address where the statement starts, not that of the item: in DW
    // HERE, $+2 at 100h the second word is 102h. A byte operand takes -128 to 255, so -128 gives
    // 80h.
    const struct {
        const char* Source;
        std::vector<uint8_t> Want;
    } cases[] = {
        {" DB 0FFh, 1000H SHR 8, 1010b, 17o, 17q, 99, 99d, 'A', \"a\"", {0xFF, 0x10, 0x0A, 0x0F, 0x0F, 99, 99, 0x41, 0x61}},
        {" DB 2+3*4, (2+3)*4, 7/2, 7 MOD 3, -1, 1 SHL 3", {14, 20, 3, 1, 0xFF, 8}},
        {" DB 12 AND 10, 12 OR 3, 12 XOR 10, NOT 0 AND 0Fh", {8, 15, 6, 0x0F}},
        {" DB HIGH 1234h, LOW 1234h, msb(1234h), lsb(1234h), HIGH(1234h)+1", {0x12, 0x34, 0x12, 0x34, 0x13}},
        {" DW 1 EQ 1, 1 NE 1\n DB 2 GT 1 AND 1, 3 LE 2 OR 2", {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x02}},
        {" DB 'It''s', \"say \"\"hi\"\"\", 0", {'I', 't', '\'', 's', 's', 'a', 'y', ' ', '"', 'h', 'i', '"', 0}},
        {" DB 'A'+1, ';', 'x' ; a comment", {0x42, ';', 'x'}},
        {" DW 1234h, 'AB', -1, $", {0x34, 0x12, 0x42, 0x41, 0xFF, 0xFF, 0x00, 0x00}},
        {" ORG 100h\nHERE: DW HERE, $+2", {0x00, 0x01, 0x02, 0x01}},
        {" ORG 10h\n DS 4\nX: DB X", {0x14}},
        {" mvi a,5\n Mov M,a\n lxi sp,0\n push psw", {0x3E, 5, 0x77, 0x31, 0, 0, 0xF5}},
        {" RST 2*3\n IN 1\n OUT 0FEh", {0xF7, 0xDB, 0x01, 0xD3, 0xFE}},
        {" MVI A,-128\n MVI B,255\n LXI H,-1", {0x3E, 0x80, 0x06, 0xFF, 0x21, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.Source), c.Want) << c.Source;
}

TEST(AssemblerTest, LabelsNamesAndConditions)
{
    // JMP takes 2000h to 2002h, so LATER is 2003h and L2, after the NOP, 2004h. SET may change a
    // name, and each DB uses the value of its moment: 2, then 9. In the nested IF case the inner
    // ENDIF must not close the outer IF, or its ELSE would be misplaced. Nonsense in a skipped
    // branch or after END gives no error.
    const struct {
        const char* Source;
        std::vector<uint8_t> Want;
    } cases[] = {
        // A label used before it is defined; with or without a colon.
        {" ORG 2000h\n JMP LATER\nLATER NOP\nL2: JZ L2", {0xC3, 0x03, 0x20, 0x00, 0xCA, 0x04, 0x20}},
        {"N EQU 3\nM2 = N*2\nV SET 1\nV SET V+1\n DB N, M2, V\nv set 9\n DB v", {3, 6, 2, 9}},
        {"F EQU LATER-START\nSTART: DB F\nLATER:", {1}},
        {" loop: nop\n jmp LOOP", {0x00, 0xC3, 0x00, 0x00}},
        {"X EQU 1\n IF X\n DB 1\n ELSE\n DB 2\n ENDIF\n IF X-1\n DB 3\n IF 1\n DB 4\n ENDIF\n ELSE\n DB 5\n ENDIF", {1, 5}},
        {" IF 0\n UNKNOWN STUFF %%\n ELSE\n DB 7\n ENDIF", {7}},
        {" DB 1\n END\n DB 2\n THIS IS NOT ASSEMBLED", {1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.Source), c.Want) << c.Source;

    const TAsmResult r = Assemble(" ORG 2000h\nSTART: NOP\n END START\n");
    EXPECT_EQ(r.Start, 0x2000);
}

TEST(AssemblerTest, EveryErrorHasItsReasonLineAndColumn)
{
    // Lines and columns count from 1, and a missing operand is reported one past the end of the
    // line, so MOV A after one space gives 7. Columns count characters, not bytes: in the last
    // case the two-byte ж before it still leaves Ж at 10. An unclosed IF is reported at the IF,
    // and an overlap at the line that writes, not at its ORG.
    const struct {
        const char* Source;
        EAsmError Code;
        int Line, Column;
    } cases[] = {
        {" NOP\n FOO A", EAsmError::UnknownMnemonic, 2, 2},
        {" MOV A", EAsmError::BadOperand, 1, 7},
        {" MOV M,M", EAsmError::BadOperand, 1, 6},
        {" LXI PSW,0", EAsmError::BadOperand, 1, 6},
        {" MVI A,5,6", EAsmError::BadOperand, 1, 9},
        {" MVI A,B", EAsmError::BadOperand, 1, 8},
        {" JMP NOWHERE", EAsmError::UndefinedSymbol, 1, 6},
        {"X: NOP\nX: NOP", EAsmError::DefinedTwice, 2, 1},
        {"Y EQU 1\nY EQU 2", EAsmError::DefinedTwice, 2, 1},
        {"MOV: NOP", EAsmError::ReservedName, 1, 1},
        {" MVI A,256", EAsmError::OutOfRange, 1, 8},
        {" MVI A,-129", EAsmError::OutOfRange, 1, 8},
        {" DB 1, 256", EAsmError::OutOfRange, 1, 8},
        {" LXI H,10000h", EAsmError::OutOfRange, 1, 8},
        {" RST 8", EAsmError::OutOfRange, 1, 6},
        {" ORG 0FFFFh\n LXI H,0", EAsmError::PastEnd, 2, 2},
        {" ORG 0FFFEh\n DS 3", EAsmError::PastEnd, 2, 5},
        {" ORG 10h\n DB 1,2\n ORG 11h\n DB 3", EAsmError::Overlap, 4, 2},
        {" DB 12G", EAsmError::BadNumber, 1, 5},
        {" DB 102b", EAsmError::BadNumber, 1, 5},
        {" DB (1+2", EAsmError::Parenthesis, 1, 5},
        {" DB 1+2)", EAsmError::Parenthesis, 1, 8},
        {" DB 'abc", EAsmError::Quote, 1, 5},
        {" DB 1/0", EAsmError::DivideByZero, 1, 6},
        {" DB 1 +", EAsmError::BadExpression, 1, 8},
        {" ORG LATER\nLATER: NOP", EAsmError::ForwardReference, 1, 6},
        {" NOP\n IF 1\n NOP", EAsmError::MissingEndif, 2, 2},
        {" ENDIF", EAsmError::MisplacedConditional, 1, 2},
        {" EQU 5", EAsmError::NameMissing, 1, 2},
        {"BIG EQU 0FFFFFFFFh\n DB BIG", EAsmError::OutOfRange, 2, 5},
        {"; Привет\n DB \"ж\", Ж", EAsmError::BadExpression, 2, 10},
    };
    for (const auto& c : cases) {
        const TAsmResult r = Assemble(c.Source);
        // Exactly one: a mistake must not bring further errors after it. ASSERT also stops the
        // test before Errors[0] is read from an empty list.
        ASSERT_EQ(r.Errors.size(), 1u) << c.Source << "\n" << Errors(r);
        EXPECT_EQ(int(r.Errors[0].Code), int(c.Code)) << c.Source << "\n" << Errors(r);
        EXPECT_EQ(r.Errors[0].Line, c.Line) << c.Source;
        EXPECT_EQ(r.Errors[0].Column, c.Column) << c.Source;
        EXPECT_TRUE(r.Lines.at(size_t(c.Line - 1)).Bytes.empty() || c.Code == EAsmError::MissingEndif) << c.Source;
    }
    for (int i = 0; i < AsmErrorCount; ++i) {
        const TAsmErrorWords& w = AsmErrorWords(EAsmError(i));
        EXPECT_EQ(int(w.Code), i);
        EXPECT_STRNE(w.English, "");
        EXPECT_STRNE(w.Russian, "");
    }
}

TEST(AssemblerTest, ErrorsGoOnToTheLimitAndALineInErrorWritesNothing)
{
    std::string source = " DB 1\n";
    for (int i = 0; i < 150; ++i) source += " BAD\n";
    const TAsmResult r = Assemble(source);
    ASSERT_EQ(r.Errors.size(), size_t(kAsmErrorLimit) + 1);
    EXPECT_EQ(r.Errors[0].Line, 2);
    EXPECT_EQ(r.Errors[99].Line, 101);
    EXPECT_EQ(r.Errors.back().Code, EAsmError::TooManyErrors);

    // The lines in error keep their room: the label after them stays where it belongs.
    const TAsmResult two = Assemble(" MVI A,UNDEF\n DB 1,300,2\nHERE: NOP\n");
    ASSERT_EQ(two.Errors.size(), 2u) << Errors(two);
    // The failed MVI still counts 2 bytes and the failed DB 3, so HERE is 5.
    EXPECT_EQ(two.Symbols.Address("HERE"), 5);
    EXPECT_TRUE(two.Lines[0].Bytes.empty());
    EXPECT_EQ(two.Lines[2].Bytes, std::vector<uint8_t>{0x00});
}

TEST(AssemblerTest, TheListingShowsAddressesBytesLinesAndSymbols)
{
    const TAsmResult r = Assemble("CR EQU 0Dh\n ORG 2000h\nSTART: MVI A,CR ; go\n DB 'HELLO'\n IF 0\n NOP\n ENDIF\n");
    ASSERT_TRUE(r.Ok()) << Errors(r);
    const std::string listing = FormatAsmListing(r);
    // A row holds four bytes, so the O of HELLO goes to a second row at 2006 without a line
    // number. The skipped IF block shows no address, and an EQU shows its value with an equals
    // sign.
    EXPECT_EQ(listing,
              "000D=                  1  CR EQU 0Dh\n"
              "2000                   2   ORG 2000h\n"
              "2000  3E 0D            3  START: MVI A,CR ; go\n"
              "2002  48 45 4C 4C      4   DB 'HELLO'\n"
              "2006  4F\n"
              "                       5   IF 0\n"
              "                       6   NOP\n"
              "                       7   ENDIF\n");
    EXPECT_EQ(FormatSymbolTable(r.Symbols), "CR               000Dh  EQU\n"
                                            "START            2000h  label\n");
    // Any address inside a line's bytes finds the line: the DB covers 2002h to 2006h, and 2007h
    // belongs to none.
    ASSERT_NE(r.LineAt(0x2006), nullptr);
    EXPECT_EQ(r.LineAt(0x2006)->Line, 4);
    EXPECT_EQ(r.LineAt(0x2007), nullptr);
}

TEST(AssemblerTest, OneLineAtAnAddressWithTheSymbolsKnown)
{
    CSymbolTable s;
    s.Define({"LOOP", 0x2000, ESymbolKind::Label, 1});
    const TLineAssembly jump = AssembleLine("JNZ LOOP", 0x2010, s);
    EXPECT_FALSE(jump.Error);
    EXPECT_EQ(jump.Bytes, (std::vector<uint8_t>{0xC2, 0x00, 0x20}));
    // LOOP is already in the table at 2000h, yet using it as this line's label does not count as
    // defined twice. $ is the address passed in, 3000h.
    EXPECT_EQ(AssembleLine("LOOP: JMP $", 0x3000, s).Bytes, (std::vector<uint8_t>{0xC3, 0x00, 0x30}));
    const TLineAssembly bad = AssembleLine("MVI A,NOPE", 0x2010, s);
    ASSERT_TRUE(bad.Error);
    EXPECT_EQ(bad.Error->Code, EAsmError::UndefinedSymbol);
    EXPECT_EQ(bad.Error->Column, 7);
    EXPECT_TRUE(bad.Bytes.empty());
    EXPECT_EQ(AssembleLine("ORG 0", 0x2010, s).Error->Code, EAsmError::NotInLine);
    EXPECT_EQ(AssembleLine(" IF 1", 0x2010, s).Error->Code, EAsmError::NotInLine);
    // Three bytes from FFFFh would run past 64K; they do not wrap round to 0.
    EXPECT_EQ(AssembleLine("LXI H,0", 0xFFFF, s).Error->Code, EAsmError::PastEnd);
}

TEST(AssemblerTest, ReadsWhatThePinnedAssemblerReadsDifferentlyTheIntelWay)
{
    EXPECT_EQ(Bytes(" DB 12/2*3"), std::vector<uint8_t>{18});       // left to right, not 12/(2*3)
    EXPECT_EQ(Bytes(" DW 'AB'"), (std::vector<uint8_t>{0x42, 0x41}));
    // at(0) throws when there is no error, so a source that wrongly assembles fails the test.
    EXPECT_EQ(Assemble(" DB 256").Errors.at(0).Code, EAsmError::OutOfRange);
    EXPECT_EQ(Assemble(" DB 2^3").Errors.at(0).Code, EAsmError::BadExpression);
    EXPECT_EQ(Assemble(" IF 1\n DB 1").Errors.at(0).Code, EAsmError::MissingEndif);
}

}  // namespace
