#pragma once
#include <QWidget>

class THostKeyboard;

// What the machine's windows share: closing one only hides it and says so
// (its tick in the main menu follows), and the terminal, panel and keyboard
// windows pass their keys on to the host keyboard.
class TMachineForm : public QWidget {
    Q_OBJECT
public:
    // keys: where the window's key events go; nullptr: the window keeps them.
    TMachineForm(THostKeyboard* keys, QWidget* parent, Qt::WindowFlags flags);
    ~TMachineForm() override;

signals:
    // The user closed the window; it is hidden.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Hiding the window with the keyboard lets go of the host keys held in it.
    void hideEvent(QHideEvent* event) override;

private:
    THostKeyboard* Keys;
};
