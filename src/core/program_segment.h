#pragma once
#include <cstdint>
#include <vector>

// A run of bytes for consecutive addresses, as program files and the
// assembler give them to memory.
struct TProgramSegment {
    uint16_t Address = 0;
    std::vector<uint8_t> Bytes;
};
