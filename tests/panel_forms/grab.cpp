// Saves pictures of the panel, processor state and memory dump windows as PNG
// files, with the picture files of the source tree's data folder, after the
// machine has run the monitor for a while and the panel has stepped a little.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QAction>
#include <cstdio>
#include <cstdlib>

#include "panel/cpu_state_form.h"
#include "panel/pku_form.h"
#include "shell/app.h"
#include "shell/dump_form.h"
#include "shell/main_form.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    CMachine m(std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom");
    TForms forms;
    forms.DataFolder = std::string(ZORVAN_SOURCE_DIR) + "/bin";
    CreateForms(m, forms);
    forms.MainForm->CPUTimer->stop();
    forms.MainForm->SCTimer->stop();
    forms.MainForm->IdleTimer->stop();
    forms.CPUStateForm->show();
    forms.DumpForm->show();
    forms.MainForm->N21->setChecked(argc > 2);
    forms.PKUForm->ShowMessageLine();
    m.RunBusCycles(200000);
    m.Panel.Toggle(CPanel::SBB4);            // stop, and a few set switches
    m.Panel.Toggle(CPanel::SBD(7));
    m.Panel.Toggle(CPanel::SBA(12));
    m.Panel.Toggle(CPanel::SBC1);
    m.RunCycles(false);
    QApplication::processEvents();
    bool ok = true;
    ok &= forms.PKUForm->grab().save(out + QStringLiteral("/panel.png"));
    ok &= forms.CPUStateForm->grab().save(out + QStringLiteral("/state.png"));
    ok &= forms.DumpForm->grab().save(out + QStringLiteral("/dump.png"));
    DestroyForms(forms);
    if (!ok) std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
