#pragma once
#include <QObject>
#include <cstdint>
#include <functional>

#include "machine/machine.h"
#include "ui/run_pacing.h"

class QTimer;
class TUiState;
class TWindowArrangement;

// The emulation loop of the windowed program and its three timers. At
// maximum speed one call of the idle handler runs batches of bus cycles (one
// RunCycles call each) back to back for a time slice, then the windows are
// refreshed once; a step, slow speed and the stopped machine refresh after
// every batch.
class TRunLoop : public QObject {
    Q_OBJECT
public:
    TRunLoop(CMachine& machine, TUiState& state, TWindowArrangement& arrangement, QObject* parent = nullptr);

    QTimer* CPUTimer;    // 50 ms: binding, width, slow speed
    QTimer* SCTimer;     // 1000 ms: cycles per second, speed tuning, the timer rate at slow speed
    QTimer* IdleTimer;   // the loop at maximum speed: zero interval, or the wait of the paced loop
    static constexpr int StoppedIdleInterval = 15;   // ms between refreshes while stopped

    // The windows that show the machine: once per slice, or after a lone batch.
    std::function<void()> Refresh;
    // Called before every batch (a queue of keys to feed, say).
    std::function<void()> BeforeBatch;
    // The monotonic clock in nanoseconds (steady_clock); a test puts its own.
    // The one-second count starts again from the new clock's present.
    void SetClock(std::function<int64_t()> clock);

    // One batch on its own (BeforeBatch, then the machine's RunCycles): a
    // step, slow speed and the stopped machine, each refreshed after it.
    void RunLoneBatch();
    void CPUTimerTimer();
    void AppIdle();
    void SCTimerTimer();

    // The machine's CyclesRun event: a batch ended.
    void BatchEnded();
    // Something the windows must show at once (a panel command, a box): the
    // slice ends after the running batch.
    void EndSlice() { SliceEndAsked = true; }

    bool InSlice() const { return SliceRunning; }
    TPacing Pacing;
    TRateWindow Rate;          // the timer's rate, measured over the last slices
    uint64_t CyclesRun = 0;   // bus cycles run by the slices so far

signals:
    // Every second: the text of the cycles counter (" 2000000 циклов/с").
    void CyclesCounted(const QString& text);
    // The automatic speed tuning chose a new number of cycles per refresh.
    void CyclesTuned(int cycles);

private:
    friend struct TRefreshProbe;   // the window tests read the count below
    // Batches run so far.
    uint64_t Batches = 0;
    CMachine& M;
    TUiState& UiState;
    TWindowArrangement& Arrangement;
    std::function<int64_t()> Clock;
    bool SliceRunning = false;
    bool SliceEndAsked = false;
    bool Paced = false;        // the pacing clock runs (AutoSpeed was on at the last slice)
    int64_t SecondStartNs = 0;
    int64_t RefreshedNs = 0;   // the clock at the last refresh of a running slice
    bool Slow() const;
    void RunSlice();
    void SetIdleInterval(int ms);
};
