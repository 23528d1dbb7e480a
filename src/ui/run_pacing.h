#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

// The arithmetic of the windowed loop's clocks, in nanoseconds of a monotonic
// clock; no clock of its own, so that it can be driven by a made-up one.

// "Автонастройка скорости": the machine kept at a fixed rate of bus cycles
// per second of wall time. The cycles run since the start are due at
// start + cycles / rate; ahead of that the loop sleeps, behind it it runs.
// A lag longer than MaxLagNs (a stall, a modal box) is forgiven rather than
// run off in a burst.
struct TPacing {
    int64_t CyclesPerSecond = 500000;
    static constexpr int64_t MaxLagNs = 100'000'000;

    void Restart(int64_t nowNs)
    {
        StartNs = nowNs;
        Cycles = 0;
    }
    void Count(uint64_t cycles) { Cycles += cycles; }

    // The wall time at which the cycles counted so far are due.
    int64_t DueNs() const { return StartNs + int64_t(double(Cycles) * 1e9 / double(CyclesPerSecond)); }

    // How long to wait before the next batch (0: run it now).
    int64_t WaitNs(int64_t nowNs)
    {
        const int64_t due = DueNs();
        if (nowNs - due > MaxLagNs) StartNs += nowNs - due - MaxLagNs;
        return std::max<int64_t>(0, due - nowNs);
    }

    int64_t StartNs = 0;
    uint64_t Cycles = 0;
};

// The time slice of one call of the idle handler at maximum speed: batches
// back to back until SliceNs has passed since the slice began.
struct TSlice {
    static constexpr int64_t SliceNs = 10'000'000;
    int64_t StartNs = 0;
    void Begin(int64_t nowNs) { StartNs = nowNs; }
    bool Used(int64_t nowNs) const { return nowNs - StartNs >= SliceNs; }
};

// The idle timer's next interval in whole milliseconds for a wait: rounded
// up, so that the loop never wakes before the batch is due.
inline int WaitIntervalMs(int64_t waitNs) { return waitNs <= 0 ? 0 : int((waitNs + 999'999) / 1'000'000); }

// The length of a bus cycle in wall time over the last WindowNs, for the
// programmable timer: a sample (the clock, the bus cycles run so far) after
// every slice of the loop, the gaps between slices (refresh, other events)
// included. A gap longer than the window (a stop, a modal box) starts the
// measure again: the machine did not run then.
class TRateWindow {
public:
    static constexpr int64_t WindowNs = 100'000'000;
    static constexpr uint64_t MinCycles = 1000;   // fewer say too little

    void Restart() { Count = 0; }

    // Microseconds per bus cycle over the window up to this sample; negative
    // while there is no measure yet.
    double Sample(int64_t nowNs, uint64_t cycles)
    {
        if (Count > 0 && nowNs - At(0).Ns > WindowNs) Count = 0;
        Head = (Head + 1) % Size;
        Ring[size_t(Head)] = {nowNs, cycles};
        if (Count < Size) ++Count;
        // The newest sample at least a window old is the measure's start; older ones go.
        int from = Count - 1;
        for (int i = 1; i < Count; ++i)
            if (nowNs - At(i).Ns >= WindowNs) {
                from = i;
                break;
            }
        Count = from + 1;
        const TPoint& start = At(from);
        if (from == 0 || cycles - start.Cycles < MinCycles || nowNs <= start.Ns) return -1;
        return double(nowNs - start.Ns) / 1000.0 / double(cycles - start.Cycles);
    }

    // A measure is there, its last sample within a window of now.
    bool Live(int64_t nowNs) const { return Count > 1 && nowNs - At(0).Ns <= WindowNs; }

private:
    struct TPoint {
        int64_t Ns = 0;
        uint64_t Cycles = 0;
    };
    static constexpr int Size = 256;   // a window of the paced loop's shortest slices
    std::array<TPoint, Size> Ring{};
    int Head = 0;
    int Count = 0;
    // The i-th newest sample.
    const TPoint& At(int i) const { return Ring[size_t((Head - i + Size) % Size)]; }
};
