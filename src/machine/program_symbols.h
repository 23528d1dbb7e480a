#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm/disasm.h"
#include "asm/symbols.h"

struct TAsmResult;

// The names of the programs assembled into memory since the last load of
// anything else: the debugger's labels in its listing and trace, and the
// labels it takes wherever an address is typed.
class CProgramSymbols {
public:
    // A program just written to memory: its symbols join those known, and the
    // addresses it takes (code, data and reserved space) become its inside.
    void Add(const TAsmResult& program);
    void Clear();
    bool Empty() const { return Table.Empty(); }
    const CSymbolTable& Symbols() const { return Table; }
    // Moves on at every Add and Clear: what shows the names redraws then.
    uint32_t Version() const { return Changes; }

    // "LOOP", "LOOP+2": a label at the address, or inside a program the label
    // before it; empty elsewhere.
    std::string Describe(uint16_t address) const;
    // The widest Describe gives, at most 16: the trace's column.
    int NameWidth() const { return Widest; }
    // A symbol of the programs (any letter case, blanks round it), else a
    // hexadecimal address as every field takes it.
    std::optional<uint16_t> Address(std::string_view text) const;
    // The disassembler's style: jump and call targets and other addresses by name.
    TDisasmStyle Style(EDisasmForm form = EDisasmForm::Display) const;

private:
    CSymbolTable Table;
    std::vector<std::pair<uint16_t, uint16_t>> Inside;   // first and last address of each span
    uint32_t Changes = 0;
    int Widest = 0;
    bool IsInside(uint16_t address) const;
};
