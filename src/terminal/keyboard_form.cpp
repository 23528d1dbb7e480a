/*
 * Sets up the frameless keyboard window and passes key presses and releases made in it to the main
 * form, when there is one.
 */
#include "terminal/keyboard_form.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "shell/main_form.h"

TKeyboardForm::TKeyboardForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral("Зорван - Клавиатура"));
    setFixedSize(652, 225);
}

void TKeyboardForm::UpdateKeyboardLamps() {}
void TKeyboardForm::ResetLook() {}

void TKeyboardForm::closeEvent(QCloseEvent* event)
{
    // Refusing the close leaves the window object in place, hidden, while the main form is told.
    event->ignore();
    hide();
    if (Forms.MainForm) Forms.MainForm->WindowClosed(this);
}

void TKeyboardForm::keyPressEvent(QKeyEvent* event)
{
    if (Forms.MainForm) Forms.MainForm->FormKeyDown(event);
}

void TKeyboardForm::keyReleaseEvent(QKeyEvent* event)
{
    if (Forms.MainForm) Forms.MainForm->FormKeyUp(event);
}
