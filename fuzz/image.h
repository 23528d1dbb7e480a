#pragma once
// What a load of segments leaves in memory: the value of each byte written,
// or -1 where none was.
#include <array>
#include <vector>

#include "check.h"
#include "core/program_segment.h"

using TImage = std::array<int, 0x10000>;

// Every segment holds bytes and ends by FFFFh; with once, no byte is written twice.
inline TImage LoadSegments(const std::vector<TProgramSegment>& segments, bool once = false)
{
    TImage image;
    image.fill(-1);
    for (const TProgramSegment& s : segments) {
        FUZZ_CHECK(!s.Bytes.empty(), "an empty segment at %04X", s.Address);
        FUZZ_CHECK(s.Address + s.Bytes.size() <= 0x10000, "a segment at %04X of %zu bytes runs past FFFFh", s.Address,
                   s.Bytes.size());
        for (size_t i = 0; i < s.Bytes.size(); ++i) {
            FUZZ_CHECK(!once || image[s.Address + i] < 0, "byte %04zX written twice", s.Address + i);
            image[s.Address + i] = s.Bytes[i];
        }
    }
    return image;
}
