#pragma once
#include <QWidget>

#include "core/machine.h"
#include "shell/forms.h"

// The control and management panel window (ПКУ).
class TPKUForm : public QWidget {
    Q_OBJECT
public:
    TPKUForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    // The model's UpdateLamps, then repaint the lamps that changed.
    void UpdateLamps();
    // Message line shown while the main menu's "Режим работы" is ticked.
    void ShowMessageLine();
    // The settings' apply step for the switch pictures: -1 = the set that the
    // popup item "Циферные переключатели" asks for, 0 = plain, 1 = digits.
    void LoadGlyphs(int pictureSet);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CMachine& M;
    TForms& Forms;
};
