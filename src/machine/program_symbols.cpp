/*
 * Keeps the symbols of assembled programs and the address spans they fill, and translates both
 * ways between addresses and names. Add feeds both stores; Describe needs the spans to decide how
 * far from a label a name may reach.
 */
#include "machine/program_symbols.h"

#include <algorithm>

#include "asm/assembler.h"
#include "core/hex_parse.h"

namespace {

std::string_view Trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last + 1 - first);
}

}  // namespace

void CProgramSymbols::Add(const TAsmResult& program)
{
    for (const TSymbol* s : program.Symbols.ByName()) Table.Define(*s);
    for (const TProgramSegment& s : program.Segments)
        if (!s.Bytes.empty()) Inside.push_back({s.Address, uint16_t(s.Address + s.Bytes.size() - 1)});
    // Reserved space (DS) is the program's too, though it holds no bytes.
    for (const TAsmLine& l : program.Lines)
        if (l.Assembled && l.Reserved > 0) Inside.push_back({l.Address, uint16_t(l.Address + l.Reserved - 1)});
    // Measured afresh over the whole table, as Define may have changed it: a five-letter label
    // gives 9, and a 14-letter one 18, cut to 16.
    Widest = 0;
    for (const TSymbol* s : Table.ByName())
        if (s->Kind == ESymbolKind::Label) Widest = std::max(Widest, int(s->Name.size()) + 4);   // and "+255"
    Widest = std::min(Widest, 16);
    ++Changes;
}

void CProgramSymbols::Clear()
{
    Table.Clear();
    Inside.clear();
    Widest = 0;
    ++Changes;
}

bool CProgramSymbols::IsInside(uint16_t address) const
{
    return std::any_of(Inside.begin(), Inside.end(),
                       [address](const auto& s) { return address >= s.first && address <= s.second; });
}

std::string CProgramSymbols::Describe(uint16_t address) const
{
    if (Table.Empty()) return {};
    // The second argument limits the distance to the label: any inside a program, none outside.
    return Table.Describe(address, IsInside(address) ? 0xFFFF : 0);
}

std::optional<uint16_t> CProgramSymbols::Address(std::string_view text) const
{
    // Symbols come first, so a label BEEF hides the address BEEFh.
    const TSymbol* s = Table.Find(Trimmed(text));
    if (s && s->Known && s->Value >= 0 && s->Value <= 0xFFFF) return uint16_t(s->Value);
    return ParseHexAddress(text);
}

TDisasmStyle CProgramSymbols::Style(EDisasmForm form) const
{
    TDisasmStyle style;
    style.Form = form;
    if (Table.Empty()) return style;
    style.Symbols = &Table;
    // The style points into this object, which must outlive it and stay in place.
    style.Inside = [this](uint16_t address) { return Describe(address); };
    return style;
}
