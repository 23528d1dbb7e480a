#pragma once
#include <cstdint>
#include <string>

// The machine's part of the run state: running or stopped, a step asked
// for, and the bus cycles counted toward the second.
struct TRunState {
    bool Running = true;
    bool StepRequest = false;
    int32_t CycleCount = 0;

    bool operator==(const TRunState&) const = default;
};

// The run state of the emulation loop and the arithmetic of its timers. The
// loop's own figures (the cycles per update and their tuning) are no state
// of the machine.
struct CRunControl : TRunState {
    using TState = TRunState;
    bool LoopFree = true;
    int32_t StandardCycles = 2000;
    int32_t CyclesPerUpdate = 2000;
    bool AutoSpeed = false;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    static constexpr int32_t TargetCyclesPerSecond = 500000;
    static constexpr int32_t MinCyclesPerUpdate = 10;
    static constexpr int32_t MaxCyclesPerUpdate = 20000;

    // Counts bus cycles toward the second. A run without the one-second tick
    // (the runner) may pass 2^31 cycles: the count wraps rather than overflow.
    void CountCycles(uint32_t n) { CycleCount = int32_t(uint32_t(CycleCount) + n); }

    // Bus cycles one call of the loop runs.
    int32_t CyclesPerCall(bool slowSpeed) const
    {
        if (Running && !slowSpeed && CyclesPerUpdate - 1 >= 1) return CyclesPerUpdate - 1;
        return 1;
    }

    // The automatic speed tuning: the batch follows the distance from the target rate.
    static int32_t TunedCycles(int32_t cyclesPerUpdate, int32_t cycleCount)
    {
        const double delta = (TargetCyclesPerSecond - double(cycleCount)) * 0.000001 * cyclesPerUpdate;
        int64_t v = int64_t(cyclesPerUpdate) + int64_t(delta);   // truncated toward zero
        if (v > MaxCyclesPerUpdate) v = MaxCyclesPerUpdate;
        if (v < MinCyclesPerUpdate) v = MinCyclesPerUpdate;
        return int32_t(v);
    }

    // What the once-a-second timer does, elapsedUs after its last tick (a
    // timer fires late under load: the caller measures it on a monotonic
    // clock). The count shown and tuned is per second of that time. Returns
    // the microseconds of one bus cycle for the programmable timer, or a
    // negative value to keep its rate.
    struct TSecond {
        std::string CyclesText;     // " N циклов/с"
        bool Tuned = false;         // CyclesPerUpdate was tuned (show it in the settings)
        double TimerRate = -1;
    };
    TSecond SecondTick(bool maximumSpeed, double elapsedUs = 1000000.0)
    {
        TSecond r;
        if (!(elapsedUs > 0)) elapsedUs = 1000000.0;
        const double rate = double(CycleCount) * 1000000.0 / elapsedUs + 0.5;
        const int32_t perSecond = rate < 2147483647.0 ? int32_t(rate) : 2147483647;
        r.CyclesText = ' ' + std::to_string(perSecond);
        r.CyclesText += " циклов/с";
        if (AutoSpeed && maximumSpeed) {
            CyclesPerUpdate = TunedCycles(CyclesPerUpdate, perSecond);
            r.Tuned = true;
        }
        if (CycleCount >= 1000) r.TimerRate = elapsedUs / CycleCount;
        CycleCount = 0;
        return r;
    }
};
