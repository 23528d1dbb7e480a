// Saves pictures of the panel, processor state and memory dump windows as PNG
// files, with the picture files of the source tree's data folder, after the
// machine has run the monitor for a while and stopped at an address.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QAction>
#include <cstdio>
#include <cstdlib>

#include "ui/cpu_state_form.h"
#include "ui/pku_form.h"
#include "ui/app.h"
#include "ui/dump_files.h"
#include "ui/host_keyboard.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"
#include "ui/dump_form.h"
#include "ui/fonts.h"
#include "ui/main_form.h"
#include <QToolButton>
#include <QPushButton>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (const QString& e : LoadFaces(QStringLiteral(ZORVAN_BINARY_DIR "/bin"))) std::fprintf(stderr, "%s\n", qPrintable(e));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    CMachine m(std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom");
    auto forms = std::make_unique<TApp>(m, std::string(ZORVAN_SOURCE_DIR) + "/bin");
    forms->RunLoop->CPUTimer->stop();
    forms->RunLoop->SCTimer->stop();
    forms->RunLoop->IdleTimer->stop();
    forms->CPUStateForm->show();
    forms->DumpForm->show();
    bool ok = true;
    auto save = [&](QWidget* w, const char* name) {
        QApplication::processEvents();
        ok &= w->grab().save(out + QLatin1Char('/') + QLatin1String(name));
    };
    // Running the monitor: the lamps of the last cycle of a batch.
    m.RunBatch(200000);
    m.RunCycles(false);
    save(forms->PKUForm, "panel.png");
    // Stopped at an address, with the message line and the digit pictures.
    forms->MainForm->StatusLinesClick();
    forms->PKUForm->DigitSwitchesAction->trigger();
    m.Panel.Press(CPanel::TestSwitch);       // the test program, stopped in its summing loop
    m.Panel.Release(CPanel::TestSwitch);
    m.RunBatch(100);
    m.Panel.SetAddressSwitches(0x100C);
    m.Panel.Toggle(CPanel::StopAtAddressSwitch);
    m.Panel.Toggle(CPanel::SingleAccessSwitch);
    m.Panel.Toggle(CPanel::DataSwitch(3));
    m.RunBatch(400000);
    m.RunCycles(false);
    forms->PKUForm->CursorTick(true);
    save(forms->PKUForm, "panel-stopped.png");
    save(forms->CPUStateForm, "state.png");
    forms->DumpForm->SMButton->click();
    forms->DumpForm->DecButton->click();
    m.RunCycles(false);
    save(forms->DumpForm, "dump.png");
    forms.reset();
    if (!ok) std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
