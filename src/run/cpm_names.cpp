/*
 * Turns CP/M names, host names and command words into one another, and fills the command area of
 * page zero. A name is held as eight characters and three more, padded with spaces, and the
 * functions here rely on that layout. FillCommandTail raises the letters and splits the words
 * before FillFcb sees them, since FillFcb neither raises nor checks a character. Bad input comes
 * back as a reason in text or as nullopt, not as an exception.
 */
#include "run/cpm_names.h"

#include <cstring>
#include <vector>

namespace {

// Characters CP/M never has in a file name: its command line delimiters,
// wildcards and the host's path separators.
bool Allowed(char c)
{
    // The range test comes first because strchr also finds the string's closing zero, so a zero
    // byte would otherwise count as a match.
    return c > 0x20 && c < 0x7F && !std::strchr("<>.,;:=?*[]|/\\", c);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

// A part of a name (8 or 3 characters): characters, then only spaces.
std::string PartFault(const char* part, size_t size)
{
    bool ended = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = part[i];
        if (c == ' ') { ended = true; continue; }
        if (ended) return "a space inside the name";
        // '?' has to pass before Allowed is asked, as Allowed refuses it.
        if (c == '?') continue;
        if (uint8_t(c) < 0x20 || c == 0x7F) return "a control character in the name";
        if (c == '/' || c == '\\') return "a path separator in the name";
        if (c == '.') return "a dot in the name";
        if (!Allowed(c)) return std::string("the character '") + c + "' in the name";
    }
    return {};
}

}  // namespace

TFcbName ReadFcbName(const uint8_t* bytes)
{
    TFcbName r;
    for (size_t i = 0; i < 11; ++i) {
        // Bit 7 goes first: E1h becomes 61h, which Upper can then raise to 'A' (41h).
        r.Name[i] = Upper(char(bytes[i] & 0x7F));
        r.Wild |= r.Name[i] == '?';
    }
    r.Refused = PartFault(r.Name.data(), 8);
    if (r.Refused.empty()) r.Refused = PartFault(r.Name.data() + 8, 3);
    // PartFault has already refused a space followed by a character, so a leading space here means
    // all eight are blank.
    if (r.Refused.empty() && r.Name[0] == ' ') r.Refused = "an empty name";
    return r;
}

std::optional<TCpmName> CpmNameOfHost(std::string_view host)
{
    // The split is at the first dot: "A.B.C" leaves "B.C", short enough for an extension but
    // refused for its dot.
    const size_t dot = host.find('.');
    const std::string_view base = host.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    // "NAME." would otherwise give the same 11 bytes as "NAME".
    if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
    TCpmName name;
    name.fill(' ');
    for (size_t i = 0; i < base.size(); ++i) {
        if (!Allowed(base[i])) return std::nullopt;
        name[i] = Upper(base[i]);
    }
    for (size_t i = 0; i < ext.size(); ++i) {
        if (!Allowed(ext[i])) return std::nullopt;
        name[8 + i] = Upper(ext[i]);
    }
    return name;
}

std::string CpmNameText(const TCpmName& name)
{
    std::string s;
    for (size_t i = 0; i < 8 && name[i] != ' '; ++i) s += name[i];
    if (name[8] != ' ') s += '.';
    for (size_t i = 8; i < 11 && name[i] != ' '; ++i) s += name[i];
    return s;
}

bool CpmNameMatches(const TCpmName& pattern, const TCpmName& name)
{
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

void FillFcb(std::string_view word, uint8_t* fcb)
{
    std::memset(fcb, 0, 16);
    std::memset(fcb + 1, ' ', 11);
    if (word.size() >= 2 && word[1] == ':' && word[0] >= 'A' && word[0] <= 'P') {
        fcb[0] = uint8_t(word[0] - 'A' + 1);
        word.remove_prefix(2);
    }
    auto part = [&](uint8_t* out, size_t size) {
        size_t n = 0;
        while (!word.empty() && word[0] != '.') {
            const char c = word[0];
            word.remove_prefix(1);
            // '*' fills the part, so "A*B" gives A and seven '?', and the B finds no room. Surplus
            // characters are consumed too, to reach the dot.
            if (c == '*') {
                for (; n < size; ++n) out[n] = '?';
            } else if (n < size) {
                out[n++] = uint8_t(c);
            }
        }
    };
    part(fcb + 1, 8);
    if (!word.empty()) {      // the dot
        word.remove_prefix(1);
        part(fcb + 9, 3);
    }
}

std::string FillCommandTail(std::string_view tail, uint8_t* page)
{
    // With the leading space, 126 characters make 127 bytes, exactly 0081h to 00FFh. Both refusals
    // come before the page is touched.
    if (tail.size() > 126) return "the command tail is longer than 126 characters";
    std::string text = tail.empty() ? std::string() : " ";
    for (char c : tail) {
        if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) return "the command tail holds a character that is not printable ASCII";
        text += Upper(c);
    }
    page[0x80] = uint8_t(text.size());
    std::memset(page + 0x81, 0, 0x7F);
    std::memcpy(page + 0x81, text.data(), text.size());
    std::vector<std::string_view> words;
    const std::string_view all(text);
    for (size_t i = 0; i < all.size();) {
        while (i < all.size() && all[i] == ' ') ++i;
        const size_t start = i;
        while (i < all.size() && all[i] != ' ') ++i;
        if (i > start) words.push_back(all.substr(start, i - start));
    }
    std::memset(page + 0x5C, 0, 0x80 - 0x5C);
    FillFcb(words.size() > 0 ? words[0] : std::string_view(), page + 0x5C);
    FillFcb(words.size() > 1 ? words[1] : std::string_view(), page + 0x6C);
    return {};
}
