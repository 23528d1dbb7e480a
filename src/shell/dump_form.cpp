/*
 * Sets up a small fixed-size tool window that stays on top and outlives its close button.
 */
#include "shell/dump_form.h"

#include <QCloseEvent>

#include "shell/main_form.h"

TDumpForm::TDumpForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral("Дамп памяти"));
    setFixedSize(199, 172);
    move(434, 231);
}

void TDumpForm::FillCells(bool) {}

void TDumpForm::closeEvent(QCloseEvent* event)
{
    // The close is refused and the window only hidden, so the object can be shown again.
    event->ignore();
    hide();
    if (Forms.MainForm) Forms.MainForm->WindowClosed(this);
}
