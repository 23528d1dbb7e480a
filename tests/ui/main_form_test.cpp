#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <set>

#include "ui/cpu_state_form.h"
#include "ui/debugger_form.h"
#include "ui/pku_form.h"
#include "ui/dump_form.h"
#include "ui/setup_form.h"
#include "ui_fixture.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

namespace {

struct TItem {
    QAction* TMainForm::*Item;   // nullptr: a machine window's item in "Показать"
    const char* Caption;
    QKeySequence Keys;
    bool Checkable;
    bool Checked;
    bool Icon;
    TUiState::TWindow Window = TUiState::TWindow::Terminal;
};

TEST_F(UiTest, MenuItemsCarryTheirCaptionsShortcutsTicksAndIcons)
{
    using K = QKeySequence;
    using F = TMainForm;
    const TItem items[] = {
        {&F::OpenDumpAction, "Открыть дамп памяти", K(Qt::CTRL | Qt::Key_O), false, false, true},
        {&F::SaveDumpAction, "Сохранить дамп памяти", K(Qt::CTRL | Qt::Key_S), false, false, true},
        {&F::LoadProgramAction, "Загрузить программу...", K(), false, false, false},
        {&F::SaveProgramAction, "Сохранить программу...", K(), false, false, false},
        {&F::LoadStateAction, "Загрузить состояние...", K(), false, false, false},
        {&F::SaveStateAction, "Сохранить состояние...", K(), false, false, false},
        {&F::ExitAction, "Выход", K(Qt::ALT | Qt::Key_F4), false, false, true},
        {&F::PasteAction, "Вставить текст", K(Qt::CTRL | Qt::SHIFT | Qt::Key_V), false, false, false},
        {&F::RestartAction, "Перезапуск", K(Qt::CTRL | Qt::ALT | Qt::Key_F12), false, false, true},
        {&F::ResetTerminalAction, "Инициализация ВТА", K(Qt::CTRL | Qt::Key_F8), false, false, true},
        {&F::ResetPanelAction, "Инициализация ПКУ", K(Qt::CTRL | Qt::Key_F9), false, false, true},
        {&F::ResetKeyboardAction, "Инициализация клавиатуры", K(Qt::CTRL | Qt::Key_F10), false, false, true},
        {&F::ClearMemoryAction, "Сброс памяти", K(Qt::CTRL | Qt::Key_F11), false, false, true},
        {&F::ResetProcessorAction, "Сброс микропроцессора", K(Qt::CTRL | Qt::Key_F12), false, false, true},
        {&F::PauseAction, "Приостановить работу", K(Qt::Key_F10), false, false, true},
        {&F::StepAction, "Трассировать шаг", K(Qt::Key_F11), false, false, true},
        {&F::ContinueAction, "Продолжить работу", K(Qt::Key_F12), false, false, true},
        {&F::SlowAction, "Медленная", K(Qt::Key_F7), true, false, true},
        {&F::MaximumAction, "Максимальная", K(Qt::Key_F8), true, true, true},
        {nullptr, "Видеотерминал (ВТА)", K(Qt::Key_F1), true, true, false, TUiState::TWindow::Terminal},
        {nullptr, "Пульт контроля и управления (ПКУ)", K(Qt::Key_F2), true, true, false, TUiState::TWindow::Panel},
        {nullptr, "Клавиатуру", K(Qt::Key_F3), true, true, false, TUiState::TWindow::Keyboard},
        {nullptr, "Состояние микропроцессора", K(Qt::Key_F4), true, false, false, TUiState::TWindow::State},
        {nullptr, "Дамп памяти", K(Qt::Key_F5), true, false, false, TUiState::TWindow::Dump},
        {nullptr, "Отладчик", K(Qt::Key_F9), true, false, false, TUiState::TWindow::Debugger},
        {nullptr, "Программа", K(Qt::CTRL | Qt::Key_F2), true, false, false, TUiState::TWindow::Source},
        {&F::StatusLinesAction, "Режим работы", K(Qt::Key_F6), true, false, false},
        {&F::ArrangeAction, "Разместить окна компактно", K(Qt::ALT | Qt::Key_Return), false, false, true},
        {&F::BindTerminalAction, "Привязка окна ВТА", K(Qt::CTRL | Qt::ALT | Qt::Key_F1), true, true, false},
        {&F::BindPanelAction, "Привязка окна ПКУ", K(Qt::CTRL | Qt::ALT | Qt::Key_F2), true, true, false},
        {&F::BindKeyboardAction, "Привязка клавиатуры", K(Qt::CTRL | Qt::ALT | Qt::Key_F3), true, true, false},
        {&F::BindStateAction, "Привязка окна состояния", K(Qt::CTRL | Qt::ALT | Qt::Key_F4), true, true, false},
        {&F::SettingsAction, "Настройки", K(Qt::ALT | Qt::Key_F2), false, false, true},
        {&F::HelpAction, "Помощь", K(Qt::CTRL | Qt::Key_F1), false, false, true},
        {&F::AboutAction, "Эмулятор Зорван", K(Qt::ALT | Qt::Key_F1), false, false, true},
    };
    std::set<QByteArray> pictures;
    int withIcon = 0;
    for (const TItem& t : items) {
        QAction* a = t.Item ? Main->*t.Item : Main->ShowAction(t.Window);
        SCOPED_TRACE(t.Caption);
        EXPECT_EQ(a->text().section(u'\t', 0, 0), QString::fromUtf8(t.Caption));
        EXPECT_EQ(a->shortcut(), t.Keys);
        EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut);
        EXPECT_EQ(a->isCheckable(), t.Checkable);
        EXPECT_EQ(a->isChecked(), t.Checked);
        EXPECT_EQ(!a->icon().isNull(), t.Icon);
        if (t.Icon) {
            EXPECT_TRUE(a->icon().availableSizes().contains(QSize(16, 16)));
            const QImage img = a->icon().pixmap(16, 16).toImage();
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) drawn += qAlpha(img.pixel(x, y)) > 0;
            EXPECT_GT(drawn, 12);
            pictures.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())));
            ++withIcon;
        }
    }
    // Every item has a picture of its own.
    EXPECT_EQ(int(pictures.size()), withIcon);
    // The speed items are one radio group.
    ASSERT_NE(Main->SlowAction->actionGroup(), nullptr);
    EXPECT_EQ(Main->SlowAction->actionGroup(), Main->MaximumAction->actionGroup());
    EXPECT_TRUE(Main->MaximumAction->actionGroup()->isExclusive());
    EXPECT_FALSE(Main->SpeedMenu->icon().isNull());
    // Six menus in their order, the speed submenu inside "Эмулятор".
    QStringList titles;
    for (QAction* m : Main->menuBar()->actions()) titles << m->text();
    EXPECT_EQ(titles, (QStringList{"Файл", "Правка", "Эмулятор", "Показать", "Конфигурация", "О программе"}));
    EXPECT_TRUE(Main->EmulatorMenu->actions().contains(Main->SpeedMenu->menuAction()));
    EXPECT_EQ(Main->SpeedMenu->title(), QStringLiteral("Скорость эмуляции"));
}

TEST_F(UiTest, CaptionsAndSizesOfTheWindows)
{
    EXPECT_EQ(Main->windowTitle(), QStringLiteral(" Эмулятор ZORVAN v3.02"));
    EXPECT_EQ(Main->centralWidget()->height(), 0);
    EXPECT_EQ(App->TerminalForm->windowTitle(), QStringLiteral("Зорван - Видеотерминал алфавитно-цифровой (ВТА)"));
    EXPECT_TRUE(App->TerminalForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(App->TerminalForm->size(), QSize(652, 394));
    EXPECT_EQ(App->SetupForm->windowTitle(), QStringLiteral("Настройки эмулятора"));
    EXPECT_EQ(App->SetupForm->size(), QSize(395, 180));
    EXPECT_TRUE(App->SetupForm->windowFlags() & Qt::WindowStaysOnTopHint);
    // Visible at start: exactly the three windows ticked in "Показать".
    EXPECT_TRUE(App->TerminalForm->isVisible());
    EXPECT_TRUE(static_cast<QWidget*>(App->PKUForm)->isVisible());
    EXPECT_TRUE(static_cast<QWidget*>(App->KeyboardForm)->isVisible());
    EXPECT_FALSE(static_cast<QWidget*>(App->CPUStateForm)->isVisible());
    EXPECT_FALSE(static_cast<QWidget*>(App->DumpForm)->isVisible());
    EXPECT_FALSE(App->SetupForm->isVisible());
    EXPECT_EQ(App->SplashForm, nullptr);   // the help window's creation removed it
    // The status line starts with the run text.
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает в автоматическом режиме"));
    EXPECT_EQ(App->TerminalForm->CyclesText->text(), QStringLiteral(" 0 циклов/с"));
}

// ---- Run modes ----

TEST_F(UiTest, ThreeStepsWhileStoppedRunExactlyThreeBusCycles)
{
    int refreshes = 0;
    CListeners listening;   // beside the windows' own listener
    listening.Listen(M->CyclesRun, [&] { ++refreshes; });
    Activate(App->TerminalForm);

    QTest::keyClick(App->TerminalForm, Qt::Key_F10);
    EXPECT_FALSE(M->Run.Running);
    EXPECT_EQ(App->TerminalForm->StatusText->text(), QStringLiteral("  Состояние эмулятора:  остановлен [F10]"));
    EXPECT_TRUE(Main->StatusLinesAction->isChecked());   // the stop shows the status lines
    EXPECT_EQ(App->TerminalForm->height(), 416);

    M->Run.CycleCount = 0;
    refreshes = 0;
    for (int i = 0; i < 3; ++i) QTest::keyClick(App->TerminalForm, Qt::Key_F11);
    EXPECT_EQ(M->Run.CycleCount, 3);
    EXPECT_EQ(refreshes, 3);
    EXPECT_FALSE(M->Run.Running);
    EXPECT_FALSE(M->Run.StepRequest);
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает в ручном пошаговом режиме [F11]"));
    EXPECT_TRUE(Main->StatusLinesAction->isChecked());

    // Stopped: the loop runs nothing, yet refreshes the windows, at either speed.
    App->RunLoop->AppIdle();
    Main->SlowAction->trigger();
    StopIdle();
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(M->Run.CycleCount, 3);
    EXPECT_EQ(refreshes, 5);

    QTest::keyClick(App->TerminalForm, Qt::Key_F12);
    EXPECT_TRUE(M->Run.Running);
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает в автоматическом режиме"));
}

TEST_F(UiTest, BusCyclesPerCallOfTheLoop)
{
    // A clock that uses a whole slice between readings: one batch per call.
    App->RunLoop->SetClock([t = int64_t(0)]() mutable { return t += TSlice::SliceNs; });
    struct TCase { int32_t CyclesPerUpdate; bool Slow; bool Running; int32_t Expected; };
    for (const TCase c : {TCase{2000, false, true, 1999}, TCase{2, false, true, 1}, TCase{1, false, true, 1},
                          TCase{2000, true, true, 1}, TCase{2000, false, false, 0}, TCase{2000, true, false, 0}}) {
        if (c.Slow) Main->SlowAction->setChecked(true);
        else Main->MaximumAction->setChecked(true);
        StopIdle();
        M->Run.Running = c.Running;
        M->Run.CyclesPerUpdate = c.CyclesPerUpdate;
        M->Run.CycleCount = 0;
        if (c.Slow) App->RunLoop->CPUTimerTimer();
        else App->RunLoop->AppIdle();
        EXPECT_EQ(M->Run.CycleCount, c.Expected) << c.CyclesPerUpdate << (c.Slow ? " slow" : " max");
        // The other driver does not run the loop at this speed.
        M->Run.CycleCount = 0;
        if (c.Slow) App->RunLoop->AppIdle();
        else App->RunLoop->CPUTimerTimer();
        EXPECT_EQ(M->Run.CycleCount, 0);
    }
}

TEST_F(UiTest, SpeedCommandsTickTheRadioGroupAndDriveTheIdleTimer)
{
    App->RunLoop->IdleTimer->start();
    QTest::keyClick(App->TerminalForm, Qt::Key_F7);
    EXPECT_TRUE(Main->SlowAction->isChecked());
    EXPECT_FALSE(Main->MaximumAction->isChecked());
    EXPECT_FALSE(App->RunLoop->IdleTimer->isActive());
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает на медленной скорости [F7]"));
    EXPECT_TRUE(Main->StatusLinesAction->isChecked());

    M->Run.StandardCycles = 777;
    M->Run.CyclesPerUpdate = 5000;
    QTest::keyClick(App->TerminalForm, Qt::Key_F8);
    EXPECT_TRUE(Main->MaximumAction->isChecked());
    EXPECT_FALSE(Main->SlowAction->isChecked());
    EXPECT_TRUE(App->RunLoop->IdleTimer->isActive());
    EXPECT_EQ(M->Run.CyclesPerUpdate, 777);
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает на максимальной скорости [F8]"));
}

TEST_F(UiTest, ShortcutsWorkFromTheOtherWindowsBeforeTheirKeys)
{
    // F3 typed into the panel window: the keyboard window hides, nothing reaches the key ring.
    QWidget* panel = static_cast<QWidget*>(App->PKUForm);
    Activate(panel);
    QTest::keyClick(panel, Qt::Key_F3);
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());
    EXPECT_FALSE(static_cast<QWidget*>(App->KeyboardForm)->isVisible());
    EXPECT_TRUE(M->Keyboard.BufferEmpty());
    // F1 from the terminal window hides it.
    QTest::keyClick(App->TerminalForm, Qt::Key_F1);
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Terminal)->isChecked());
    EXPECT_FALSE(App->TerminalForm->isVisible());
    // Ctrl+Alt+F1 from the panel reverses the terminal's binding.
    QTest::keyClick(panel, Qt::Key_F1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Main->BindTerminalAction->isChecked());
    // F4 from the main window shows the processor state window.
    QTest::keyClick(Main, Qt::Key_F4);
    EXPECT_TRUE(Main->ShowAction(TUiState::TWindow::State)->isChecked());
    EXPECT_TRUE(static_cast<QWidget*>(App->CPUStateForm)->isVisible());
}

// Ctrl+Alt+Fn seldom reaches a program on Linux: the restart and the
// bindings answer Ctrl+Shift+Fn too, the menu shows both, no other item uses them.
TEST_F(UiTest, RestartAndBindingsHaveASecondShortcut)
{
    using K = QKeySequence;
    struct TCase { QAction* TMainForm::*Item; QMenu* TMainForm::*Menu; Qt::Key Key; };
    const TCase cases[] = {
        {&TMainForm::RestartAction, &TMainForm::EmulatorMenu, Qt::Key_F12}, {&TMainForm::BindTerminalAction, &TMainForm::ConfigMenu, Qt::Key_F1},
        {&TMainForm::BindPanelAction, &TMainForm::ConfigMenu, Qt::Key_F2}, {&TMainForm::BindKeyboardAction, &TMainForm::ConfigMenu, Qt::Key_F3},
        {&TMainForm::BindStateAction, &TMainForm::ConfigMenu, Qt::Key_F4},
    };
    for (const TCase& c : cases) {
        QAction* a = Main->*c.Item;
        SCOPED_TRACE(a->text().toStdString());
        const K second(Qt::CTRL | Qt::SHIFT | c.Key);
        EXPECT_EQ(a->shortcuts(), (QList<K>{K(Qt::CTRL | Qt::ALT | c.Key), second}));
        const QString both = K(Qt::CTRL | Qt::ALT | c.Key).toString(K::NativeText) + QStringLiteral(", ")
                             + second.toString(K::NativeText);
        EXPECT_EQ(a->text().section(u'\t', 1), both);
        // The menu is wide enough for the caption and both shortcuts.
        QMenu* menu = Main->*c.Menu;
        menu->popup(QPoint(0, 0));
        const QFontMetrics fm(menu->font());
        EXPECT_GT(menu->actionGeometry(a).width(),
                  fm.horizontalAdvance(a->text().section(u'\t', 0, 0)) + fm.horizontalAdvance(both));
        menu->hide();
    }
    // Each key combination belongs to one item only.
    QList<K> all;
    for (QAction* a : Main->actions()) all += a->shortcuts();
    for (const K& k : all) EXPECT_EQ(all.count(k), 1) << k.toString().toStdString();

    // From the terminal window they work the item, and type nothing.
    QWidget* term = App->TerminalForm;
    Activate(term);
    QTest::keyClick(term, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Main->BindTerminalAction->isChecked());
    QTest::keyClick(term, Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Main->BindStateAction->isChecked());
    EXPECT_TRUE(M->Keyboard.BufferEmpty());
    Main->ShowAction(TUiState::TWindow::Keyboard)->trigger();                           // the keyboard window hidden
    ASSERT_FALSE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());
    QTest::keyClick(term, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());            // "Перезапуск" shows it again
    EXPECT_TRUE(Main->BindTerminalAction->isChecked());
}

TEST_F(UiTest, HostKeysReachTheMachineFromTheTerminalWindow)
{
    QTest::keyClick(App->TerminalForm, Qt::Key_A);
    QTest::keyClick(App->TerminalForm, Qt::Key_CapsLock);
    EXPECT_TRUE(M->Keyboard.RusMode);
    QTest::keyClick(App->TerminalForm, Qt::Key_A);
    QTest::keyClick(App->TerminalForm, Qt::Key_Left);
    std::vector<uint8_t> got;
    while (!M->Keyboard.BufferEmpty()) got.push_back(M->Keyboard.GetKey());
    EXPECT_EQ(got, (std::vector<uint8_t>{0x41, 0x66, 0x1B}));   // the ring holds three; 'D' is lost

    // A Cyrillic key code (no native key code) reads as the US key under it.
    M->Keyboard.ResetKeyboard();
    QKeyEvent cyrillic(QEvent::KeyPress, 0x0424, Qt::NoModifier, QStringLiteral("Ф"));   // Ф lies on A
    QApplication::sendEvent(App->TerminalForm, &cyrillic);
    ASSERT_FALSE(M->Keyboard.BufferEmpty());
    EXPECT_EQ(M->Keyboard.GetKey(), 0x41);
    // The keypad with Ctrl held on the on-screen "УС".
    M->Keyboard.SetKeyDown(CKeyboard::KeyCtrl, true);
    QTest::keyClick(App->TerminalForm, Qt::Key_5, Qt::KeypadModifier);
    got.clear();
    while (!M->Keyboard.BufferEmpty()) got.push_back(M->Keyboard.GetKey());
    EXPECT_EQ(got, (std::vector<uint8_t>{0x1B, '#', '5'}));
}

// A key held while a modal box takes the keyboard sends its key-up to the
// box: the machine lets it go as soon as the box has the focus.
TEST_F(UiTest, KeysHeldWhenADialogOpensAreLetGo)
{
    struct TCase { const char* Name; Qt::Key Key; uint8_t Vk; int Shown; };
    const TCase cases[] = {
        {"Ctrl", Qt::Key_Control, 0x11, CKeyboard::KeyCtrl},
        {"A", Qt::Key_A, 'A', 0},
        {"Left", Qt::Key_Left, 0x25, 83},
    };
    QWidget* term = App->TerminalForm;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Activate(term);
        M->Keyboard.ClearKeyBuffer();
        QTest::keyPress(term, c.Key, c.Key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
        ASSERT_TRUE(App->HostKeys->HeldKeys.IsHeld(c.Vk));
        if (c.Shown) {
            ASSERT_TRUE(App->KeyboardForm->KeyShownDown(c.Shown));
        }

        bool heldInBox = true;
        TModalWatch watch;
        watch.Answer = [&](QWidget* w) {
            heldInBox = App->HostKeys->HeldKeys.Any();
            static_cast<QDialog*>(w)->accept();
        };
        watch.Run([] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Окно"), QStringLiteral("Текст"),
                            QMessageBox::Ok);
            box.exec();
        });
        EXPECT_FALSE(heldInBox);                    // let go while the box was open
        EXPECT_FALSE(App->HostKeys->HeldKeys.Any());
        for (int n = 1; n <= CKeyboard::KeyCount; ++n) {
            EXPECT_FALSE(M->Keyboard.IsKeyDown(n)) << n;
            EXPECT_FALSE(App->KeyboardForm->KeyShownDown(n)) << n;
        }
        // The next letter goes out plain, not as a control code.
        M->Keyboard.ClearKeyBuffer();
        Activate(term);
        QTest::keyClick(term, Qt::Key_H);
        ASSERT_FALSE(M->Keyboard.BufferEmpty());
        EXPECT_EQ(M->Keyboard.GetKey(), 'H');
    }
}

// Keys let go as well when the window with the focus hides or the focus
// goes to a window of the program that keeps its own keys.
TEST_F(UiTest, KeysHeldWhenTheFocusLeavesTheMachinesWindowsAreLetGo)
{
    QWidget* term = App->TerminalForm;
    QWidget* panel = static_cast<QWidget*>(App->PKUForm);
    Activate(term);
    QTest::keyPress(term, Qt::Key_Control, Qt::ControlModifier);
    Activate(panel);                                // another machine window: still held
    EXPECT_TRUE(M->Keyboard.IsKeyDown(CKeyboard::KeyCtrl));
    QWidget* dump = static_cast<QWidget*>(App->DumpForm);
    dump->show();
    Activate(dump);
    EXPECT_FALSE(M->Keyboard.IsKeyDown(CKeyboard::KeyCtrl));
    dump->hide();

    Activate(term);
    QTest::keyPress(term, Qt::Key_Left);
    ASSERT_TRUE(M->Keyboard.IsKeyDown(83));
    term->hide();
    QApplication::processEvents();
    EXPECT_FALSE(M->Keyboard.IsKeyDown(83));
    EXPECT_FALSE(App->HostKeys->HeldKeys.Any());
}

// ---- Speed count and tuning ----

TEST_F(UiTest, OnceASecondTheCountIsShownAndTheSpeedTuned)
{
    App->RunLoop->SetClock([t = int64_t(0)]() mutable { return t += 1'000'000'000; });   // each tick a second on
    struct TCase {
        bool Auto; bool Maximum; int32_t PerUpdate; int32_t Count; int32_t Expected; bool Shown;
    };
    for (const TCase c : {TCase{true, true, 2000, 500000, 2000, true}, TCase{true, true, 2000, 250000, 2500, true},
                          TCase{true, true, 20000, 0, 20000, true}, TCase{true, true, 15000, 100000, 20000, true},
                          TCase{true, true, 5, 900000, 10, true}, TCase{true, true, 10, 10000000, 10, true},
                          TCase{true, true, 2000, 750000, 1500, true}, TCase{true, false, 2000, 250000, 2000, false},
                          TCase{false, true, 2000, 250000, 2000, false}}) {
        SCOPED_TRACE(testing::Message() << c.PerUpdate << " " << c.Count << (c.Auto ? " auto" : "")
                                        << (c.Maximum ? " max" : " slow"));
        if (c.Maximum) Main->MaximumAction->setChecked(true);
        else Main->SlowAction->setChecked(true);
        StopIdle();
        M->Run.AutoSpeed = c.Auto;
        M->Run.StandardCycles = 1234;
        M->Run.CyclesPerUpdate = c.PerUpdate;
        M->Run.CycleCount = c.Count;
        App->SetupForm->CyclesEdit->setText(QStringLiteral("x"));
        App->RunLoop->SCTimerTimer();
        EXPECT_EQ(M->Run.CyclesPerUpdate, c.Expected);
        EXPECT_EQ(M->Run.StandardCycles, 1234);
        EXPECT_EQ(M->Run.CycleCount, 0);
        EXPECT_EQ(App->TerminalForm->CyclesText->text(), QStringLiteral(" %1 циклов/с").arg(c.Count));
        EXPECT_EQ(App->SetupForm->CyclesEdit->text(), c.Shown ? QString::number(c.Expected) : QStringLiteral("x"));
    }
}

TEST_F(UiTest, TheTimerRateFollowsTheCountFromAThousandCycles)
{
    App->RunLoop->SetClock([t = int64_t(0)]() mutable { return t += 1'000'000'000; });
    M->Timer.SetRate(2.0);
    M->Run.CycleCount = 999;
    App->RunLoop->SCTimerTimer();
    EXPECT_DOUBLE_EQ(M->Timer.FastStep, 3.0);
    EXPECT_EQ(App->TerminalForm->CyclesText->text(), QStringLiteral(" 999 циклов/с"));
    EXPECT_EQ(M->Run.CycleCount, 0);
    M->Run.CycleCount = 1000;
    App->RunLoop->SCTimerTimer();
    EXPECT_DOUBLE_EQ(M->Timer.FastStep, 1000.0 * 1.5);
    M->Run.CycleCount = 500000;
    App->RunLoop->SCTimerTimer();
    EXPECT_DOUBLE_EQ(M->Timer.FastStep, 2.0 * 1.5);
}

// ---- Binding and width ----

TEST_F(UiTest, MainWidthFollowsTheBoundTerminalAndPanel)
{
    QWidget* term = App->TerminalForm;
    QWidget* panel = static_cast<QWidget*>(App->PKUForm);
    App->Arrangement->WideScreen = true;
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(Main->frameGeometry().width(), 652 + 371);
    App->Arrangement->WideScreen = false;
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(Main->frameGeometry().width(), 800);
    App->Arrangement->WideScreen = true;

    QTest::keyClick(Main, Qt::Key_F2);   // panel hidden
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Main->frameGeometry().width(), 652);
    QTest::keyClick(Main, Qt::Key_F2);
    EXPECT_EQ(Main->frameGeometry().width(), 1023);

    const QPoint panelAt = panel->pos();
    QTest::keyClick(Main, Qt::Key_F1);   // terminal hidden: the others stay
    EXPECT_EQ(Main->frameGeometry().width(), 430);
    Main->move(40, 30);
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(panel->pos(), panelAt);
    QTest::keyClick(Main, Qt::Key_F1);
    EXPECT_TRUE(term->isVisible());

    // Unbinding the terminal: 430 at the next tick, though it is visible.
    Main->BindTerminalAction->trigger();
    EXPECT_FALSE(Main->BindTerminalAction->isChecked());
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(Main->frameGeometry().width(), 430);
}

TEST_F(UiTest, BoundWindowsFollowTheMainWindow)
{
    QWidget* term = App->TerminalForm;
    QWidget* panel = static_cast<QWidget*>(App->PKUForm);
    QWidget* keys = static_cast<QWidget*>(App->KeyboardForm);
    QWidget* state = static_cast<QWidget*>(App->CPUStateForm);
    QTest::keyClick(Main, Qt::Key_F4);
    Main->move(100, 50);
    App->RunLoop->CPUTimerTimer();
    const QRect main = Main->frameGeometry();
    EXPECT_EQ(term->pos(), QPoint(main.left(), main.top() + main.height()));
    EXPECT_EQ(panel->pos(), QPoint(term->x() + term->width(), term->y()));
    EXPECT_EQ(keys->pos(), QPoint(term->x(), term->y() + term->height()));
    EXPECT_EQ(state->pos(), QPoint(keys->x() + keys->width(), keys->y()));

    // Unbound, the state window stays where the user put it.
    Main->BindStateAction->trigger();
    EXPECT_FALSE(Main->BindStateAction->isChecked());
    state->move(5, 5);
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(state->pos(), QPoint(5, 5));
    Main->BindStateAction->trigger();

    // Without the keyboard window the state window goes under the terminal.
    QTest::keyClick(Main, Qt::Key_F3);
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(state->pos(), QPoint(term->x(), term->y() + term->height()));
    // With the terminal hidden too it stays where it is.
    QTest::keyClick(Main, Qt::Key_F1);
    const QPoint at = state->pos();
    Main->move(300, 200);
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(state->pos(), at);

    // An unbound panel stays; bound ones follow the terminal even when it is not bound itself.
    QTest::keyClick(Main, Qt::Key_F1);
    QTest::keyClick(Main, Qt::Key_F3);
    Main->BindPanelAction->setChecked(false);
    Main->BindTerminalAction->setChecked(false);
    term->move(10, 500);
    const QPoint panelAt = panel->pos();
    App->RunLoop->CPUTimerTimer();
    EXPECT_EQ(panel->pos(), panelAt);
    EXPECT_EQ(term->pos(), QPoint(10, 500));
    EXPECT_EQ(keys->pos(), QPoint(10, 500 + term->height()));
}

TEST_F(UiTest, CompactArrangementTicksAllBindingsAndGoesToTheCorner)
{
    for (QAction* a : {Main->BindTerminalAction, Main->BindPanelAction, Main->BindKeyboardAction, Main->BindStateAction}) a->setChecked(false);
    Main->move(200, 150);
    QTest::keyClick(Main, Qt::Key_F5);   // the dump window, shown again by the arrangement
    static_cast<QWidget*>(App->DumpForm)->hide();
    QTest::keyClick(Main, Qt::Key_Return, Qt::AltModifier);
    for (QAction* a : {Main->BindTerminalAction, Main->BindPanelAction, Main->BindKeyboardAction, Main->BindStateAction}) EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    EXPECT_EQ(Main->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(App->TerminalForm->pos(), QPoint(0, Main->frameGeometry().height()));
    EXPECT_TRUE(static_cast<QWidget*>(App->DumpForm)->isVisible());
}

namespace {
int64_t Covered(const QRect& r, const std::vector<QRect>& others)
{
    int64_t a = 0;
    for (const QRect& o : others) {
        const QRect c = r.intersected(o);
        if (!c.isEmpty()) a += int64_t(c.width()) * c.height();
    }
    return a;
}
}  // namespace

// A window's place: in a free area at its size if one is big enough, else
// smaller down to its minimum, else where it covers least of the others.
TEST(LeastCovering, TakesAFreeAreaThenShrinksThenCoversLeast)
{
    const QRect screen(0, 0, 1000, 800);
    struct TCase { const char* What; std::vector<QRect> Others; QRect Place; };
    const TCase cases[] = {
        {"room below", {QRect(0, 0, 1000, 400)}, QRect(400, 500, 600, 300)},
        {"room for the minimum", {QRect(0, 0, 1000, 550)}, QRect(400, 550, 600, 250)},
        {"no room", {QRect(0, 0, 500, 800), QRect(500, 0, 500, 700)}, QRect(600, 600, 400, 200)},
        {"a gap between two", {QRect(0, 0, 300, 800), QRect(700, 0, 300, 800)}, QRect(300, 500, 400, 300)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(TWindowArrangement::LeastCovering(screen, QSize(600, 300), QSize(400, 200), c.Others), c.Place);
    }
    // Larger than the screen: kept on it.
    EXPECT_EQ(TWindowArrangement::LeastCovering(screen, QSize(1200, 900), QSize(1100, 850), {}), screen);
}

// On a 1280 x 1024 screen the debugger no longer stands on the keyboard's
// keypad and the processor state window's place under the panel.
TEST_F(UiTest, TheDebuggerCoversLeastOfTheOtherWindowsPlaces)
{
    const QRect screen(0, 0, 1280, 1024);
    QWidget* d = App->DebuggerForm;
    const QSize frame = d->frameGeometry().size() - d->size();
    const QRect keys = App->KeyboardForm->frameGeometry(), state = App->CPUStateForm->frameGeometry();
    const std::vector<QRect> others{Main->frameGeometry(), App->TerminalForm->frameGeometry(), P->frameGeometry(), keys, state};
    const QRect place = TWindowArrangement::LeastCovering(screen, d->frameGeometry().size(), d->minimumSizeHint() + frame, others);
    EXPECT_TRUE(screen.contains(place));
    EXPECT_GE(place.width(), d->minimumSizeHint().width());
    EXPECT_GE(place.height(), d->minimumSizeHint().height());
    EXPECT_FALSE(place.intersects(keys));
    // Under the panel it covered all of the state window's place.
    const QRect under(std::min(P->x(), screen.right() + 1 - d->frameGeometry().width()), P->y() + P->height(),
                      d->frameGeometry().width(), d->frameGeometry().height());
    EXPECT_EQ(under.intersected(state), state);
    EXPECT_LT(Covered(place, others), int64_t(state.width()) * state.height() / 2);
    // Where the program put it on this screen: on it, at least its minimum.
    const QRect shown = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(shown.contains(d->frameGeometry())) << d->frameGeometry().x() << "," << d->frameGeometry().y();
    EXPECT_GE(d->width(), d->minimumSizeHint().width());
}

TEST_F(UiTest, ClosingAWindowRemovesItsTick)
{
    App->TerminalForm->close();
    EXPECT_FALSE(App->TerminalForm->isVisible());
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Terminal)->isChecked());
    EXPECT_EQ(Main->frameGeometry().width(), 430);
    QTest::keyClick(Main, Qt::Key_F1);   // shown again from its own tick
    EXPECT_TRUE(App->TerminalForm->isVisible());
    EXPECT_TRUE(Main->ShowAction(TUiState::TWindow::Terminal)->isChecked());
}

// ---- Status line ----

TEST_F(UiTest, StatusLineFollowsRegimeItemAndPopup)
{
    EXPECT_EQ(App->TerminalForm->height(), 394);
    QTest::keyClick(Main, Qt::Key_F6);
    EXPECT_TRUE(Main->StatusLinesAction->isChecked());
    EXPECT_EQ(App->TerminalForm->height(), 416);
    App->TerminalForm->HideStatusAction->trigger();   // "Скрыть строку состояния"
    EXPECT_FALSE(Main->StatusLinesAction->isChecked());
    EXPECT_EQ(App->TerminalForm->height(), 394);
}

}  // namespace

// A count of millions is drawn whole inside its field: the text ends before
// the field's right edge instead of running into it.
TEST_F(UiTest, ACountOfMillionsFitsItsField)
{
    QLabel* field = App->TerminalForm->CyclesText;
    const auto inkReachesRightEdge = [&](const QString& text) {
        field->setText(text);
        const QImage img = field->grab().toImage();
        const QColor back = img.pixelColor(img.width() / 2, 2);   // above the text line
        const int x = img.width() - 4;                             // just inside the frame
        for (int y = 3; y < img.height() - 3; ++y)
            if (img.pixelColor(x, y) != back) return true;
        return false;
    };
    EXPECT_FALSE(inkReachesRightEdge(QStringLiteral(" 999 циклов/с")));
    EXPECT_FALSE(inkReachesRightEdge(QStringLiteral(" 123456789 циклов/с")));
}

// While stopped, the idle loop only refreshes the windows: it pauses between
// calls instead of spinning, and runs flat out again once the machine runs.
TEST_F(UiTest, TheIdleLoopRestsWhileStopped)
{
    QTest::keyClick(App->TerminalForm, Qt::Key_F10);
    App->RunLoop->AppIdle();
    EXPECT_EQ(App->RunLoop->IdleTimer->interval(), TRunLoop::StoppedIdleInterval);
    QTest::keyClick(App->TerminalForm, Qt::Key_F12);
    App->RunLoop->AppIdle();
    EXPECT_EQ(App->RunLoop->IdleTimer->interval(), 0);
}
