#pragma once
#include <QWidget>

struct TForms;

// What the machine's windows share: closing one only hides it and takes its
// tick off the main menu, and the terminal, panel and keyboard windows pass
// their keys on to the main window's host keyboard handlers.
class TMachineForm : public QWidget {
public:
    enum class TKeys { Own, ToMainForm };
    TMachineForm(TForms& forms, TKeys keys, QWidget* parent, Qt::WindowFlags flags);
    bool PassesKeys() const { return Keys == TKeys::ToMainForm; }

protected:
    TForms& Forms;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Hiding the window with the keyboard lets go of the host keys held in it.
    void hideEvent(QHideEvent* event) override;

private:
    TKeys Keys;
};
