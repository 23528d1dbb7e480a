#pragma once
#include <cstdint>
#include <string>

// Why the assembler refused a line: a reason code with its words in English
// (the runner's) and in Russian (the windows'), both UTF-8.

enum class EAsmError : uint8_t {
    UnknownMnemonic,    // not an instruction or directive
    BadOperand,         // wrong operand count, a register where none fits, junk after the operands
    UndefinedSymbol,
    DefinedTwice,       // a label or EQU name defined again
    ReservedName,       // a register, mnemonic, directive or operator used as a name
    OutOfRange,         // a byte above FFh or below -128, a word above FFFFh or below -32768
    PastEnd,            // code or space past FFFFh
    Overlap,            // code over code already assembled
    BadNumber,
    BadExpression,      // an operator without its operand, a stray character
    Parenthesis,        // unbalanced parenthesis
    Quote,              // a string or character constant without its closing quote
    DivideByZero,
    ForwardReference,   // ORG, DS, IF and friends need a value known at that line
    MissingEndif,
    MisplacedConditional,   // ELSE or ENDIF without IF, a second ELSE
    NameMissing,        // EQU or SET without a name
    NotInLine,          // a directive the line assembler does not take
    TooManyErrors,      // the run stopped reporting
};

constexpr int AsmErrorCount = int(EAsmError::TooManyErrors) + 1;

struct TAsmErrorWords {
    EAsmError Code;
    const char* English;
    const char* Russian;
};

const TAsmErrorWords& AsmErrorWords(EAsmError code);
