#include "ui/machine_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include "ui/forms.h"
#include "ui/main_form.h"

TMachineForm::TMachineForm(TForms& forms, TKeys keys, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), Forms(forms), Keys(keys)
{
}

void TMachineForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    if (Forms.MainForm) Forms.MainForm->WindowClosed(this);
}

void TMachineForm::hideEvent(QHideEvent* event)
{
    // The toolkit may already have taken the activation away; the focus window is still this one.
    const bool hadKeyboard = isActiveWindow() || (windowHandle() && QGuiApplication::focusWindow() == windowHandle());
    if (Keys == TKeys::ToMainForm && hadKeyboard && Forms.MainForm) Forms.MainForm->ReleaseHeldKeys();
    QWidget::hideEvent(event);
}

void TMachineForm::keyPressEvent(QKeyEvent* event)
{
    if (Keys == TKeys::ToMainForm && Forms.MainForm) Forms.MainForm->FormKeyDown(event);
    else QWidget::keyPressEvent(event);
}

void TMachineForm::keyReleaseEvent(QKeyEvent* event)
{
    if (Keys == TKeys::ToMainForm && Forms.MainForm) Forms.MainForm->FormKeyUp(event);
    else QWidget::keyReleaseEvent(event);
}
