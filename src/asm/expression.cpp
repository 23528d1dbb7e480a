/*
 * Evaluates an expression while reading it, without building a tree: each level of binary
 * operators reads its operands through the next tighter level and folds them from left to right.
 * In 2 + 3 * 4 EQ 14, Product gives 12, Sum 14 and Relation 0FFFFh. Known and Firm travel with the
 * number, so a name still without a value passes through the arithmetic without false errors. A
 * syntax error stops the loops through Failed, while a value error is only recorded and reading
 * goes on.
 */
#include "asm/expression.h"

#include <algorithm>

namespace {

constexpr std::string_view kOperatorWords[] = {"AND", "OR", "XOR", "NOT", "MOD", "SHL", "SHR", "HIGH",
                                               "LOW", "EQ",  "NE",  "LT",  "LE",  "GT",  "GE"};

class CParser {
public:
    CParser(CLexer& lexer, int64_t dollar, const TNameLookup& lookup) : L(lexer), Dollar(dollar), Lookup(lookup) {}

    bool Failed = false;        // a syntax error: stop reading
    bool HasError = false;
    TExprError Error;

    TValue Or()
    {
        TValue v = And();
        while (!Failed && (L.Peek().IsWord("OR") || L.Peek().IsWord("XOR"))) {
            const TToken op = L.Next();
            const TValue r = And();
            v = Combine(v, r, op, op.IsWord("OR") ? (v.Value | r.Value) : (v.Value ^ r.Value));
        }
        return v;
    }

private:
    CLexer& L;
    int64_t Dollar;
    const TNameLookup& Lookup;

    // Keeps the first error only, so later faults that follow from it do not hide the cause. A
    // syntax error after a value error still sets Failed, although the value error remains the one
    // reported.
    void Fail(EAsmError code, int pos, bool syntax)
    {
        if (!HasError) {
            Error = {code, pos, syntax};
            HasError = true;
        }
        if (syntax) Failed = true;
    }

    // The result of a binary operator: unknown when an operand is, range-checked.
    TValue Combine(const TValue& a, const TValue& b, const TToken& op, int64_t result)
    {
        TValue v;
        v.Known = a.Known && b.Known;
        v.Firm = a.Firm && b.Firm;
        // An unknown operand makes the result 0 and skips the range check, since a number computed
        // from a placeholder would mean nothing.
        v.Value = v.Known ? result : 0;
        return Checked(v, op.Pos);
    }
    TValue Checked(TValue v, int pos)
    {
        if (v.Known && (v.Value > kValueMax || v.Value < kValueMin)) {
            Fail(EAsmError::OutOfRange, pos, false);
            // Zero is in range, so the operators further out do not trip over the same value
            // again.
            v.Value = 0;
        }
        return v;
    }

    TValue And()
    {
        TValue v = Not();
        while (!Failed && L.Peek().IsWord("AND")) {
            const TToken op = L.Next();
            const TValue r = Not();
            v = Combine(v, r, op, v.Value & r.Value);
        }
        return v;
    }

    TValue Not()
    {
        // NOT binds looser than the relations: NOT A EQ B inverts the whole comparison. It is
        // accepted only here, so 1 + NOT 2 reaches Primary and fails there as a misplaced operator
        // word.
        if (L.Peek().IsWord("NOT")) {
            const TToken op = L.Next();
            TValue v = Not();
            // The complement is cut to 16 bits: NOT 0 is 0FFFFh, not -1, and so NOT turns one
            // truth value into the other.
            if (v.Known) v.Value = ~v.Value & 0xFFFF;
            return v;
        }
        return Relation();
    }

    TValue Relation()
    {
        static constexpr std::string_view kRel[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
        TValue v = Sum();
        while (!Failed) {
            const TToken& t = L.Peek();
            const auto it = std::find_if(std::begin(kRel), std::end(kRel), [&](std::string_view w) { return t.IsWord(w); });
            if (it == std::end(kRel)) break;
            const TToken op = L.Next();
            const TValue r = Sum();
            // The comparison is signed and uses the full width: -1 LT 0 is true, and -1 EQ 0FFFFh
            // is false.
            const int64_t a = v.Value, b = r.Value;
            bool truth = false;
            switch (it - std::begin(kRel)) {
            case 0: truth = a == b; break;
            case 1: truth = a != b; break;
            case 2: truth = a < b; break;
            case 3: truth = a <= b; break;
            case 4: truth = a > b; break;
            default: truth = a >= b; break;
            }
            v = Combine(v, r, op, truth ? 0xFFFF : 0);
        }
        return v;
    }

    TValue Sum()
    {
        TValue v = Product();
        while (!Failed && (L.Peek().IsOperator('+') || L.Peek().IsOperator('-'))) {
            const TToken op = L.Next();
            const TValue r = Product();
            v = Combine(v, r, op, op.IsOperator('+') ? v.Value + r.Value : v.Value - r.Value);
        }
        return v;
    }

    TValue Product()
    {
        TValue v = Unary();
        while (!Failed) {
            const TToken& t = L.Peek();
            const bool mul = t.IsOperator('*'), div = t.IsOperator('/'), mod = t.IsWord("MOD");
            const bool shl = t.IsWord("SHL"), shr = t.IsWord("SHR");
            if (!(mul || div || mod || shl || shr)) break;
            const TToken op = L.Next();
            const TValue r = Unary();
            int64_t result = 0;
            // An unknown operand may hold 0, so computing with it could report a division by zero
            // that the real value would not cause.
            if (v.Known && r.Known) {
                const int64_t a = v.Value, b = r.Value;
                if ((div || mod) && b == 0) {
                    // The result stays 0, which Combine accepts, so this is the only error the
                    // operator raises.
                    Fail(EAsmError::DivideByZero, op.Pos, false);
                } else if (mul) {
                    // Two operands in range can still overflow 64 bits, as 0FFFFFFFFh * 0FFFFFFFFh
                    // does. One past the maximum stands in for the product, so that Combine
                    // rejects it.
                    if (__builtin_mul_overflow(a, b, &result)) result = kValueMax + 1;
                } else if (div) {
                    // Division truncates toward zero and MOD takes the sign of the left operand:
                    // -7 / 2 is -3 and -7 MOD 2 is -1.
                    result = a / b;
                } else if (mod) {
                    result = a % b;
                } else if (b < 0) {
                    Fail(EAsmError::OutOfRange, op.Pos, false);
                } else if (shl) {
                    result = b >= 33 ? (a == 0 ? 0 : kValueMax + 1) : a * (int64_t(1) << b);
                } else {
                    // A C++ shift by 64 or more is undefined, so large counts get the value that
                    // shifting settles at: -1 for a negative number, 0 otherwise.
                    result = b >= 63 ? (a < 0 ? -1 : 0) : a >> b;
                }
            }
            v = Combine(v, r, op, result);
        }
        return v;
    }

    TValue Unary()
    {
        const TToken& t = L.Peek();
        if (t.IsOperator('-') || t.IsOperator('+')) {
            const bool minus = t.IsOperator('-');
            L.Next();
            TValue v = Unary();
            if (minus && v.Known) v.Value = -v.Value;
            return Checked(v, t.Pos);
        }
        if (t.IsWord("HIGH") || t.IsWord("LOW")) {
            const bool high = t.IsWord("HIGH");
            L.Next();
            TValue v = Unary();
            // The operand is a Unary, so HIGH takes in no binary operator: HIGH 1234h + 1 is 12h +
            // 1 = 13h.
            if (v.Known) v.Value = high ? (v.Value >> 8) & 0xFF : v.Value & 0xFF;
            return v;
        }
        return Primary();
    }

    TValue Parenthesised()
    {
        const TToken open = L.Next();
        // Starting again at the loosest level lets any operator stand inside the parentheses.
        TValue v = Or();
        if (Failed) return v;
        if (!L.Peek().Is(ETokenKind::Close)) {
            // The position is that of the opening parenthesis left unmatched, not of the token
            // where the closing one was expected.
            Fail(EAsmError::Parenthesis, open.Pos, true);
            return v;
        }
        L.Next();
        return v;
    }

    TValue Primary()
    {
        const TToken& t = L.Peek();
        TValue v;
        switch (t.Kind) {
        case ETokenKind::Number:
            v.Value = t.Number;
            L.Next();
            return v;
        case ETokenKind::Dollar:
            v.Value = Dollar;
            L.Next();
            return v;
        case ETokenKind::String:
            // A string serves as a number only with one or two characters; the first becomes the
            // high byte, so 'AB' is 4142h.
            if (t.Chars.empty() || t.Chars.size() > 2) {
                Fail(EAsmError::BadOperand, t.Pos, true);
                return v;
            }
            for (char c : t.Chars) v.Value = v.Value << 8 | static_cast<unsigned char>(c);
            L.Next();
            return v;
        case ETokenKind::Open:
            return Parenthesised();
        case ETokenKind::Name: {
            const TToken name = L.Next();
            // lsb(x) and msb(x): LOW and HIGH as functions.
            if ((name.IsWord("LSB") || name.IsWord("MSB")) && L.Peek().Is(ETokenKind::Open)) {
                // Without a parenthesis after them, LSB and MSB are ordinary names and go to
                // Lookup.
                TValue x = Parenthesised();
                if (x.Known) x.Value = name.IsWord("MSB") ? (x.Value >> 8) & 0xFF : x.Value & 0xFF;
                return x;
            }
            // An operator word where an operand belongs, as in 5 + AND, must not be looked up as a
            // symbol.
            if (IsOperatorWord(Upper(name.Text))) {
                Fail(EAsmError::BadExpression, name.Pos, true);
                return v;
            }
            TExprError e;
            bool failed = false;
            v = Lookup(name, &e, &failed);
            if (failed) {
                // The lookup decides through e.Syntax whether reading stops. The flag starts out
                // true, so a lookup that fails only on a value must clear it for the rest to be
                // read.
                Fail(e.Code, e.Pos, e.Syntax);
                v.Value = 0;
            }
            return v;
        }
        case ETokenKind::Close:
            Fail(EAsmError::Parenthesis, t.Pos, true);
            return v;
        case ETokenKind::Bad: {
            const bool syntax = t.Error != EAsmError::OutOfRange;
            Fail(t.Error, t.Pos, syntax);
            // A number that is too large is still a well-formed operand: it is stepped over and
            // counts as 0, so the rest of the expression is still read.
            if (!syntax) L.Next();
            return v;
        }
        default:
            Fail(EAsmError::BadExpression, t.Pos, true);
            return v;
        }
    }
};

}  // namespace

bool IsOperatorWord(std::string_view upper)
{
    return std::find(std::begin(kOperatorWords), std::end(kOperatorWords), upper) != std::end(kOperatorWords);
}

bool ParseExpression(CLexer& lexer, int64_t dollar, const TNameLookup& lookup, TValue& out, TExprError& error)
{
    CParser p(lexer, dollar, lookup);
    // Reading stops at the first token that cannot continue the expression and leaves it current:
    // for 5,6 the lexer stands at the comma. Whether that token may follow is for the caller to
    // check. The value is written to out even on failure.
    out = p.Or();
    if (p.HasError) {
        error = p.Error;
        return false;
    }
    return true;
}
