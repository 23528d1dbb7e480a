#pragma once
#include <QWidget>

#include "core/machine.h"
#include "shell/forms.h"

// The processor state window: registers, flags, signals and the bus, read only.
class TCPUStateForm : public QWidget {
    Q_OBJECT
public:
    TCPUStateForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    // Returns at once while the window is hidden.
    void ShowState();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMachine& M;
    TForms& Forms;
};
