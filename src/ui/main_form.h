#pragma once
#include <QMainWindow>
#include <functional>

#include "core/machine.h"
#include "ui/forms.h"
#include "terminal/host_keys.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QTimer;

// The main window: a caption and the main menu. It owns the emulation loop
// and its timers, keeps the terminal, panel, keyboard and processor state
// windows bound to itself, and loads and saves memory dumps.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Menu "Файл"
    QMenu* File1;
    QAction* N14;   // "Открыть дамп памяти"
    QAction* N15;   // "Сохранить дамп памяти"
    QAction* N25;   // "Выход"
    // Menu "Эмулятор"
    QMenu* Emul1;
    QAction* N43;   // "Перезапуск"
    QAction* N46;   // "Инициализация ВТА"
    QAction* N45;   // "Инициализация ПКУ"
    QAction* N48;   // "Инициализация клавиатуры"
    QAction* N47;   // "Сброс памяти"
    QAction* N6;    // "Сброс микропроцессора"
    QAction* N7;    // "Приостановить работу"
    QAction* N31;   // "Трассировать шаг"
    QAction* N9;    // "Продолжить работу"
    QMenu* N11;     // "Скорость эмуляции"
    QAction* N13;   // "Медленная"
    QAction* N12;   // "Максимальная"
    // Menu "Показать"
    QMenu* Show1;
    QAction* N1;    // "Видеотерминал (ВТА)"
    QAction* N2;    // "Пульт контроля и управления (ПКУ)"
    QAction* N32;   // "Клавиатуру"
    QAction* N18;   // "Состояние микропроцессора"
    QAction* N19;   // "Дамп памяти"
    QAction* N21;   // "Режим работы": the status lines are shown while ticked
    QAction* N4;    // "Разместить окна компактно"
    // Menu "Конфигурация"
    QMenu* Config1;
    QAction* N35;   // "Привязка окна ВТА"
    QAction* N40;   // "Привязка окна ПКУ"
    QAction* N41;   // "Привязка клавиатуры"
    QAction* N30;   // "Привязка окна состояния"
    QAction* N23;   // "Настройки"
    // Menu "О программе"
    QMenu* About1;
    QAction* N33;   // "Помощь"
    QAction* N5;    // "Эмулятор Зорван"

    QTimer* CPUTimer;    // 50 ms: binding, width, slow speed
    QTimer* SCTimer;     // 1000 ms: cycles per second, speed tuning, timer rate
    QTimer* IdleTimer;   // zero interval: the loop at maximum speed
    static constexpr int StoppedIdleInterval = 15;   // ms between refreshes while stopped

    // The screen was at least 1024 pixels wide when the window was made.
    bool WideScreen = true;

    // The emulation loop: one call runs a batch of bus cycles, then refreshes windows.
    void RunCycles();
    void CPUTimerTimer();
    void AppIdle();
    void SCTimerTimer();

    // Window arrangement.
    void BindWindows();
    void FitMainWidth();
    // Another window was closed by the user: it is hidden; its show item loses
    // its tick (and the width follows for the terminal and panel windows).
    void WindowClosed(QWidget* window);
    // The show item of a window (N1, N2, N32, N18, N19), or nullptr.
    QAction* ShowItem(QWidget* window) const;

    // Host keyboard: the terminal, panel and keyboard windows pass their key events here.
    void FormKeyDown(QKeyEvent* event);
    void FormKeyUp(QKeyEvent* event);
    // The host keys held now, pressed in the windows that pass their keys here.
    HostKeys::CHeldKeys HeldKeys;
    // Every host key still held is let go as its key-up would.
    void ReleaseHeldKeys() { HeldKeys.ReleaseAll(M); }
    // Whether the keys typed into this widget reach the host keyboard handlers.
    bool PassesHostKeys(const QWidget* widget) const;

    // Menu handlers.
    void N14Click();
    void N15Click();
    void N25Click();
    void N43Click();
    void N46Click();
    void N45Click();
    void N48Click();
    void N47Click();
    void N6Click();
    void N7Click();
    void N31Click();
    void N9Click();
    void N13Click();
    void N12Click();
    void N1Click();
    void N2Click();
    void N32Click();
    void N18Click();
    void N19Click();
    void N21Click();
    void N4Click();
    void N23Click();
    void N33Click();
    void N5Click();

    // The file dialogs of the dump commands; a test may put its own in place.
    // Each returns the chosen path, or an empty string when cancelled.
    std::function<QString()> AskOpenDump;
    std::function<QString()> AskSaveDump;
    QString RunOpenDumpDialog();
    QString RunSaveDumpDialog();

    // Show a window and bring it to the front.
    static void ShowWindow(QWidget* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CMachine& M;
    TForms& Forms;
    QActionGroup* SpeedGroup;

    void BuildMenu();
    void InstallHooks();
    void ModeOnAndApply();
    void SetStatus(const QString& text);
    void SetOuterWidth(int width);
};
