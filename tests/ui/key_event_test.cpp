/*
 * Checks the fallback that turns a Qt key code and a keypad flag into the virtual-key code of a
 * key on the US layout. One table drives the test: each row goes through VirtualKeyFromQt and the
 * result is compared with the expected byte. Characters typed with Shift must give the key they
 * sit on, Cyrillic letters the US key in the same place, and keys without a counterpart 0.
 */
#include <gtest/gtest.h>

#include <Qt>

#include "ui/key_event.h"

namespace {

// Where the platform gives no key position, Qt's key code stands in for it.
TEST(KeyEvent, QtKeyCodesReadAsTheUsKeys)
{
    struct TCase { int Key; bool Keypad; uint8_t Vk; };
    // The keypad flag matters only for some keys: Key_Plus is 0xBB on the main block and 0x6B on
    // the keypad, while Key_Home is 0x24 on both. Pairs such as colon and semicolon share one
    // code, 0xBA, because they share one key.
    for (const TCase c : {
             TCase{Qt::Key_A, false, 'A'}, TCase{Qt::Key_Z, false, 'Z'}, TCase{Qt::Key_7, false, '7'},
             TCase{Qt::Key_Exclam, false, '1'}, TCase{Qt::Key_At, false, '2'}, TCase{Qt::Key_ParenRight, false, '0'},
             TCase{Qt::Key_Colon, false, 0xBA}, TCase{Qt::Key_Semicolon, false, 0xBA}, TCase{Qt::Key_Plus, false, 0xBB},
             TCase{Qt::Key_Less, false, 0xBC}, TCase{Qt::Key_Underscore, false, 0xBD}, TCase{Qt::Key_Greater, false, 0xBE},
             TCase{Qt::Key_Question, false, 0xBF}, TCase{Qt::Key_AsciiTilde, false, 0xC0},
             TCase{Qt::Key_QuoteLeft, false, 0xC0}, TCase{Qt::Key_BraceLeft, false, 0xDB}, TCase{Qt::Key_Bar, false, 0xDC},
             TCase{Qt::Key_BracketRight, false, 0xDD}, TCase{Qt::Key_QuoteDbl, false, 0xDE},
             TCase{Qt::Key_Backspace, false, 0x08}, TCase{Qt::Key_Tab, false, 0x09}, TCase{Qt::Key_Return, false, 0x0D},
             TCase{Qt::Key_Escape, false, 0x1B}, TCase{Qt::Key_Space, false, 0x20}, TCase{Qt::Key_PageUp, false, 0x21},
             TCase{Qt::Key_PageDown, false, 0x22}, TCase{Qt::Key_End, false, 0x23}, TCase{Qt::Key_Home, false, 0x24},
             TCase{Qt::Key_Left, false, 0x25}, TCase{Qt::Key_Down, false, 0x28}, TCase{Qt::Key_Insert, false, 0x2D},
             TCase{Qt::Key_Delete, false, 0x2E}, TCase{Qt::Key_CapsLock, false, 0x14}, TCase{Qt::Key_ScrollLock, false, 0x91},
             TCase{Qt::Key_Shift, false, 0x10}, TCase{Qt::Key_Control, false, 0x11}, TCase{Qt::Key_F1, false, 0x70},
             TCase{Qt::Key_F9, false, 0x78}, TCase{Qt::Key_F12, false, 0x7B},
             TCase{Qt::Key_0, true, 0x60}, TCase{Qt::Key_9, true, 0x69}, TCase{Qt::Key_Asterisk, true, 0x6A},
             TCase{Qt::Key_Plus, true, 0x6B}, TCase{Qt::Key_Minus, true, 0x6D}, TCase{Qt::Key_Period, true, 0x6E},
             TCase{Qt::Key_Slash, true, 0x6F}, TCase{Qt::Key_Enter, true, 0x0D}, TCase{Qt::Key_Home, true, 0x24},
             // A Russian layout without key positions: the letter's US key.
             TCase{0x0419, false, 'Q'}, TCase{0x0424, false, 'A'}, TCase{0x042F, false, 'Z'}, TCase{0x0416, false, 0xBA},
             TCase{0x0411, false, 0xBC}, TCase{0x042E, false, 0xBE}, TCase{0x0425, false, 0xDB}, TCase{0x042A, false, 0xDD},
             TCase{0x042D, false, 0xDE}, TCase{0x0401, false, 0xC0},
             TCase{Qt::Key_Launch0, false, 0}, TCase{Qt::Key_unknown, false, 0}}) {
        // The failure text gives the key code in hexadecimal, as the Cyrillic rows of the table
        // do, and tells apart rows that differ only in the keypad flag.
        EXPECT_EQ(VirtualKeyFromQt(c.Key, c.Keypad), c.Vk) << std::hex << c.Key << (c.Keypad ? " keypad" : "");
    }
}

}  // namespace
