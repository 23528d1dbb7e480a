#pragma once
#include <QWidget>

#include "core/machine.h"
#include "shell/forms.h"

// The memory dump window: 11 rows of 8 bytes of main memory or the ROM image and shadow memory.
class TDumpForm : public QWidget {
    Q_OBJECT
public:
    TDumpForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    // all = false rewrites only the cells whose byte changed.
    void FillCells(bool all);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMachine& M;
    TForms& Forms;
};
