#include "ui/app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "machine/data_folder.h"
#include "ui/about_form.h"
#include "ui/cpu_state_form.h"
#include "ui/debugger_form.h"
#include "ui/dump_files.h"
#include "ui/dump_form.h"
#include "ui/file_messages.h"
#include "ui/fonts.h"
#include "ui/help_form.h"
#include "ui/host_keyboard.h"
#include "ui/keyboard_form.h"
#include "ui/main_form.h"
#include "ui/paste.h"
#include "ui/program_files.h"
#include "ui/pku_form.h"
#include "ui/run_loop.h"
#include "ui/setup_form.h"
#include "ui/splash_form.h"
#include "ui/termination.h"
#include "ui/terminal_form.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"

TApp::TApp(CMachine& m, const std::string& dataFolder, TSplashForm* splash) : SplashForm(splash), M(m)
{
    UiState = new TUiState;
    UiState->DataFolder = dataFolder;
    UiState->SetTerminalShown(true);
    UiState->SetPanelShown(true);
    UiState->SetKeyboardShown(true);
    HostKeys = new THostKeyboard(m);
    Arrangement = new TWindowArrangement(*UiState);
    RunLoop = new TRunLoop(m, *UiState, *Arrangement);
    DumpFiles = new TDumpFiles(m);
    ProgramFiles = new TProgramFiles(m);
    Paste = new TPaste(m, *UiState, *HostKeys);
    RunLoop->BeforeBatch = [this] { Paste->Feed(); };

    MainForm = new TMainForm(m, {*UiState, *HostKeys, *Arrangement, *RunLoop, *DumpFiles, *ProgramFiles, *Paste});
    Arrangement->SetMain(MainForm);
    DumpFiles->DialogParent = MainForm;
    ProgramFiles->DialogParent = MainForm;
    SetupForm = new TSetupForm(m, *UiState);
    const QRect main = MainForm->frameGeometry();

    TerminalForm = new TTerminalForm(m, *UiState, HostKeys);
    TerminalForm->move(main.left(), main.top() + main.height());
    TerminalForm->show();

    PKUForm = new TPKUForm(m, *UiState, HostKeys);
    PKUForm->SnapTarget = TerminalForm;
    PKUForm->move(TerminalForm->x() + TerminalForm->width(), TerminalForm->y());
    PKUForm->show();

    KeyboardForm = new TKeyboardForm(m, *UiState, HostKeys);
    KeyboardForm->SnapTarget = TerminalForm;
    KeyboardForm->move(TerminalForm->x(), TerminalForm->y() + TerminalForm->height());
    KeyboardForm->show();

    CPUStateForm = new TCPUStateForm(m.CPU, m.Bus);
    CPUStateForm->move(PKUForm->x(), KeyboardForm->y());

    DumpForm = new TDumpForm(m.Memory, m.ShadowMemory, dataFolder);
    DebuggerForm = new TDebuggerForm(m, *UiState);
    {
        // Where it covers least of the other windows' places, at its full size
        // or smaller down to its minimum.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize frame = DebuggerForm->frameGeometry().size() - DebuggerForm->size();
        const QRect place = TWindowArrangement::LeastCovering(
            screen, DebuggerForm->frameGeometry().size(), DebuggerForm->minimumSizeHint() + frame,
            {MainForm->frameGeometry(), TerminalForm->frameGeometry(), PKUForm->frameGeometry(),
             KeyboardForm->frameGeometry(), CPUStateForm->frameGeometry()});
        DebuggerForm->resize(place.size() - frame);
        DebuggerForm->move(place.topLeft());
    }
    AboutForm = new TAboutForm;
    HelpForm = new THelpForm(dataFolder);
    // The last window made: the splash window has done its work.
    delete SplashForm;
    SplashForm = nullptr;

    Arrangement->Terminal = TerminalForm;
    Arrangement->Panel = PKUForm;
    Arrangement->Keyboard = KeyboardForm;
    Arrangement->State = CPUStateForm;
    Arrangement->Dump = DumpForm;
    M.Keyboard.ClearOnReset = UiState->Settings().ClearKeyboardBuffer;
    ListenToTheMachine();
    Wire();
}

TApp::~TApp()
{
    // The machine outlives the windows: leave no slot pointing at them.
    Listeners.Clear();
    RunLoop->Refresh = nullptr;
    delete HelpForm;
    delete AboutForm;
    delete DebuggerForm;
    delete DumpForm;
    delete CPUStateForm;
    delete KeyboardForm;
    delete PKUForm;
    delete TerminalForm;
    delete SetupForm;
    delete MainForm;
    delete SplashForm;
    RunLoop->BeforeBatch = nullptr;
    delete Paste;
    delete ProgramFiles;
    delete DumpFiles;
    delete RunLoop;
    delete Arrangement;
    delete HostKeys;
    delete UiState;
}

void TApp::ListenToTheMachine()
{
    // The windows that show the machine, refreshed once per slice of the run
    // loop (or after a lone batch: a step, slow speed, the stopped machine).
    RunLoop->Refresh = [this] {
        if (DumpForm->isVisible()) DumpForm->FillCells(false);
        if (CPUStateForm->isVisible()) CPUStateForm->ShowState();
        if (M.Debug.TakeStop()) {
            // Stopped as by "Приостановить работу", the status line saying why.
            UiState->SetStatusLines(true);
            UiState->AskApply();
            DebuggerForm->ShowStop(M.Debug.LastStop);
        }
        if (DebuggerForm->isVisible()) DebuggerForm->Refresh();
        if (PKUForm->isVisible()) PKUForm->UpdateLamps();
        TerminalForm->RefreshScreen();
    };
    // What the machine's units tell the windows.
    CListeners& l = Listeners;
    l.Listen(M.CyclesRun, [this] { RunLoop->BatchEnded(); });
    l.Listen(M.CPU.Events.StateChanged, [this] {
        CPUStateForm->ShowState();
        RunLoop->EndSlice();
    });
    l.Listen(M.CPU.Events.Warning, [this](const std::string& text, const std::string& caption) {
        RunLoop->EndSlice();
        QMessageBox::information(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
    });
    l.Listen(M.Memory.Cleared, [this] {
        if (DumpForm->isVisible()) DumpForm->FillCells(false);
    });
    l.Listen(M.Terminal.Events.Beep, [] { QApplication::beep(); });
    l.Listen(M.Terminal.Events.Written, [this] { TerminalForm->CursorRestart(); });
    l.Listen(M.Message.Changed, [this] { PKUForm->MessageChanged(); });
    l.Listen(M.Panel.Events.LampsChanged, [this] { PKUForm->Face->LampsChanged(); });
    l.Listen(M.Panel.Events.RepeatTimerChanged, [this] { PKUForm->FollowRepeatTimer(); });
    l.Listen(M.Keyboard.Events.LampsChanged, [this] { KeyboardForm->UpdateKeyboardLamps(); });
    l.Listen(M.Keyboard.Events.WasReset, [this] { KeyboardForm->ResetLook(); });
    l.Listen(M.Keyboard.Events.KeysChanged, [this] { KeyboardForm->UpdateKeys(); });
}

void TApp::Wire()
{
    using U = TUiState;
    U* s = UiState;

    // The machine windows follow their ticks in "Показать"; closing one takes its tick off.
    Arrangement->Follow(TerminalForm, &U::TerminalShownChanged, true, true);
    Arrangement->Follow(PKUForm, &U::PanelShownChanged, true, true);
    Arrangement->Follow(KeyboardForm, &U::KeyboardShownChanged, true, false);
    Arrangement->Follow(CPUStateForm, &U::StateShownChanged, false, false);
    Arrangement->Follow(DumpForm, &U::DumpShownChanged, false, false);
    Arrangement->Follow(DebuggerForm, &U::DebuggerShownChanged, false, false);
    QObject::connect(TerminalForm, &TMachineForm::Closed, s, [s] { s->SetTerminalShown(false); });
    QObject::connect(PKUForm, &TMachineForm::Closed, s, [s] { s->SetPanelShown(false); });
    QObject::connect(KeyboardForm, &TMachineForm::Closed, s, [s] { s->SetKeyboardShown(false); });
    QObject::connect(CPUStateForm, &TMachineForm::Closed, s, [s] { s->SetStateShown(false); });
    QObject::connect(DumpForm, &TMachineForm::Closed, s, [s] { s->SetDumpShown(false); });
    QObject::connect(DebuggerForm, &TMachineForm::Closed, s, [s] { s->SetDebuggerShown(false); });

    // The dialogs of the main menu.
    QObject::connect(MainForm, &TMainForm::SettingsAsked, SetupForm, [this] { TWindowArrangement::ShowCentred(SetupForm); });
    QObject::connect(MainForm, &TMainForm::HelpAsked, HelpForm, [this] { TWindowArrangement::ShowCentred(HelpForm); });
    QObject::connect(MainForm, &TMainForm::AboutAsked, AboutForm, [this] { TWindowArrangement::ShowCentred(AboutForm); });

    // The settings: the dialog commits, the machine and the windows follow.
    QObject::connect(s, &U::ApplyAsked, SetupForm, [this] { SetupForm->ApplySettings(); });
    QObject::connect(s, &U::SettingsChanged, MainForm, [this](const TSettings& now) {
        M.Terminal.FixedFormat = now.FixedFormat;
        M.Terminal.FullScroll = !now.PartialScroll;
        M.Run.AutoSpeed = now.AutoCycles;
        TerminalForm->ShowStatusLine(UiState->StatusLines());
        PKUForm->ShowMessageLine();
        KeyboardForm->UpdateKeyboardLamps();   // the fixed-format lamp
        PKUForm->LoadGlyphs(-1);               // the switch pictures follow the panel's popup item
    });
    QObject::connect(s, &U::BrightnessChanged, TerminalForm,
                     [this](int position) { TerminalForm->SetTextColor(TSetupForm::BrightColor(position)); });
    QObject::connect(s, &U::ClearKeyboardBufferChanged, MainForm, [this](bool on) { M.Keyboard.ClearOnReset = on; });

    // The run loop's figures.
    QObject::connect(RunLoop, &TRunLoop::CyclesCounted, TerminalForm->CyclesText, &QLabel::setText);
    QObject::connect(RunLoop, &TRunLoop::CyclesTuned, SetupForm, &TSetupForm::ShowTunedCycles);

    // Between the machine windows.
    QObject::connect(TerminalForm, &TTerminalForm::CursorTick, PKUForm, &TPKUForm::CursorTick);
    QObject::connect(TerminalForm, &TTerminalForm::PasteSelectionAsked, Paste, &TPaste::PasteSelection);
    QObject::connect(DebuggerForm, &TDebuggerForm::RunAsked, RunLoop, [this] { M.RunCycles(false); });
    QObject::connect(DebuggerForm, &TDebuggerForm::PauseAsked, MainForm, &TMainForm::PauseClick);
    QObject::connect(DebuggerForm, &TDebuggerForm::ContinueAsked, MainForm, &TMainForm::ContinueClick);
    QObject::connect(KeyboardForm, &TKeyboardForm::ScreenshotAsked, TerminalForm, &TTerminalForm::SaveScreenshot);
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
    const std::string dataFolder = ChooseDataFolder(programDir);
    // The faces first: the splash is drawn in them too.
    for (const QString& e : LoadFaces(QString::fromStdString(dataFolder)))
        std::fprintf(stderr, "zorvan: %s\n", qPrintable(e));
    auto* splash = new TSplashForm;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QStringLiteral("ZORVAN Emulator v3.02"));
    QApplication::setDesktopFileName(QStringLiteral("zorvan"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string rom = FindDataFile(dataFolder, "ZORVAN.rom");
    if (rom.empty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка инициализации"),
                        QStringLiteral("Не найден файл дампа ПЗУ - ZORVAN.rom\nЗапуск эмулятора невозможен."),
                        QMessageBox::Ok);
        box.exec();
        delete splash;
        return 0;
    }

    auto machine = std::make_unique<CMachine>(rom);
    ReportRomLoad(machine->RomFile);       // then the run goes on with a zero ROM
    TApp app(*machine, dataFolder, splash);
    app.MainForm->show();
    CloseOnTermination(app.MainForm);
    // 0 once the main window is closed.
    return QApplication::exec();
}
