#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/asm_errors.h"

// The words of one source line: names, numbers, strings, operators. A ';'
// outside quotes ends the line.

enum class ETokenKind : uint8_t { End, Name, Number, String, Dollar, Operator, Comma, Colon, Open, Close, Bad };

struct TToken {
    ETokenKind Kind = ETokenKind::End;
    std::string_view Text;      // as written (a string with its quotes)
    int Pos = 0;                // byte offset in the line
    int64_t Number = 0;         // a Number's value
    std::string Chars;          // a String's characters, doubled quotes made single
    EAsmError Error = EAsmError::BadExpression;   // why a Bad token is bad

    bool Is(ETokenKind k) const { return Kind == k; }
    bool IsOperator(char c) const { return Kind == ETokenKind::Operator && Text.size() == 1 && Text[0] == c; }
    // A Name spelled so, in any letter case.
    bool IsWord(std::string_view upper) const;
};

// The largest value a number or an expression may take on the way; beyond
// it (or below -2^31) it is out of range.
constexpr int64_t kValueMax = 0xFFFFFFFFLL;
constexpr int64_t kValueMin = -0x80000000LL;

class CLexer {
public:
    explicit CLexer(std::string_view line) : Line(line) { Advance(); }

    const TToken& Peek() const { return Current; }
    TToken Next()
    {
        TToken t = std::move(Current);
        Advance();
        return t;
    }
    std::string_view LineText() const { return Line; }
    // Where the next token starts (or the line's end).
    int Pos() const { return Current.Pos; }

    static bool IsNameStart(char c);
    static bool IsNameChar(char c);

private:
    std::string_view Line;
    size_t At = 0;
    TToken Current;
    void Advance();
    void ReadNumber(TToken& t);
    void ReadString(TToken& t);
};

// The name in upper case.
std::string Upper(std::string_view s);
