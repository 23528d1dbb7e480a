// The windowed program against the wall clock. Builds the real windows (the
// platform of QT_QPA_PLATFORM, offscreen when unset), runs a program through
// the real event loop and its idle handler, and measures:
//
//  - the timer: a program that loads 1000 counts of the slow clock (one
//    second) five times in a row must take 5.0 s, for the default windows,
//    with F4, with F4 and F5, at "Максимальная" and with "Автонастройка
//    скорости", once the set has been shown for two seconds. "cold" is the
//    program started two seconds after the windows from its own waiting
//    loop, "prompt" the program started then from the monitor's prompt by
//    typing G2000 (both: the first second follows another loop's rate),
//    "warm" five loads later on, from the program's fourth load to its ninth;
//  - the paced loop: "Автонастройка скорости" on, ten seconds of wall time,
//    the bus cycles run (500 000 a second is the aim) and the process's CPU
//    time over those seconds (a loop that sleeps uses a fraction of one).
//
//   realtime_bench [REPETITIONS] [timer|paced]    (default 3, both)
//
// With RT_DEBUG set, the timer runs also print each load's time and the
// terminal's cycles counter of every second to standard error.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "machine/data_folder.h"
#include "machine/machine.h"
#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/main_form.h"
#include "ui/paste.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr uint16_t Origin = 0x2000;
constexpr uint16_t StartFlag = 0x2080;   // the bench sets it to start the program
constexpr uint16_t Loads = 0x2081;       // the program counts its loads here

// Waits for the start flag, then loads the timer with 1000 slow-clock counts
// over and over, counting each load, and polls the status port until it runs out.
constexpr uint8_t Program[] = {
    0x31, 0x00, 0x21,          // 2000 LXI SP,2100h
    0x3A, 0x80, 0x20,          // 2003 GATE: LDA 2080h     the start flag
    0xB7,                      // 2006 ORA A
    0xCA, 0x03, 0x20,          // 2007 JZ GATE
    0x3E, 0x10,                // 200A MVI A,10h           slow clock, no timer interrupt
    0xD3, 0x64,                // 200C OUT 64h
    0x21, 0x81, 0x20,          // 200E LXI H,2081h         the count of loads
    0x3E, 0x30,                // 2011 LOAD: MVI A,30h     low byte, then high byte
    0xD3, 0x63,                // 2013 OUT 63h
    0x3E, 0xE8,                // 2015 MVI A,0E8h          1000 = 03E8h
    0xD3, 0x60,                // 2017 OUT 60h
    0x3E, 0x03,                // 2019 MVI A,03h
    0xD3, 0x60,                // 201B OUT 60h             counting from here
    0x34,                      // 201D INR M               one load more
    0xDB, 0x64,                // 201E WAIT: IN 64h
    0xE6, 0x01,                // 2020 ANI 01h             bit 0: the count ran out
    0xCA, 0x1E, 0x20,          // 2022 JZ WAIT
    0xC3, 0x11, 0x20,          // 2025 JMP LOAD
};

// How the program is started, two seconds after the windows.
enum class TStart {
    Gate,     // it waits in its own loop for the start flag
    Prompt,   // the monitor waits at its prompt for G2000
};

// The machine a second into its run (the monitor at its prompt), the program
// in memory; for a start at its gate, at the program's first instruction, on
// an instruction boundary.
void Prepare(CMachine& m, TStart start)
{
    for (int i = 0; i < 500; ++i) m.RunCycles(false);
    std::copy(std::begin(Program), std::end(Program), m.Memory.Ram.begin() + Origin);
    m.Memory.Ram[StartFlag] = start == TStart::Prompt;
    m.Memory.Ram[Loads] = 0;
    if (start == TStart::Prompt) return;
    while (m.CPU.StepIndex != -1) m.BusCycle();
    m.CPU.PC = Origin;
}

// The bus cycles run, summed over the run loop's one-second counter, which
// the second's tick sets back to 0. The tick fires only between slices, when
// no batch runs, so a counter below the last reading was set back.
struct TTally {
    CMachine& M;
    uint64_t Total = 0;
    int32_t Last = 0;
    void Read()
    {
        const int32_t now = M.Run.CycleCount;
        if (now < Last) Last = 0;
        Total += uint64_t(now - Last);
        Last = now;
    }
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

struct TSet {
    const char* Name;
    int Windows;     // 0 default, 1 with F4, 2 with F4 and F5
    bool Auto;       // "Автонастройка скорости"
};

struct TTimerFigure {
    double Cold = 0, Warm = 0;   // seconds for five loads, from the start and later on
    double Rate = 0;             // bus cycles per second during the warm loads
    bool Done = false;
};

struct TPaceFigure {
    double Rate = 0;      // bus cycles per second of wall time
    double Cpu = 0;       // CPU seconds per wall second
    double Wall = 0;
};

// The windows around a fresh machine, with its timers running, shown as asked.
struct TRun {
    CMachine M;
    TApp App;
    TTally Tally{M};
    TRun(const std::string& rom, const std::string& data, const TSet& set, TStart start = TStart::Gate)
        : M(rom), App(M, data)
    {
        Prepare(M, start);
        if (set.Auto) {
            TSettings s = App.UiState->Settings();
            s.AutoCycles = true;
            App.UiState->CommitSettings(s);
        }
        if (set.Windows >= 1) App.UiState->SetShown(TUiState::TWindow::State, true);
        if (set.Windows >= 2) App.UiState->SetShown(TUiState::TWindow::Dump, true);
        App.MainForm->show();
    }
    // Calls watch before every batch and before every refresh, after the tally.
    void Watch(std::function<void()> watch)
    {
        auto before = App.RunLoop->BeforeBatch;
        App.RunLoop->BeforeBatch = [this, before, watch] {
            Tally.Read();
            watch();
            if (before) before();
        };
        auto refresh = App.RunLoop->Refresh;
        App.RunLoop->Refresh = [this, refresh, watch] {
            Tally.Read();
            watch();
            if (refresh) refresh();
        };
    }
};

TTimerFigure MeasureTimer(const std::string& rom, const std::string& data, const TSet& set, TStart start)
{
    TRun run(rom, data, set, start);
    TTimerFigure f;
    std::vector<Clock::time_point> at;          // when each load was seen
    std::vector<uint64_t> cyclesAt;
    uint8_t seen = 0;
    run.Watch([&] {
        const uint8_t n = run.M.Memory.Peek(Loads);
        if (n == seen) return;
        seen = n;
        at.push_back(Clock::now());
        if (getenv("RT_DEBUG")) std::fprintf(stderr, "load %d at %.3f\n", int(n), Seconds(at.front(), at.back()));
        cyclesAt.push_back(run.Tally.Total);
        if (at.size() == 9) QCoreApplication::exit(0);
    });
    QObject scope;   // the timers end with the measurement
    if (getenv("RT_DEBUG"))
        QObject::connect(run.App.RunLoop.get(), &TRunLoop::CyclesCounted, &scope,
                         [](const QString& text) { std::fprintf(stderr, "second:%s\n", qPrintable(text)); });
    QTimer::singleShot(2000, Qt::PreciseTimer, &scope, [&] {
        if (start == TStart::Prompt) run.App.Paste->Paste(QStringLiteral("G2000\n"));
        else run.M.Memory.Ram[StartFlag] = 1;
    });
    QTimer::singleShot(30000, &scope, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    if (at.size() < 9) return f;
    f.Cold = Seconds(at[0], at[5]);
    f.Warm = Seconds(at[3], at[8]);
    f.Rate = double(cyclesAt[8] - cyclesAt[3]) / f.Warm;
    f.Done = true;
    return f;
}

TPaceFigure MeasurePace(const std::string& rom, const std::string& data)
{
    TRun run(rom, data, {"", 0, true});
    run.M.Memory.Ram[StartFlag] = 1;
    run.Watch([] {});
    TPaceFigure f;
    Clock::time_point t0;
    uint64_t c0 = 0;
    double cpu0 = 0;
    // Between slices: the tally is whole.
    QObject scope;
    QTimer::singleShot(2000, Qt::PreciseTimer, &scope, [&] {
        run.Tally.Read();
        t0 = Clock::now();
        c0 = run.Tally.Total;
        cpu0 = CpuSeconds();
    });
    QTimer::singleShot(12000, Qt::PreciseTimer, &scope, [&] {
        run.Tally.Read();
        f.Wall = Seconds(t0, Clock::now());
        f.Rate = double(run.Tally.Total - c0) / f.Wall;
        f.Cpu = (CpuSeconds() - cpu0) / f.Wall;
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return f;
}

struct TSpread {
    std::vector<double> V;
    void Add(double v) { V.push_back(v); }
    std::string Text(const char* format) const
    {
        if (V.empty()) return "-";
        std::vector<double> s = V;
        std::sort(s.begin(), s.end());
        char b[128];
        const std::string f = std::string(format) + " (" + format + "-" + format + ")";
        std::snprintf(b, sizeof b, f.c_str(), s[s.size() / 2], s.front(), s.back());
        return b;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string part = argc > 2 ? argv[2] : "";
    if (!part.empty() && part != "timer" && part != "paced") {
        std::fprintf(stderr, "realtime_bench: unknown part '%s' (timer or paced)\n", part.c_str());
        return 2;
    }
    const bool timer = part != "paced", paced = part != "timer";
    const std::string data = ChooseDataFolder(QCoreApplication::applicationDirPath().toStdString() + "/..");
    const std::string rom = FindDataFile(data, "ZORVAN.rom");
    if (rom.empty()) {
        std::fprintf(stderr, "realtime_bench: no ZORVAN.rom in the data folder %s\n", data.c_str());
        return 1;
    }
    LoadFaces(QString::fromStdString(data));
    const TSet sets[] = {
        {"default windows", 0, false}, {"with F4", 1, false}, {"with F4 and F5", 2, false},
        {"default, auto", 0, true},    {"F4, auto", 1, true},  {"F4 and F5, auto", 2, true},
    };
    constexpr int SetCount = int(std::size(sets));
    TSpread cold[SetCount], prompt[SetCount], warm[SetCount], rate[SetCount], paceRate, paceDev, paceCpu;
    std::printf("platform %s, %d repetitions\n", qPrintable(QGuiApplication::platformName()), reps);
    if (timer) {
        std::printf("five loads of 1000 slow-clock counts (5.000 s wanted):\n");
        std::printf("  %-18s %8s %8s %8s %14s\n", "set", "cold s", "prompt s", "warm s", "M bus cycles/s");
    }
    for (int r = 0; r < reps; ++r) {
        for (int i = 0; timer && i < SetCount; ++i) {
            const TTimerFigure f = MeasureTimer(rom, data, sets[i], TStart::Gate);
            const TTimerFigure p = MeasureTimer(rom, data, sets[i], TStart::Prompt);
            if (!f.Done || !p.Done) {
                std::printf("  %-18s did not finish nine loads in 30 s\n", sets[i].Name);
                continue;
            }
            cold[i].Add(f.Cold);
            prompt[i].Add(p.Cold);
            warm[i].Add(f.Warm);
            rate[i].Add(f.Rate / 1e6);
            std::printf("  %-18s %8.3f %8.3f %8.3f %14.3f\n", sets[i].Name, f.Cold, p.Cold, f.Warm, f.Rate / 1e6);
            std::fflush(stdout);
        }
        if (!paced) continue;
        const TPaceFigure p = MeasurePace(rom, data);
        paceRate.Add(p.Rate);
        paceDev.Add(100.0 * (p.Rate - 500000.0) / 500000.0);
        paceCpu.Add(100.0 * p.Cpu);
        std::printf("  paced loop over %.2f s: %.0f bus cycles/s (%+.2f %%), CPU %.1f %% of one core\n", p.Wall,
                    p.Rate, 100.0 * (p.Rate - 500000.0) / 500000.0, 100.0 * p.Cpu);
        std::fflush(stdout);
    }
    std::printf("\nmedian (min-max) of %d:\n", reps);
    for (int i = 0; timer && i < SetCount; ++i)
        std::printf("  %-18s cold %s s, prompt %s s, warm %s s, %s M bus cycles/s\n", sets[i].Name,
                    cold[i].Text("%.3f").c_str(), prompt[i].Text("%.3f").c_str(), warm[i].Text("%.3f").c_str(),
                    rate[i].Text("%.2f").c_str());
    if (paced)
        std::printf("  paced loop: %s bus cycles/s, %s %% off 500000, CPU %s %% of one core\n",
                paceRate.Text("%.0f").c_str(), paceDev.Text("%+.2f").c_str(), paceCpu.Text("%.1f").c_str());
    return 0;
}
