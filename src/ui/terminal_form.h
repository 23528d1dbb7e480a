#pragma once
#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "ui/ui_state.h"
#include "ui/machine_form.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TScreenView;

// The video terminal window: the 24 rows of the screen model, the blinking
// cursor mark and the status line.
class TTerminalForm : public TMachineForm {
    Q_OBJECT
public:
    TTerminalForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent = nullptr);
    ~TTerminalForm() override;

    static constexpr int ClientWidth = 652;
    static constexpr int HeightWithoutStatus = 394;
    static constexpr int HeightWithStatus = 416;

    QLabel* StatusText;
    QLabel* CyclesText;
    QTimer* CursorTimer;
    QMenu* StatusMenu;
    QAction* HideStatusAction;   // "Скрыть строку состояния"
    bool CursorShown = false;

    void ShowStatusLine(bool shown);
    // Writes TerminalDump.txt; a failure is reported instead of the success box.
    void SaveScreenshot();
    // The text colour of the screen (brightness).
    void SetTextColor(const QColor& color);
    QColor TextColor() const;
    // Row i as displayed now (Windows-1251, the mark in place when shown).
    std::string DisplayedRow(int i) const;
    // The screenshot file's bytes as of now.
    std::string ScreenshotText() const;
    // Repaint the rows that changed since they were last drawn.
    void RefreshScreen();

    void CursorTimerTimer();
    void CursorRestart();
    void HideStatusClick();

signals:
    // Every blink tick, with the new state of the mark (the panel's message line follows it).
    void CursorTick(bool shown);
    // A middle click on the screen: the X selection is to be typed.
    void PasteSelectionAsked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend struct TRefreshProbe;   // the window tests read the count below
    // Row repaints asked for so far: an unchanged screen adds none.
    int RowUpdates = 0;
    CMachine& M;
    TUiState& UiState;
    TScreenView* Memo;
};
