/*
 * Passes lamp updates to the machine's panel model and key presses and releases to the main form,
 * if there is one, and hides instead of closing.
 */
#include "panel/pku_form.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "shell/main_form.h"

TPKUForm::TPKUForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral("Зорван - Пульт контроля и управления (ПКУ)"));
    setFixedSize(371, 394);
}

void TPKUForm::UpdateLamps() { M.Panel.UpdateLamps(); }
void TPKUForm::ShowMessageLine() {}
void TPKUForm::LoadGlyphs(int) {}

void TPKUForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    if (Forms.MainForm) Forms.MainForm->WindowClosed(this);
}

// The model's Visible flag follows the window's show and hide events, so a hide from closeEvent
// clears it too.
void TPKUForm::showEvent(QShowEvent*) { M.Panel.Visible = true; }
void TPKUForm::hideEvent(QHideEvent*) { M.Panel.Visible = false; }

void TPKUForm::keyPressEvent(QKeyEvent* event)
{
    if (Forms.MainForm) Forms.MainForm->FormKeyDown(event);
}

void TPKUForm::keyReleaseEvent(QKeyEvent* event)
{
    if (Forms.MainForm) Forms.MainForm->FormKeyUp(event);
}
