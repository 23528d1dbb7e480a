/*
 * A fixed-size window that hides instead of closing, so it can be shown again with its state kept,
 * and tells the main form, if there is one.
 */
#include "panel/cpu_state_form.h"

#include <QCloseEvent>

#include "shell/main_form.h"

TCPUStateForm::TCPUStateForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral("Состояние микропроцессора"));
    setFixedSize(302, 172);
}

void TCPUStateForm::ShowState()
{
    if (!isVisible()) return;
}

void TCPUStateForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    if (Forms.MainForm) Forms.MainForm->WindowClosed(this);
}
