#pragma once
#include <cstdint>

class QKeyEvent;

// The Windows virtual-key code (US layout) of the physical key of a key event:
// from the XKB key code where the platform gives one, else from Qt's key code.
// 0 when the key has none.
uint8_t VirtualKeyOf(const QKeyEvent& event);
// The same from Qt's key code and modifiers alone (keypad keys carry Qt::KeypadModifier).
uint8_t VirtualKeyFromQt(int key, bool keypad);
