#include "machine/key_text.h"

#include "devices/keyboard.h"

namespace {

// KOI-7 codes of А..Я (U+0410..U+042F); 0 where the keyboard has no letter (Ъ).
constexpr uint8_t kCyrillic[32] = {
    0x61, 0x62, 0x77, 0x67, 0x64, 0x65, 0x76, 0x7A,   // А Б В Г Д Е Ж З
    0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70,   // И Й К Л М Н О П
    0x72, 0x73, 0x74, 0x75, 0x66, 0x68, 0x63, 0x7E,   // Р С Т У Ф Х Ц Ч
    0x7B, 0x7D, 0x00, 0x79, 0x78, 0x7C, 0x60, 0x71,   // Ш Щ Ъ Ы Ь Э Ю Я
};

// One code point from UTF-8; a malformed sequence gives 0xFFFD and moves one byte.
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n == 0) { ++i; return c; }
    if (n < 0 || i + size_t(n) >= s.size()) { ++i; return 0xFFFD; }
    char32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    i += size_t(n) + 1;
    return cp;
}

}  // namespace

TKeyCodes TextToKeyCodes(std::string_view utf8)
{
    TKeyCodes r;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        uint8_t code = 0;
        if (c == '\r') {
            if (i < utf8.size() && utf8[i] == '\n') ++i;
            code = 0x0D;
        } else if (c == '\n') code = 0x0D;
        else if (c == '\t') code = 0x09;
        else if (c >= 'a' && c <= 'z') code = uint8_t(c - 0x20);
        else if (c >= 0x20 && c <= 0x5F) code = uint8_t(c);
        else if (c >= 0x410 && c <= 0x42F) code = kCyrillic[c - 0x410];
        else if (c >= 0x430 && c <= 0x44F) code = kCyrillic[c - 0x430];
        else if (c == 0x401 || c == 0x451) code = 0x65;
        if (code) r.Codes += char(code);
        else ++r.Skipped;
    }
    return r;
}

bool CTypeAhead::Feed(CKeyboard& keyboard)
{
    const int code = Take(keyboard);
    if (code < 0) return false;
    keyboard.PutKey(uint8_t(code));
    return true;
}

int CTypeAhead::Take(const CKeyboard& keyboard)
{
    if (!Pending() || !keyboard.IsModeKR() || !keyboard.BufferEmpty()) return -1;
    const int code = uint8_t(Codes[Next++]);
    if (!Pending()) Cancel();
    return code;
}
