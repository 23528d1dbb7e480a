// The project's own sources assemble to the committed images: the monitor to
// bin/ZORVAN.rom byte for byte, the example to the memory its HEX file fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/listing.h"
#include "machine/program_file.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string Source(const char* name) { return std::string(ZORVAN_SOURCE_DIR) + "/" + name; }

std::string Errors(const TAsmResult& r)
{
    std::string s;
    for (const TAsmError& e : r.Errors) s += AsmErrorText("source", e) + "\n";
    return s;
}

// Memory as the segments leave it, with a mark for every byte written.
struct TImage {
    std::array<int, 0x10000> Byte;
    TImage() { Byte.fill(-1); }
    void Put(const std::vector<TProgramSegment>& segments)
    {
        for (const TProgramSegment& s : segments)
            for (size_t i = 0; i < s.Bytes.size(); ++i) Byte[s.Address + i] = s.Bytes[i];
    }
};

TEST(AgreementTest, TheMonitorAssemblesToTheCommittedRom)
{
    const std::string text = ReadFile(Source("rom/monitor.asm"));
    const std::string rom = ReadFile(Source("bin/ZORVAN.rom"));
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(rom.size(), 2048u);
    const TAsmResult r = Assemble(text);
    ASSERT_TRUE(r.Ok()) << Errors(r);
    TImage image;
    image.Put(r.Segments);
    for (int a = 0; a < 0x10000; ++a) {
        if (a < 2048) {
            // Bytes no line assembled are FFh in the ROM.
            const int want = static_cast<unsigned char>(rom[size_t(a)]);
            ASSERT_EQ(image.Byte[a] < 0 ? 0xFF : image.Byte[a], want) << "at " << std::hex << a;
        } else {
            ASSERT_EQ(image.Byte[a], -1) << "code outside the ROM at " << std::hex << a;
        }
    }
    EXPECT_GT(r.ByteCount(), 1500u);
    EXPECT_EQ(r.Symbols.Address("WARM"), r.Symbols.Address("warm"));
}

TEST(AgreementTest, TheExampleAssemblesToTheMemoryOfItsHexFile)
{
    const TAsmResult r = Assemble(ReadFile(Source("examples/hello.asm")));
    ASSERT_TRUE(r.Ok()) << Errors(r);
    const THexResult hex = ParseIntelHex(ReadFile(Source("examples/hello.hex")));
    ASSERT_TRUE(hex.Ok()) << HexErrorText(hex);
    TImage assembled, loaded;
    assembled.Put(r.Segments);
    loaded.Put(hex.Segments);
    EXPECT_EQ(assembled.Byte, loaded.Byte);
    EXPECT_EQ(r.Symbols.Address("START"), 0x2000);
    ASSERT_NE(r.Symbols.Find("TEXT"), nullptr);
    EXPECT_EQ(r.Symbols.Find("TEXT")->Kind, ESymbolKind::Label);
    EXPECT_EQ(r.Symbols.Find("TERM")->Kind, ESymbolKind::Equ);
}

// The help page names every error a loaded file can give, in the words the windows use.
TEST(AgreementTest, TheHelpPageListsTheErrorMessages)
{
    std::string page = ReadFile(Source("help/Assembler.txt"));
    ASSERT_FALSE(page.empty());
    std::replace(page.begin(), page.end(), '\n', ' ');
    for (int i = 0; i < AsmErrorCount; ++i) {
        const EAsmError code = EAsmError(i);
        if (code == EAsmError::NotInLine || code == EAsmError::TooManyErrors) continue;
        EXPECT_NE(page.find(AsmErrorWords(code).Russian), std::string::npos) << AsmErrorWords(code).Russian;
    }
}

}  // namespace
