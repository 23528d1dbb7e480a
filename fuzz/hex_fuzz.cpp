// An Intel HEX text: two bytes of load offset (high first), then the text.
// It is either refused with a reason and a line of the text and nothing to
// load, or it gives segments below 10000h whose bytes, written as HEX again,
// read back to the same memory. The format guess takes any bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "image.h"
#include "machine/program_file.h"

namespace {

TImage Load(const THexResult& r) { return LoadSegments(r.Segments); }

// Every run of written bytes as its records, then one end record.
std::string Write(const TImage& image)
{
    std::string text;
    const std::string end = ":00000001FF\n";
    for (size_t a = 0; a < image.size();) {
        if (image[a] < 0) {
            ++a;
            continue;
        }
        std::vector<uint8_t> run;
        const size_t first = a;
        for (; a < image.size() && image[a] >= 0; ++a) run.push_back(uint8_t(image[a]));
        std::string part = WriteIntelHex(run, uint16_t(first));
        FUZZ_CHECK(part.size() >= end.size() && part.substr(part.size() - end.size()) == end,
                   "the writer's text does not close with the end record");
        text += part.substr(0, part.size() - end.size());
    }
    return text + end;
}

// Lines as an editor counts them: a last line needs no newline.
int LineCount(std::string_view text)
{
    const int n = int(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() == '\n' ? n : n + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint16_t offset = uint16_t(data[0] << 8 | data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    static const char* const kNames[] = {"", "prog", "a.hex", "B.IHX", "c.bin", "d.txt", "e.hex/prog", "f."};
    const TProgramFormat format = DetectProgramFormat(kNames[offset % 8], {data + 2, size - 2});
    FUZZ_CHECK(format == TProgramFormat::IntelHex || format == TProgramFormat::Binary, "format %d", int(format));

    const THexResult r = ParseIntelHex(text, offset);
    if (!r.Ok()) {
        FUZZ_CHECK(r.Error <= THexError::NoEnd, "error code %d", int(r.Error));
        FUZZ_CHECK(r.Segments.empty(), "a refused text gives %zu segments", r.Segments.size());
        FUZZ_CHECK(!HexErrorText(r).empty(), "a refusal without words");
        if (r.Error == THexError::Empty) {
            FUZZ_CHECK(text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos, "a text with records is empty");
            FUZZ_CHECK(r.Line == 0, "an empty text names line %d", r.Line);
        } else {
            FUZZ_CHECK(r.Line >= 1 && r.Line <= LineCount(text), "line %d of a %d-line text", r.Line, LineCount(text));
        }
        return 0;
    }

    const TImage image = Load(r);
    const std::string again = Write(image);
    const THexResult back = ParseIntelHex(again);
    FUZZ_CHECK(back.Ok(), "the written text is refused: %s", HexErrorText(back).c_str());
    const TImage reloaded = Load(back);
    for (size_t a = 0; a < image.size(); ++a)
        FUZZ_CHECK(image[a] == reloaded[a], "byte %04zX was %d, read back %d", a, image[a], reloaded[a]);
    return 0;
}
