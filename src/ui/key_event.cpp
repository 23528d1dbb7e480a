/*
 * Turns a Qt key event into a one-byte Windows virtual-key code, with 0 for a key that has none.
 * On X11 and Wayland the scan code comes first, since it tells the key's place whatever the
 * layout. Elsewhere, or when the scan code gives nothing, the Qt key value is mapped through the
 * tables here, which assume US and Russian layouts.
 */
#include "ui/key_event.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "machine/host_keys.h"

namespace {

// Russian ЙЦУКЕН letters → the US key they lie on.
uint8_t CyrillicKey(char32_t c)
{
    // The index is the distance from 'A': Ф at 0 gives 'A' and Й at 16 gives 'Q'. Only capitals
    // are listed, as Qt reports letter keys in upper case.
    static const char16_t Letters[] = u"ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯ";   // on A..Z
    for (int i = 0; i < 26; ++i)
        if (Letters[i] == c) return uint8_t('A' + i);
    // The seven letters left over lie on punctuation keys of the US layout, so they have no place
    // in the A..Z string.
    switch (c) {
    case u'Ж': return 0xBA;
    case u'Б': return 0xBC;
    case u'Ю': return 0xBE;
    case u'Х': return 0xDB;
    case u'Ъ': return 0xDD;
    case u'Э': return 0xDE;
    case u'Ё': return 0xC0;
    default: return 0;
    }
}

// A keypad key of the X11 table reads as a navigation key while Num Lock is off.
uint8_t NavigationOfKeypad(uint8_t vk)
{
    switch (vk) {
    case 0x67: return 0x24;   // 7 Home
    case 0x68: return 0x26;   // 8 Up
    case 0x69: return 0x21;   // 9 Page Up
    case 0x64: return 0x25;   // 4 Left
    case 0x65: return 0x0C;   // 5 Clear
    case 0x66: return 0x27;   // 6 Right
    case 0x61: return 0x23;   // 1 End
    case 0x62: return 0x28;   // 2 Down
    case 0x63: return 0x22;   // 3 Page Down
    case 0x60: return 0x2D;   // 0 Insert
    case 0x6E: return 0x2E;   // . Delete
    // Keypad operators such as 0x6B (plus) mean the same in both Num Lock states and pass
    // unchanged.
    default: return vk;
    }
}

}  // namespace

// Works from the key value alone, so a character is placed where a US or Russian layout has it.
uint8_t VirtualKeyFromQt(int key, bool keypad)
{
    // Must come before the general digits: keypad 7 is 0x60 + 7 = 0x67, while the 7 of the top row
    // is 0x37. Keypad keys not listed, such as Home with Num Lock off, go on to the common table.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint8_t(0x60 + (key - Qt::Key_0));
        switch (key) {
        case Qt::Key_Asterisk: return 0x6A;
        case Qt::Key_Plus: return 0x6B;
        case Qt::Key_Minus: return 0x6D;
        // The keypad's decimal key types a point or a comma depending on the layout.
        case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
        case Qt::Key_Slash: return 0x6F;
        case Qt::Key_Enter: return 0x0D;
        default: break;
        }
    }
    // Qt's values for letters and digits are their ASCII codes, and so are the virtual-key codes.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint8_t(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint8_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint8_t(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    // Qt reports Shift+Tab as Backtab, though it is the same key.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: case Qt::Key_AltGr: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta: case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // The shifted characters of the top row, on a US layout.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    // The plain and the shifted character of a key give one code, so a key pressed as ":" and
    // released as ";" after Shift is let go still ends as the same key.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    default: break;
    }
    // For Cyrillic letters the Qt key value is the Unicode code point.
    if (key >= 0x400 && key <= 0x4FF) return CyrillicKey(char32_t(key));
    return 0;
}

// The platform name is asked for once and kept, so the first call must come after the application
// object exists.
uint8_t VirtualKeyOf(const QKeyEvent& event)
{
    // X11 and Wayland both give the XKB key code: the evdev code + 8.
    static const bool xkb = QGuiApplication::platformName() == QLatin1String("xcb")
                            || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Events made by a program may carry no scan code; those use the key value instead.
    if (xkb && event.nativeScanCode() != 0) {
        uint8_t vk = HostKeys::VirtualKeyFromX11(event.nativeScanCode());
        // The scan code is the same in both Num Lock states, so Qt's key value tells them apart.
        // Keypad 7 arrives as 0x67; if Qt says Key_7 it stays, and if Qt says Home it becomes
        // 0x24.
        if (vk != 0) {
            // Num Lock off: the keypad's digits are the navigation keys.
            if (((vk >= 0x60 && vk <= 0x69) || vk == 0x6E) && !(event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)
                && event.key() != Qt::Key_Period && event.key() != Qt::Key_Comma)
                vk = NavigationOfKeypad(vk);
            return vk;
        }
    }
    return VirtualKeyFromQt(event.key(), keypad);
}
