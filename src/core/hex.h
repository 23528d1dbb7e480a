/*
 * Formats the low digits of a value, dropping higher ones: HexDigits(0x1234, 2) gives 34h.
 */
#pragma once
#include <cstdint>
#include <string>

// "0Ah", "1000h": upper-case digits followed by the letter h.
inline std::string HexDigits(unsigned value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // One character beyond the digits, so the last h remains as suffix.
    std::string s(digits + 1, 'h');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        s[i] = kDigits[value & 0xF];
    return s;
}
inline std::string HexByte(uint8_t value) { return HexDigits(value, 2); }
inline std::string HexWord(uint16_t value) { return HexDigits(value, 4); }
