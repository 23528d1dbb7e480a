#pragma once
#include <QObject>

#include "core/machine.h"
#include "terminal/host_keys.h"

class QKeyEvent;
class QWidget;

// The host keyboard as the machine's keyboard: the main window and the
// machine windows that pass their keys hand their key events here. Keys still
// held when those windows lose the keyboard are let go.
class THostKeyboard : public QObject {
    Q_OBJECT
public:
    explicit THostKeyboard(CMachine& machine, QObject* parent = nullptr);

    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);
    // The host keys held now.
    HostKeys::CHeldKeys HeldKeys;
    // Every host key still held is let go as its key-up would.
    void ReleaseHeldKeys() { HeldKeys.ReleaseAll(M); }
    // Whether the keys typed into this widget reach the machine.
    bool Passes(const QWidget* widget) const;
    // The main window, whose keys pass as well.
    const QWidget* MainWindow = nullptr;

private:
    CMachine& M;
};
