// A memory dump of any length loaded from bytes in hand: its first 64 KB
// replace what they cover, the rest of memory stays, and the test program
// is put back at 1000h.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMachine m;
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
    return 0;
}
