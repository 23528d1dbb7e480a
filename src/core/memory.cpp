#include "core/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::array<uint8_t, CMemory::TestProgramSize> BuildTestProgram()
{
    std::array<uint8_t, CMemory::TestProgramSize> p{};
    static constexpr uint8_t kCode[] = {
        0x01, 0x20, 0x10,   // LXI B,1020h
        0xCD, 0x4C, 0x00,   // CALL 004Ch   print the text at BC
        0x01, 0x00, 0x08,   // LXI B,0800h  byte count
        0x61,               // MOV H,C
        0x69,               // MOV L,C      HL = 0
        0x79,               // MOV A,C      A = 0
        0x86,               // ADD M
        0x23,               // INX H
        0x5F,               // MOV E,A
        0x0B,               // DCX B
        0x78,               // MOV A,B
        0xB1,               // ORA C
        0x7B,               // MOV A,E
        0xC2, 0x0C, 0x10,   // JNZ 100Ch
        0xCD, 0x61, 0x00,   // CALL 0061h   print A in hexadecimal
        0x01, 0x93, 0x10,   // LXI B,1093h
        0xCD, 0x4C, 0x00,   // CALL 004Ch
        0xC7,               // RST 0
    };
    static_assert(sizeof kCode == 0x20);
    const std::string underline(30, '_');
    const std::string banner = "\n\n" + underline + "\n\n    ZORVAN EMULATOR V3.02\n"
                               "    BUILT BY THE ZORVAN TEAM\n\n    ROM CHECKSUM = ";
    const std::string trailer = "(HEX)\n" + underline + "\n\n";
    std::memcpy(p.data(), kCode, sizeof kCode);
    std::memcpy(p.data() + 0x20, banner.data(), banner.size());            // 0-terminated by the zero fill
    std::memcpy(p.data() + 0x93, trailer.data(), trailer.size());
    return p;
}

}  // namespace

const std::array<uint8_t, CMemory::TestProgramSize>& CMemory::TestProgram()
{
    static const auto program = BuildTestProgram();
    return program;
}

CMemory::CMemory(BusRecord& bus) : Bus(bus)
{
    InstallTestProgram();
}

void CMemory::InstallTestProgram()
{
    const auto& p = TestProgram();
    std::copy(p.begin(), p.end(), Ram.begin() + TestProgramAddress);
}

void CMemory::Clear()
{
    Ram.fill(0);
    InstallTestProgram();
    Cleared();
}

void CMemory::LoadDumpBytes(std::span<const uint8_t> image)
{
    std::copy_n(image.begin(), std::min(image.size(), Ram.size()), Ram.begin());
    InstallTestProgram();
}
