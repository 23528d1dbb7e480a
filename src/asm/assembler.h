#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/asm_errors.h"
#include "asm/symbols.h"
#include "core/program_segment.h"

// The 8080 assembler in two passes: Intel mnemonics, labels, EQU SET = ORG
// DB DW DS END, IF ELSE ENDIF. Errors do not stop it: every line in error
// is reported, up to a limit.

struct TAsmError {
    EAsmError Code = EAsmError::BadExpression;
    int Line = 0;               // 1-based
    int Column = 0;             // 1-based, in characters
};

// One source line as assembled.
struct TAsmLine {
    int Line = 0;               // 1-based
    std::string Source;         // without its line end
    bool Assembled = false;     // false: skipped by IF or after END
    bool HasAddress = false;    // a line that takes or defines an address
    uint16_t Address = 0;       // the location at its start
    bool HasValue = false;      // EQU, SET, =: the value defined
    uint16_t Value = 0;
    std::vector<uint8_t> Bytes; // code and data it gave (none for a line in error)
    uint32_t Reserved = 0;      // DS: the bytes it reserved
};

struct TAsmResult {
    std::vector<TAsmError> Errors;
    std::vector<TProgramSegment> Segments;  // in the order assembled, joined where they touch
    std::vector<TAsmLine> Lines;            // every source line
    CSymbolTable Symbols;
    std::optional<uint16_t> Start;          // END's operand

    bool Ok() const { return Errors.empty(); }
    // The listing line of a code address, or nullptr.
    const TAsmLine* LineAt(uint16_t address) const;
    size_t ByteCount() const;
};

constexpr int kAsmErrorLimit = 100;

TAsmResult Assemble(std::string_view source);

// One line of source assembled at an address with the symbols known: the
// line assembler of a debugger. Instructions, DB and DW; a label on the line
// is taken and ignored.
struct TLineAssembly {
    std::vector<uint8_t> Bytes;
    std::optional<TAsmError> Error;     // Line is 1
};
TLineAssembly AssembleLine(std::string_view line, uint16_t address, const CSymbolTable& symbols);

// "hello.asm:12:5: undefined symbol"
std::string AsmErrorText(const std::string& file, const TAsmError& error);
