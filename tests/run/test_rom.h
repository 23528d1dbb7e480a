// A small stand-in for the monitor ROM: a cold start that prints a sign-on
// and halts, and the two routines the built-in test program calls.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace test_rom {

inline constexpr const char* kSignOn = "FIXTURE READY";

inline std::array<uint8_t, 2048> Image()
{
    std::array<uint8_t, 2048> rom{};
    auto put = [&rom](uint16_t addr, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom[addr++] = b;
    };
    put(0x0000, {
        0x31, 0x00, 0x80,       // LXI SP,8000h
        0x01, 0x10, 0x00,       // LXI B,0010h
        0xCD, 0x4C, 0x00,       // CALL 004Ch
        0x76,                   // HLT
    });
    const std::string signOn = kSignOn;
    for (size_t i = 0; i < signOn.size(); ++i) rom[0x10 + i] = uint8_t(signOn[i]);   // 0-terminated
    put(0x004C, {               // print the 0-terminated text at BC
        0x0A,                   // LDAX B
        0xB7,                   // ORA A
        0xC8,                   // RZ
        0x57,                   // MOV D,A
        0xDB, 0x01,             // IN 1          wait for the terminal
        0xE6, 0x04,             // ANI 4
        0xCA, 0x50, 0x00,       // JZ 0050h
        0x7A,                   // MOV A,D
        0xD3, 0x00,             // OUT 0
        0x03,                   // INX B
        0xC3, 0x4C, 0x00,       // JMP 004Ch
    });
    put(0x0061, {               // print A as two hexadecimal digits
        0xF5,                   // PUSH PSW
        0x0F, 0x0F, 0x0F, 0x0F, // RRC x4
        0xCD, 0x70, 0x00,       // CALL 0070h
        0xF1,                   // POP PSW
        0xCD, 0x70, 0x00,       // CALL 0070h
        0xC9,                   // RET
    });
    put(0x0070, {               // print the low digit of A
        0xE6, 0x0F,             // ANI 0Fh
        0xC6, 0x30,             // ADI '0'
        0xFE, 0x3A,             // CPI '9'+1
        0xDA, 0x7B, 0x00,       // JC 007Bh
        0xC6, 0x07,             // ADI 'A'-'9'-1
        0x57,                   // MOV D,A
        0xDB, 0x01,             // IN 1
        0xE6, 0x04,             // ANI 4
        0xCA, 0x7C, 0x00,       // JZ 007Ch
        0x7A,                   // MOV A,D
        0xD3, 0x00,             // OUT 0
        0xC9,                   // RET
    });
    rom[0x07FF] = 0x3C;         // the last byte counts in the sum too
    return rom;
}

// The 8-bit sum of the image as two upper-case hexadecimal digits.
inline std::string Checksum()
{
    unsigned sum = 0;
    for (uint8_t b : Image()) sum += b;
    char s[4];
    std::snprintf(s, sizeof s, "%02X", sum & 0xFF);
    return s;
}

// The screen the built-in test program leaves with this ROM: its banner
// (row 5 is the credit line, whose words are free), then the sign-on after RST 0.
inline constexpr int kCreditRow = 5;
inline std::array<std::string, 24> TestProgramScreen()
{
    const std::string line(30, '_');
    std::array<std::string, 24> rows{};
    rows[2] = line;
    rows[4] = "    ZORVAN EMULATOR V3.02";
    rows[7] = "    ROM CHECKSUM = " + Checksum() + "(HEX)";
    rows[8] = line;
    rows[10] = kSignOn;
    return rows;
}

}  // namespace test_rom
