/*
 * Keeps a window registered with the host keyboard for its lifetime, sends its key events there,
 * and turns closing into hiding. With a null Keys it treats keys as a plain widget does.
 */
#include "ui/machine_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "ui/host_keyboard.h"

TMachineForm::TMachineForm(THostKeyboard* keys, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), Keys(keys)
{
    if (Keys) Keys->AddWindow(this);
}

TMachineForm::~TMachineForm()
{
    if (Keys) Keys->RemoveWindow(this);
}

void TMachineForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    emit Closed();
}

void TMachineForm::hideEvent(QHideEvent* event)
{
    // The toolkit may already have taken the activation away; the focus window is still this one.
    const bool hadKeyboard = isActiveWindow() || (windowHandle() && QGuiApplication::focusWindow() == windowHandle());
    // The release of a key still held would go to another window, and the key would stay down.
    if (Keys && hadKeyboard) Keys->ReleaseHeldKeys();
    QWidget::hideEvent(event);
}

void TMachineForm::keyPressEvent(QKeyEvent* event)
{
    if (Keys) Keys->KeyDown(event);
    else QWidget::keyPressEvent(event);
}

void TMachineForm::keyReleaseEvent(QKeyEvent* event)
{
    if (Keys) Keys->KeyUp(event);
    else QWidget::keyReleaseEvent(event);
}
