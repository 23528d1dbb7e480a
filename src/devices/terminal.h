#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/event.h"

// What the terminal holds: the screen's rows and the cursor row being
// written, the cursor, the modes, the busy time and its generator's seed.
struct TTerminalState {
    static constexpr int RowCount = 24;
    static constexpr int ColCount = 80;

    int8_t CursorRow = 0;           // 0..23
    int8_t CursorCol = 1;           // 1..81
    char CharUnderCursor = ' ';
    bool EscapePending = false;
    bool FixedFormat = false;
    bool FullScroll = true;
    bool ScrollMode = true;
    int32_t BusyCount = 0;
    std::array<std::array<char, ColCount>, RowCount> Rows{};
    std::array<uint8_t, RowCount> RowLength{};   // 0..80
    std::array<char, ColCount> LineBuffer{};     // the cursor row, padded with blanks
    uint32_t Random = 0x5A17C3E9u;

    bool operator==(const TTerminalState&) const = default;
};

// The video terminal's screen: 24 rows of 80 characters, KOI-7 N2 codes in,
// Windows-1251 text out. Rows are held right-trimmed.
class CTerminal : protected TTerminalState {
public:
    using TState = TTerminalState;
    using TState::RowCount;
    using TState::ColCount;
    using TState::CursorRow;
    using TState::CursorCol;
    using TState::CharUnderCursor;
    using TState::EscapePending;
    using TState::FixedFormat;
    using TState::FullScroll;
    using TState::ScrollMode;
    using TState::BusyCount;

    // What the terminal tells whoever listens.
    struct TEvents {
        CEvent<uint8_t> ByteTaken;   // every byte the terminal takes, before it acts
        CEvent<> Beep;               // BEL
        CEvent<> Written;            // a byte was taken and the cursor moved
    };
    TEvents Events;

    CTerminal();
    CTerminal(const CTerminal&) = delete;
    CTerminal& operator=(const CTerminal&) = delete;
    // The keyboard's KR mode flag: in KR the terminal echoes what it is sent.
    void AttachKeyboardMode(const bool& modeKR) { KeyboardModeKR = &modeKR; }

    const TState& SaveState() const { return *this; }
    // Every row's version moves: the windows draw the screen anew.
    void LoadState(const TState& s);

    void PutChar(uint8_t b);
    void PortOutput(uint8_t b);
    void ResetScreen();

    // Row i as stored (Windows-1251, no trailing blanks).
    std::string_view Row(int i) const { return {Rows[i].data(), RowLength[i]}; }
    // Grows whenever row i is stored with a new text; a window repaints rows whose version moved.
    uint32_t RowVersion(int i) const { return Versions[i]; }
    // The 24 rows in UTF-8, one per line.
    std::string ScreenUtf8() const;
    // The 24 rows in Windows-1251 with CR LF line ends, as the screenshot file holds them.
    std::string ScreenDump() const;
    bool ScreenContains(std::string_view cp1251) const;

    // The display character of a 7-bit code: ASCII, or a Cyrillic capital in Windows-1251.
    static char DisplayChar(uint8_t code7);
    static const std::array<uint8_t, 31> CyrillicDisplayTable;

private:
    const bool* KeyboardModeKR = nullptr;
    std::array<uint32_t, RowCount> Versions{};

    char& LineAt(int col) { return LineBuffer[col - 1]; }
    void StoreLine();
    void LoadLine();
    void NewLine();
    void MoveTo(int row, int col);
    void Escape(uint8_t b);
    void SetRowEmpty(int row);
    uint32_t NextRandom();
};
