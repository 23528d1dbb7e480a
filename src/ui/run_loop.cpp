#include "ui/run_loop.h"

#include <QTimer>
#include <chrono>
#include <utility>

#include "ui/ui_state.h"
#include "ui/window_arrangement.h"

TRunLoop::TRunLoop(CMachine& machine, TUiState& state, TWindowArrangement& arrangement, QObject* parent)
    : QObject(parent), M(machine), UiState(state), Arrangement(arrangement)
{
    SetClock([] {
        return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    });
    M.Run = CRunControl{};
    CPUTimer = new QTimer(this);
    CPUTimer->setInterval(50);
    connect(CPUTimer, &QTimer::timeout, this, &TRunLoop::CPUTimerTimer);
    SCTimer = new QTimer(this);
    SCTimer->setInterval(1000);
    connect(SCTimer, &QTimer::timeout, this, &TRunLoop::SCTimerTimer);
    IdleTimer = new QTimer(this);
    IdleTimer->setInterval(0);
    IdleTimer->setTimerType(Qt::PreciseTimer);   // the paced loop's waits are a few ms
    connect(IdleTimer, &QTimer::timeout, this, &TRunLoop::AppIdle);
    CPUTimer->start();
    SCTimer->start();
    IdleTimer->start();
    connect(&UiState, &TUiState::SpeedChanged, this, [this](TUiState::TSpeed speed) {
        Paced = false;
        Rate.Restart();
        if (speed == TUiState::TSpeed::Maximum) IdleTimer->start();
        else IdleTimer->stop();
    });
}

void TRunLoop::SetClock(std::function<int64_t()> clock)
{
    Clock = std::move(clock);
    SecondStartNs = Clock();
    Paced = false;
    Rate.Restart();
}

bool TRunLoop::Slow() const { return UiState.Speed() == TUiState::TSpeed::Slow; }

void TRunLoop::RunLoneBatch()
{
    if (BeforeBatch) BeforeBatch();
    M.RunCycles(Slow());
}

void TRunLoop::BatchEnded()
{
    if (!SliceRunning && Refresh) Refresh();
}

void TRunLoop::CPUTimerTimer()
{
    Arrangement.BindWindows();
    Arrangement.FitMainWidth();
    if (Slow()) RunLoneBatch();
}

void TRunLoop::SetIdleInterval(int ms)
{
    if (IdleTimer->interval() != ms) IdleTimer->setInterval(ms);
}

void TRunLoop::AppIdle()
{
    // A box opened inside a batch runs an event loop of its own: the slice
    // that opened it goes on when it closes.
    if (SliceRunning || Slow()) return;
    if (!M.Run.Running) {
        // Stopped, a call only refreshes the windows: a short pause then keeps
        // them current without spinning a processor core.
        RunLoneBatch();
        Paced = false;
        Rate.Restart();
        SetIdleInterval(StoppedIdleInterval);
        return;
    }
    RunSlice();
}

void TRunLoop::RunSlice()
{
    TSlice slice;
    int64_t now = Clock();
    slice.Begin(now);
    const bool paced = M.Run.AutoSpeed;
    if (paced && !Paced) {
        Pacing.Restart(now);
        RefreshedNs = now - TSlice::SliceNs;   // the first paced batch is shown
    }
    Paced = paced;
    int64_t wait = 0;
    SliceRunning = true;
    SliceEndAsked = false;
    for (;;) {
        if (BeforeBatch) BeforeBatch();
        const int32_t before = M.Run.CycleCount;
        M.RunCycles(false);
        ++Batches;
        now = Clock();
        const int32_t after = M.Run.CycleCount;   // the counter starts again each second
        const uint64_t ran = uint64_t(after >= before ? after - before : after);
        CyclesRun += ran;
        if (paced) {
            Pacing.Count(ran);
            wait = Pacing.WaitNs(now);
            if (wait > 0) break;
        }
        if (SliceEndAsked || !M.Run.Running || slice.Used(now)) break;
    }
    SliceRunning = false;
    // The timer keeps wall-clock time on the rate of the last slices, so a
    // new program's first second is timed at its own rate, not at the rate
    // of what ran before it.
    const double us = Rate.Sample(now, CyclesRun);
    if (us > 0) M.Input(TInput::OfRate(us));
    // The paced loop sleeps after most batches: its windows are refreshed at
    // most once a slice's time, as at maximum speed, not after every batch.
    const bool show = !paced || wait == 0 || SliceEndAsked || !M.Run.Running || now - RefreshedNs >= TSlice::SliceNs;
    if (show) {
        RefreshedNs = now;
        if (Refresh) Refresh();
    }
    if (!M.Run.Running) {
        Paced = false;
        Rate.Restart();
    }
    SetIdleInterval(M.Run.Running ? WaitIntervalMs(wait) : StoppedIdleInterval);
}

void TRunLoop::SCTimerTimer()
{
    const int64_t now = Clock();
    const double elapsedUs = double(now - SecondStartNs) / 1000.0;
    SecondStartNs = now;
    const CRunControl::TSecond s = M.Run.SecondTick(!Slow(), elapsedUs);
    emit CyclesCounted(QString::fromStdString(s.CyclesText));
    if (s.Tuned) emit CyclesTuned(M.Run.CyclesPerUpdate);
    // The second's rate only where the slices measured none (slow speed, a stop).
    if (s.TimerRate > 0 && !Rate.Live(now)) M.Input(TInput::OfRate(s.TimerRate));
}
