// A key that works from every window of the program: an action on a widget
// whose shortcut is application-wide, calling one of the widget's handlers.
#pragma once
#include <QAction>
#include <QKeySequence>
#include <QWidget>

template <class TOwner>
QAction* ApplicationKey(TOwner* owner, QKeySequence keys, void (TOwner::*handler)())
{
    auto* a = new QAction(owner);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(a, &QAction::triggered, owner, [owner, handler] { (owner->*handler)(); });
    owner->addAction(a);
    return a;
}
