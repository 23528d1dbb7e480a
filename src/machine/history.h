#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "machine/machine.h"

// The machine's past, kept while the debugger is shown: its whole state at
// regular points and every input from outside with its cycle. Any cycle
// from the oldest point on is reached again by loading the point before it
// and replaying the inputs and the cycles up to it. The cycles are the
// debugger's count; going back leaves the machine stopped there, and a run
// from there replays the recorded inputs until a new one ends that future.
class CHistory {
public:
    static constexpr size_t MaxBytes = size_t(256) << 20;
    static constexpr uint64_t WantedCycles = 100'000'000;   // at least this far, memory allowing
    static constexpr uint64_t MinSpacing = 1 << 16;

    // What the points may take, how far back they should reach, and their
    // least spacing (tests and the fuzzer give less).
    struct TLimits {
        size_t Bytes = MaxBytes;
        uint64_t Wanted = WantedCycles;
        uint64_t Spacing = MinSpacing;
    };
    explicit CHistory(CMachine& machine) : CHistory(machine, TLimits{}) {}
    CHistory(CMachine& machine, const TLimits& limits);
    ~CHistory();
    CHistory(const CHistory&) = delete;
    CHistory& operator=(const CHistory&) = delete;

    // Recording starts (the debugger is shown) and ends (it is hidden: the history goes).
    void Start();
    void Stop();
    bool On() const { return M.Recorder.On; }
    // A replay runs: what it sets off again (a beep, a screenshot) is not the user's.
    bool Replaying() const { return InReplay; }
    // Begins again from now: after "Перезапуск" or a state load (it follows both itself).
    void Clear();

    // The cycles one may go to: from the oldest point to the newest cycle recorded.
    uint64_t Oldest() const { return Points.empty() ? 0 : Points.front()->Cycle; }
    uint64_t Newest() const { return M.Recorder.Head; }
    // The run time the history spans, by the timer's rate of each stretch.
    double Seconds() const;
    uint64_t Spacing() const { return Every; }
    size_t PointCount() const { return Points.size(); }
    static size_t PointBytes();
    size_t Bytes() const { return Points.size() * sizeof(TPoint) + Inputs.capacity() * sizeof(TInput); }
    size_t Capacity() const { return MaxPoints; }
    const std::vector<TInput>& Log() const { return Inputs; }

    // Puts the machine in its state after `cycle` cycles, stopped there.
    // False, nothing changed, outside Oldest()..Newest().
    bool GoTo(uint64_t cycle);
    // The commands: each goes to its cycle before now and returns it; none,
    // and the machine as it was, where the history holds no such cycle.
    // One bus cycle back.
    std::optional<uint64_t> BackCycle();
    // To the start of the previous instruction (of this one, inside it).
    std::optional<uint64_t> BackInstruction();
    // To the last bus cycle that wrote the address into memory, or changed the register.
    std::optional<uint64_t> BackToWrite(uint16_t address);
    std::optional<uint64_t> BackToChange(TInputRegister reg);

private:
    // After cycle c of a replay (afterInputs false), and after the inputs of cycle c.
    using TWatch = std::function<void(uint64_t c, bool afterInputs)>;
    struct TPoint {
        uint64_t Cycle = 0;
        double Rate = 0;            // the timer's microseconds per cycle as the stretch began
        TMachineState State;
        THistoryMarks Marks;        // of the cycles after Cycle, up to the next point
    };
    CMachine& M;
    std::deque<std::unique_ptr<TPoint>> Points;
    std::vector<TInput> Inputs;     // in cycle order, from the oldest point on
    uint64_t Every = MinSpacing;
    size_t MaxPoints = 2;
    int Listener = 0, LoadListener = 0;
    bool InReplay = false;          // its loads are the history's own

    static void TakePointOf(void* history);
    void TakePoint();
    void Cut();
    static void CutOf(void* history);
    // Loads the point and replays to `cycle`; `watch` (if any) sees the machine on the way.
    void ReplayFrom(size_t point, uint64_t cycle, const TWatch& watch = {});
    size_t PointAtOrBefore(uint64_t cycle) const;
    // Replays the stretches before now whose marks say they may hold what is
    // sought, newest first, each to its end (or to now - 1 + reach), until a
    // watch sets `found`; then goes there.
    std::optional<uint64_t> Search(const std::function<bool(const THistoryMarks&)>& mayHold,
                                   const std::function<TWatch()>& watchFor, std::optional<uint64_t>& found,
                                   uint64_t reach);
};
