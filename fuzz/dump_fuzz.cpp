// A memory dump of any length loaded from bytes in hand: its first 64 KB
// replace what they cover, the rest of memory stays, and the test program
// is put back at 1000h. The dump saved again loads to the same memory; a
// listing of it walks memory without a gap, byte for byte; and the processor
// run on it reads what the listing's view says.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "asm/disasm.h"
#include "machine/machine.h"
#include "read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMachine m;
    static CMachine again;
    for (size_t i = 0; i < m.Memory.Ram.size(); ++i) m.Memory.Ram[i] = uint8_t(i * 7 + size);
    std::vector<uint8_t> want(m.Memory.Ram.begin(), m.Memory.Ram.end());
    const auto shadow = m.ShadowMemory.Cells;

    m.Memory.LoadDumpBytes({data, size});

    std::copy_n(data, std::min(size, want.size()), want.begin());
    const auto& test = CMemory::TestProgram();
    std::copy(test.begin(), test.end(), want.begin() + CMemory::TestProgramAddress);
    for (size_t i = 0; i < want.size(); ++i)
        FUZZ_CHECK(m.Memory.Ram[i] == want[i], "byte %04zX of a %zu-byte dump: %02X, wanted %02X", i, size,
                   m.Memory.Ram[i], want[i]);
    FUZZ_CHECK(m.ShadowMemory.Cells == shadow, "a dump changed the ROM or shadow memory");

    // Saved and loaded again: the same memory.
    const auto saved = m.Memory.DumpBytes();
    FUZZ_CHECK(saved.size() == 0x10000, "a dump of %zu bytes", saved.size());
    std::fill(again.Memory.Ram.begin(), again.Memory.Ram.end(), uint8_t(size));
    again.Memory.LoadDumpBytes(saved);
    FUZZ_CHECK(again.Memory.Ram == m.Memory.Ram, "a saved dump loads to other memory");

    // A listing of the dump's first 4 KB and the test program after them (the
    // whole of memory is too slow to list for every input): each line starts
    // where the last ended and holds memory's bytes.
    const auto& ram = m.Memory.Ram;
    const uint16_t last = uint16_t(CMemory::TestProgramAddress + CMemory::TestProgramSize - 1);
    uint32_t next = 0;
    for (const TListingLine& l : ListRange(0x0000, last, [&](uint16_t a) { return ram[a]; })) {
        FUZZ_CHECK(l.Address == next, "a listing line at %04X, wanted %04X", l.Address, unsigned(next));
        FUZZ_CHECK(l.Length >= 1 && l.Length <= 3 && !l.Text.empty(), "line %04X: %d bytes, \"%s\"", l.Address,
                   l.Length, l.Text.c_str());
        for (int k = 0; k < l.Length; ++k)
            FUZZ_CHECK(l.Bytes[k] == ram[uint16_t(l.Address + k)], "line %04X byte %d: %02X", l.Address, k, l.Bytes[k]);
        next = l.Address + uint32_t(l.Length);
    }
    FUZZ_CHECK(next > last && next <= last + 3u, "the listing ends at %X", unsigned(next));

    // The processor on it, from the test program, the overlay off.
    m.CPU.Reset();
    m.ShadowMemory.PortOff = 1;
    m.CPU.PC = CMemory::TestProgramAddress;
    CheckReadsAsPeeked(m, 3000);
    m.ShadowMemory.PortOff = 0;
    return 0;
}
