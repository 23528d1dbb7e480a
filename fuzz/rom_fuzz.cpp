// A ROM image of any length loaded from bytes in hand: its first 2 KB replace
// the ROM's start, the shadow RAM and main memory stay, and the overlay is on.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMachine m;
    auto& cells = m.ShadowMemory.Cells;
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 13 + size);
    std::vector<uint8_t> want(cells.begin(), cells.end());
    const auto ram = m.Memory.Ram;
    m.ShadowMemory.PanelOff = m.ShadowMemory.PortOff = 1;

    m.ShadowMemory.LoadRomBytes({data, size});

    std::copy_n(data, std::min<size_t>(size, CShadowMemory::RomSize), want.begin());
    for (size_t i = 0; i < want.size(); ++i)
        FUZZ_CHECK(cells[i] == want[i], "cell %04zX after a %zu-byte image: %02X, wanted %02X", i, size, cells[i],
                   want[i]);
    FUZZ_CHECK(m.ShadowMemory.PanelOff == 0 && m.ShadowMemory.PortOff == 0, "the overlay stays off");
    FUZZ_CHECK(m.Memory.Ram == ram, "a ROM image changed main memory");
    return 0;
}
