// Any text to the assembler. Every error names a line of the text and a
// column; a program without errors gives segments inside 64 KB that never
// overlap, its listing shows the same bytes at the same addresses, and the
// source read back out of the listing assembles to the same memory. The
// debugger's line assembler takes the first line at any address.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/listing.h"
#include "check.h"
#include "image.h"

namespace {

TImage Load(const TAsmResult& r) { return LoadSegments(r.Segments, true); }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Hex(std::string_view s)
{
    int v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Reads the listing back: the bytes it shows into image, the source lines into source.
void ReadListing(const std::string& listing, TImage& image, std::string& source)
{
    image.fill(-1);
    size_t pos = 0;
    while (pos < listing.size()) {
        size_t eol = listing.find('\n', pos);
        FUZZ_CHECK(eol != std::string::npos, "the listing's last row has no line end");
        const std::string_view row(listing.data() + pos, eol - pos);
        pos = eol + 1;
        FUZZ_CHECK(row.size() >= 4, "a short listing row");
        const int address = row.substr(0, 4) == "    " ? -1 : Hex(row.substr(0, 4));
        const std::string_view bytes = row.substr(std::min<size_t>(6, row.size()), 12);
        for (size_t i = 0; i < bytes.size() && bytes[i] != ' '; i += 3) {
            const int b = Hex(bytes.substr(i, 2));
            FUZZ_CHECK(b >= 0 && address >= 0 && row[4] != '=', "bytes without an address in a row");
            FUZZ_CHECK(size_t(address) + i / 3 < image.size(), "a listed byte past FFFFh");
            image[size_t(address) + i / 3] = b;
        }
        if (row.size() <= 18) continue;     // more bytes of the line above
        size_t at = 18;
        while (at < row.size() && row[at] == ' ') ++at;
        const size_t digits = at;
        while (at < row.size() && row[at] >= '0' && row[at] <= '9') ++at;
        FUZZ_CHECK(at > digits && row.substr(at, 2) == "  ", "a listing row without its line number");
        source += std::string(row.substr(at + 2)) + '\n';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TAsmResult r = Assemble(text);

    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    FUZZ_CHECK(int(r.Lines.size()) == lines, "%zu listing lines of a %d-line text", r.Lines.size(), lines);
    FUZZ_CHECK(r.Errors.size() <= size_t(kAsmErrorLimit) + 1, "%zu errors", r.Errors.size());
    for (const TAsmError& e : r.Errors) {
        FUZZ_CHECK(e.Line >= 1 && e.Line <= lines, "an error on line %d of %d", e.Line, lines);
        FUZZ_CHECK(e.Column >= 1 && e.Column <= int(r.Lines[size_t(e.Line - 1)].Source.size()) + 1,
                   "an error in column %d of line %d", e.Column, e.Line);
        FUZZ_CHECK(int(e.Code) < AsmErrorCount, "error code %d", int(e.Code));
    }

    const std::string first(text.substr(0, text.find('\n')));
    const TLineAssembly one = AssembleLine(first, uint16_t(size * 40503u), r.Symbols);
    FUZZ_CHECK(one.Bytes.size() <= 65536 && (!one.Error || one.Bytes.empty()), "a line in error gives bytes");

    if (!r.Ok()) {
        FUZZ_CHECK(!r.Errors.empty(), "refused without an error");
        return 0;
    }
    const TImage image = Load(r);
    TImage shown;
    std::string source;
    ReadListing(FormatAsmListing(r), shown, source);
    for (size_t a = 0; a < image.size(); ++a)
        FUZZ_CHECK(image[a] == shown[a], "byte %04zX is %d, the listing shows %d", a, image[a], shown[a]);

    const TAsmResult again = Assemble(source);
    FUZZ_CHECK(again.Ok(), "the listing's source does not assemble: line %d, code %d", again.Errors[0].Line,
               int(again.Errors[0].Code));
    const TImage reassembled = Load(again);
    for (size_t a = 0; a < image.size(); ++a)
        FUZZ_CHECK(image[a] == reassembled[a], "byte %04zX was %d, from the listing %d", a, image[a], reassembled[a]);
    return 0;
}
