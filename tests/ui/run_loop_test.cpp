#include <QScrollBar>
#include <QTimer>
#include <cstdint>

#include "ui/run_pacing.h"
#include "ui/pku_face.h"
#include "ui/terminal_form.h"
#include "refresh_probe.h"
#include "ui_fixture.h"

namespace {

constexpr int64_t Ms = 1'000'000;

// A made-up clock: every reading moves it on by Step.
struct TFakeClock {
    int64_t Now = 0;
    int64_t Step = 0;
    int64_t Read() { return Now += Step; }
};

// The paced loop over ten seconds of made-up time: batches that cost little
// host time, sleeps rounded up to whole milliseconds and woken late.
TEST(Pacing, KeepsFiveHundredThousandCyclesASecondOverTenSeconds)
{
    struct TCase { int64_t BatchCycles; int64_t BatchNs; int64_t LateNs; };
    for (const TCase c : {TCase{1999, 200'000, 0}, TCase{1999, 50'000, 1'500'000}, TCase{9, 1'000, 300'000},
                          TCase{19999, 3'000'000, 2'000'000}}) {
        SCOPED_TRACE(testing::Message() << c.BatchCycles << " cycles, " << c.BatchNs << " ns, late " << c.LateNs);
        TPacing pacing;
        int64_t now = 5 * Ms;
        pacing.Restart(now);
        const int64_t end = now + 10'000 * Ms;
        uint64_t cycles = 0;
        int sleeps = 0;
        while (now < end) {
            now += c.BatchNs;
            cycles += uint64_t(c.BatchCycles);
            pacing.Count(uint64_t(c.BatchCycles));
            const int64_t wait = pacing.WaitNs(now);
            if (wait > 0) {
                now += WaitIntervalMs(wait) * Ms + c.LateNs;
                ++sleeps;
            }
        }
        EXPECT_NEAR(double(cycles), 5'000'000.0, 5'000'000.0 * 0.02);
        EXPECT_GT(sleeps, 0);                 // it sleeps rather than spins
    }
}

TEST(Pacing, ForgivesAStallInsteadOfRunningItOff)
{
    TPacing pacing;
    pacing.Restart(0);
    pacing.Count(500000);
    EXPECT_EQ(pacing.WaitNs(0), 1000 * Ms);              // a second ahead
    EXPECT_EQ(pacing.WaitNs(1000 * Ms), 0);
    EXPECT_EQ(pacing.WaitNs(4000 * Ms), 0);              // three seconds behind
    EXPECT_EQ(pacing.DueNs(), 4000 * Ms - TPacing::MaxLagNs);
    pacing.Count(50000);                                 // 100 ms of cycles make the lag up
    EXPECT_EQ(pacing.WaitNs(4000 * Ms), 0);
    pacing.Count(5000);
    EXPECT_EQ(pacing.WaitNs(4000 * Ms), 10 * Ms);
}

TEST(Pacing, WaitsRoundUpToWholeMilliseconds)
{
    EXPECT_EQ(WaitIntervalMs(0), 0);
    EXPECT_EQ(WaitIntervalMs(-5), 0);
    EXPECT_EQ(WaitIntervalMs(1), 1);
    EXPECT_EQ(WaitIntervalMs(Ms), 1);
    EXPECT_EQ(WaitIntervalMs(Ms + 1), 2);
}

class RunLoopTest : public UiTest {
protected:
    TFakeClock Fake;
    int Refreshes = 0;
    void SetUp() override
    {
        UiTest::SetUp();
        App->RunLoop->SetClock([this] { return Fake.Read(); });
        auto refresh = App->RunLoop->Refresh;
        App->RunLoop->Refresh = [this, refresh] {
            ++Refreshes;
            refresh();
        };
    }
};

// One call of the idle handler: batches until the slice is used, one refresh.
TEST_F(RunLoopTest, ASliceRunsBatchesUntilItsTimeIsUsedThenRefreshesOnce)
{
    struct TCase { int64_t Step; uint64_t Batches; };
    for (const TCase c : {TCase{4 * Ms, 3}, TCase{10 * Ms, 1}, TCase{Ms, 10}, TCase{30 * Ms, 1}}) {
        SCOPED_TRACE(c.Step);
        Fake.Step = c.Step;
        M->Run.CycleCount = 0;
        Refreshes = 0;
        const uint64_t before = TRefreshProbe::Batches(*App->RunLoop);
        App->RunLoop->AppIdle();
        EXPECT_EQ(TRefreshProbe::Batches(*App->RunLoop) - before, c.Batches);
        EXPECT_EQ(M->Run.CycleCount, int32_t(c.Batches * 1999));
        EXPECT_EQ(Refreshes, 1);
        EXPECT_EQ(App->RunLoop->IdleTimer->interval(), 0);
    }
}

// A stop, a panel command or a box ends the slice after the batch it came in.
TEST_F(RunLoopTest, ASliceEndsEarlyWhenTheMachineStopsOrTheWindowsMustShowSomething)
{
    Fake.Step = Ms / 10;                 // a hundred batches fit in the slice
    struct TCase { const char* What; std::function<void()> Act; int32_t Running; };
    const TCase cases[] = {
        {"stop", [this] { M->Run.Running = false; }, 0},
        {"panel refresh", [this] { M->CPU.Events.StateChanged(); }, 1},
        {"end asked", [this] { App->RunLoop->EndSlice(); }, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        M->Run.Running = true;
        int batch = 0;
        App->RunLoop->BeforeBatch = [&] {
            if (++batch == 3) c.Act();
        };
        Refreshes = 0;
        M->Run.CycleCount = 0;
        App->RunLoop->AppIdle();
        EXPECT_EQ(batch, 3);
        EXPECT_EQ(Refreshes, 1);
        EXPECT_EQ(M->Run.Running, c.Running != 0);
        EXPECT_EQ(M->Run.CycleCount, c.Running ? 3 * 1999 : 2 * 1999);
        EXPECT_EQ(App->RunLoop->IdleTimer->interval(), c.Running ? 0 : TRunLoop::StoppedIdleInterval);
    }
    App->RunLoop->BeforeBatch = nullptr;
}

// "Автонастройка скорости": a batch ahead of the pace ends the slice, and the
// idle timer sleeps until the next one is due.
TEST_F(RunLoopTest, TheAutoSpeedLoopSleepsUntilItsNextBatchIsDue)
{
    M->Run.AutoSpeed = true;
    Fake.Step = 100'000;                  // 0.1 ms per reading
    App->RunLoop->AppIdle();
    EXPECT_EQ(TRefreshProbe::Batches(*App->RunLoop), 1u);
    // 1999 cycles are due 3.998 ms after the start; 0.1 ms of it has passed.
    EXPECT_EQ(App->RunLoop->IdleTimer->interval(), 4);
    EXPECT_EQ(Refreshes, 1);
    Fake.Now += 4 * Ms;
    App->RunLoop->AppIdle();
    EXPECT_EQ(TRefreshProbe::Batches(*App->RunLoop), 2u);
    EXPECT_EQ(App->RunLoop->Pacing.Cycles, 2u * 1999);
}

// The paced loop wakes for every batch, but shows the windows at most once a
// slice's time: a second of 4 ms batches is 250 wakes but at most 100
// refreshes (83: each on the first batch 10 ms after the last one).
TEST_F(RunLoopTest, TheAutoSpeedLoopRefreshesOncePerSliceNotPerBatch)
{
    struct TCase { int32_t Cycles; int MinRefreshes, MaxRefreshes; };
    // 2000: a batch of 1999 cycles every 3.998 ms; 10: one of 9 every 18 us, many
    // to a millisecond's sleep; 20000: one every 40 ms, each shown.
    for (const TCase c : {TCase{2000, 83, 84}, TCase{10, 90, 100}, TCase{20000, 25, 26}}) {
        SCOPED_TRACE(c.Cycles);
        M->Run.AutoSpeed = true;
        M->Run.CyclesPerUpdate = c.Cycles;
        M->Run.CycleCount = 0;
        Fake.Step = 1000;                         // 1 us a reading
        Refreshes = 0;
        const int64_t end = Fake.Now + 1000 * Ms;
        while (Fake.Now < end) {
            App->RunLoop->AppIdle();
            Fake.Now += App->RunLoop->IdleTimer->interval() * Ms;   // the sleep the idle timer was set to
        }
        EXPECT_NEAR(double(M->Run.CycleCount), 500000.0, 500000.0 * 0.02);
        EXPECT_GE(Refreshes, c.MinRefreshes);
        EXPECT_LE(Refreshes, c.MaxRefreshes);
        M->Run.AutoSpeed = false;                 // the next case paces from its own start
        App->RunLoop->AppIdle();
    }
}

// The one-second tick hands the timer the length of a bus cycle over the
// time that really passed, however late the Qt timer fired.
TEST_F(RunLoopTest, TheSecondTickMeasuresTheSecondOnTheClock)
{
    Fake.Step = 0;
    Fake.Now += 1250 * Ms;
    M->Run.CycleCount = 400000;
    App->RunLoop->SCTimerTimer();
    EXPECT_EQ(App->TerminalForm->CyclesText->text(), QStringLiteral(" 320000 циклов/с"));
    EXPECT_DOUBLE_EQ(M->Timer.SlowStep, 3.125 * 0.001);
}

// "Максимальная": two seconds of a fast loop (the monitor's idle loop, say),
// then, a third of the way into a second, a program whose loop runs at half
// that rate loads the timer with 1000 counts of its slow clock. The count
// runs out one second later, not on the rate of the loop before: the timer
// is handed the rate of the last slices, whose window blends the two rates
// for its first 100 ms (at a halving about a third of the window is lost, and
// the first slice runs on the old rate).
// Once a second, the count is shown as before; at slow speed the second's
// rate is the timer's.
TEST_F(RunLoopTest, TheTimerKeepsWallClockTimeFromTheFirstSecondOfANewLoop)
{
    struct TCase { const char* What; int64_t Before, After; };
    for (const TCase c : {TCase{"fast to slow", Ms, 2 * Ms}, TCase{"slow to fast", 2 * Ms, Ms}}) {
        SCOPED_TRACE(c.What);
        int64_t nextSecond = Fake.Now + 1000 * Ms;
        const auto run = [&](int64_t until, const std::function<bool()>& done) {
            while (Fake.Now < until && !done()) {
                App->RunLoop->AppIdle();
                if (Fake.Now >= nextSecond) {   // the one-second timer fires between slices
                    App->RunLoop->SCTimerTimer();
                    nextSecond += 1000 * Ms;
                }
            }
        };
        Fake.Step = c.Before;                    // one batch of 1999 cycles a reading
        run(Fake.Now + 2333 * Ms, [] { return false; });
        CTimer& t = M->Timer;
        t.WriteMode(0x10);                       // slow clock, no interrupt
        t.WriteControl(0x30);
        t.WriteCounter(0xE8);
        t.WriteCounter(0x03);                    // 1000 counts from here
        ASSERT_TRUE(t.Counting);
        const int64_t start = Fake.Now;
        Fake.Step = c.After;
        run(start + 3000 * Ms, [&] { return !t.Counting; });
        EXPECT_FALSE(t.Counting);
        EXPECT_NEAR(double(Fake.Now - start) / Ms, 1000.0, 50.0);
        EXPECT_TRUE(App->TerminalForm->CyclesText->text().endsWith(QStringLiteral(" циклов/с")));
    }
    // Slow speed: no slices, the second's rate.
    App->UiState->SetSpeed(TUiState::TSpeed::Slow);
    Fake.Step = 0;
    App->RunLoop->SCTimerTimer();
    Fake.Now += 1000 * Ms;
    M->Run.CycleCount = 2000;
    App->RunLoop->SCTimerTimer();
    EXPECT_DOUBLE_EQ(M->Timer.SlowStep, 500.0 * 0.001);
}

// The rate window: a measure once a slice's cycles span enough time, the
// newest sample a window old as its start, and a fresh start after a gap.
TEST(RateWindow, MeasuresTheLastHundredMillisecondsAndStartsAgainAfterAGap)
{
    TRateWindow w;
    EXPECT_LT(w.Sample(0, 0), 0);                             // one sample: no measure
    EXPECT_LT(w.Sample(10 * Ms, 999), 0);                     // too few cycles
    EXPECT_DOUBLE_EQ(w.Sample(20 * Ms, 20000), 1.0);          // 20 ms, 20000 cycles
    for (int i = 3; i <= 20; ++i) w.Sample(i * 10 * Ms, 20000 + uint64_t(i - 2) * 5000);   // 2 us a cycle from 20 ms
    EXPECT_DOUBLE_EQ(w.Sample(210 * Ms, 20000 + 19 * 5000), 2.0);   // only the last 100 ms count
    EXPECT_TRUE(w.Live(250 * Ms));
    EXPECT_FALSE(w.Live(311 * Ms + 1));
    EXPECT_LT(w.Sample(400 * Ms, 200000), 0);                 // after a gap: a new start
    EXPECT_DOUBLE_EQ(w.Sample(410 * Ms, 210000), 1.0);
}

// Every window shown: a refresh of an unchanged machine sets no text and asks
// for no repaint; one change costs one field.
TEST_F(RunLoopTest, ARefreshTouchesOnlyWhatChanged)
{
    App->UiState->SetShown(TUiState::TWindow::State, true);
    App->UiState->SetShown(TUiState::TWindow::Dump, true);
    ASSERT_TRUE(App->CPUStateForm->isVisible());
    ASSERT_TRUE(App->DumpForm->isVisible());
    App->DumpForm->DumpBar->setValue(0x400);              // 2000h on: plain memory
    App->RunLoop->Refresh();
    struct TCounts { int Text, Cells, Lamps, Rows; };
    const auto counts = [this] {
        return TCounts{TRefreshProbe::TextSets(*App->CPUStateForm), TRefreshProbe::CellSets(*App->DumpForm),
                       TRefreshProbe::LampUpdates(*App->PKUForm->Face), TRefreshProbe::RowUpdates(*App->TerminalForm)};
    };
    const TCounts before = counts();
    App->RunLoop->Refresh();
    App->RunLoop->Refresh();
    TCounts now = counts();
    EXPECT_EQ(now.Text, before.Text);
    EXPECT_EQ(now.Cells, before.Cells);
    EXPECT_EQ(now.Lamps, before.Lamps);
    EXPECT_EQ(now.Rows, before.Rows);

    M->CPU.A = uint8_t(M->CPU.A + 1);
    M->Memory.Ram[0x2003] = uint8_t(M->Memory.Ram[0x2003] + 1);
    App->RunLoop->Refresh();
    now = counts();
    EXPECT_EQ(now.Text, before.Text + 1);
    EXPECT_EQ(now.Cells, before.Cells + 1);
    EXPECT_EQ(now.Lamps, before.Lamps);
    EXPECT_EQ(now.Rows, before.Rows);
}

}  // namespace
