// The names of an assembled program: where the debugger finds a label for an
// address, an address for a label, and how the trace and the listing read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "asm/assembler.h"
#include "asm/disasm.h"
#include "machine/machine.h"
#include "machine/program_symbols.h"
#include "loop_source.h"

namespace {

class ProgramSymbolsTest : public ::testing::Test {
protected:
    TAsmResult Program = Assemble(kLoopSource);
    CProgramSymbols Names;
    void SetUp() override
    {
        ASSERT_TRUE(Program.Ok());
        Names.Add(Program);
    }
};

TEST_F(ProgramSymbolsTest, AnAddressIsNamedInsideTheProgramOnlyAndALabelOrHexGivesAnAddress)
{
    const struct {
        uint16_t Address;
        const char* Name;
    } places[] = {
        {0x2000, "START"}, {0x2005, "LOOP"}, {0x2007, "LOOP+2"}, {0x200D, "PUTS"}, {0x2012, "PUTS+5"},
        {0x2013, "BUF"},   {0x2016, "BUF+3"},                    // reserved space is the program's too
        {0x2017, ""},      {0x1FFF, ""},     {0x3000, ""},       // past its end, before it; an EQU is no place
        {0x3001, ""},
    };
    for (const auto& p : places) EXPECT_EQ(Names.Describe(p.Address), p.Name) << std::hex << p.Address;
    EXPECT_GE(Names.NameWidth(), int(std::string("PUTS+5").size()));

    const struct {
        const char* Text;
        int Address;    // -1: refused
    } fields[] = {
        {"LOOP", 0x2005}, {" loop ", 0x2005}, {"Puts", 0x200D}, {"STACK", 0x3000},   // any case, an EQU too
        {"2005", 0x2005}, {"0x1234", 0x1234}, {"0FFFFh", 0xFFFF},                    // hex as in every field
        {"NOWHERE", -1},  {"10000", -1},      {"", -1},          {"LOOP+2", -1},
    };
    for (const auto& f : fields) {
        const auto a = Names.Address(f.Text);
        if (f.Address < 0) EXPECT_FALSE(a) << f.Text;
        else EXPECT_EQ(a, std::optional<uint16_t>(uint16_t(f.Address))) << f.Text;
    }

    const uint32_t before = Names.Version();
    Names.Clear();
    EXPECT_NE(Names.Version(), before);
    EXPECT_TRUE(Names.Empty());
    EXPECT_EQ(Names.Describe(0x2005), "");
    EXPECT_FALSE(Names.Address("LOOP"));
    EXPECT_EQ(Names.Address("2005"), std::optional<uint16_t>(0x2005));
    EXPECT_EQ(Names.NameWidth(), 0);
}

TEST_F(ProgramSymbolsTest, JumpsAndCallsAreListedByNameAndTheSourceFormReadsBack)
{
    const auto peek = [this](uint16_t a) {
        const TAsmLine* l = Program.LineAt(a);
        return l ? l->Bytes[a - l->Address] : uint8_t(0);
    };
    EXPECT_EQ(DisassembleAt(0x2005, peek, Names.Style()).Text, "CALL PUTS");
    EXPECT_EQ(DisassembleAt(0x2009, peek, Names.Style()).Text, "JNZ LOOP");
    EXPECT_EQ(DisassembleAt(0x200F, peek, Names.Style()).Text, "STA BUF");
    EXPECT_EQ(DisassembleAt(0x2000, peek, Names.Style()).Text, "LXI SP,3000h");   // a value by a label only
    // A target inside a label's code; outside the program a number stays a number.
    EXPECT_EQ(Disassemble(0xC3, 0x07, 0x20, Names.Style()), "JMP LOOP+2");
    EXPECT_EQ(Disassemble(0xC3, 0x00, 0x21, Names.Style()), "JMP 2100h");
    EXPECT_EQ(Disassemble(0xC3, 0xFF, 0x20, Names.Style(EDisasmForm::Source)), "JMP 20FFh");
    EXPECT_EQ(Disassemble(0xC3, 0x00, 0xF8, Names.Style(EDisasmForm::Source)), "JMP 0F800h");
    // Each source form assembles again to its bytes at its address.
    for (uint16_t a : {0x2005, 0x2009, 0x200F}) {
        const TListingLine l = DisassembleAt(a, peek, Names.Style(EDisasmForm::Source));
        const TLineAssembly again = AssembleLine(l.Text, a, Names.Symbols());
        ASSERT_FALSE(again.Error) << l.Text;
        EXPECT_EQ(again.Bytes, std::vector<uint8_t>(l.Bytes, l.Bytes + l.Length)) << l.Text;
    }
    const TLineAssembly inside = AssembleLine(Disassemble(0xC3, 0x07, 0x20, Names.Style(EDisasmForm::Source)), 0x2100,
                                              Names.Symbols());
    EXPECT_EQ(inside.Bytes, (std::vector<uint8_t>{0xC3, 0x07, 0x20}));
}

TEST_F(ProgramSymbolsTest, TheTraceNamesEachMemoryAddressAndTheInstructionsTarget)
{
    auto owner = std::make_unique<CMachine>();
    CMachine& m = *owner;
    for (const TProgramSegment& s : Program.Segments)
        std::copy(s.Bytes.begin(), s.Bytes.end(), m.Memory.Ram.begin() + s.Address);
    m.CPU.PC = 0x2000;
    m.Debug.SetTracing(true);
    m.Debug.SetBreakpoint(0x200C, true);          // the HLT, after the loop's three rounds
    m.RunBatch(10000);
    ASSERT_EQ(m.CPU.PC, 0x200C);
    bool jnz = false, call = false, stack = false, store = false;
    for (size_t i = 0; i < m.Debug.TraceSize(); ++i) {
        const TTraceRecord& r = m.Debug.TraceAt(i);
        const std::string plain = FormatTraceRecord(r), named = FormatTraceRecord(r, &m.Symbols);
        EXPECT_EQ(plain, named) << "no names known yet";
        const std::string line = FormatTraceRecord(r, &Names);
        const std::string head = FormatTraceHead(r, &Names);
        if (r.Kind == TCycleKind::Fetch && r.Address == 0x2009) {
            jnz = true;
            EXPECT_NE(head.find("  2009  LOOP+4 "), std::string::npos) << line;
            EXPECT_NE(line.find("(JNZ LOOP)"), std::string::npos) << line;
        }
        if (r.Kind == TCycleKind::Fetch && r.Address == 0x2005) {
            call = true;
            EXPECT_NE(line.find("  2005  LOOP "), std::string::npos) << line;
            EXPECT_NE(line.find("(CALL PUTS)"), std::string::npos) << line;
        }
        if (r.Address == 0x2FFF) {                  // the stack: no place of the program
            stack = true;
            EXPECT_EQ(head.find("BUF"), std::string::npos) << line;
        }
        if (r.Dir == bus::Write && r.Address == 0x2013) {
            store = true;
            EXPECT_NE(head.find("  2013  BUF "), std::string::npos) << line;
        }
        // The named head keeps its columns: the data byte stands as far right on every line.
        EXPECT_EQ(head.size(), FormatTraceHead(r).size() + size_t(Names.NameWidth()) + 1) << line;
    }
    EXPECT_TRUE(jnz && call && stack && store);
}

TEST(ProgramSymbolsMachineTest, TheRestartForgetsTheNames)
{
    auto m = std::make_unique<CMachine>();
    m->Symbols.Add(Assemble(kLoopSource));
    ASSERT_EQ(m->Symbols.Address("LOOP"), std::optional<uint16_t>(0x2005));
    m->RestartUnits();
    EXPECT_TRUE(m->Symbols.Empty());
    EXPECT_FALSE(m->Symbols.Address("LOOP"));
}

}  // namespace
