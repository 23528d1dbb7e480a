#pragma once
// The processor's helpers for a whole machine: one bus cycle with the nine
// stages called one by one.
#include "../core/cpu_fixture.h"
#include "machine/machine.h"

namespace zt {

// One bus cycle with the nine stages called one by one, in the loop's order,
// and the loop's bookkeeping after them. Returns what the devices saw.
inline Cycle StagedCycle(CMachine& m)
{
    m.Timer.Tick();
    m.CPU.BeginCycle();
    m.IntController.BusCycle();
    m.ShadowMemory.BusCycle();
    m.Panel.DriveBus();
    m.Memory.BusCycle();
    m.Ports.BusCycle();
    const Cycle seen = Seen(m);
    m.Panel.SampleBus();
    m.CPU.EndCycle();
    ++m.Run.CycleCount;
    if (m.Terminal.BusyCount > 0) --m.Terminal.BusyCount;
    return seen;
}

}  // namespace zt
