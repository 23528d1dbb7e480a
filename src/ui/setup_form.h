#pragma once
#include <QDialog>

#include "machine/machine.h"
#include "ui/ui_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The settings dialog: its controls hold a draft of the six settings, taken
// into the shared window state by "Применить", "OK" and Enter. The brightness
// and the keyboard buffer box count at once.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    TSetupForm(CMachine& machine, TUiState& state, QWidget* parent = nullptr);

    QLineEdit* CyclesEdit;
    QCheckBox* AutoCycles;
    QCheckBox* CheckChSV;
    QCheckBox* CheckFF;
    QScrollBar* VTABrightBar;
    QCheckBox* ClearKeyboardBuffer;
    QLabel* ResetLabel;        // "при нажатии Reset"
    QPushButton* StandardButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* UpdateButton;

    // Commits the dialog's values (the cycles straight into the machine). False
    // when the cycles text was not a number (reported; nothing else applied).
    bool ApplySettings();
    // A machine state was loaded: its terminal modes and keyboard setting show.
    void FollowMachineSettings(const TSettings& settings);
    // The speed tuning chose a number: the cycles field shows it.
    void ShowTunedCycles(int cycles);
    // The terminal's text colour for a brightness position.
    static QColor BrightColor(int position);

    void StandardButtonClick();
    void OKButtonClick();
    void CancelButtonClick();
    void UpdateButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
};
