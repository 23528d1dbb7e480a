#pragma once
#include <cstdint>

// The system bus as every unit sees it within one bus cycle.
// Direction: 0 read, 1 write, 0xFF none. Space: 0 memory, 1 I/O, 0xFF none.
struct BusRecord {
    uint16_t Address = 0xFFFF;
    uint8_t Data = 0xFF;
    uint8_t ReqDir = 0xFF;   // request left after the shadow-memory stage
    uint8_t ReqSpace = 0xFF;
    uint8_t Dir = 0xFF;      // what main memory and the ports act on
    uint8_t Space = 0xFF;

    bool operator==(const BusRecord&) const = default;
};

namespace bus {
constexpr uint8_t Read = 0, Write = 1, None = 0xFF;
constexpr uint8_t Memory = 0, IO = 1;
}
