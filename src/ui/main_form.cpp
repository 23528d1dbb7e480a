/*
 * Builds the main menu and carries out its commands: resets and run modes go to the machine as
 * inputs, file and paste commands to the objects in Parts, while settings, help and about leave as
 * signals. Shown windows, bindings, speed and run state live in Parts.UiState; handlers change
 * that state and the ticks follow it. Larger commands are made of smaller ones: a step pauses
 * first, and a restart ends by arranging, continuing and choosing the maximum speed.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>

#include "ui/dump_files.h"
#include "ui/file_messages.h"
#include "ui/host_keyboard.h"
#include "ui/menu_icons.h"
#include "ui/paste.h"
#include "ui/program_files.h"
#include "ui/run_loop.h"
#include "ui/state_files.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"

// TParts holds references, so the copy kept here still means the caller's objects. They must
// outlive this window, whose destructor uses HostKeys.
TMainForm::TMainForm(CMachine& machine, const TParts& parts, QWidget* parent)
    : QMainWindow(parent), M(machine), Parts(parts)
{
    setWindowTitle(QStringLiteral(" Эмулятор ZORVAN v3.02"));
    // CustomizeWindowHint drops the default decorations, leaving only those listed: the window can
    // be minimized and closed but has no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildMenu();
    auto* client = new QWidget(this);
    // An empty central widget of no height leaves the window just its caption and menu bar.
    client->setFixedHeight(0);
    setCentralWidget(client);
    Parts.HostKeys.AddWindow(this);
}

// The host keyboard must not keep a pointer to a window that is gone.
TMainForm::~TMainForm() { Parts.HostKeys.RemoveWindow(this); }

void TMainForm::BuildMenu()
{
    QMenuBar* bar = menuBar();
    // Makes one menu item. An empty key sequence leaves it without a shortcut and a null icon
    // without a picture; with a null handler the caller connects the action or binds its tick
    // itself.
    auto item = [this](QMenu* menu, const char* caption, QKeySequence keys, const char* icon,
                       void (TMainForm::*handler)(), bool checkable = false) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        if (!keys.isEmpty()) a->setShortcut(keys);
        // The shortcut works while any window of the program is active, not only this one.
        a->setShortcutContext(Qt::ApplicationShortcut);
        if (icon) a->setIcon(MenuIcon(icon));
        a->setIconVisibleInMenu(true);
        a->setCheckable(checkable);
        if (handler) {
            if (checkable) {
                // The handler reverses the tick itself, from the state before the click.
                connect(a, &QAction::triggered, this, [this, a, handler](bool now) {
                    // Qt has flipped the tick before triggered arrives. On a click at an unticked
                    // item now is true, the tick goes back to false, and the handler then turns
                    // the state on.
                    a->setChecked(!now);
                    (this->*handler)();
                });
            } else {
                connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
            }
        }
        menu->addAction(a);
        addAction(a);   // shortcuts live with the main window, whatever window has the focus
        return a;
    };
    using K = QKeySequence;
    using U = TUiState;
    TUiState& state = Parts.UiState;

    FileMenu = bar->addMenu(QStringLiteral("Файл"));
    OpenDumpAction = item(FileMenu, "Открыть дамп памяти", K(Qt::CTRL | Qt::Key_O), "open", &TMainForm::OpenDumpClick);
    SaveDumpAction = item(FileMenu, "Сохранить дамп памяти", K(Qt::CTRL | Qt::Key_S), "save", &TMainForm::SaveDumpClick);
    FileMenu->addSeparator();
    LoadProgramAction = item(FileMenu, "Загрузить программу...", K(), nullptr, &TMainForm::LoadProgramClick);
    SaveProgramAction = item(FileMenu, "Сохранить программу...", K(), nullptr, &TMainForm::SaveProgramClick);
    FileMenu->addSeparator();
    LoadStateAction = item(FileMenu, "Загрузить состояние...", K(), nullptr, &TMainForm::LoadStateClick);
    SaveStateAction = item(FileMenu, "Сохранить состояние...", K(), nullptr, &TMainForm::SaveStateClick);
    FileMenu->addSeparator();
    ExitAction = item(FileMenu, "Выход", K(Qt::ALT | Qt::Key_F4), "exit", &TMainForm::ExitClick);

    // Ctrl+Shift+V, the paste key of Linux terminals, is the program's: the terminal never gets it.
    EditMenu = bar->addMenu(QStringLiteral("Правка"));
    PasteAction = item(EditMenu, "Вставить текст", K(Qt::CTRL | Qt::SHIFT | Qt::Key_V), nullptr, &TMainForm::PasteClick);

    EmulatorMenu = bar->addMenu(QStringLiteral("Эмулятор"));
    RestartAction = item(EmulatorMenu, "Перезапуск", K(Qt::CTRL | Qt::ALT | Qt::Key_F12), "restart", &TMainForm::RestartClick);
    EmulatorMenu->addSeparator();
    ResetTerminalAction = item(EmulatorMenu, "Инициализация ВТА", K(Qt::CTRL | Qt::Key_F8), "terminal", &TMainForm::ResetTerminalClick);
    ResetPanelAction = item(EmulatorMenu, "Инициализация ПКУ", K(Qt::CTRL | Qt::Key_F9), "panel", &TMainForm::ResetPanelClick);
    ResetKeyboardAction = item(EmulatorMenu, "Инициализация клавиатуры", K(Qt::CTRL | Qt::Key_F10), "keyboard", &TMainForm::ResetKeyboardClick);
    ClearMemoryAction = item(EmulatorMenu, "Сброс памяти", K(Qt::CTRL | Qt::Key_F11), "memory", &TMainForm::ClearMemoryClick);
    ResetProcessorAction = item(EmulatorMenu, "Сброс микропроцессора", K(Qt::CTRL | Qt::Key_F12), "cpu", &TMainForm::ResetProcessorClick);
    EmulatorMenu->addSeparator();
    PauseAction = item(EmulatorMenu, "Приостановить работу", K(Qt::Key_F10), "pause", &TMainForm::PauseClick);
    StepAction = item(EmulatorMenu, "Трассировать шаг", K(Qt::Key_F11), "step", &TMainForm::StepClick);
    ContinueAction = item(EmulatorMenu, "Продолжить работу", K(Qt::Key_F12), "run", &TMainForm::ContinueClick);
    EmulatorMenu->addSeparator();
    SpeedMenu = EmulatorMenu->addMenu(MenuIcon("speed"), QStringLiteral("Скорость эмуляции"));
    SpeedGroup = new QActionGroup(this);
    SpeedGroup->setExclusive(true);
    SlowAction = item(SpeedMenu, "Медленная", K(Qt::Key_F7), "slow", nullptr, true);
    MaximumAction = item(SpeedMenu, "Максимальная", K(Qt::Key_F8), "fast", nullptr, true);
    SpeedGroup->addAction(SlowAction);
    SpeedGroup->addAction(MaximumAction);
    // The ticks are set before the connections are made, so showing the initial speed writes
    // nothing back to the state.
    SlowAction->setChecked(state.Speed() == U::TSpeed::Slow);
    MaximumAction->setChecked(state.Speed() == U::TSpeed::Maximum);
    // In the exclusive group ticking one item unticks the other, and both emit toggled. Without
    // the test for on, the item going off would set its own speed again.
    connect(SlowAction, &QAction::toggled, &state, [&state](bool on) { if (on) state.SetSpeed(U::TSpeed::Slow); });
    connect(MaximumAction, &QAction::toggled, &state, [&state](bool on) { if (on) state.SetSpeed(U::TSpeed::Maximum); });
    // A speed set from elsewhere, as in RestartClick, moves the tick here. The circle ends at
    // once: setChecked on an item already ticked emits nothing.
    connect(&state, &U::SpeedChanged, this, [this](U::TSpeed speed) {
        (speed == U::TSpeed::Slow ? SlowAction : MaximumAction)->setChecked(true);
    });
    // triggered comes from the user's choice and not from setChecked, so a speed set by code moves
    // the tick without running the handler, which would change the run state too.
    connect(SlowAction, &QAction::triggered, this, &TMainForm::SlowClick);
    connect(MaximumAction, &QAction::triggered, this, &TMainForm::MaximumClick);

    ShowMenu = bar->addMenu(QStringLiteral("Показать"));
    // The machine windows' items, from the table of windows.
    for (const U::TWindowItem& s : U::WindowItems()) {
        if (s.GroupStart) ShowMenu->addSeparator();
        // No handler is passed because ShowClick needs to know the window; the connection below
        // hands it over.
        QAction* a = item(ShowMenu, s.Caption, K(s.Key), nullptr, nullptr, true);
        const U::TWindow w = s.Window;
        // The handler reverses the tick itself, from the state before the click.
        connect(a, &QAction::triggered, this, [this, a, w](bool now) {
            a->setChecked(!now);
            ShowClick(w);
        });
        // The enum value is the index, so the values of TWindow have to stay below WindowCount.
        ShowActions[size_t(w)] = a;
        state.BindShownTick(a, w);
    }
    ShowMenu->addSeparator();
    StatusLinesAction = item(ShowMenu, "Режим работы", K(Qt::Key_F6), nullptr, &TMainForm::StatusLinesClick, true);
    ShowMenu->addSeparator();
    ArrangeAction = item(ShowMenu, "Разместить окна компактно", K(Qt::ALT | Qt::Key_Return), "arrange", &TMainForm::ArrangeClick);
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter); both
    // arrange the windows.
    ArrangeAction->setShortcuts({K(Qt::ALT | Qt::Key_Return), K(Qt::ALT | Qt::Key_Enter)});

    ConfigMenu = bar->addMenu(QStringLiteral("Конфигурация"));
    // The binding items have no handler: BindTick ties them to the state at the end of this
    // method, with a setter for each.
    BindTerminalAction = item(ConfigMenu, "Привязка окна ВТА", K(Qt::CTRL | Qt::ALT | Qt::Key_F1), nullptr, nullptr, true);
    BindPanelAction = item(ConfigMenu, "Привязка окна ПКУ", K(Qt::CTRL | Qt::ALT | Qt::Key_F2), nullptr, nullptr, true);
    BindKeyboardAction = item(ConfigMenu, "Привязка клавиатуры", K(Qt::CTRL | Qt::ALT | Qt::Key_F3), nullptr, nullptr, true);
    ConfigMenu->addSeparator();
    BindStateAction = item(ConfigMenu, "Привязка окна состояния", K(Qt::CTRL | Qt::ALT | Qt::Key_F4), nullptr, nullptr, true);
    ConfigMenu->addSeparator();
    SettingsAction = item(ConfigMenu, "Настройки", K(Qt::ALT | Qt::Key_F2), "settings", nullptr);
    connect(SettingsAction, &QAction::triggered, this, &TMainForm::SettingsAsked);

    // Linux desktops keep Ctrl+Alt+Fn for the virtual consoles: the restart
    // and the bindings have Ctrl+Shift+Fn beside it. The menu shows the text
    // after a tab in place of the first shortcut, and makes room for it.
    for (QAction* a : {RestartAction, BindTerminalAction, BindPanelAction, BindKeyboardAction, BindStateAction}) {
        const QKeySequence first = a->shortcut();
        // Keeps the key and changes the modifiers: Ctrl+Alt+F12 gets Ctrl+Shift+F12 beside it.
        // Only the first key of the sequence is read, so these items need a shortcut of a single
        // chord.
        const QKeySequence second(QKeyCombination(Qt::CTRL | Qt::SHIFT, first[0].key()));
        a->setShortcuts({first, second});
        a->setText(a->text() + u'\t' + first.toString(QKeySequence::NativeText) + QStringLiteral(", ")
                   + second.toString(QKeySequence::NativeText));
    }

    AboutMenu = bar->addMenu(QStringLiteral("О программе"));
    HelpAction = item(AboutMenu, "Помощь", K(Qt::CTRL | Qt::Key_F1), "help", nullptr);
    connect(HelpAction, &QAction::triggered, this, &TMainForm::HelpAsked);
    AboutMenu->addSeparator();
    AboutAction = item(AboutMenu, "Эмулятор Зорван", K(Qt::ALT | Qt::Key_F1), "about", nullptr);
    connect(AboutAction, &QAction::triggered, this, &TMainForm::AboutAsked);

    // The ticks are the shared state's; the items with a handler set it through the handler.
    state.BindTick(StatusLinesAction, &U::StatusLines, nullptr, &U::StatusLinesChanged);
    state.BindTick(BindTerminalAction, &U::BindTerminal, &U::SetBindTerminal, &U::BindTerminalChanged);
    state.BindTick(BindPanelAction, &U::BindPanel, &U::SetBindPanel, &U::BindPanelChanged);
    state.BindTick(BindKeyboardAction, &U::BindKeyboard, &U::SetBindKeyboard, &U::BindKeyboardChanged);
    state.BindTick(BindStateAction, &U::BindState, &U::SetBindState, &U::BindStateChanged);
}

// ---- Menu "Файл" ----

void TMainForm::OpenDumpClick() { Parts.DumpFiles.OpenDump(); }
void TMainForm::SaveDumpClick() { Parts.DumpFiles.SaveDump(); }
// Goes through closeEvent, so the menu item asks MayEnd just as the caption's close button does.
void TMainForm::ExitClick() { close(); }
void TMainForm::LoadProgramClick() { Parts.ProgramFiles.LoadProgram(); }
void TMainForm::SaveProgramClick() { Parts.ProgramFiles.SaveProgram(); }
void TMainForm::LoadStateClick() { Parts.StateFiles.LoadState(); }
void TMainForm::SaveStateClick() { Parts.StateFiles.SaveState(); }
void TMainForm::PasteClick() { Parts.Paste.PasteOrCancel(); }

// With MayEnd unset the program ends without a question.
void TMainForm::closeEvent(QCloseEvent* event)
{
    // The end of the program. Not quit(): that asks every window to close
    // first, and the machine's windows only hide, which would cancel it.
    if (MayEnd && !MayEnd()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

// ---- Menu "Эмулятор": resets ----

void TMainForm::ResetTerminalClick() { M.Input(TInput::Of(TInputKind::TerminalReset)); }
void TMainForm::ResetPanelClick() { M.Input(TInput::Of(TInputKind::PanelInitialState)); }
void TMainForm::ResetKeyboardClick() { M.Input(TInput::Of(TInputKind::KeyboardReset)); }
void TMainForm::ClearMemoryClick() { M.Input(TInput::Of(TInputKind::MemoryClear)); }
void TMainForm::ResetProcessorClick() { M.Input(TInput::Of(TInputKind::ProcessorReset)); }

// Brings back the machine and also the windows, bindings and speed, where the single resets above
// only send an input. The binding of the state window is left as it is.
void TMainForm::RestartClick()
{
    TUiState& state = Parts.UiState;
    TWindowArrangement& a = Parts.Arrangement;
    M.Restart();
    // Comes after Restart, so the report is about RomFile as the restart left it.
    ReportRomLoad(M.RomFile);
    using W = TUiState::TWindow;
    for (W w : {W::Terminal, W::Panel, W::Keyboard}) state.SetShown(w, true);
    for (QWidget* w : {a.Terminal, a.Panel, a.Keyboard}) TWindowArrangement::ShowWindow(w);
    // These two windows may be missing, hence the test; the terminal, panel and keyboard are shown
    // untested and must exist.
    for (QWidget* w : {a.State, a.Dump})
        if (w) w->close();
    for (W w : {W::State, W::Dump, W::Debugger}) state.SetShown(w, false);
    // The bindings are switched on before ArrangeClick, so the windows are arranged with them in
    // force.
    state.SetBindTerminal(true);
    state.SetBindPanel(true);
    state.SetBindKeyboard(true);
    state.SetSpeed(TUiState::TSpeed::Maximum);
    ArrangeClick();
    // The order decides the final run state: ContinueClick sets Running and MaximumClick then
    // replaces it with Maximum.
    ContinueClick();
    MaximumClick();
}

// ---- Menu "Эмулятор": run modes ----

void TMainForm::StatusLinesOnAndApply()
{
    // Callers set the run state first, so whatever answers AskApply finds the new mode already in
    // place.
    Parts.UiState.SetStatusLines(true);
    Parts.UiState.AskApply();
}

void TMainForm::SlowClick()
{
    Parts.UiState.SetSpeed(TUiState::TSpeed::Slow);
    Parts.UiState.SetRunState(TUiState::TRunState::Slow);
    StatusLinesOnAndApply();
}

// Also puts the cycles per update back to the standard number. Unlike SlowClick it neither
// switches the status lines on nor asks for them to be applied.
void TMainForm::MaximumClick()
{
    M.Run.CyclesPerUpdate = M.Run.StandardCycles;
    Parts.UiState.SetSpeed(TUiState::TSpeed::Maximum);
    Parts.UiState.SetRunState(TUiState::TRunState::Maximum);
}

void TMainForm::PauseClick()
{
    M.Debug.CancelStep();   // a debugger step or run-to not yet met ends here
    M.Input(TInput::Of(TInputKind::Stop));
    Parts.UiState.SetRunState(TUiState::TRunState::Stopped);
    StatusLinesOnAndApply();
}

void TMainForm::StepClick()
{
    // Stops a running machine and drops an unfinished debugger step, so the step starts from a
    // standstill.
    PauseClick();
    M.Input(TInput::Of(TInputKind::Step));
    // The Step input has to be given before this batch, which is run to carry it out while the
    // machine is otherwise stopped.
    Parts.RunLoop.RunLoneBatch();
    // Replaces the Stopped that PauseClick has set; the state is therefore applied twice, first as
    // Stopped and then as Step.
    Parts.UiState.SetRunState(TUiState::TRunState::Step);
    StatusLinesOnAndApply();
}

void TMainForm::ContinueClick()
{
    // A debugger step or run-to left over from before must not end the new run.
    M.Debug.CancelStep();
    M.Input(TInput::Of(TInputKind::Continue));
    Parts.UiState.SetRunState(TUiState::TRunState::Running);
}

// ---- Menu "Показать" ----

void TMainForm::ShowClick(TUiState::TWindow w) { Parts.UiState.SetShown(w, !Parts.UiState.Shown(w)); }

void TMainForm::StatusLinesClick()
{
    // Reverses the stored state and not the tick, so it works the same however it is called.
    // ShowClick does likewise for a window, but without asking for an apply.
    Parts.UiState.SetStatusLines(!Parts.UiState.StatusLines());
    Parts.UiState.AskApply();
}

void TMainForm::ArrangeClick() { Parts.Arrangement.ArrangeCompactly(); }

// ---- Host keyboard ----

void TMainForm::keyPressEvent(QKeyEvent* event) { Parts.HostKeys.KeyDown(event); }
// Press and release go to the same object; a release kept here would leave the key held down in
// the host keyboard.
void TMainForm::keyReleaseEvent(QKeyEvent* event) { Parts.HostKeys.KeyUp(event); }
