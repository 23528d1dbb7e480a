#pragma once
// CRC-32 (IEEE 802.3), reckoned bit by bit: a second reckoning beside the state file reader's table.
#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Bits(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
