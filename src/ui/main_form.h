#pragma once
#include <QMainWindow>
#include <array>
#include <functional>

#include "machine/machine.h"
#include "ui/ui_state.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class TDumpFiles;
class TPaste;
class TProgramFiles;
class TStateFiles;
class THostKeyboard;
class TRunLoop;
class TWindowArrangement;

// The main window: a caption and the main menu. Its ticks are the shared
// window state's; its commands act on the machine, the run loop and the
// window arrangement, and ask app.cpp for the dialogs.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    struct TParts {
        TUiState& UiState;
        THostKeyboard& HostKeys;
        TWindowArrangement& Arrangement;
        TRunLoop& RunLoop;
        TDumpFiles& DumpFiles;
        TProgramFiles& ProgramFiles;
        TPaste& Paste;
        TStateFiles& StateFiles;
    };
    TMainForm(CMachine& machine, const TParts& parts, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Asked before the program ends (the unsaved source); false: it goes on.
    std::function<bool()> MayEnd;

    // Menu "Файл"
    QMenu* FileMenu;
    QAction* OpenDumpAction;     // "Открыть дамп памяти"
    QAction* SaveDumpAction;     // "Сохранить дамп памяти"
    QAction* LoadProgramAction;  // "Загрузить программу..."
    QAction* SaveProgramAction;  // "Сохранить программу..."
    QAction* LoadStateAction;    // "Загрузить состояние..."
    QAction* SaveStateAction;    // "Сохранить состояние..."
    QAction* ExitAction;         // "Выход"
    // Menu "Правка"
    QMenu* EditMenu;
    QAction* PasteAction;        // "Вставить текст"
    // Menu "Эмулятор"
    QMenu* EmulatorMenu;
    QAction* RestartAction;          // "Перезапуск"
    QAction* ResetTerminalAction;    // "Инициализация ВТА"
    QAction* ResetPanelAction;       // "Инициализация ПКУ"
    QAction* ResetKeyboardAction;    // "Инициализация клавиатуры"
    QAction* ClearMemoryAction;      // "Сброс памяти"
    QAction* ResetProcessorAction;   // "Сброс микропроцессора"
    QAction* PauseAction;            // "Приостановить работу"
    QAction* StepAction;             // "Трассировать шаг"
    QAction* ContinueAction;         // "Продолжить работу"
    QMenu* SpeedMenu;                // "Скорость эмуляции"
    QAction* SlowAction;             // "Медленная"
    QAction* MaximumAction;          // "Максимальная"
    // Menu "Показать"
    QMenu* ShowMenu;
    // A machine window's item, ticked while it is shown.
    QAction* ShowAction(TUiState::TWindow w) const { return ShowActions[size_t(w)]; }
    QAction* StatusLinesAction;      // "Режим работы": the status lines are shown while ticked
    QAction* ArrangeAction;          // "Разместить окна компактно"
    // Menu "Конфигурация"
    QMenu* ConfigMenu;
    QAction* BindTerminalAction;     // "Привязка окна ВТА"
    QAction* BindPanelAction;        // "Привязка окна ПКУ"
    QAction* BindKeyboardAction;     // "Привязка клавиатуры"
    QAction* BindStateAction;        // "Привязка окна состояния"
    QAction* SettingsAction;         // "Настройки"
    // Menu "О программе"
    QMenu* AboutMenu;
    QAction* HelpAction;             // "Помощь"
    QAction* AboutAction;            // "Эмулятор Зорван"

    // Menu handlers.
    void OpenDumpClick();
    void SaveDumpClick();
    void ExitClick();
    void LoadProgramClick();
    void SaveProgramClick();
    void LoadStateClick();
    void SaveStateClick();
    void PasteClick();
    void RestartClick();
    void ResetTerminalClick();
    void ResetPanelClick();
    void ResetKeyboardClick();
    void ClearMemoryClick();
    void ResetProcessorClick();
    void PauseClick();
    void StepClick();
    void ContinueClick();
    void SlowClick();
    void MaximumClick();
    // A machine window's item in "Показать": shows or hides it.
    void ShowClick(TUiState::TWindow w);
    void StatusLinesClick();
    void ArrangeClick();

signals:
    void SettingsAsked();
    void HelpAsked();
    void AboutAsked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CMachine& M;
    TParts Parts;
    QActionGroup* SpeedGroup;
    std::array<QAction*, TUiState::WindowCount> ShowActions{};

    void BuildMenu();
    void StatusLinesOnAndApply();
};
