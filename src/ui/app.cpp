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
#include "ui/history_bar.h"
#include "ui/host_keyboard.h"
#include "ui/keyboard_form.h"
#include "ui/main_form.h"
#include "ui/paste.h"
#include "ui/program_files.h"
#include "ui/pku_form.h"
#include "ui/run_loop.h"
#include "ui/setup_form.h"
#include "ui/source_form.h"
#include "ui/splash_form.h"
#include "ui/state_files.h"
#include "ui/termination.h"
#include "ui/terminal_form.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"

TApp::TApp(CMachine& m, const std::string& dataFolder, TSplashForm* splash) : SplashForm(splash), M(m)
{
    using W = TUiState::TWindow;
    UiState = std::make_unique<TUiState>();
    UiState->DataFolder = dataFolder;
    for (W w : {W::Terminal, W::Panel, W::Keyboard}) UiState->SetShown(w, true);
    HostKeys = std::make_unique<THostKeyboard>(m);
    Arrangement = std::make_unique<TWindowArrangement>(*UiState);
    RunLoop = std::make_unique<TRunLoop>(m, *UiState, *Arrangement);
    DumpFiles = std::make_unique<TDumpFiles>(m);
    ProgramFiles = std::make_unique<TProgramFiles>(m);
    Paste = std::make_unique<TPaste>(m, *UiState, *HostKeys);
    StateFiles = std::make_unique<TStateFiles>(m);
    History = std::make_unique<CHistory>(m);
    RunLoop->BeforeBatch = [this] { Paste->Feed(); };
    THostKeyboard* keys = HostKeys.get();

    MainForm = Add(new TMainForm(m, {*UiState, *HostKeys, *Arrangement, *RunLoop, *DumpFiles, *ProgramFiles, *Paste, *StateFiles}));
    Arrangement->SetMain(MainForm);
    DumpFiles->DialogParent = MainForm;
    ProgramFiles->DialogParent = MainForm;
    StateFiles->DialogParent = MainForm;
    SetupForm = Add(new TSetupForm(m, *UiState));
    const QRect main = MainForm->frameGeometry();

    // The machine windows: each follows its tick in "Показать" and has its part of a refresh.
    TerminalForm = Add(new TTerminalForm(m, *UiState, keys),
                       {W::Terminal, nullptr, [this] { TerminalForm->RefreshScreen(); }, true, true});
    TerminalForm->move(main.left(), main.top() + main.height());
    TerminalForm->show();

    PKUForm = Add(new TPKUForm(m, *UiState, keys), {W::Panel, nullptr, [this] {
        if (PKUForm->isVisible()) PKUForm->UpdateLamps();
    }, true, true});
    PKUForm->SnapTarget = TerminalForm;
    PKUForm->move(TerminalForm->x() + TerminalForm->width(), TerminalForm->y());
    PKUForm->show();

    KeyboardForm = Add(new TKeyboardForm(m, *UiState, keys), {W::Keyboard, nullptr, {}, true, false});
    KeyboardForm->SnapTarget = TerminalForm;
    KeyboardForm->move(TerminalForm->x(), TerminalForm->y() + TerminalForm->height());
    KeyboardForm->show();

    CPUStateForm = Add(new TCPUStateForm(m.CPU, m.Bus), {W::State, nullptr, [this] {
        if (CPUStateForm->isVisible()) CPUStateForm->ShowState();
    }});
    CPUStateForm->move(PKUForm->x(), KeyboardForm->y());

    DumpForm = Add(new TDumpForm(m.Memory, m.ShadowMemory, dataFolder), {W::Dump, nullptr, [this] {
        if (DumpForm->isVisible()) DumpForm->FillCells(false);
    }});
    DebuggerForm = Add(new TDebuggerForm(m, *UiState), {W::Debugger, nullptr, [this] {
        if (!DebuggerForm->isVisible()) return;
        DebuggerForm->Refresh();
        HistoryBar->Refresh();
    }});
    HistoryBar = new THistoryBar(m, *History, DebuggerForm);
    HistoryBar->LookUpLabel = [this](const QString& t) { return M.Symbols.Address(t.toStdString()); };
    DebuggerForm->AddCommandTab(HistoryBar, QStringLiteral("История"));
    SourceForm = Add(new TSourceForm(m), {W::Source, nullptr, [this] {
        if (SourceForm->isVisible()) SourceForm->Refresh();
    }});
    {
        // The debugger, then the program window beside it, each where it
        // covers least of the other windows' places.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const std::vector<QRect> taken = {MainForm->frameGeometry(), TerminalForm->frameGeometry(),
                                          PKUForm->frameGeometry(), KeyboardForm->frameGeometry(),
                                          CPUStateForm->frameGeometry()};
        const std::vector<QWidget*> placed = {DebuggerForm, SourceForm};
        std::vector<TWindowArrangement::TWindowSize> sizes;
        for (QWidget* w : placed) {
            const QSize frame = w->frameGeometry().size() - w->size();
            sizes.push_back({w->frameGeometry().size(), w->minimumSizeHint() + frame});
        }
        const std::vector<QRect> places = TWindowArrangement::PlaceInTurn(screen, sizes, taken);
        for (size_t i = 0; i < placed.size(); ++i) {
            placed[i]->resize(places[i].size() - (placed[i]->frameGeometry().size() - placed[i]->size()));
            placed[i]->move(places[i].topLeft());
        }
    }
    AboutForm = Add(new TAboutForm);
    HelpForm = Add(new THelpForm(dataFolder));
    // The last window made: the splash window has done its work.
    delete SplashForm;
    SplashForm = nullptr;

    Arrangement->Terminal = TerminalForm;
    Arrangement->Panel = PKUForm;
    Arrangement->Keyboard = KeyboardForm;
    Arrangement->State = CPUStateForm;
    Arrangement->Dump = DumpForm;
    M.Input(TInput::Of(TInputKind::ClearOnReset, UiState->Settings().ClearKeyboardBuffer));
    ListenToTheMachine();
    Wire();
}

TApp::~TApp()
{
    // The machine outlives the windows: leave no listener pointing at them.
    Listeners.Clear();
    RunLoop->Refresh = nullptr;
    MainForm->MayEnd = nullptr;
    ProgramFiles->Loading = nullptr;
    ProgramFiles->SourceLoaded = nullptr;
    DumpFiles->Loaded = nullptr;
    while (!Windows.empty()) Windows.pop_back();
    delete SplashForm;
    RunLoop->BeforeBatch = nullptr;
    // The shared parts go as members, last made first.
}

void TApp::ListenToTheMachine()
{
    // The windows that show the machine, refreshed once per slice of the run
    // loop (or after a lone batch: a step, slow speed, the stopped machine).
    RunLoop->Refresh = [this] {
        if (M.Debug.TakeStop()) {
            // Stopped as by "Приостановить работу", the status line saying why.
            UiState->SetStatusLines(true);
            UiState->AskApply();
            DebuggerForm->ShowStop(M.Debug.LastStop);
        }
        for (const TWindowEntry& e : Windows)
            if (e.Refresh) e.Refresh();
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
        SourceForm->ForgetLoad();
        M.Symbols.Clear();
        if (DumpForm->isVisible()) DumpForm->FillCells(false);
    });
    // A replay of the history runs again what was heard and saved once.
    l.Listen(M.Terminal.Events.Beep, [this] {
        if (!History->Replaying()) QApplication::beep();
    });
    l.Listen(M.Terminal.Events.Written, [this] { TerminalForm->CursorRestart(); });
    l.Listen(M.Message.Changed, [this] { PKUForm->MessageChanged(); });
    l.Listen(M.Panel.Events.LampsChanged, [this] { PKUForm->Face->LampsChanged(); });
    l.Listen(M.Panel.Events.RepeatTimerChanged, [this] { PKUForm->FollowRepeatTimer(); });
    l.Listen(M.Keyboard.Events.LampsChanged, [this] { KeyboardForm->UpdateKeyboardLamps(); });
    l.Listen(M.Keyboard.Events.WasReset, [this] { KeyboardForm->ResetLook(); });
    l.Listen(M.Keyboard.Events.KeysChanged, [this] { KeyboardForm->UpdateKeys(); });
    l.Listen(M.KeyComposer.Events.RepeatChanged, [this] { KeyboardForm->FollowRepeatTimer(); });
    l.Listen(M.KeyComposer.Events.ScreenshotAsked, [this] {
        if (!History->Replaying()) TerminalForm->SaveScreenshot();
    });
    l.Listen(M.StateLoaded, [this] { FollowLoadedState(); });
}

void TApp::FollowLoadedState()
{
    // The settings that live in the units come with the state: the shared
    // settings and the dialog's controls take them.
    TSettings settings = UiState->Settings();
    settings.FixedFormat = M.Terminal.FixedFormat;
    settings.PartialScroll = !M.Terminal.FullScroll;
    settings.ClearKeyboardBuffer = M.Keyboard.ClearOnReset;
    if (!(settings == UiState->Settings())) UiState->CommitSettings(settings);
    SetupForm->FollowMachineSettings(settings);
    using R = TUiState::TRunState;
    const R shown = UiState->RunState();
    if (M.Run.Running != (shown == R::Running || shown == R::Slow || shown == R::Maximum))
        UiState->SetRunState(M.Run.Running ? R::Running : R::Stopped);
    // Every window shows the machine loaded.
    KeyboardForm->UpdateKeyboardLamps();
    KeyboardForm->UpdateKeys();
    CPUStateForm->ShowState();
    for (const TWindowEntry& e : Windows)
        if (e.Refresh) e.Refresh();
    RunLoop->EndSlice();
}

void TApp::Wire()
{
    using U = TUiState;
    U* s = UiState.get();

    // The machine windows follow their ticks in "Показать"; closing one takes its tick off.
    for (const TWindowEntry& e : Windows) {
        if (!e.Window) continue;
        const U::TWindow w = *e.Window;
        Arrangement->Follow(e.Form.get(), w, e.Binds, e.FitsWidth);
        QObject::connect(static_cast<TMachineForm*>(e.Form.get()), &TMachineForm::Closed, s,
                         [s, w] { s->SetShown(w, false); });
    }

    // The program window: its assembly goes into memory as a loaded source
    // does; any other load leaves its lines unmarked; its unsaved text is
    // asked about before the program ends. A source assembled into memory
    // gives its names to the debugger; the next load of anything forgets them.
    SourceForm->WriteProgram = [this](const TAsmResult& r) { ProgramFiles->LoadAssembled(r); };
    ProgramFiles->Loading = [this] {
        SourceForm->ForgetLoad();
        M.Symbols.Clear();
    };
    ProgramFiles->SourceLoaded = [this](const TAsmResult& r) {
        M.Symbols.Add(r);
        DebuggerForm->Refresh();
    };
    DumpFiles->Loaded = [this] {
        SourceForm->ForgetLoad();
        M.Symbols.Clear();
        DebuggerForm->Refresh();
    };
    MainForm->MayEnd = [this] { return SourceForm->MayEnd(); };

    // The dialogs of the main menu.
    QObject::connect(MainForm, &TMainForm::SettingsAsked, SetupForm, [this] { TWindowArrangement::ShowCentred(SetupForm); });
    QObject::connect(MainForm, &TMainForm::HelpAsked, HelpForm, [this] { TWindowArrangement::ShowCentred(HelpForm); });
    QObject::connect(MainForm, &TMainForm::AboutAsked, AboutForm, [this] { TWindowArrangement::ShowCentred(AboutForm); });

    // The settings: the dialog commits, the machine and the windows follow.
    QObject::connect(s, &U::ApplyAsked, SetupForm, [this] { SetupForm->ApplySettings(); });
    QObject::connect(s, &U::SettingsChanged, MainForm, [this](const TSettings& now) {
        // Only a change is an input: the same settings again leave the history's recorded future.
        const auto set = [this](TInputKind k, bool now, bool was) {
            if (now != was) M.Input(TInput::Of(k, now));
        };
        set(TInputKind::FixedFormat, now.FixedFormat, M.Terminal.FixedFormat);
        set(TInputKind::FullScroll, !now.PartialScroll, M.Terminal.FullScroll);
        M.Run.AutoSpeed = now.AutoCycles;
        TerminalForm->ShowStatusLine(UiState->StatusLines());
        PKUForm->ShowMessageLine();
        KeyboardForm->UpdateKeyboardLamps();   // the fixed-format lamp
        PKUForm->LoadGlyphs(-1);               // the switch pictures follow the panel's popup item
    });
    QObject::connect(s, &U::BrightnessChanged, TerminalForm,
                     [this](int position) { TerminalForm->SetTextColor(TSetupForm::BrightColor(position)); });
    QObject::connect(s, &U::ClearKeyboardBufferChanged, MainForm, [this](bool on) {
        if (on != M.Keyboard.ClearOnReset) M.Input(TInput::Of(TInputKind::ClearOnReset, on));
    });

    // The run loop's figures.
    QObject::connect(RunLoop.get(), &TRunLoop::CyclesCounted, TerminalForm->CyclesText, &QLabel::setText);
    QObject::connect(RunLoop.get(), &TRunLoop::CyclesTuned, SetupForm, &TSetupForm::ShowTunedCycles);

    // Between the machine windows.
    QObject::connect(TerminalForm, &TTerminalForm::CursorTick, PKUForm, &TPKUForm::CursorTick);
    QObject::connect(TerminalForm, &TTerminalForm::PasteSelectionAsked, Paste.get(), &TPaste::PasteSelection);
    QObject::connect(DebuggerForm, &TDebuggerForm::RunAsked, RunLoop.get(), [this] { M.RunCycles(false); });
    QObject::connect(DebuggerForm, &TDebuggerForm::PauseAsked, MainForm, &TMainForm::PauseClick);
    QObject::connect(DebuggerForm, &TDebuggerForm::ContinueAsked, MainForm, &TMainForm::ContinueClick);
    QObject::connect(DebuggerForm, &TDebuggerForm::MemoryWritten, DumpForm, [this] {
        if (DumpForm->isVisible()) DumpForm->FillCells(false);
    });
    // The debugger's keys work from every window, as the main menu's do.
    MainForm->addActions({DebuggerForm->StepAction, DebuggerForm->OverAction, DebuggerForm->RunToAction,
                          DebuggerForm->FinishAction, HistoryBar->BackCycleAction,
                          HistoryBar->BackInstructionAction, HistoryBar->BackToWriteAction});
    QObject::connect(HistoryBar, &THistoryBar::Said, DebuggerForm,
                     [this] { DebuggerForm->PointTabs->setCurrentWidget(HistoryBar); });
    // Back in time: stopped there, and every window shows the machine as it was.
    QObject::connect(HistoryBar, &THistoryBar::Moved, MainForm, [this] {
        UiState->SetRunState(TUiState::TRunState::Stopped);
        DebuggerForm->PointTabs->setCurrentWidget(HistoryBar);
        DebuggerForm->FollowCurrent();
        for (const TWindowEntry& e : Windows)
            if (e.Refresh) e.Refresh();
    });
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
