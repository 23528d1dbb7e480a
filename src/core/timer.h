#pragma once
#include <cstdint>

// What the timer holds: its count, its latch, the length of a tick at each
// clock (the rate), and its mode.
struct TTimerState {
    double Counter = 0, Latch = 0, FastStep = 0, SlowStep = 0;
    uint8_t Counting = 0, FastClock = 0, IntEnable = 0, RwMode = 0, Out = 0;

    bool operator==(const TTimerState&) const = default;
};

// Counter 0 of the interval timer in mode 0, with the machine's clock and
// interrupt control. It counts real time: SetRate says how long a bus cycle took.
class CTimer : public TTimerState {
public:
    using TState = TTimerState;

    CTimer() { Reset(); }

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    void Reset() { Counting = 0; IntEnable = 0; Out = 0; Counter = 0; FastClock = 0; }
    void SetRate(double us) { FastStep = us * 1.5; SlowStep = us * 0.001; }

    [[gnu::always_inline]] void Tick()
    {
        if (!Counting) return;
        Counter -= FastClock ? FastStep : SlowStep;
        if (Counter < 0) { Counter = 0; Counting = 0; Out = IntEnable; }
    }

    // Ticks that certainly leave the counter counting: none of them runs it
    // out (a margin covers the rounding of the subtractions). A run may take
    // that many bus cycles without the timer, then catch it up.
    uint64_t TicksBeforeRunOut() const
    {
        const double step = FastClock ? FastStep : SlowStep;
        if (!Counting) return 0;
        if (!(step > 0)) return UINT64_MAX / 2;          // the count does not move
        const double ticks = Counter / step;
        const double margin = 4 + ticks * 1e-9 + ticks * ticks * 1e-15;
        if (!(ticks > margin)) return 0;
        const double safe = ticks - margin;
        return safe < double(UINT64_MAX / 4) ? uint64_t(safe) : UINT64_MAX / 4;
    }
    // n ticks, in the same arithmetic as n calls of Tick.
    void CatchUp(uint64_t n)
    {
        const double step = FastClock ? FastStep : SlowStep;
        if (!Counting || Counter - step == Counter) return;   // a subtraction that changes nothing
        for (; n; --n) Tick();
    }

    uint8_t ReadCounter()
    {
        const unsigned m = unsigned(Latch);
        if (RwMode & 0x10) { RwMode &= uint8_t(~0x10); return uint8_t(m); }
        if (RwMode & 0x20) { RwMode &= uint8_t(~0x20); return uint8_t(m >> 8); }
        return 0xFF;
    }
    uint8_t ReadTimerStatus() const { return uint8_t((IntEnable ? 0 : 0x10) | (Counting ? 0 : 0x01)); }
    void WriteCounter(uint8_t v)
    {
        const unsigned n = unsigned(Counter);
        if (RwMode & 0x10) {
            RwMode &= uint8_t(~0x10);
            Counter = (n & 0xFF00) | v;
            Counting = RwMode == 0;
            Out = 0;
        } else if (RwMode & 0x20) {
            RwMode = 0;
            Counter = (n & 0x00FF) | unsigned(v) << 8;
            Counting = 1;
            Out = 0;
        }
    }
    void WriteControl(uint8_t v)
    {
        switch (v) {
        case 0x00: Latch = Counter; break;
        case 0x10: case 0x20: case 0x30: RwMode = v; break;
        default: break;
        }
    }
    void WriteMode(uint8_t v)
    {
        FastClock = v & 1;
        IntEnable = (v & 0x10) ? 0 : 1;
        Out &= IntEnable;
    }
};
