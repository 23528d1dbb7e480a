/*
 * Converts program images between Intel HEX text and bytes, and tells which format a file has.
 * ParseIntelHex takes the text line by line, checks each record fully before using its data, and
 * joins adjoining data into segments, which CoverOf can then measure. WriteIntelHex goes the other
 * way, and HexErrorText puts a parse fault into words. No state is kept between calls.
 */
#include "machine/program_file.h"

#include <algorithm>
#include <bitset>
#include <cctype>

#include "core/hex.h"

namespace {

// Gives -1 for a character that is no hex digit; ParseIntelHex rules that out for a whole record
// before it combines digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The line feed is left out because it separates records; the carriage return is in, so lines
// ending in CR LF parse too.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace

THexResult ParseIntelHex(std::string_view text, uint16_t offset)
{
    THexResult r;
    // Builds a fresh result, so segments gathered before the fault are dropped with r.
    auto fail = [&](THexError e, int line) {
        THexResult f;
        f.Error = e;
        f.Line = line;
        return f;
    };
    uint32_t base = 0;
    bool any = false;
    int line = 0;
    int lastRecord = 0;
    size_t pos = 0;
    // With <=, a text that ends in a line feed gives one last empty line, which is skipped; pos
    // then passes the size and the loop ends.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string_view rec = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        ++line;
        if (rec.empty()) continue;
        any = true;
        lastRecord = line;
        if (rec[0] != ':') return fail(THexError::NoColon, line);
        const std::string_view digits = rec.substr(1);
        for (char c : digits)
            if (HexValue(c) < 0) return fail(THexError::NotHex, line);
        // Ten digits are the least a record can have: count, two address bytes, type and checksum,
        // with no data.
        if (digits.size() < 10 || digits.size() % 2 != 0) return fail(THexError::BadLength, line);
        std::vector<uint8_t> b(digits.size() / 2);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(HexValue(digits[2 * i]) << 4 | HexValue(digits[2 * i + 1]));
        const size_t count = b[0];
        if (b.size() != count + 5) return fail(THexError::BadLength, line);
        // The checksum byte makes the sum of the whole record zero modulo 256: in :00000001FF, 01h
        // + FFh = 100h, which leaves 00h.
        uint8_t sum = 0;
        for (uint8_t v : b) sum = uint8_t(sum + v);
        if (sum != 0) return fail(THexError::BadChecksum, line);
        const uint16_t address = uint16_t(b[1] << 8 | b[2]);
        const uint8_t type = b[3];
        const uint8_t* data = b.data() + 4;
        switch (type) {
        case 0x00: {
            if (count == 0) break;
            const uint64_t first = uint64_t(base) + address + offset;   // a linear base near 4 GB must not wrap
            if (first + count > 0x10000) return fail(THexError::PastEnd, line);
            auto& segs = r.Segments;
            // Data that starts right where the last segment ends extends it: 16 bytes at 0100h and
            // then a record for 0110h make one segment. Only the last segment is tried, which
            // keeps file order.
            if (!segs.empty() && segs.back().Address + segs.back().Bytes.size() == first)
                segs.back().Bytes.insert(segs.back().Bytes.end(), data, data + count);
            else
                segs.push_back({uint16_t(first), std::vector<uint8_t>(data, data + count)});
            break;
        }
        case 0x01:
            if (count != 0) return fail(THexError::BadLength, line);
            return r;                       // whatever follows the end record is not read
        case 0x02:
        case 0x04:
            if (count != 2) return fail(THexError::BadLength, line);
            // Type 02 counts in 16-byte units and type 04 in 64 KB units: data 0010h gives base
            // 100h or 100000h. The base holds for the data records that follow, until another such
            // record replaces it.
            base = type == 0x02 ? uint32_t(data[0] << 8 | data[1]) << 4 : uint32_t(data[0] << 8 | data[1]) << 16;
            break;
        case 0x03:
        case 0x05:
            if (count != 4) return fail(THexError::BadLength, line);
            break;
        default:
            return fail(THexError::UnknownType, line);
        }
    }
    return fail(any ? THexError::NoEnd : THexError::Empty, lastRecord);   // the end record belongs after the last one
}

TProgramCover CoverOf(std::span<const TProgramSegment> segments)
{
    TProgramCover c;
    std::bitset<0x10000> written;
    uint32_t low = 0x10000, high = 0;
    for (const TProgramSegment& s : segments) {
        for (size_t i = 0; i < s.Bytes.size(); ++i) {
            // Marks each address once, so bytes at 0100h to 0102h and at 0102h to 0103h give four
            // addresses and Overlap.
            const size_t a = (s.Address + i) & 0xFFFF;
            if (written[a]) c.Overlap = true;
            written[a] = true;
        }
        if (s.Bytes.empty()) continue;
        low = std::min<uint32_t>(low, s.Address);
        high = std::max<uint32_t>(high, s.Address + uint32_t(s.Bytes.size()) - 1);
    }
    c.Addresses = written.count();
    // Without a single byte, Low and High stay 0 and not the search's starting values.
    if (c.Addresses > 0) {
        c.Low = uint16_t(low);
        c.High = uint16_t(high);
    }
    return c;
}

std::string HexErrorText(const THexResult& result)
{
    const char* what = "";
    switch (result.Error) {
    case THexError::None: return "no error";
    case THexError::Empty: return "the file is empty";
    case THexError::NoColon: what = "the record does not start with ':'"; break;
    case THexError::NotHex: what = "a character that is not a hex digit"; break;
    case THexError::BadLength: what = "bad record length"; break;
    case THexError::BadChecksum: what = "bad checksum"; break;
    case THexError::UnknownType: what = "unknown record type"; break;
    case THexError::PastEnd: what = "data past FFFFh"; break;
    // Has its own wording because the line is the last record read, not a faulty one.
    case THexError::NoEnd: return "no end record after line " + std::to_string(result.Line);
    }
    return "line " + std::to_string(result.Line) + ": " + what;
}

std::string WriteIntelHex(std::span<const uint8_t> bytes, uint16_t start)
{
    std::string out;
    auto put = [&](uint8_t v, uint8_t& sum) {
        out += HexByte(v).substr(0, 2);
        sum = uint8_t(sum + v);
    };
    // The last record takes what is left, so 20 bytes make records of 16 and 4; no bytes at all
    // leave only the end record.
    for (size_t i = 0; i < bytes.size(); i += 16) {
        const size_t n = std::min<size_t>(16, bytes.size() - i);
        const uint16_t a = uint16_t(start + i);
        uint8_t sum = 0;
        out += ':';
        put(uint8_t(n), sum);
        put(uint8_t(a >> 8), sum);
        put(uint8_t(a), sum);
        put(0, sum);
        for (size_t k = 0; k < n; ++k) put(bytes[i + k], sum);
        uint8_t ignored = 0;
        // The two's complement of the sum: one byte 3Eh at 0100h sums to 40h, so the checksum is
        // C0h. The second argument only satisfies put, as the sum is finished.
        put(uint8_t(-sum), ignored);
        out += '\n';
    }
    out += ":00000001FF\n";
    return out;
}

TProgramFormat DetectProgramFormat(std::string_view fileName, std::span<const uint8_t> bytes)
{
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.find_last_of("/\\");
    // A dot before the last slash belongs to a directory, so "v1.hex/prog" has no extension and
    // goes by content.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string ext = Lower(fileName.substr(dot + 1));
        if (ext == "hex" || ext == "ihx" || ext == "ihex") return TProgramFormat::IntelHex;
        if (ext == "bin" || ext == "com" || ext == "rom") return TProgramFormat::Binary;
        if (ext == "asm" || ext == "a80" || ext == "s") return TProgramFormat::Assembly;
    }
    bool seenColon = false;
    for (uint8_t c : bytes) {
        if (c == '\n' || IsBlank(char(c))) continue;
        // The scan goes on past the colon to the end, since one unprintable byte anywhere makes
        // the file binary.
        if (c < 0x20 || c > 0x7E) return TProgramFormat::Binary;
        if (!seenColon) {
            if (c != ':') return TProgramFormat::Binary;
            seenColon = true;
        }
    }
    return seenColon ? TProgramFormat::IntelHex : TProgramFormat::Binary;
}
