/*
 * Turns an assembler result into printable text: a listing with a row for each source line and
 * further rows for its extra bytes, and a table of the symbols in name order. Prefix lays out the
 * address and byte columns for both kinds of listing row, so they line up. Nothing is kept between
 * calls.
 */
#include "asm/listing.h"

#include "core/hex.h"

namespace {

constexpr size_t kBytesPerRow = 4;

std::string Hex4(uint16_t v) { return HexWord(v).substr(0, 4); }

// "AAAA  XX XX XX XX  " (18 characters) for the bytes from index first.
std::string Prefix(const TAsmLine& l, size_t first, bool address, char mark, uint16_t shown)
{
    std::string s = address ? Hex4(shown) : std::string(4, ' ');
    s += mark;
    s += ' ';
    std::string bytes;
    for (size_t i = first; i < l.Bytes.size() && i < first + kBytesPerRow; ++i) {
        if (i > first) bytes += ' ';
        bytes += HexByte(l.Bytes[i]).substr(0, 2);
    }
    // Four bytes take 11 characters, so 12 leaves a gap after them; a line with no bytes still
    // fills the column.
    bytes.resize(12, ' ');
    return s + bytes;
}

}  // namespace

std::string FormatAsmListing(const TAsmResult& result)
{
    std::string out;
    for (const TAsmLine& l : result.Lines) {
        std::string row;
        if (!l.Assembled) row = Prefix(l, 0, false, ' ', 0);
        else if (l.HasValue) row = Prefix(l, 0, true, '=', l.Value);
        else row = Prefix(l, 0, l.HasAddress, ' ', l.Address);
        std::string number = std::to_string(l.Line);
        // 18 + 6 + 2 puts the source at kListingSourceColumn (26); a number of seven digits or
        // more moves it right.
        if (number.size() < 6) number.insert(0, 6 - number.size(), ' ');
        row += number + "  " + l.Source;
        out += row + '\n';
        for (size_t i = kBytesPerRow; i < l.Bytes.size(); i += kBytesPerRow)
        {
            // The address wraps at 64K: a line at FFFEh has its fifth byte at 0002h.
            std::string more = Prefix(l, i, true, ' ', uint16_t(l.Address + i));
            while (more.back() == ' ') more.pop_back();
            out += more + '\n';
        }
    }
    return out;
}

std::string FormatSymbolTable(const CSymbolTable& symbols)
{
    std::string out;
    for (const TSymbol* s : symbols.ByName()) {
        std::string row = s->Name;
        if (row.size() < 16) row.resize(16, ' ');
        row += ' ';
        row += s->Known ? HexWord(uint16_t(s->Value)) : std::string("?????");
        row += s->Kind == ESymbolKind::Label ? "  label" : s->Kind == ESymbolKind::Equ ? "  EQU" : "  SET";
        out += row + '\n';
    }
    return out;
}
