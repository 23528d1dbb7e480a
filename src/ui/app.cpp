#include "ui/app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/data_folder.h"
#include "ui/cpu_state_form.h"
#include "ui/pku_form.h"
#include "ui/about_form.h"
#include "ui/dump_form.h"
#include "ui/fonts.h"
#include "ui/help_form.h"
#include "ui/main_form.h"
#include "ui/setup_form.h"
#include "ui/splash_form.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

void CreateForms(CMachine& m, TForms& f)
{
    f.MainForm = new TMainForm(m, f);
    f.SetupForm = new TSetupForm(m, f);
    const QRect main = f.MainForm->frameGeometry();

    f.TerminalForm = new TTerminalForm(m, f);
    f.TerminalForm->move(main.left(), main.top() + main.height());
    f.TerminalForm->show();

    f.PKUForm = new TPKUForm(m, f);
    f.PKUForm->move(f.TerminalForm->x() + f.TerminalForm->width(), f.TerminalForm->y());
    f.PKUForm->show();

    f.KeyboardForm = new TKeyboardForm(m, f);
    f.KeyboardForm->move(f.TerminalForm->x(), f.TerminalForm->y() + f.TerminalForm->height());
    f.KeyboardForm->show();

    f.CPUStateForm = new TCPUStateForm(m, f);
    f.CPUStateForm->move(f.PKUForm->x(), f.KeyboardForm->y());

    f.DumpForm = new TDumpForm(m, f);
    f.AboutForm = new TAboutForm(m, f);
    f.HelpForm = new THelpForm(m, f);
}

void DestroyForms(TForms& f)
{
    delete f.HelpForm;
    delete f.AboutForm;
    delete f.DumpForm;
    delete f.CPUStateForm;
    delete f.KeyboardForm;
    delete f.PKUForm;
    delete f.TerminalForm;
    delete f.SetupForm;
    delete f.MainForm;
    delete f.SplashForm;
    f = TForms{};
}

std::string ChooseDataFolder(const std::string& programDir)
{
    // A "bin" of the working directory that lacks the ROM image (a user's
    // own ~/bin, say) gives way to the installed folder.
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> candidates;
    if (std::string here = FindDataFolder("."); !here.empty()) candidates.push_back(here);
    for (const fs::path& p : {fs::path(programDir) / "bin", fs::path(programDir) / ".." / "share" / "zorvan" / "bin"})
        if (fs::is_directory(p, ec)) candidates.push_back(fs::weakly_canonical(p, ec).string());
    for (const std::string& c : candidates)
        if (!FindDataFile(c, "ZORVAN.rom").empty()) return c;
    return candidates.empty() ? std::string() : candidates.front();
}

QTranslator* InstallQtTranslation()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

int RunEmulator(const std::string& programDir)
{
    InstallQtTranslation();
    TForms forms;
    forms.DataFolder = ChooseDataFolder(programDir);
    // The faces first: the splash is drawn in them too.
    for (const QString& e : LoadFaces(QString::fromStdString(forms.DataFolder)))
        std::fprintf(stderr, "zorvan: %s\n", qPrintable(e));
    forms.SplashForm = new TSplashForm;
    forms.SplashForm->show();
    forms.SplashForm->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QStringLiteral("ZORVAN Emulator v3.02"));
    QApplication::setDesktopFileName(QStringLiteral("zorvan"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string rom = FindDataFile(forms.DataFolder, "ZORVAN.rom");
    if (rom.empty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка инициализации"),
                        QStringLiteral("Не найден файл дампа ПЗУ - ZORVAN.rom\nЗапуск эмулятора невозможен."),
                        QMessageBox::Ok);
        box.exec();
        DestroyForms(forms);
        return 0;
    }

    auto machine = std::make_unique<CMachine>(rom);
    CreateForms(*machine, forms);
    forms.MainForm->show();
    QApplication::exec();
    DestroyForms(forms);
    return 0;
}
