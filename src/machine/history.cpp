/*
 * Lets a running machine be taken back to an earlier cycle by loading a saved point and replaying
 * the logged inputs from there. While recording is on, the machine's recorder calls back for a new
 * point at a fixed spacing, and a listener logs inputs; once the points are full, the oldest goes
 * together with the inputs before it. Every move back ends in GoTo, which keeps the recorded
 * future until Cut drops it. The searches use each stretch's marks to skip replays that could find
 * nothing. Points and inputs must stay in cycle order, as they are looked up by binary search.
 */
#include "machine/history.h"

#include <algorithm>

namespace {
// GoTo leaves these out of the future it queues, so a recorded stop or step does not act again in
// a later run.
bool IsRunControl(TInputKind k) { return k == TInputKind::Stop || k == TInputKind::Step || k == TInputKind::Continue; }
}  // namespace

size_t CHistory::PointBytes() { return sizeof(TPoint); }

CHistory::CHistory(CMachine& machine, const TLimits& limits) : M(machine)
{
    // The newest point is taken as the stretch before it ends: the others
    // hold the wanted cycles between them.
    MaxPoints = std::max<size_t>(2, limits.Bytes / sizeof(TPoint));
    // Rounded up, so that MaxPoints - 1 full stretches cover the wanted cycles: 5 points and 101
    // cycles give 104 / 4 = 26. The minimum of 2 points keeps the divisor above zero.
    const uint64_t every = (limits.Wanted + MaxPoints - 2) / (MaxPoints - 1);
    Every = std::max<uint64_t>(std::max<uint64_t>(limits.Spacing, 1), every);
    Listener = M.InputTaken.Add([this](const TInput& in) {
        if (!On()) return;
        if (in.Kind == TInputKind::Restart) return Clear();
        Inputs.push_back(in);
    });
    // ReplayFrom loads states too; without the InReplay test such a load could wipe the points
    // being replayed.
    LoadListener = M.StateLoaded.Add([this] {
        if (!InReplay) Clear();
    });
}

// Both listeners capture this, so they must be gone before the object is.
CHistory::~CHistory()
{
    Stop();
    M.InputTaken.Remove(Listener);
    M.StateLoaded.Remove(LoadListener);
}

void CHistory::Start()
{
    if (On()) return;
    M.Debug.SetCounting(true);
    M.Recorder.On = true;
    // Head starts at the present count, so the first point is both the oldest and the newest
    // cycle.
    M.Recorder.Head = M.Debug.Cycles();
    M.Recorder.TakePoint = &CHistory::TakePointOf;
    M.Recorder.Cut = &CHistory::CutOf;
    M.Recorder.Context = this;
    TakePoint();
}

void CHistory::Stop()
{
    if (!On()) return;
    M.Recorder.On = false;
    // Marks points into the newest point, so it is reset before the points are freed.
    M.Recorder.Marks = nullptr;
    M.Recorder.NextPoint = UINT64_MAX;
    M.DropFuture();
    Points.clear();
    Inputs.clear();
    M.Debug.SetCounting(false);
}

// Does nothing while recording is off, so a restart or a load never turns it on.
void CHistory::Clear()
{
    if (!On()) return;
    Stop();
    Start();
}

// The recorder holds plain function pointers, so the object comes back through its Context.
void CHistory::TakePointOf(void* history) { static_cast<CHistory*>(history)->TakePoint(); }
void CHistory::CutOf(void* history) { static_cast<CHistory*>(history)->Cut(); }

void CHistory::TakePoint()
{
    const uint64_t cycle = M.Debug.Cycles();
    std::unique_ptr<TPoint> p;
    if (Points.size() >= MaxPoints) {
        p = std::move(Points.front());   // the oldest's memory serves the newest
        Points.pop_front();
        // There is still a front here because MaxPoints is at least 2. Inputs at exactly this
        // cycle stay: a replay applies them right after loading the point.
        const uint64_t oldest = Points.front()->Cycle;
        Inputs.erase(Inputs.begin(), std::find_if(Inputs.begin(), Inputs.end(),
                                                  [&](const TInput& in) { return in.Cycle >= oldest; }));
    } else {
        p = std::make_unique<TPoint>();
    }
    p->Cycle = cycle;
    p->Rate = M.Timer.FastStep / 1.5;
    p->State = M.Save();
    p->Marks.Open(M.CPU);
    // The point lives on the heap, so this address stays good when the pointer moves into the
    // deque.
    M.Recorder.Marks = &p->Marks;
    M.Recorder.NextPoint = cycle + Every;
    Points.push_back(std::move(p));
}

// With points at 0, 100 and 200, cycle 150 gives 1 and cycle 200 gives 2. A cycle before the
// oldest point also gives 0, so callers check the range first.
size_t CHistory::PointAtOrBefore(uint64_t cycle) const
{
    const auto after = std::upper_bound(Points.begin(), Points.end(), cycle,
                                        [](uint64_t c, const std::unique_ptr<TPoint>& p) { return c < p->Cycle; });
    return after == Points.begin() ? 0 : size_t(after - Points.begin()) - 1;
}

double CHistory::Seconds() const
{
    double us = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        // The last stretch is still open and ends at the newest recorded cycle.
        const uint64_t end = i + 1 < Points.size() ? Points[i + 1]->Cycle : Newest();
        us += double(end - Points[i]->Cycle) * Points[i]->Rate;
    }
    return us / 1e6;
}

void CHistory::ReplayFrom(size_t point, uint64_t cycle, const TWatch& watch)
{
    InReplay = true;
    const TPoint& p = *Points[point];
    M.Load(p.State);
    M.Debug.Rewind(p.Cycle);
    // The first input not before the point; from here the iterator only moves forward, along with
    // the cycles.
    auto next = std::lower_bound(Inputs.begin(), Inputs.end(), p.Cycle,
                                 [](const TInput& in, uint64_t c) { return in.Cycle < c; });
    const auto applyAt = [&](uint64_t c) {
        for (; next != Inputs.end() && next->Cycle == c; ++next) M.Apply(*next);
        if (watch) watch(c, true);
    };
    // Inputs of the point's own cycle come before the first replayed cycle; this also gives the
    // watch its first call, on the starting state.
    applyAt(p.Cycle);
    for (uint64_t c = p.Cycle; c < cycle;) {
        M.ReplayCycle();
        ++c;
        if (watch) watch(c, false);
        applyAt(c);
    }
    InReplay = false;
}

bool CHistory::GoTo(uint64_t cycle)
{
    if (!On() || Points.empty() || cycle < Oldest() || cycle > Newest()) return false;
    size_t i = PointAtOrBefore(cycle);
    if (i > 0 && cycle - Points[i]->Cycle < CDebugger::TraceCapacity) --i;   // the trace fills up to the cycle
    ReplayFrom(i, cycle);
    // Done after the replay, whose inputs may include run controls, so the machine ends up
    // stopped.
    M.Debug.CancelStep();
    M.Run.Running = false;
    M.Run.StepRequest = false;
    M.DropFuture();
    // Inputs at the cycle itself were applied by the replay, so only later ones are queued.
    for (const TInput& in : Inputs)
        if (in.Cycle > cycle && !IsRunControl(in.Kind)) M.Future.push_back(in);
    return true;
}

void CHistory::Cut()
{
    const uint64_t now = M.Debug.Cycles();
    M.DropFuture();
    while (Points.size() > 1 && Points.back()->Cycle > now) Points.pop_back();
    Inputs.erase(std::find_if(Inputs.begin(), Inputs.end(), [&](const TInput& in) { return in.Cycle > now; }),
                 Inputs.end());
    // The open stretch's marks held the cut future too: they are noted again up to now.
    const bool running = M.Run.Running, step = M.Run.StepRequest;
    // Setting Head back to the point makes the recorder note the replayed cycles again instead of
    // passing them by.
    TPoint& last = *Points.back();
    M.Recorder.Head = last.Cycle;
    M.Recorder.Marks = &last.Marks;
    M.Recorder.NextPoint = last.Cycle + Every;
    // The marks are reopened once the point is loaded, since Open takes the registers to compare
    // with from the processor, and before the first cycle is noted.
    ReplayFrom(Points.size() - 1, now, [&](uint64_t c, bool afterInputs) {
        if (afterInputs && c == last.Cycle) last.Marks.Open(M.CPU);
    });
    M.Run.Running = running;
    M.Run.StepRequest = step;
}

std::optional<uint64_t> CHistory::BackCycle()
{
    const uint64_t now = M.Debug.Cycles();
    // The test for 0 keeps now - 1 from wrapping round.
    if (!On() || Points.empty() || now == 0 || now - 1 < Oldest()) return std::nullopt;
    GoTo(now - 1);
    return now - 1;
}

std::optional<uint64_t> CHistory::Search(const std::function<bool(const THistoryMarks&)>& mayHold,
                                         const std::function<TWatch()>& watchFor, std::optional<uint64_t>& found,
                                         uint64_t reach)
{
    const uint64_t now = M.Debug.Cycles();
    if (!On() || Points.empty() || now <= Oldest()) return std::nullopt;
    bool moved = false;
    // Marks cover a whole stretch, even its cycles from now on, so one that passes may still yield
    // nothing and the loop goes on to an older one. A watch overwrites found at each hit, which
    // leaves the latest in the stretch.
    for (size_t i = PointAtOrBefore(now - 1) + 1; i-- > 0 && !found;) {
        if (Points[i]->Cycle >= now || !mayHold(Points[i]->Marks)) continue;
        const uint64_t end = std::min(now - 1 + reach, i + 1 < Points.size() ? Points[i + 1]->Cycle : Newest());
        ReplayFrom(i, end, watchFor());
        moved = true;
    }
    if (found) GoTo(*found);
    else if (moved) GoTo(now);   // nothing found: back where the search began
    return found;
}

std::optional<uint64_t> CHistory::BackInstruction()
{
    const uint64_t now = M.Debug.Cycles();
    std::optional<uint64_t> found;
    const auto may = [&](const THistoryMarks& m) {
        // With now = 100, a last start of 97 is the answer at once; a first start of 90 and a last
        // of 120 need a replay to find the one between.
        if (m.LastStart != THistoryMarks::None && m.LastStart < now && !found) found = m.LastStart;   // no replay
        return !found && m.FirstStart != THistoryMarks::None && m.FirstStart < now;
    };
    return Search(may, [&] {
        return TWatch([&](uint64_t c, bool afterInputs) {
            // M1 shows one cycle after the start: seen after cycle 41, the start is 40. Hence the
            // reach of 1, which lets the replay run up to now itself.
            if (!afterInputs && M.CPU.M1 && c - 1 < now) found = c - 1;
        });
    }, found, 1);
}

std::optional<uint64_t> CHistory::BackToWrite(uint16_t address)
{
    std::optional<uint64_t> found;
    return Search([&](const THistoryMarks& m) { return bool(m.Written[address]); },
                  [&] {
                      return TWatch([&](uint64_t c, bool afterInputs) {
                          if (!afterInputs && M.Bus.Dir == bus::Write && M.Bus.Space == bus::Memory &&
                              M.Bus.Address == address)
                              found = c;
                      });
                  },
                  found, 0);
}

std::optional<uint64_t> CHistory::BackToChange(TInputRegister reg)
{
    std::optional<uint64_t> found;
    const size_t r = size_t(reg);
    // Set anew by the watch's first call in each stretch, before any cycle runs.
    uint16_t was = 0;
    return Search([&](const THistoryMarks& m) { return (m.Changed >> r & 1) != 0; },
                  [&] {
                      return TWatch([&, r](uint64_t c, bool afterInputs) {
                          const uint16_t now = THistoryMarks::RegistersOf(M.CPU)[r];
                          // A change made by an input only updates was; it is not reported as a
                          // cycle's doing.
                          if (!afterInputs && now != was) found = c;
                          was = now;
                      });
                  },
                  found, 0);
}
