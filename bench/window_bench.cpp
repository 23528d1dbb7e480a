// The windowed loop against the headless batch loop on the same program.
// Runs the real windows offscreen for a fixed number of slices (each slice:
// batches for about 10 ms, one refresh, one pass of the event loop that
// paints), for the default windows, then with the processor state window,
// then with the dump window too; each against the machine alone running
// batches for as long. Programs: the monitor idling at its prompt, and a
// loop in memory that does no I/O.
//
//   window_bench [SLICES] [REPETITIONS]    (defaults 200 and 5)
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/data_folder.h"
#include "machine/machine.h"
#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/main_form.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// INX H; MOV A,H; ORA L; JNZ 2000h; JMP 2000h at 2000h.
void InstallLoop(CMachine& m)
{
    const uint8_t code[] = {0x23, 0x7C, 0xB5, 0xC2, 0x00, 0x20, 0xC3, 0x00, 0x20};
    std::copy(std::begin(code), std::end(code), m.Memory.Ram.begin() + 0x2000);
}

// The machine a second into its run (the monitor at its prompt), then on
// the program asked for, at an instruction boundary.
void Prepare(CMachine& m, bool loop)
{
    for (int i = 0; i < 500; ++i) m.RunCycles(false);
    if (!loop) return;
    InstallLoop(m);
    while (m.CPU.StepIndex != -1) m.BusCycle();
    m.CPU.PC = 0x2000;
}

struct TFigure { double Windowed, Headless; };

TFigure Measure(const std::string& rom, const std::string& data, bool loop, int windows, int slices)
{
    CMachine m(rom);
    TApp app(m, data);
    app.RunLoop->CPUTimer->stop();
    app.RunLoop->SCTimer->stop();
    app.RunLoop->IdleTimer->stop();
    if (windows >= 1) app.UiState->SetShown(TUiState::TWindow::State, true);
    if (windows >= 2) app.UiState->SetShown(TUiState::TWindow::Dump, true);
    app.MainForm->show();
    QApplication::processEvents();
    Prepare(m, loop);
    QApplication::processEvents();
    m.Run.CycleCount = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < slices; ++i) {
        app.RunLoop->AppIdle();
        QApplication::processEvents();
    }
    const double windowedS = std::chrono::duration<double>(Clock::now() - t0).count();
    const double windowed = double(m.Run.CycleCount) / windowedS;

    CMachine h(rom);
    Prepare(h, loop);
    h.Run.CycleCount = 0;
    const auto t1 = Clock::now();
    double headlessS = 0;
    do {
        for (int i = 0; i < 64; ++i) h.RunCycles(false);
        headlessS = std::chrono::duration<double>(Clock::now() - t1).count();
    } while (headlessS < windowedS);
    return {windowed, double(h.Run.CycleCount) / headlessS};
}

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int slices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string data = ChooseDataFolder(QCoreApplication::applicationDirPath().toStdString() + "/..");
    const std::string rom = FindDataFile(data, "ZORVAN.rom");
    if (rom.empty()) {
        std::fprintf(stderr, "window_bench: no ZORVAN.rom in the data folder %s\n", data.c_str());
        return 1;
    }
    LoadFaces(QString::fromStdString(data));
    const char* windowNames[] = {"default windows", "with F4", "with F4 and F5"};
    std::printf("%d slices, %d repetitions; M bus cycles/s, windowed / headless = ratio (median, min-max)\n", slices,
                reps);
    for (const bool loop : {false, true})
        for (int w = 0; w < 3; ++w) {
            std::vector<double> ratios, rates, heads;
            for (int r = 0; r < reps; ++r) {
                const TFigure f = Measure(rom, data, loop, w, slices);
                rates.push_back(f.Windowed / 1e6);
                heads.push_back(f.Headless / 1e6);
                ratios.push_back(f.Windowed / f.Headless);
            }
            std::sort(ratios.begin(), ratios.end());
            std::sort(rates.begin(), rates.end());
            std::sort(heads.begin(), heads.end());
            std::printf("%-12s %-16s %7.1f / %7.1f = %5.1f %%  (%.1f-%.1f %%)\n", loop ? "memory loop" : "monitor idle",
                        windowNames[w], rates[reps / 2], heads[reps / 2], 100 * ratios[reps / 2], 100 * ratios.front(),
                        100 * ratios.back());
            std::fflush(stdout);
        }
    return 0;
}
