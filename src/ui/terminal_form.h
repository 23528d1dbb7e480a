#pragma once
#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/machine.h"
#include "ui/forms.h"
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
    TTerminalForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);
    ~TTerminalForm() override;

    static constexpr int ClientWidth = 652;
    static constexpr int HeightWithoutStatus = 394;
    static constexpr int HeightWithStatus = 416;

    QLabel* StatusText;
    QLabel* CyclesText;
    QTimer* CursorTimer;
    QMenu* PopupMenu1;
    QAction* N1;            // "Скрыть строку состояния"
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
    void N1Click();

signals:
    // Every blink tick, with the new state of the mark (the panel's message line follows it).
    void CursorTick(bool shown);

private:
    CMachine& M;
    TScreenView* Memo;
};
