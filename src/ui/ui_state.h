#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <string>

class QAction;

// The six settings of the settings dialog.
struct TSettings {
    int Cycles = 2000;              // bus cycles between screen refreshes
    bool AutoCycles = false;        // "Автонастройка скорости"
    bool PartialScroll = false;     // "Частичный сдвиг (ЧСВ)"
    bool FixedFormat = false;       // "Фиксированный формат (ФФ)"
    int Brightness = 256;           // 0..383
    bool ClearKeyboardBuffer = true;  // "Очищать буфер клавиатуры при нажатии Reset"
    bool operator==(const TSettings&) const = default;
};

// What the windows share: the menu's ticks, the speed, what the status line
// says and the settings. Each value has a changed signal, sent only when the
// value changes (the settings: at every commit). A window reads and sets these
// in place of reaching into another window.
class TUiState : public QObject {
    Q_OBJECT
public:
    // The machine windows that "Показать" shows and hides, in its order.
    enum class TWindow { Terminal, Panel, Keyboard, State, Dump, Debugger, Source };
    static constexpr int WindowCount = 7;
    // A window's item in "Показать": its caption and key; a separator before
    // the first of a group.
    struct TWindowItem {
        TWindow Window;
        const char* Caption;
        int Key;   // the key with its modifiers, as QKeySequence takes it
        bool GroupStart;
    };
    static const std::array<TWindowItem, WindowCount>& WindowItems();
    enum class TSpeed { Slow, Maximum };
    // What the status line says: the last run command.
    // DebugStop: the debugger stopped the machine (a breakpoint, a watchpoint, a step).
    enum class TRunState { Running, Stopped, Step, Slow, Maximum, DebugStop };

    explicit TUiState(QObject* parent = nullptr) : QObject(parent) {}

    // The status lines of the terminal and panel windows ("Режим работы").
    bool StatusLines() const { return StatusLinesOn; }
    void SetStatusLines(bool on);
    // The windows bound to the main window, the terminal and the keyboard.
    bool BindTerminal() const { return BindTerminalOn; }
    void SetBindTerminal(bool on);
    bool BindPanel() const { return BindPanelOn; }
    void SetBindPanel(bool on);
    bool BindKeyboard() const { return BindKeyboardOn; }
    void SetBindKeyboard(bool on);
    bool BindState() const { return BindStateOn; }
    void SetBindState(bool on);
    // The machine windows shown (their ticks in "Показать").
    bool Shown(TWindow w) const { return ShownOn[size_t(w)]; }
    void SetShown(TWindow w, bool on);

    TSpeed Speed() const { return SpeedNow; }
    void SetSpeed(TSpeed speed);
    TRunState RunState() const { return RunStateNow; }
    void SetRunState(TRunState state);
    // The status line's text for a run state.
    static QString RunStateText(TRunState state);
    // The debugger stopped the machine: the run state DebugStop, and why ("точка останова 1234h").
    void SetDebugStop(const QString& reason);
    // What the status line says now: the run state's text, with the debugger's reason.
    QString StatusText() const;

    const TSettings& Settings() const { return SettingsNow; }
    // Takes the settings as a whole; SettingsChanged follows every commit.
    void CommitSettings(const TSettings& settings);
    // The two settings that count at once, before any commit.
    void SetBrightness(int position);
    void SetClearKeyboardBuffer(bool on);

    // Asks the settings dialog to take its values (as its "Применить" would),
    // after the status lines were switched from a menu.
    void AskApply() { emit ApplyAsked(); }

    // The progress of a paste the status line shows in place of the run state; empty: none.
    const QString& PasteText() const { return PasteTextNow; }
    void SetPasteText(const QString& text);

    // The data folder chosen at start-up (pictures, help pages).
    std::string DataFolder;

    // A checkable menu item that shows one of the flags above, and sets it
    // when ticked (set may be nullptr: the item's own handler sets the flag).
    void BindTick(QAction* item, bool (TUiState::*get)() const, void (TUiState::*set)(bool),
                  void (TUiState::*changed)(bool));
    // The same for a window's tick in "Показать" (the item's handler sets it).
    void BindShownTick(QAction* item, TWindow w);

signals:
    void StatusLinesChanged(bool on);
    void BindTerminalChanged(bool on);
    void BindPanelChanged(bool on);
    void BindKeyboardChanged(bool on);
    void BindStateChanged(bool on);
    void ShownChanged(TUiState::TWindow w, bool on);
    void SpeedChanged(TUiState::TSpeed speed);
    void RunStateChanged(TUiState::TRunState state);
    // After every change of the run state or of the debugger's reason.
    void StatusTextChanged(const QString& text);
    void SettingsChanged(const TSettings& settings);
    void BrightnessChanged(int position);
    void ClearKeyboardBufferChanged(bool on);
    void ApplyAsked();
    void PasteTextChanged(const QString& text);

private:
    bool StatusLinesOn = false;
    bool BindTerminalOn = true, BindPanelOn = true, BindKeyboardOn = true, BindStateOn = true;
    std::array<bool, WindowCount> ShownOn{};
    TSpeed SpeedNow = TSpeed::Maximum;
    TRunState RunStateNow = TRunState::Running;
    QString StopReasonNow;
    TSettings SettingsNow;
    QString PasteTextNow;
};
