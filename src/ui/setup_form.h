#pragma once
#include <QDialog>

#include "core/machine.h"
#include "ui/forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The settings dialog: its controls are the only store of the six settings.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    TSetupForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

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

    // Takes the dialog's values into the machine and the windows. False when
    // the cycles text was not a number (reported; nothing else applied).
    bool ApplySettings();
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
    TForms& Forms;
};
