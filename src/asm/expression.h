#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "asm/asm_errors.h"
#include "asm/lexer.h"

// Expressions in Intel's precedence, lowest first:
//   OR XOR;  AND;  NOT;  EQ NE LT LE GT GE;  + -;  * / MOD SHL SHR;
//   unary + - HIGH LOW, LSB( ) MSB( );  numbers, 'c', names, $, ( ).
// Integer arithmetic; a result beyond -2^31..2^32-1 is out of range.
// Relations give 0FFFFh for true and 0 for false.

struct TValue {
    int64_t Value = 0;
    bool Known = true;      // false while a name waits for its definition (first pass)
    bool Firm = true;       // every name in it was defined, with its value, on an earlier line
};

struct TExprError {
    EAsmError Code = EAsmError::BadExpression;
    int Pos = 0;            // byte offset in the line
    bool Syntax = true;     // the same in both passes: the words are wrong, not a value
};

// The value of a name, or an error (set *error and return any value).
using TNameLookup = std::function<TValue(const TToken& name, TExprError* error, bool* failed)>;

// Reads one expression from the lexer's current token. On an error returns
// false with the first error in *error, having still read the whole
// expression when the fault lay in a value.
bool ParseExpression(CLexer& lexer, int64_t dollar, const TNameLookup& lookup, TValue& out, TExprError& error);

// An operator word of expressions: AND OR XOR NOT MOD SHL SHR HIGH LOW EQ NE LT LE GT GE.
bool IsOperatorWord(std::string_view upper);
