#include "run/session.h"

#include <array>

#include "core/text.h"

bool CRunSession::RunUntilText(std::string_view text, uint64_t maxCycles, bool orHalt)
{
    const std::string wanted = Utf8ToCp1251(text);
    return RunWhile(maxCycles, [&] { return !(M.Terminal.ScreenContains(wanted) || (orHalt && M.CPU.HALT)); });
}

bool CRunSession::RunUntilHalt(uint64_t maxCycles)
{
    return RunWhile(maxCycles, [&] { return !M.CPU.HALT; });
}

bool CRunSession::RunUntilIdle(uint64_t maxCycles, uint64_t settleCycles)
{
    std::array<uint32_t, CTerminal::RowCount> seen{};
    uint64_t quiet = 0;
    return RunWhile(maxCycles, [&] {
        bool changed = false;
        for (int r = 0; r < CTerminal::RowCount; ++r)
            if (M.Terminal.RowVersion(r) != seen[r]) { seen[r] = M.Terminal.RowVersion(r); changed = true; }
        quiet = (changed || KeysPending()) ? 0 : quiet + Chunk;
        return quiet < settleCycles;
    });
}
