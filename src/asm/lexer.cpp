/*
 * Splits one source line into tokens on demand, always holding one token ahead. The constructor
 * reads the first; Next hands out the current one and calls Advance, which skips blanks and picks
 * the reader by the first character. Faults do not stop the lexer: they become Bad tokens with an
 * error code for the parser to report. Token texts are views into the line, so the line's
 * characters must outlive them.
 */
#include "asm/lexer.h"

#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Larger than every base, so the digit check in ReadNumber rejects the character.
    return 99;
}

}  // namespace

std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool TToken::IsWord(std::string_view upper) const
{
    // The argument must already be in upper case, because only the token's letters are converted.
    if (Kind != ETokenKind::Name || Text.size() != upper.size()) return false;
    for (size_t i = 0; i < Text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(Text[i])) != upper[i]) return false;
    return true;
}

bool CLexer::IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@' || c == '.';
}

bool CLexer::IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

void CLexer::Advance()
{
    while (At < Line.size() && IsBlank(Line[At])) ++At;
    TToken t;
    t.Pos = int(At);
    // A semicolon counts as a comment only where a token would start; ReadString consumes those
    // inside quotes. Moving At to the end makes every further call give End again.
    if (At >= Line.size() || Line[At] == ';') {
        t.Pos = int(Line.size());
        At = Line.size();
        Current = std::move(t);
        return;
    }
    const char c = Line[At];
    const size_t start = At;
    if (IsNameStart(c)) {
        while (At < Line.size() && IsNameChar(Line[At])) ++At;
        t.Kind = ETokenKind::Name;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
        ReadNumber(t);
    } else if (c == '\'' || c == '"') {
        ReadString(t);
    } else {
        ++At;
        switch (c) {
        case '$': t.Kind = ETokenKind::Dollar; break;
        case ',': t.Kind = ETokenKind::Comma; break;
        case ':': t.Kind = ETokenKind::Colon; break;
        case '(': t.Kind = ETokenKind::Open; break;
        case ')': t.Kind = ETokenKind::Close; break;
        case '+': case '-': case '*': case '/': case '=': t.Kind = ETokenKind::Operator; break;
        default:
            // A stray character: a whole UTF-8 sequence at once.
            while (At < Line.size() && (static_cast<unsigned char>(Line[At]) & 0xC0) == 0x80) ++At;
            t.Kind = ETokenKind::Bad;
            t.Error = EAsmError::BadExpression;
            break;
        }
    }
    t.Text = Line.substr(start, At - start);
    Current = std::move(t);
}

// Digits and letters; the last letter names the base: H hex, B binary, O or Q
// octal, D or none decimal.
void CLexer::ReadNumber(TToken& t)
{
    const size_t start = At;
    while (At < Line.size() && std::isalnum(static_cast<unsigned char>(Line[At]))) ++At;
    std::string_view s = Line.substr(start, At - start);
    int base = 10;
    const char last = char(std::toupper(static_cast<unsigned char>(s.back())));
    // Only the last letter is the base, even where it could be a hex digit: 10B is binary 2, 1BH
    // is 27, and 12AB fails because 2 is no binary digit.
    if (!std::isdigit(static_cast<unsigned char>(last))) {
        if (last == 'H') base = 16;
        else if (last == 'B') base = 2;
        else if (last == 'O' || last == 'Q') base = 8;
        else if (last != 'D') base = 0;     // no such base: a bad number
        s.remove_suffix(1);
    }
    t.Kind = ETokenKind::Number;
    int64_t v = 0;
    bool big = false;
    for (char d : s) {
        const int x = DigitValue(d);
        if (x >= base || base == 0) {
            t.Kind = ETokenKind::Bad;
            t.Error = EAsmError::BadNumber;
            return;
        }
        v = v * base + x;
        // Holding v at the limit keeps the next multiplication within 64 bits. The loop goes on so
        // that a bad digit later in the word is reported as BadNumber, ahead of OutOfRange.
        if (v > kValueMax) {
            big = true;
            v = kValueMax;
        }
    }
    if (s.empty() || base == 0) {
        t.Kind = ETokenKind::Bad;
        t.Error = EAsmError::BadNumber;
        return;
    }
    if (big) {
        t.Kind = ETokenKind::Bad;
        t.Error = EAsmError::OutOfRange;
        return;
    }
    t.Number = v;
}

void CLexer::ReadString(TToken& t)
{
    const char q = Line[At++];
    t.Kind = ETokenKind::String;
    while (true) {
        // At is at the line's end here, so the unclosed string takes the rest of the line and End
        // follows.
        if (At >= Line.size()) {
            t.Kind = ETokenKind::Bad;
            t.Error = EAsmError::Quote;
            return;
        }
        const char c = Line[At++];
        if (c == q) {
            // Two quotes in a row stand for one: 'it''s' gives it's. Only the opening kind of
            // quote counts, so "it's" needs no doubling.
            if (At < Line.size() && Line[At] == q) {
                t.Chars += q;
                ++At;
                continue;
            }
            return;
        }
        t.Chars += c;
    }
}
