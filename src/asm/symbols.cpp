/*
 * Keeps the symbols in a map by upper-case name, with two reverse indexes from address or value to
 * that name, one for labels and one for EQU and SET. Define keeps all three in step, and the
 * lookups by address go through an index and then back to the map. An index entry must therefore
 * name a symbol that is in the map.
 */
#include "asm/symbols.h"

#include <cctype>

namespace {

using TIndex = std::multimap<uint16_t, std::string>;

// Several names can share an address, so the entry is matched by key as well and the others stay.
void Erase(TIndex& index, uint16_t at, const std::string& key)
{
    auto [b, e] = index.equal_range(at);
    for (auto it = b; it != e; ++it)
        if (it->second == key) {
            index.erase(it);
            return;
        }
}

}  // namespace

std::string CSymbolTable::Key(std::string_view name)
{
    std::string k(name);
    for (char& c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

void CSymbolTable::Unindex(const std::string& key, const TSymbol& s)
{
    // The same test as in Define: unknown values and those outside 0 to FFFFh were never indexed.
    if (!s.Known || s.Value < 0 || s.Value > 0xFFFF) return;
    Erase(s.Kind == ESymbolKind::Label ? Labels : Values, uint16_t(s.Value), key);
}

void CSymbolTable::Define(const TSymbol& symbol)
{
    const std::string key = Key(symbol.Name);
    auto it = Names.find(key);
    if (it != Names.end()) {
        // The old value and kind are needed to find the index entry, so this comes before the
        // overwrite.
        Unindex(key, it->second);
        it->second = symbol;
    } else {
        it = Names.emplace(key, symbol).first;
    }
    const TSymbol& s = it->second;
    if (s.Known && s.Value >= 0 && s.Value <= 0xFFFF)
        (s.Kind == ESymbolKind::Label ? Labels : Values).emplace(uint16_t(s.Value), key);
}

void CSymbolTable::Clear()
{
    Names.clear();
    Labels.clear();
    Values.clear();
}

const TSymbol* CSymbolTable::Find(std::string_view name) const
{
    const auto it = Names.find(Key(name));
    return it == Names.end() ? nullptr : &it->second;
}

// Writes through this pointer don't reach the indexes; a new Value, Kind or Known must go through
// Define to be found by address.
TSymbol* CSymbolTable::Find(std::string_view name)
{
    const auto it = Names.find(Key(name));
    return it == Names.end() ? nullptr : &it->second;
}

std::optional<uint16_t> CSymbolTable::Address(std::string_view name) const
{
    const TSymbol* s = Find(name);
    if (!s || !s->Known) return std::nullopt;
    // Keeps the low 16 bits: a value of -1 gives FFFFh.
    return uint16_t(s->Value);
}

const TSymbol* CSymbolTable::At(uint16_t address, bool anyKind) const
{
    auto it = Labels.find(address);
    if (it != Labels.end()) return &Names.at(it->second);
    if (!anyKind) return nullptr;
    it = Values.find(address);
    return it == Values.end() ? nullptr : &Names.at(it->second);
}

std::string CSymbolTable::Describe(uint16_t address, int maxOffset) const
{
    // The first label above the address; the one before it is the nearest at or below. With LOOP
    // at 2000h, 2002h gives "LOOP+2".
    auto it = Labels.upper_bound(address);
    if (it == Labels.begin()) return {};
    --it;
    const uint16_t at = it->first;
    while (it != Labels.begin() && std::prev(it)->first == at) --it;    // the first defined there
    const int offset = address - at;
    if (offset > maxOffset) return {};
    const std::string& name = Names.at(it->second).Name;
    return offset == 0 ? name : name + "+" + std::to_string(offset);
}

std::vector<const TSymbol*> CSymbolTable::ByName() const
{
    std::vector<const TSymbol*> v;
    v.reserve(Names.size());
    // The pointers lead into the map and stay valid until Clear, even when more symbols are
    // defined.
    for (const auto& [key, s] : Names) v.push_back(&s);
    return v;
}
