/*
 * Parses typed hexadecimal numbers and address ranges. A range is split into two pieces of text,
 * each parsed as a number of its own, and one bad piece rejects the whole.
 */
#include "core/hex_parse.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    return t;
}

int Digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<unsigned> ParseHexNumber(std::string_view text, unsigned max)
{
    text = Trim(text);
    const bool prefix = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (prefix) text.remove_prefix(2);
    // After a 0x prefix the h stays and fails as a digit, so 0x10h is rejected; a lone h leaves
    // nothing and is rejected below.
    if (!prefix && !text.empty() && (text.back() == 'h' || text.back() == 'H')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    unsigned v = 0;
    for (char c : text) {
        const int d = Digit(c);
        if (d < 0) return std::nullopt;
        // With max 0xFFFF and digit F the limit is 0xFFF, so FFFF passes and 10000 stops at its
        // fifth digit. Needs max of at least 15, or the subtraction wraps.
        if (v > (max - unsigned(d)) / 16) return std::nullopt;   // past max, without overflow
        v = v * 16 + unsigned(d);
    }
    return v;
}

std::optional<std::pair<std::string_view, std::string_view>> SplitHexRange(std::string_view text)
{
    text = Trim(text);
    size_t cut = text.find_first_of(",-");
    size_t rest = cut + 1;
    if (cut == std::string_view::npos) {
        cut = text.find_first_of(" \t");
        if (cut == std::string_view::npos) return std::nullopt;
        // The blank stays in the second part, where ParseHexNumber trims it along with any further
        // ones.
        rest = cut;
    }
    return std::pair(text.substr(0, cut), text.substr(rest));
}

std::optional<std::pair<uint16_t, uint16_t>> ParseHexRange(std::string_view text)
{
    const auto parts = SplitHexRange(text);
    if (!parts) return std::nullopt;
    const auto first = ParseHexAddress(parts->first);
    const auto last = ParseHexAddress(parts->second);
    if (!first || !last || *first > *last) return std::nullopt;
    return std::pair(*first, *last);
}
