#pragma once
#include <QIcon>
#include <QPixmap>
#include <QRect>

#include "devices/key_composer.h"

class QPainter;

// The drawing of the on-screen keyboard: its keys, name plate and popup icons.

// One key in area: its bevel, face and label or picture, raised or pressed.
void DrawKey(QPainter& p, const KeyTable::TKey& key, const QRect& area, bool down);
// The name plate: the machine's name in white pixel letters.
QPixmap NamePlate();
// The popup items' small pictures.
QIcon ResetIcon();
QIcon HideIcon();
