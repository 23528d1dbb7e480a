#pragma once
#include <QObject>
#include <QSet>

#include "machine/machine.h"
#include "machine/host_keys.h"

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
    // The windows whose keys reach the machine: the main window and the
    // machine windows that pass their keys (each adds itself, and goes when destroyed).
    void AddWindow(const QWidget* window) { Windows.insert(window); }
    void RemoveWindow(const QWidget* window) { Windows.remove(window); }

private:
    CMachine& M;
    QSet<const QWidget*> Windows;
};
