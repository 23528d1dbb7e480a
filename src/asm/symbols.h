#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of a program: labels (addresses of lines), EQU constants and SET
// variables. Names are matched without regard to letter case and keep the
// spelling of their definition. Looked up both ways: name to value, and
// address to the label there.

enum class ESymbolKind : uint8_t { Label, Equ, Set };

struct TSymbol {
    std::string Name;           // as first written
    int64_t Value = 0;          // a label or an address: 0 to FFFFh
    ESymbolKind Kind = ESymbolKind::Label;
    int Line = 0;               // line of the definition (1-based), 0 when given from outside
    bool Known = true;          // false while its expression waits for a later name
};

class CSymbolTable {
public:
    // Adds or replaces the symbol under its name.
    void Define(const TSymbol& symbol);
    void Clear();
    bool Empty() const { return Names.empty(); }
    size_t Size() const { return Names.size(); }

    const TSymbol* Find(std::string_view name) const;
    TSymbol* Find(std::string_view name);
    // The value of a known symbol.
    std::optional<uint16_t> Address(std::string_view name) const;

    // The label at the address (the first defined there), or nullptr. With
    // anyKind an EQU or SET name of that value will do when no label is there.
    const TSymbol* At(uint16_t address, bool anyKind = false) const;
    // "LOOP", "LOOP+2": the nearest label at or below the address within
    // maxOffset bytes; empty when there is none.
    std::string Describe(uint16_t address, int maxOffset = 255) const;

    // All symbols sorted by name (upper case), for the symbol table listing.
    std::vector<const TSymbol*> ByName() const;

    static std::string Key(std::string_view name);

private:
    std::map<std::string, TSymbol> Names;                  // by upper-case name
    std::multimap<uint16_t, std::string> Labels;           // label address -> key, in definition order
    std::multimap<uint16_t, std::string> Values;           // EQU and SET values -> key
    void Unindex(const std::string& key, const TSymbol& s);
};
