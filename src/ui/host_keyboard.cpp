#include "ui/host_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "ui/key_event.h"

THostKeyboard::THostKeyboard(CMachine& machine, QObject* parent) : QObject(parent), M(machine)
{
    // The machine's windows lose the keyboard (a dialog or box opens, another
    // application is chosen, the window with the focus hides): the key-ups of
    // the keys still held will go elsewhere, so they are let go now.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        const QWidget* window = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (now && w->windowHandle() == now) window = w;
        if (!Passes(window)) HeldKeys.ReleaseAll(M);
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) HeldKeys.ReleaseAll(M);
    });
}

void THostKeyboard::KeyDown(QKeyEvent* event)
{
    if (const uint8_t vk = VirtualKeyOf(*event)) HeldKeys.Down(M, vk);
}

void THostKeyboard::KeyUp(QKeyEvent* event)
{
    if (event->isAutoRepeat()) return;
    if (const uint8_t vk = VirtualKeyOf(*event)) HeldKeys.Up(M, vk);
}

bool THostKeyboard::Passes(const QWidget* widget) const
{
    if (!widget) return false;
    return Windows.contains(widget->window());
}
