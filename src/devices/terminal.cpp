/*
 * Interprets a byte stream as text, control codes and ESC commands on an 80-column, 24-row screen.
 * LineBuffer is the working copy of the cursor's row: PutChar edits it and stores it back after
 * each byte, and a row change must store the old row before loading the new one. CursorRow counts
 * from 0, CursorCol from 1; column 81 exists only briefly, to mark a line end. A row's Versions
 * entry rises when its stored text changes, and LoadState raises them all.
 */
#include "devices/terminal.h"

#include <algorithm>

#include "core/text.h"

// KOI-7 N2: 60h..7Eh are the Cyrillic capitals, here as Windows-1251 bytes.
const std::array<uint8_t, 31> CTerminal::CyrillicDisplayTable = {
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3,   // Ю А Б Ц Д Е Ф Г
    0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,   // Х И Й К Л М Н О
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2,   // П Я Р С Т У Ж В
    0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7,         // Ь Ы З Ш Э Щ Ч
};

CTerminal::CTerminal()
{
    ResetScreen();
}

void CTerminal::LoadState(const TState& s)
{
    static_cast<TState&>(*this) = s;
    for (uint32_t& v : Versions) ++v;
}

char CTerminal::DisplayChar(uint8_t code7)
{
    // The code must be below 7Fh, as the table has 31 entries; 61h gives index 1, 0xC0.
    return code7 >= 0x60 ? char(CyrillicDisplayTable[code7 - 0x60]) : char(code7);
}

uint32_t CTerminal::NextRandom()
{
    // A xorshift step: a zero Random would stay zero forever.
    Random ^= Random << 13;
    Random ^= Random >> 17;
    Random ^= Random << 5;
    return Random;
}

void CTerminal::PortOutput(uint8_t b)
{
    if (KeyboardModeKR && *KeyboardModeKR) PutChar(b);
}

void CTerminal::PutChar(uint8_t b)
{
    Events.ByteTaken(b);
    // In KR mode a byte sent while busy cancels a pending ESC, so ESC and then an early 'A' prints
    // the letter. Must precede the new BusyCount, which is never zero.
    if (BusyCount != 0 && KeyboardModeKR && *KeyboardModeKR) EscapePending = false;
    // Gives 100..119.
    BusyCount = 100 + int32_t(NextRandom() % 20);
    b &= 0x7F;
    if (EscapePending) {
        EscapePending = false;
        Escape(b);
    } else {
        switch (b) {
        case 0x00: break;
        case 0x07: Events.Beep(); break;
        // Column 1 goes to 8, 8 to 16; from 72 on a tab moves one column.
        case 0x09: CursorCol = int8_t(CursorCol >= 72 ? CursorCol + 1 : CursorCol / 8 * 8 + 8); break;
        case 0x0A: CursorCol = 81; break;
        case 0x1B: EscapePending = true; break;
        default:
            // Remaining control codes print as a space, while 7Fh prints nothing and leaves the
            // cursor in place.
            if (b < 0x20) b = 0x20;
            if (b < 0x7F) {
                const char c = DisplayChar(b);
                if (LineAt(CursorCol) != c) LineAt(CursorCol) = c;
                ++CursorCol;
            }
            break;
        }
        if (CursorCol == 81) {
            // In fixed format the cursor sticks at column 80 and further characters overwrite it;
            // a line feed still starts a new line.
            if (b == 0x0A || !FixedFormat) NewLine();
            else CursorCol = 80;
        }
    }
    CharUnderCursor = LineAt(CursorCol);
    StoreLine();
    Events.Written();
}

void CTerminal::Escape(uint8_t b)
{
    switch (b) {
    // Undoes the busy time PutChar has just set for this byte.
    case '#': BusyCount = 0; break;
    case 'A': MoveTo(CursorRow == 0 ? 23 : CursorRow - 1, CursorCol); break;
    case 'B': MoveTo(CursorRow == 23 ? 0 : CursorRow + 1, CursorCol); break;
    case 'C':
        // Past column 80 the cursor wraps to the next row, and from row 23 to row 0 without
        // scrolling.
        if (CursorCol < 80) MoveTo(CursorRow, CursorCol + 1);
        else MoveTo(CursorRow == 23 ? 0 : CursorRow + 1, 1);
        break;
    case 'D':
        if (CursorCol > 1) MoveTo(CursorRow, CursorCol - 1);
        else MoveTo(CursorRow == 0 ? 23 : CursorRow - 1, 80);
        break;
    case 'E': ResetScreen(); break;
    case 'H': MoveTo(0, 1); break;
    case 'J':
        // Erases from the cursor's own column; PutChar's StoreLine then copies the result to Rows.
        std::fill(LineBuffer.begin() + (CursorCol - 1), LineBuffer.end(), ' ');
        for (int r = CursorRow + 1; r < RowCount; ++r) SetRowEmpty(r);
        break;
    case 'K': std::fill(LineBuffer.begin() + (CursorCol - 1), LineBuffer.end(), ' '); break;
    default: break;
    }
}

void CTerminal::MoveTo(int row, int col)
{
    CursorCol = int8_t(col);
    if (row != CursorRow) {
        // StoreLine and LoadLine both work on CursorRow, so the store must come before it changes.
        StoreLine();
        CursorRow = int8_t(row);
        LoadLine();
    }
}

void CTerminal::StoreLine()
{
    // Trailing spaces are not stored: "AB" followed by blanks has length 2.
    int n = ColCount;
    while (n > 0 && LineBuffer[n - 1] == ' ') --n;
    auto& row = Rows[CursorRow];
    if (n == RowLength[CursorRow] && std::equal(LineBuffer.begin(), LineBuffer.begin() + n, row.begin()))
        return;
    std::copy_n(LineBuffer.begin(), n, row.begin());
    RowLength[CursorRow] = uint8_t(n);
    ++Versions[CursorRow];
}

void CTerminal::LoadLine()
{
    const int n = RowLength[CursorRow];
    std::copy_n(Rows[CursorRow].begin(), n, LineBuffer.begin());
    // Bytes past RowLength in Rows may be leftovers of older text, so the rest is filled with
    // blanks.
    std::fill(LineBuffer.begin() + n, LineBuffer.end(), ' ');
}

void CTerminal::SetRowEmpty(int row)
{
    if (RowLength[row] == 0) return;
    RowLength[row] = 0;
    ++Versions[row];
}

void CTerminal::NewLine()
{
    StoreLine();
    CursorCol = 1;
    if (++CursorRow == RowCount) {
        if (!ScrollMode) {
            // Without scrolling the old text of row 0 stays and is loaded for overwriting.
            CursorRow = 0;
        } else {
            CursorRow = 23;
            // A partial scroll moves only rows 16..23; rows 0..15 stay put.
            for (int r = FullScroll ? 0 : 16; r < RowCount - 1; ++r) {
                const int n = RowLength[r + 1];
                if (n != RowLength[r] || !std::equal(Rows[r].begin(), Rows[r].begin() + n, Rows[r + 1].begin()))
                    ++Versions[r];          // only a row whose text changes
                Rows[r] = Rows[r + 1];
                RowLength[r] = uint8_t(n);
            }
            SetRowEmpty(23);
        }
    }
    LoadLine();
}

void CTerminal::ResetScreen()
{
    for (int r = 0; r < RowCount; ++r) SetRowEmpty(r);
    CursorRow = 0;
    CursorCol = 1;
    // SetRowEmpty does not touch the buffer; without this the next StoreLine would bring the old
    // line back.
    LineBuffer.fill(' ');
    CharUnderCursor = ' ';
}

std::string CTerminal::ScreenUtf8() const
{
    std::string out;
    for (int r = 0; r < RowCount; ++r) {
        out += Cp1251ToUtf8(Row(r));
        out += '\n';
    }
    return out;
}

std::string CTerminal::ScreenDump() const
{
    std::string out;
    for (int r = 0; r < RowCount; ++r) {
        // Rows go out as raw Windows-1251 bytes, unlike in ScreenUtf8.
        out += Row(r);
        out += "\r\n";
    }
    return out;
}

bool CTerminal::ScreenContains(std::string_view text) const
{
    // The text must be in Windows-1251 too, and a match cannot span two rows.
    for (int r = 0; r < RowCount; ++r)
        if (Row(r).find(text) != std::string_view::npos) return true;
    return false;
}
