#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "ui/cpu_state_form.h"
#include "ui/pku_form.h"
#include "ui/about_form.h"
#include "ui/dump_form.h"
#include "ui/help_form.h"
#include "ui/key_event.h"
#include "ui/machine_form.h"
#include "ui/menu_icons.h"
#include "ui/setup_form.h"
#include "terminal/host_keys.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

namespace {

const char* const StatusSlow = "  Состояние эмулятора:  работает на медленной скорости [F7]";
const char* const StatusMaximum = "  Состояние эмулятора:  работает на максимальной скорости [F8]";
const char* const StatusStopped = "  Состояние эмулятора:  остановлен [F10]";
const char* const StatusStep = "  Состояние эмулятора:  работает в ручном пошаговом режиме [F11]";
const char* const StatusRunning = "  Состояние эмулятора:  работает в автоматическом режиме";

const char* const DumpFilter = "Файлы дампа памяти Зорван (*.zvd)";

bool Visible(const QWidget* w) { return w && w->isVisible(); }

}  // namespace

TMainForm::TMainForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QMainWindow(parent), M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral(" Эмулятор ZORVAN v3.02"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildMenu();
    auto* client = new QWidget(this);
    client->setFixedHeight(0);
    setCentralWidget(client);

    // Screen width, first geometry, run state.
    const QScreen* screen = QGuiApplication::primaryScreen();
    WideScreen = !screen || screen->geometry().width() >= 1024;
    move(0, 0);
    SetOuterWidth(WideScreen ? 1024 : 800);
    M.Run = CRunControl{};

    CPUTimer = new QTimer(this);
    CPUTimer->setInterval(50);
    connect(CPUTimer, &QTimer::timeout, this, &TMainForm::CPUTimerTimer);
    SCTimer = new QTimer(this);
    SCTimer->setInterval(1000);
    connect(SCTimer, &QTimer::timeout, this, &TMainForm::SCTimerTimer);
    IdleTimer = new QTimer(this);
    IdleTimer->setInterval(0);
    connect(IdleTimer, &QTimer::timeout, this, &TMainForm::AppIdle);
    CPUTimer->start();
    SCTimer->start();
    IdleTimer->start();

    // The machine's windows lose the keyboard (a dialog or box opens, another
    // application is chosen, the window with the focus hides): the key-ups of
    // the keys still held will go elsewhere, so they are let go now.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        const QWidget* window = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (now && w->windowHandle() == now) window = w;
        if (!PassesHostKeys(window)) HeldKeys.ReleaseAll(M);
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) HeldKeys.ReleaseAll(M);
    });

    AskOpenDump = [this] { return RunOpenDumpDialog(); };
    AskSaveDump = [this] { return RunSaveDumpDialog(); };
    InstallHooks();
}

TMainForm::~TMainForm()
{
    // The machine outlives the windows: leave no slot pointing at them.
    M.Hooks.RefreshWindows = nullptr;
    M.Hooks.ShowState = nullptr;
    M.Hooks.MemoryCleared = nullptr;
    M.Hooks.Beep = nullptr;
    M.Hooks.ModalMessage = nullptr;
    M.Hooks.ClearKeyboardBufferChecked = nullptr;
}

void TMainForm::BuildMenu()
{
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const char* caption, QKeySequence keys, const char* icon,
                       void (TMainForm::*handler)(), bool checkable = false, bool checked = false) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (icon) a->setIcon(MenuIcon(icon));
        a->setIconVisibleInMenu(true);
        a->setCheckable(checkable);
        a->setChecked(checked);
        if (handler) {
            if (checkable) {
                // The handler reverses the tick itself, from the state before the click.
                connect(a, &QAction::triggered, this, [this, a, handler](bool now) {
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

    File1 = bar->addMenu(QStringLiteral("Файл"));
    N14 = item(File1, "Открыть дамп памяти", K(Qt::CTRL | Qt::Key_O), "open", &TMainForm::N14Click);
    N15 = item(File1, "Сохранить дамп памяти", K(Qt::CTRL | Qt::Key_S), "save", &TMainForm::N15Click);
    File1->addSeparator();
    N25 = item(File1, "Выход", K(Qt::ALT | Qt::Key_F4), "exit", &TMainForm::N25Click);

    Emul1 = bar->addMenu(QStringLiteral("Эмулятор"));
    N43 = item(Emul1, "Перезапуск", K(Qt::CTRL | Qt::ALT | Qt::Key_F12), "restart", &TMainForm::N43Click);
    Emul1->addSeparator();
    N46 = item(Emul1, "Инициализация ВТА", K(Qt::CTRL | Qt::Key_F8), "terminal", &TMainForm::N46Click);
    N45 = item(Emul1, "Инициализация ПКУ", K(Qt::CTRL | Qt::Key_F9), "panel", &TMainForm::N45Click);
    N48 = item(Emul1, "Инициализация клавиатуры", K(Qt::CTRL | Qt::Key_F10), "keyboard", &TMainForm::N48Click);
    N47 = item(Emul1, "Сброс памяти", K(Qt::CTRL | Qt::Key_F11), "memory", &TMainForm::N47Click);
    N6 = item(Emul1, "Сброс микропроцессора", K(Qt::CTRL | Qt::Key_F12), "cpu", &TMainForm::N6Click);
    Emul1->addSeparator();
    N7 = item(Emul1, "Приостановить работу", K(Qt::Key_F10), "pause", &TMainForm::N7Click);
    N31 = item(Emul1, "Трассировать шаг", K(Qt::Key_F11), "step", &TMainForm::N31Click);
    N9 = item(Emul1, "Продолжить работу", K(Qt::Key_F12), "run", &TMainForm::N9Click);
    Emul1->addSeparator();
    N11 = Emul1->addMenu(MenuIcon("speed"), QStringLiteral("Скорость эмуляции"));
    SpeedGroup = new QActionGroup(this);
    SpeedGroup->setExclusive(true);
    N13 = item(N11, "Медленная", K(Qt::Key_F7), "slow", nullptr, true, false);
    N12 = item(N11, "Максимальная", K(Qt::Key_F8), "fast", nullptr, true, true);
    SpeedGroup->addAction(N13);
    SpeedGroup->addAction(N12);
    connect(N13, &QAction::triggered, this, &TMainForm::N13Click);
    connect(N12, &QAction::triggered, this, &TMainForm::N12Click);
    connect(N12, &QAction::toggled, this, [this](bool on) {
        if (on) IdleTimer->start();
        else IdleTimer->stop();
    });

    Show1 = bar->addMenu(QStringLiteral("Показать"));
    N1 = item(Show1, "Видеотерминал (ВТА)", K(Qt::Key_F1), nullptr, &TMainForm::N1Click, true, true);
    N2 = item(Show1, "Пульт контроля и управления (ПКУ)", K(Qt::Key_F2), nullptr, &TMainForm::N2Click, true, true);
    N32 = item(Show1, "Клавиатуру", K(Qt::Key_F3), nullptr, &TMainForm::N32Click, true, true);
    Show1->addSeparator();
    N18 = item(Show1, "Состояние микропроцессора", K(Qt::Key_F4), nullptr, &TMainForm::N18Click, true, false);
    N19 = item(Show1, "Дамп памяти", K(Qt::Key_F5), nullptr, &TMainForm::N19Click, true, false);
    Show1->addSeparator();
    N21 = item(Show1, "Режим работы", K(Qt::Key_F6), nullptr, &TMainForm::N21Click, true, false);
    Show1->addSeparator();
    N4 = item(Show1, "Разместить окна компактно", K(Qt::ALT | Qt::Key_Return), "arrange", &TMainForm::N4Click);
    N4->setShortcuts({K(Qt::ALT | Qt::Key_Return), K(Qt::ALT | Qt::Key_Enter)});

    Config1 = bar->addMenu(QStringLiteral("Конфигурация"));
    N35 = item(Config1, "Привязка окна ВТА", K(Qt::CTRL | Qt::ALT | Qt::Key_F1), nullptr, nullptr, true, true);
    N40 = item(Config1, "Привязка окна ПКУ", K(Qt::CTRL | Qt::ALT | Qt::Key_F2), nullptr, nullptr, true, true);
    N41 = item(Config1, "Привязка клавиатуры", K(Qt::CTRL | Qt::ALT | Qt::Key_F3), nullptr, nullptr, true, true);
    Config1->addSeparator();
    N30 = item(Config1, "Привязка окна состояния", K(Qt::CTRL | Qt::ALT | Qt::Key_F4), nullptr, nullptr, true, true);
    Config1->addSeparator();
    N23 = item(Config1, "Настройки", K(Qt::ALT | Qt::Key_F2), "settings", &TMainForm::N23Click);

    // Linux desktops keep Ctrl+Alt+Fn for the virtual consoles: the restart
    // and the bindings have Ctrl+Shift+Fn beside it. The menu shows the text
    // after a tab in place of the first shortcut, and makes room for it.
    for (QAction* a : {N43, N35, N40, N41, N30}) {
        const QKeySequence first = a->shortcut();
        const QKeySequence second(QKeyCombination(Qt::CTRL | Qt::SHIFT, first[0].key()));
        a->setShortcuts({first, second});
        a->setText(a->text() + u'\t' + first.toString(QKeySequence::NativeText) + QStringLiteral(", ")
                   + second.toString(QKeySequence::NativeText));
    }

    About1 = bar->addMenu(QStringLiteral("О программе"));
    N33 = item(About1, "Помощь", K(Qt::CTRL | Qt::Key_F1), "help", &TMainForm::N33Click);
    About1->addSeparator();
    N5 = item(About1, "Эмулятор Зорван", K(Qt::ALT | Qt::Key_F1), "about", &TMainForm::N5Click);
}

void TMainForm::InstallHooks()
{
    CMachineHooks& h = M.Hooks;
    h.RefreshWindows = [this] {
        if (Visible(Forms.DumpForm)) Forms.DumpForm->FillCells(false);
        if (Visible(Forms.CPUStateForm)) Forms.CPUStateForm->ShowState();
        if (Visible(Forms.PKUForm)) Forms.PKUForm->UpdateLamps();
        if (Forms.TerminalForm) Forms.TerminalForm->RefreshScreen();
    };
    h.ShowState = [this] {
        if (Forms.CPUStateForm) Forms.CPUStateForm->ShowState();
    };
    h.MemoryCleared = [this] {
        if (Visible(Forms.DumpForm)) Forms.DumpForm->FillCells(false);
    };
    h.Beep = [] { QApplication::beep(); };
    h.ModalMessage = [](const std::string& text, const std::string& caption) {
        QMessageBox::information(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
    };
    h.ClearKeyboardBufferChecked = [this] {
        return !Forms.SetupForm || Forms.SetupForm->ClearKeyboardBuffer->isChecked();
    };
}

// ---- The emulation loop and its timers ----

void TMainForm::RunCycles()
{
    M.RunCycles(N13->isChecked());
}

void TMainForm::CPUTimerTimer()
{
    BindWindows();
    FitMainWidth();
    if (N13->isChecked()) RunCycles();
}

void TMainForm::AppIdle()
{
    if (N12->isChecked()) RunCycles();
    // Stopped, a call only refreshes the windows: a short pause then keeps
    // them current without spinning a processor core.
    const int interval = M.Run.Running ? 0 : StoppedIdleInterval;
    if (IdleTimer->interval() != interval) IdleTimer->setInterval(interval);
}

void TMainForm::SCTimerTimer()
{
    const CRunControl::TSecond s = M.Run.SecondTick(N12->isChecked());
    if (Forms.TerminalForm) Forms.TerminalForm->CyclesText->setText(QString::fromStdString(s.CyclesText));
    if (s.Tuned && Forms.SetupForm) Forms.SetupForm->CyclesEdit->setText(QString::number(M.Run.CyclesPerUpdate));
    if (s.TimerRate > 0) M.Timer.SetRate(s.TimerRate);
}

// ---- Window arrangement ----

void TMainForm::SetOuterWidth(int width)
{
    const int frame = frameGeometry().width() - geometry().width();
    const int client = std::max(1, width - frame);
    setFixedSize(client, menuBar()->sizeHint().height());
}

void TMainForm::BindWindows()
{
    QWidget* term = Forms.TerminalForm;
    QWidget* panel = Forms.PKUForm;
    QWidget* keys = Forms.KeyboardForm;
    QWidget* state = Forms.CPUStateForm;
    const QRect main = frameGeometry();
    if (N35->isChecked() && Visible(term)) term->move(main.left(), main.top() + main.height());
    if (N40->isChecked() && Visible(panel) && Visible(term))
        panel->move(term->x() + term->frameGeometry().width(), term->y());
    if (N41->isChecked() && Visible(keys) && Visible(term))
        keys->move(term->x(), term->y() + term->frameGeometry().height());
    if (N30->isChecked() && Visible(state)) {
        if (Visible(keys)) state->move(keys->x() + keys->frameGeometry().width(), keys->y());
        else if (Visible(term)) state->move(term->x(), term->y() + term->frameGeometry().height());
    }
}

void TMainForm::FitMainWidth()
{
    QWidget* term = Forms.TerminalForm;
    QWidget* panel = Forms.PKUForm;
    const bool pair = N35->isChecked() && N40->isChecked() && Visible(panel) && Visible(term);
    int width = 430;
    if (pair) width = WideScreen ? term->frameGeometry().width() + panel->frameGeometry().width() : 800;
    else if (Visible(term) && N35->isChecked()) width = term->frameGeometry().width();
    if (frameGeometry().width() != width) SetOuterWidth(width);
}

QAction* TMainForm::ShowItem(QWidget* window) const
{
    if (!window) return nullptr;
    if (window == static_cast<QWidget*>(Forms.TerminalForm)) return N1;
    if (window == static_cast<QWidget*>(Forms.PKUForm)) return N2;
    if (window == static_cast<QWidget*>(Forms.KeyboardForm)) return N32;
    if (window == static_cast<QWidget*>(Forms.CPUStateForm)) return N18;
    if (window == static_cast<QWidget*>(Forms.DumpForm)) return N19;
    return nullptr;
}

void TMainForm::WindowClosed(QWidget* window)
{
    QAction* a = ShowItem(window);
    if (!a) return;
    a->setChecked(false);
    if (a == N1 || a == N2) FitMainWidth();
}

void TMainForm::ShowWindow(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
}

// ---- Menu "Файл" ----

QString TMainForm::RunOpenDumpDialog()
{
    QFileDialog dialog(this, QStringLiteral("Открытие дампа памяти Зорван"), QDir::current().filePath("Dump"),
                       QString::fromUtf8(DumpFilter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("zvd"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString TMainForm::RunSaveDumpDialog()
{
    QFileDialog dialog(this, QStringLiteral("Сохранение дампа памяти Зорван"), QDir::current().filePath("Dump"),
                       QString::fromUtf8(DumpFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("zvd"));
    dialog.selectFile(QStringLiteral("Новый дамп памяти"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TMainForm::N14Click()
{
    const QString path = AskOpenDump ? AskOpenDump() : QString();
    if (path.isEmpty()) return;
    const std::string error = M.Memory.LoadDump(QFile::encodeName(path).toStdString());
    if (!error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Загрузка дампа памяти"), QString::fromStdString(error));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Загрузка дампа памяти"),
                             QStringLiteral("Дамп загружен в оперативную память Зорван"));
}

void TMainForm::N15Click()
{
    const QString path = AskSaveDump ? AskSaveDump() : QString();
    if (path.isEmpty()) return;
    const std::string error = M.Memory.SaveDump(QFile::encodeName(path).toStdString());
    if (!error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Сохранение дампа памяти"), QString::fromStdString(error));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Сохранение дампа памяти"),
                             QStringLiteral("Дамп памяти Зорван сохранён в виде файла"));
}

void TMainForm::N25Click() { close(); }

void TMainForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    QApplication::quit();
}

// ---- Menu "Эмулятор": resets ----

void TMainForm::N46Click() { M.Terminal.ResetScreen(); }
void TMainForm::N45Click() { M.Panel.InitialState(); }
void TMainForm::N48Click() { M.Keyboard.ResetKeyboard(); }
void TMainForm::N47Click() { M.Memory.Clear(); }
void TMainForm::N6Click() { M.ProcessorReset(); }

void TMainForm::N43Click()
{
    M.RestartUnits();
    ShowWindow(Forms.TerminalForm);
    ShowWindow(Forms.PKUForm);
    ShowWindow(Forms.KeyboardForm);
    if (Forms.CPUStateForm) Forms.CPUStateForm->close();
    if (Forms.DumpForm) Forms.DumpForm->close();
    N1->setChecked(true);
    N2->setChecked(true);
    N32->setChecked(true);
    N18->setChecked(false);
    N19->setChecked(false);
    N35->setChecked(true);
    N40->setChecked(true);
    N41->setChecked(true);
    N12->setChecked(true);
    N4Click();
    N9Click();
    N12Click();
}

// ---- Menu "Эмулятор": run modes ----

void TMainForm::SetStatus(const QString& text)
{
    if (Forms.TerminalForm) Forms.TerminalForm->StatusText->setText(text);
}

void TMainForm::ModeOnAndApply()
{
    N21->setChecked(false);
    N21Click();
}

void TMainForm::N13Click()
{
    N13->setChecked(true);
    SetStatus(QString::fromUtf8(StatusSlow));
    ModeOnAndApply();
}

void TMainForm::N12Click()
{
    M.Run.CyclesPerUpdate = M.Run.StandardCycles;
    N12->setChecked(true);
    SetStatus(QString::fromUtf8(StatusMaximum));
}

void TMainForm::N7Click()
{
    M.Run.Running = false;
    SetStatus(QString::fromUtf8(StatusStopped));
    ModeOnAndApply();
}

void TMainForm::N31Click()
{
    N7Click();
    M.Run.StepRequest = true;
    RunCycles();
    SetStatus(QString::fromUtf8(StatusStep));
    ModeOnAndApply();
}

void TMainForm::N9Click()
{
    M.Run.Running = true;
    SetStatus(QString::fromUtf8(StatusRunning));
}

// ---- Menu "Показать" ----

namespace {
void ShowOrHide(QAction* item, QWidget* window)
{
    const bool ticked = item->isChecked();
    if (window) {
        if (ticked) window->hide();
        else TMainForm::ShowWindow(window);
    }
    item->setChecked(!ticked);
}
}  // namespace

void TMainForm::N1Click()
{
    ShowOrHide(N1, Forms.TerminalForm);
    BindWindows();
    FitMainWidth();
}

void TMainForm::N2Click()
{
    ShowOrHide(N2, Forms.PKUForm);
    BindWindows();
    FitMainWidth();
}

void TMainForm::N32Click()
{
    ShowOrHide(N32, Forms.KeyboardForm);
    BindWindows();
}

void TMainForm::N18Click() { ShowOrHide(N18, Forms.CPUStateForm); }
void TMainForm::N19Click() { ShowOrHide(N19, Forms.DumpForm); }

void TMainForm::N21Click()
{
    N21->setChecked(!N21->isChecked());
    if (Forms.SetupForm) Forms.SetupForm->ApplySettings();
}

void TMainForm::N4Click()
{
    move(0, 0);
    N35->setChecked(true);
    N40->setChecked(true);
    N41->setChecked(true);
    N30->setChecked(true);
    BindWindows();
    FitMainWidth();
    if (N19->isChecked()) ShowWindow(Forms.DumpForm);
}

// ---- Menus "Конфигурация" and "О программе" ----

namespace {
void ShowCentred(QWidget* window)
{
    if (!window) return;
    if (const QScreen* s = window->screen()) {
        const QRect area = s->availableGeometry();
        window->adjustSize();
        const QSize size = window->frameGeometry().size();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    TMainForm::ShowWindow(window);
}
}  // namespace

void TMainForm::N23Click() { ShowCentred(Forms.SetupForm); }
void TMainForm::N33Click() { ShowCentred(Forms.HelpForm); }
void TMainForm::N5Click() { ShowCentred(Forms.AboutForm); }

// ---- Host keyboard ----

void TMainForm::keyPressEvent(QKeyEvent* event) { FormKeyDown(event); }
void TMainForm::keyReleaseEvent(QKeyEvent* event) { FormKeyUp(event); }

void TMainForm::FormKeyDown(QKeyEvent* event)
{
    if (const uint8_t vk = VirtualKeyOf(*event)) HeldKeys.Down(M, vk);
}

void TMainForm::FormKeyUp(QKeyEvent* event)
{
    if (event->isAutoRepeat()) return;
    if (const uint8_t vk = VirtualKeyOf(*event)) HeldKeys.Up(M, vk);
}

bool TMainForm::PassesHostKeys(const QWidget* widget) const
{
    if (!widget) return false;
    const QWidget* window = widget->window();
    if (window == this) return true;
    const auto* form = dynamic_cast<const TMachineForm*>(window);
    return form && form->PassesKeys();
}
