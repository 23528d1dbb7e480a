// A ROM image of any length loaded from bytes in hand: its first 2 KB replace
// the ROM's start, the shadow RAM and main memory stay, and the overlay is on.
// The processor then sees the image: what it reads from a reset on is what
// PeekAsProcessor (the listing's view) says, and its first fetch is the
// image's first byte.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "machine/machine.h"
#include "machine/peek.h"
#include "read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMachine m;
    auto& cells = m.ShadowMemory.Cells;
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 13 + size);
    std::vector<uint8_t> want(cells.begin(), cells.end());
    for (size_t i = 0; i < m.Memory.Ram.size(); ++i) m.Memory.Ram[i] = uint8_t(i * 5 + 3);
    const auto ram = m.Memory.Ram;
    m.ShadowMemory.PanelOff = m.ShadowMemory.PortOff = 1;

    m.ShadowMemory.LoadRomBytes({data, size});

    std::copy_n(data, std::min<size_t>(size, CShadowMemory::RomSize), want.begin());
    for (size_t i = 0; i < want.size(); ++i)
        FUZZ_CHECK(cells[i] == want[i], "cell %04zX after a %zu-byte image: %02X, wanted %02X", i, size, cells[i],
                   want[i]);
    FUZZ_CHECK(m.ShadowMemory.PanelOff == 0 && m.ShadowMemory.PortOff == 0, "the overlay stays off");
    FUZZ_CHECK(m.Memory.Ram == ram, "a ROM image changed main memory");
    for (uint32_t a = 0; a < 0x10000; a += 0x100)
        FUZZ_CHECK(PeekAsProcessor(m, uint16_t(a)) == (a < CShadowMemory::End ? want[a] : ram[a]),
                   "the processor's view of %04X", unsigned(a));

    // From a reset: the first fetch reads the image's first byte, and every read is as peeked.
    m.CPU.Reset();
    m.BusCycle();
    FUZZ_CHECK(m.CPU.M1 && m.Bus.Address == 0 && m.Bus.Data == want[0], "the first fetch: %02X at %04X",
               m.Bus.Data, m.Bus.Address);
    CheckReadsAsPeeked(m, 3000);
    return 0;
}
