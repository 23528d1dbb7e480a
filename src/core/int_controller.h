#pragma once
#include <bit>
#include <cstdint>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/timer.h"

// What the interrupt logic holds: the level, the RST it gives, a forced RST waiting.
struct TIntControllerState {
    uint8_t Level = 0;
    int32_t RstNumber = 0;
    uint8_t ForcedPending = 0;

    bool operator==(const TIntControllerState&) const = default;
};

// Priority interrupt logic: the timer's request at level 1, and the RST that
// the front panel forces into the next opcode fetch.
class CIntController : public TIntControllerState {
public:
    using TState = TIntControllerState;

    CIntController(BusRecord& bus, CCPU& cpu, const CTimer& timer) : Bus(bus), CPU(cpu), Timer(timer) { Reset(); }
    CIntController(const CIntController&) = delete;
    CIntController& operator=(const CIntController&) = delete;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    void Reset() { Level = 0; RstNumber = 0; }
    void SetLevel(uint8_t v) { Level = v <= 8 ? v : 8; }
    void ForceRequest(uint8_t bits)
    {
        if (bits == 0) { RstNumber = 0xFF; return; }
        RstNumber = std::countr_zero(bits);
        ForcedPending = 1;
    }
    uint8_t RstOpcode() const { return uint8_t(0xC7 + 8 * RstNumber); }

    void BusCycle() { BusCycle(Bus, CPU, Timer); }
    [[gnu::always_inline]] void BusCycle(BusRecord& Bus, CCPU& CPU, const CTimer& Timer)
    {
        if (!(ForcedPending | CPU.INTE | Timer.Out)) {     // nothing to do but keep the line low
            if (CPU.INTRQ) CPU.INTRQ = 0;
            return;
        }
        if (ForcedPending && CPU.M1) {          // replace the fetch
            Bus.Data = RstOpcode();
            CPU.BusSpace = bus::None;
            ForcedPending = 0;
            return;
        }
        if (CPU.INTE) { Bus.Data = RstOpcode(); Level = 0; }
        if (Timer.Out && Level > 1) { CPU.INTRQ = 1; RstNumber = 1; }
        else CPU.INTRQ = 0;
    }

private:
    BusRecord& Bus;
    CCPU& CPU;
    const CTimer& Timer;
};
