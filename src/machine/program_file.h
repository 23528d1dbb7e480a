#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_segment.h"

// Program files held in memory: Intel HEX text and raw binary images.
// Pure functions on bytes; reading and writing the files is the caller's.

// Why a HEX text was refused.
enum class THexError : uint8_t {
    None,
    Empty,          // nothing but white space
    NoColon,        // a record does not start with ':'
    NotHex,         // a character that is not a hex digit
    BadLength,      // the record's length byte and its size disagree, or a wrong length for its type
    BadChecksum,
    UnknownType,    // a record type other than 00 to 05
    PastEnd,        // data beyond FFFFh
    NoEnd,          // no end record (type 01)
};

struct THexResult {
    THexError Error = THexError::None;
    int Line = 0;                           // 1-based line of the fault
    std::vector<TProgramSegment> Segments;  // in file order, only when the whole text is good
    bool Ok() const { return Error == THexError::None; }
};

// Reads an Intel HEX text: types 00 data and 01 end; 02 and 04 move the base
// while every byte stays below 10000h; 03 and 05 (start addresses) are taken
// and ignored. The offset is added to every address. The whole text is
// checked first: on any fault no segment is returned.
THexResult ParseIntelHex(std::string_view text, uint16_t offset = 0);

// The addresses a program's segments write: each counted once, the lowest
// and highest, and whether segments overlap (the later ones win when they
// are copied in order).
struct TProgramCover {
    size_t Addresses = 0;
    uint16_t Low = 0, High = 0;
    bool Overlap = false;
};
TProgramCover CoverOf(std::span<const TProgramSegment> segments);

// "line 3: bad checksum", for the runner.
std::string HexErrorText(const THexResult& result);

// Intel HEX of the bytes, the first at address start: 16 bytes a record, then
// the end record. bytes.size() + start must not exceed 10000h.
std::string WriteIntelHex(std::span<const uint8_t> bytes, uint16_t start);

enum class TProgramFormat : uint8_t { IntelHex, Binary, Assembly };

// .hex, .ihx and .ihex files are HEX, .bin, .com and .rom files binary, .asm,
// .a80 and .s files assembly source; any other name goes by content: printable text whose first non-blank character
// is ':' is HEX.
TProgramFormat DetectProgramFormat(std::string_view fileName, std::span<const uint8_t> bytes);
