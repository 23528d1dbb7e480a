#pragma once
#include <QWidget>

#include "core/machine.h"
#include "shell/forms.h"

// The on-screen keyboard of the terminal.
class TKeyboardForm : public QWidget {
    Q_OBJECT
public:
    TKeyboardForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    void UpdateKeyboardLamps();
    // Keys back to their initial look; the auto-repeat timer stops.
    void ResetLook();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CMachine& M;
    TForms& Forms;
};
