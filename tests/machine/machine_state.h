#pragma once
// The machine's public state as one comparable record, for runs side by side.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "machine/machine.h"

// Everything a bus cycle may change, as one comparable record.
struct TState {
    std::vector<uint8_t> bytes;
    static TState Of(const CMachine& m)
    {
        TState s;
        s.Read(m);
        return s;
    }
    // Refills this record without a new allocation once it has held a state.
    void Read(const CMachine& m)
    {
        const CCPU& c = m.CPU;
        const uint8_t regs[] = {
            c.A, c.F, c.B, c.C, c.D, c.E, c.H, c.L, uint8_t(c.PC), uint8_t(c.PC >> 8), uint8_t(c.SP),
            uint8_t(c.SP >> 8), c.FlagS, c.FlagZ, c.Flag5, c.FlagAC, c.Flag3, c.FlagP, c.Flag1, c.FlagCY,
            c.CR, c.DataBuf, c.Z, c.W, c.TmpCarry, uint8_t(c.StepIndex), c.StepType, c.StepSrc, c.StepDst,
            c.RESET, c.INTRQ, c.BUSRQ, c.WAIT, c.BusDir, c.BusSpace, c.M1, c.IFF, c.STACK, c.HALT, c.BUSAK,
            c.INTE, c.GrantInhibit, c.CycleDone, c.StepPulse, uint8_t(c.FetchAddress), uint8_t(c.FetchAddress >> 8),
            uint8_t(m.Bus.Address), uint8_t(m.Bus.Address >> 8), m.Bus.Data, m.Bus.ReqDir, m.Bus.ReqSpace,
            m.Bus.Dir, m.Bus.Space, m.IntController.Level, uint8_t(m.IntController.RstNumber),
            m.IntController.ForcedPending, m.Timer.Counting, m.Timer.Out, m.Timer.RwMode,
            m.ShadowMemory.PortOff, m.ShadowMemory.PanelOff, uint8_t(m.Terminal.BusyCount),
            m.Keyboard.ReadIndex, m.Keyboard.WriteIndex, uint8_t(m.Terminal.CursorRow),
            uint8_t(m.Terminal.CursorCol), m.Panel.ShowCapturedAddress, m.Panel.RefreshRequested,
        };
        bytes.assign(std::begin(regs), std::end(regs));
        // The timer's count, bit for bit: a quiet run must leave it as the ticks one by one do.
        for (const double* d : {&m.Timer.Counter, &m.Timer.Latch}) {
            uint8_t b[sizeof(double)];
            std::memcpy(b, d, sizeof b);
            bytes.insert(bytes.end(), std::begin(b), std::end(b));
        }
    }
    bool operator==(const TState& o) const { return bytes == o.bytes; }
};
