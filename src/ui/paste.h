#pragma once
#include <QObject>
#include <QString>

#include "machine/machine.h"
#include "machine/key_text.h"

class THostKeyboard;
class TUiState;

// Text typed into the machine's keyboard at the pace the program takes keys:
// the run loop calls Feed before each batch. The progress goes to the shared
// window state's status text; Esc in a machine window cancels and frees the
// codes not yet typed.
class TPaste : public QObject {
    Q_OBJECT
public:
    TPaste(CMachine& machine, TUiState& state, THostKeyboard& keys, QObject* parent = nullptr);
    ~TPaste() override;

    // "Вставить текст": the clipboard's text, or a cancel while a paste is typed.
    void PasteOrCancel();
    // The X selection (a middle click in the terminal window).
    void PasteSelection();
    // Types the text; refused (a beep) while another paste is being typed.
    void Paste(const QString& text);
    void Cancel();
    bool Pending() const { return TypeAhead.Pending(); }
    // Hands the next code to the keyboard when the program has read the last.
    void Feed();

    // Pastes longer than this show their progress in the status line.
    static constexpr size_t LongPaste = 64;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
    THostKeyboard& Keys;
    CTypeAhead TypeAhead;
    size_t Skipped = 0;
    bool EatEscRelease = false;
    void ShowProgress();
    void Finish();
};
