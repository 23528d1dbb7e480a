/*
 * Converts text one character at a time through a Unicode code point, with the same table serving
 * both directions. Bytes below 80h and from C0h up are computed, and those in between are looked
 * up in kHigh. On the way back, lead and continuation bytes are checked, and '?' marks what cannot
 * be converted.
 */
#include "core/text.h"

#include <cstdint>

namespace {

// Code points of 80h..BFh; C0h..FFh are U+0410..U+044F.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char32_t CodePoint(uint8_t b)
{
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHigh[b - 0x80];
}

// Three bytes are enough, since CodePoint gives nothing above FFFFh. U+0410 becomes D0h 90h.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int Cp1251Of(char32_t c)
{
    if (c < 0x80) return int(c);
    if (c >= 0x0410 && c <= 0x044F) return int(0xC0 + (c - 0x0410));
    // FFFDh fills the slot of 98h, which has no character, so it must not match in reverse.
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == c && c != 0xFFFD) return 0x80 + i;
    return -1;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) AppendUtf8(out, CodePoint(uint8_t(ch)));
    return out;
}

std::string Utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        char32_t c;
        int len;
        if (b < 0x80) { c = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        // A sequence cut short by the end of the text gives one '?' and ends the conversion.
        if (i + len > text.size()) { out += '?'; break; }
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            const uint8_t cb = uint8_t(text[i + k]);
            if ((cb & 0xC0) != 0x80) { bad = true; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        // Skips just the lead byte, so the byte that broke the sequence is decoded afresh: C3h 41h
        // gives "?A".
        if (bad) { out += '?'; ++i; continue; }
        i += len;
        const int code = Cp1251Of(c);
        out += code < 0 ? '?' : char(code);
    }
    return out;
}
