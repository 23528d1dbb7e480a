#pragma once
#include <QObject>
#include <functional>

#include "machine/machine.h"

class QTimer;
class TUiState;
class TWindowArrangement;

// The emulation loop of the windowed program and its three timers. One call
// of RunCycles runs a batch of bus cycles; the machine's CyclesRun hook then
// refreshes the windows.
class TRunLoop : public QObject {
    Q_OBJECT
public:
    TRunLoop(CMachine& machine, TUiState& state, TWindowArrangement& arrangement, QObject* parent = nullptr);

    QTimer* CPUTimer;    // 50 ms: binding, width, slow speed
    QTimer* SCTimer;     // 1000 ms: cycles per second, speed tuning, timer rate
    QTimer* IdleTimer;   // zero interval: the loop at maximum speed
    static constexpr int StoppedIdleInterval = 15;   // ms between refreshes while stopped

    void RunCycles();
    // Called before each batch (the paste's type-ahead); may be empty.
    std::function<void()> BeforeBatch;
    void CPUTimerTimer();
    void AppIdle();
    void SCTimerTimer();

signals:
    // Every second: the text of the cycles counter (" 2000000 циклов/с").
    void CyclesCounted(const QString& text);
    // The automatic speed tuning chose a new number of cycles per refresh.
    void CyclesTuned(int cycles);

private:
    CMachine& M;
    TUiState& UiState;
    TWindowArrangement& Arrangement;
    bool Slow() const;
};
