#include "ui/run_loop.h"

#include <QTimer>

#include "ui/ui_state.h"
#include "ui/window_arrangement.h"

TRunLoop::TRunLoop(CMachine& machine, TUiState& state, TWindowArrangement& arrangement, QObject* parent)
    : QObject(parent), M(machine), UiState(state), Arrangement(arrangement)
{
    M.Run = CRunControl{};
    CPUTimer = new QTimer(this);
    CPUTimer->setInterval(50);
    connect(CPUTimer, &QTimer::timeout, this, &TRunLoop::CPUTimerTimer);
    SCTimer = new QTimer(this);
    SCTimer->setInterval(1000);
    connect(SCTimer, &QTimer::timeout, this, &TRunLoop::SCTimerTimer);
    IdleTimer = new QTimer(this);
    IdleTimer->setInterval(0);
    connect(IdleTimer, &QTimer::timeout, this, &TRunLoop::AppIdle);
    CPUTimer->start();
    SCTimer->start();
    IdleTimer->start();
    connect(&UiState, &TUiState::SpeedChanged, this, [this](TUiState::TSpeed speed) {
        if (speed == TUiState::TSpeed::Maximum) IdleTimer->start();
        else IdleTimer->stop();
    });
}

bool TRunLoop::Slow() const { return UiState.Speed() == TUiState::TSpeed::Slow; }

void TRunLoop::RunCycles()
{
    if (BeforeBatch) BeforeBatch();
    M.RunCycles(Slow());
}

void TRunLoop::CPUTimerTimer()
{
    Arrangement.BindWindows();
    Arrangement.FitMainWidth();
    if (Slow()) RunCycles();
}

void TRunLoop::AppIdle()
{
    if (!Slow()) RunCycles();
    // Stopped, a call only refreshes the windows: a short pause then keeps
    // them current without spinning a processor core.
    const int interval = M.Run.Running ? 0 : StoppedIdleInterval;
    if (IdleTimer->interval() != interval) IdleTimer->setInterval(interval);
}

void TRunLoop::SCTimerTimer()
{
    const CRunControl::TSecond s = M.Run.SecondTick(!Slow());
    emit CyclesCounted(QString::fromStdString(s.CyclesText));
    if (s.Tuned) emit CyclesTuned(M.Run.CyclesPerUpdate);
    if (s.TimerRate > 0) M.Timer.SetRate(s.TimerRate);
}
