#pragma once
// Runs a machine for some bus cycles and checks that every memory read gives
// what PeekAsProcessor (the debugger's and the listing's view) said it would.
#include <cstdint>

#include "check.h"
#include "machine/machine.h"
#include "machine/peek.h"

inline void CheckReadsAsPeeked(CMachine& m, int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        m.BusCycle();
        const BusRecord& b = m.Bus;
        if (m.CPU.BusDir != bus::Read || m.CPU.BusSpace != bus::Memory) continue;   // the processor's request
        FUZZ_CHECK(b.Data == PeekAsProcessor(m, b.Address), "cycle %d read %02X at %04X, the peek says %02X", i,
                   b.Data, b.Address, PeekAsProcessor(m, b.Address));
    }
}
