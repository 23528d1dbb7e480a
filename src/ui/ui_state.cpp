/*
 * Changes the values that the windows share and tells the listeners. Most setters go through one
 * helper that compares, stores and only then emits, so a listener that reads the object back sees
 * the new value, and one that sets the same value again ends the chain. The run state and the
 * debugger's reason together make the status text, so a change of either sends that text too. Menu
 * ticks are tied to the flags through the same signals.
 */
#include "ui/ui_state.h"

#include <QAction>

namespace {
template <class T, class Signal>
void Set(TUiState* state, T& field, T value, Signal changed)
{
    if (field == value) return;
    field = value;
    emit(state->*changed)(value);
}
}  // namespace

void TUiState::SetStatusLines(bool on) { Set(this, StatusLinesOn, on, &TUiState::StatusLinesChanged); }
void TUiState::SetBindTerminal(bool on) { Set(this, BindTerminalOn, on, &TUiState::BindTerminalChanged); }
void TUiState::SetBindPanel(bool on) { Set(this, BindPanelOn, on, &TUiState::BindPanelChanged); }
void TUiState::SetBindKeyboard(bool on) { Set(this, BindKeyboardOn, on, &TUiState::BindKeyboardChanged); }
void TUiState::SetBindState(bool on) { Set(this, BindStateOn, on, &TUiState::BindStateChanged); }
const std::array<TUiState::TWindowItem, TUiState::WindowCount>& TUiState::WindowItems()
{
    static const std::array<TWindowItem, WindowCount> items = {{
        {TWindow::Terminal, "Видеотерминал (ВТА)", Qt::Key_F1, false},
        {TWindow::Panel, "Пульт контроля и управления (ПКУ)", Qt::Key_F2, false},
        {TWindow::Keyboard, "Клавиатуру", Qt::Key_F3, false},
        {TWindow::State, "Состояние микропроцессора", Qt::Key_F4, true},
        {TWindow::Dump, "Дамп памяти", Qt::Key_F5, false},
        {TWindow::Debugger, "Отладчик", Qt::Key_F9, false},
        {TWindow::Source, "Программа", (Qt::CTRL | Qt::Key_F2).toCombined(), false},
    }};
    return items;
}

void TUiState::SetShown(TWindow w, bool on)
{
    // The window's number in the enum is its index here. Set does not fit, because ShownChanged
    // carries the window as well as the value.
    bool& shown = ShownOn[size_t(w)];
    if (shown == on) return;
    shown = on;
    emit ShownChanged(w, on);
}
void TUiState::SetSpeed(TSpeed speed) { Set(this, SpeedNow, speed, &TUiState::SpeedChanged); }
void TUiState::SetRunState(TRunState state)
{
    if (state == RunStateNow) return;
    RunStateNow = state;
    emit RunStateChanged(state);
    emit StatusTextChanged(StatusText());
}

void TUiState::SetDebugStop(const QString& reason)
{
    // Compared before the reason is overwritten. A second stop with another reason sends only the
    // new text, since the run state stays DebugStop; a repeated stop with the same reason sends
    // nothing.
    const bool same = RunStateNow == TRunState::DebugStop && StopReasonNow == reason;
    // Stored before RunStateChanged goes out, so that a listener calling StatusText gets this
    // reason and not the last one.
    StopReasonNow = reason;
    if (same) return;
    if (RunStateNow != TRunState::DebugStop) {
        RunStateNow = TRunState::DebugStop;
        emit RunStateChanged(RunStateNow);
    }
    emit StatusTextChanged(StatusText());
}

QString TUiState::StatusText() const
{
    if (RunStateNow == TRunState::DebugStop && !StopReasonNow.isEmpty())
        return QStringLiteral("  Состояние эмулятора:  остановлен отладчиком: ") + StopReasonNow;
    return RunStateText(RunStateNow);
}

QString TUiState::RunStateText(TRunState state)
{
    switch (state) {
    case TRunState::Slow: return QStringLiteral("  Состояние эмулятора:  работает на медленной скорости [F7]");
    case TRunState::Maximum: return QStringLiteral("  Состояние эмулятора:  работает на максимальной скорости [F8]");
    case TRunState::Stopped: return QStringLiteral("  Состояние эмулятора:  остановлен [F10]");
    case TRunState::Step: return QStringLiteral("  Состояние эмулятора:  работает в ручном пошаговом режиме [F11]");
    case TRunState::DebugStop: return QStringLiteral("  Состояние эмулятора:  остановлен отладчиком");
    case TRunState::Running: break;
    }
    return QStringLiteral("  Состояние эмулятора:  работает в автоматическом режиме");
}

void TUiState::CommitSettings(const TSettings& settings)
{
    // These two go first: once SettingsNow is assigned whole, the setters would find no difference
    // and send no signal.
    SetBrightness(settings.Brightness);
    SetClearKeyboardBuffer(settings.ClearKeyboardBuffer);
    SettingsNow = settings;
    emit SettingsChanged(SettingsNow);
}

void TUiState::SetBrightness(int position)
{
    Set(this, SettingsNow.Brightness, position, &TUiState::BrightnessChanged);
}

void TUiState::SetClearKeyboardBuffer(bool on)
{
    Set(this, SettingsNow.ClearKeyboardBuffer, on, &TUiState::ClearKeyboardBufferChanged);
}

void TUiState::BindTick(QAction* item, bool (TUiState::*get)() const, void (TUiState::*set)(bool),
                        void (TUiState::*changed)(bool))
{
    item->setCheckable(true);
    item->setChecked((this->*get)());
    // Connected after the first setChecked, so the initial tick does not call the setter. A click
    // runs toggled, set, changed, setChecked, and stops there, because setChecked with the state
    // already held emits nothing.
    if (set) connect(item, &QAction::toggled, this, [this, set](bool on) { (this->*set)(on); });
    connect(this, changed, item, &QAction::setChecked);
}

void TUiState::BindShownTick(QAction* item, TWindow w)
{
    item->setCheckable(true);
    item->setChecked(Shown(w));
    connect(this, &TUiState::ShownChanged, item, [item, w](TWindow changed, bool on) {
        if (changed == w) item->setChecked(on);
    });
}

void TUiState::SetPasteText(const QString& text)
{
    if (PasteTextNow == text) return;
    PasteTextNow = text;
    emit PasteTextChanged(text);
}
