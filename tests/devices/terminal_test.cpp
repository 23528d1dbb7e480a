// The terminal screen: control codes, escapes, line ends, scrolling, the
// character set, busy time, row versions and the screen texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "machine/machine.h"

using namespace std::literals;

namespace {

// KOI-7 N2 60h..7Eh in code order, as UTF-8.
constexpr std::string_view kKoi7Letters = "ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧ";

// "R00".."R23": the text FillRows puts on row r.
std::string Label(int r)
{
    // Rows 0..23 give three characters plus the end mark, so row 7 becomes "R07". Neighbouring
    // rows get different labels, which lets the scroll tests tell a moved row from one that
    // stayed.
    char s[8];
    std::snprintf(s, sizeof s, "R%02d", r);
    return s;
}

// Windows-1251 of a UTF-8 text made of ASCII and А..я only.
std::string Cp1251(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        if (b < 0x80) { out += char(b); ++i; continue; }
        // Joins the low five bits of the lead byte with the low six of the next: А is D0 90, so
        // 10h << 6 | 10h = 0410h, which maps to C0h; р (D1 80) gives 0440h and F0h. The offset
        // fits the block А..я alone, and a text cut inside a pair would be read past its end.
        const unsigned cp = (b & 0x1F) << 6 | (uint8_t(utf8[i + 1]) & 0x3F);
        out += char(0xC0 + (cp - 0x0410));
        i += 2;
    }
    return out;
}

// gtest builds a new fixture for each test, so a test starts with its own machine, an empty screen
// and both counters at zero. Bytes go in through PortOutput, and results are read straight from
// the terminal's public fields and row texts.
class TerminalTest : public ::testing::Test {
protected:
    // Must stay ahead of the two references: members are initialised in declaration order, and m
    // and t refer into this object.
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CTerminal& t = m.Terminal;
    int Beeps = 0;
    int Restarts = 0;

    TerminalTest()
    {
        m.Panel.Toggle(CPanel::StopSwitch); // "стоп": the processor holds, bus cycles go on
        // The handlers capture this fixture. It also owns the machine, so the counters exist
        // whenever a handler can run.
        m.Terminal.Events.Beep.Add([this] { ++Beeps; });
        m.Terminal.Events.Written.Add([this] { ++Restarts; });
    }

    // Bus cycles until the terminal reports ready.
    void Settle() { m.RunBatch(t.BusyCount); }
    // Bytes from the computer, each sent once the terminal is ready.
    void Send(std::string_view bytes)
    {
        // The wait comes before each byte, not after it, so when Send returns the busy time of the
        // last byte is still running. Tests that read BusyCount after a Send, or follow it with a
        // bare PortOutput, depend on that.
        for (char c : bytes) {
            Settle();
            t.PortOutput(uint8_t(c));
        }
    }
    // A string built with an explicit length carries a zero byte too; a C string would end at it.
    void SendByte(uint8_t b) { Send(std::string(1, char(b))); }
    void MoveTo(int row, int col)
    {
        // Homing first makes the result independent of where the cursor was. Rows count from 0 and
        // columns from 1, so MoveTo(3, 40) takes 3 steps down and 39 to the right.
        Send("\x1BH");
        // The literal is split because B and C are hex digits: joined, they would be read as part
        // of the \x escape. H is not one, so the line above needs no split.
        for (int r = 0; r < row; ++r) Send("\x1B" "B");
        for (int c = 1; c < col; ++c) Send("\x1B" "C");
        // A failed ASSERT leaves this helper only; the calling test goes on and is still marked as
        // failed.
        ASSERT_EQ(t.CursorRow, row);
        ASSERT_EQ(t.CursorCol, col);
    }
    // Rows 0..23 hold "R00".."R23"; the cursor ends on row 23 after its text.
    void FillRows()
    {
        for (int r = 0; r < 24; ++r) {
            Send(Label(r));
            // No line feed after row 23, as it would scroll "R00" away. The cursor is not homed
            // here either, so callers must start with it at row 0, column 1.
            if (r < 23) Send("\n");
        }
    }
    std::string Row(int i) const { return std::string(t.Row(i)); }
    void ExpectCursor(int row, int col) const
    {
        EXPECT_EQ(t.CursorRow, row);
        EXPECT_EQ(t.CursorCol, col);
    }
};

TEST_F(TerminalTest, StartsEmptyWithCursorHome)
{
    for (int r = 0; r < 24; ++r) EXPECT_EQ(Row(r), "") << r;
    ExpectCursor(0, 1);
    EXPECT_EQ(t.CharUnderCursor, ' ');
    EXPECT_FALSE(t.EscapePending);
    EXPECT_FALSE(t.FixedFormat);
    EXPECT_TRUE(t.FullScroll);
    EXPECT_TRUE(t.ScrollMode);
    EXPECT_EQ(t.BusyCount, 0);
}

TEST_F(TerminalTest, PrintsAndStoresRowsTrimmed)
{
    Send("HELLO  ");
    EXPECT_EQ(Row(0), "HELLO");
    ExpectCursor(0, 8);
    // The two trailing blanks are missing from the row text but still count on the screen: W lands
    // in column 8 and they show up as inner blanks.
    Send("W");
    EXPECT_EQ(Row(0), "HELLO  W");
}

TEST_F(TerminalTest, LineFeedAtAnyColumnGoesToColumnOneOfTheNextRow)
{
    for (int col : {1, 2, 40, 79, 80}) {
        SCOPED_TRACE(col);
        t.ResetScreen();
        MoveTo(3, col);
        Send("\n");
        ExpectCursor(4, 1);
        EXPECT_EQ(Row(3), "");       // a line feed writes nothing
    }
}

TEST_F(TerminalTest, LowControlCodesPrintABlank)
{
    // 8Dh is 0Dh with bit 7 set. Each code replaces the B in column 2 and moves the cursor on to
    // column 3, as a typed blank would.
    for (uint8_t code : {0x0D, 0x08, 0x01, 0x1F, 0x8D}) {
        SCOPED_TRACE(int(code));
        t.ResetScreen();
        Send("ABC");
        MoveTo(0, 2);
        SendByte(code);
        EXPECT_EQ(Row(0), "A C");
        ExpectCursor(0, 3);
    }
}

TEST_F(TerminalTest, CarriageReturnLineFeedLeavesABlankAtTheOldPosition)
{
    Send("AB");
    MoveTo(0, 1);
    Send("\r\n");
    EXPECT_EQ(Row(0), " B");
    ExpectCursor(1, 1);
}

TEST_F(TerminalTest, NulAndDelChangeNothingOnScreen)
{
    Send("AB");
    // Taken once before the loop and compared after it, so a change by any of the four codes would
    // show. FFh and 80h are 7Fh and 00h with bit 7 set.
    const uint32_t version = t.RowVersion(0);
    for (uint8_t code : {0x00, 0x7F, 0xFF, 0x80}) {
        SCOPED_TRACE(int(code));
        SendByte(code);
        EXPECT_EQ(Row(0), "AB");
        ExpectCursor(0, 3);
        EXPECT_GE(t.BusyCount, 100);        // the byte was still taken
    }
    EXPECT_EQ(t.RowVersion(0), version);
}

TEST_F(TerminalTest, EightyFirstCharacterWrapsUnlessFixedFormat)
{
    Send(std::string(80, 'A') + "Z");
    EXPECT_EQ(Row(0), std::string(80, 'A'));
    EXPECT_EQ(Row(1), "Z");
    ExpectCursor(1, 2);

    t.ResetScreen();
    t.FixedFormat = true;
    Send(std::string(79, 'A'));
    ExpectCursor(0, 80);
    Send("XYZ");                               // the 80th, 81st and 82nd all land in column 80
    EXPECT_EQ(Row(0), std::string(79, 'A') + "Z");
    EXPECT_EQ(Row(1), "");
    ExpectCursor(0, 80);
    EXPECT_EQ(t.CharUnderCursor, 'Z');
    Send("\n");                                // a line feed still ends the line
    ExpectCursor(1, 1);
}

TEST_F(TerminalTest, TabStopsEveryEightColumns)
{
    struct TCase { int From, To; };
    // Up to column 71 the target is the next multiple of 8 above the start, so 8 goes to 16, not
    // to itself. From 72 on a tab moves one column. The first entry names its type so that the
    // list's type can be deduced.
    for (TCase c : {TCase{1, 8}, {2, 8}, {7, 8}, {8, 16}, {9, 16}, {64, 72}, {71, 72}, {72, 73}, {73, 74}, {79, 80}}) {
        SCOPED_TRACE(c.From);
        t.ResetScreen();
        MoveTo(2, c.From);
        Send("\t");
        ExpectCursor(2, c.To);
        EXPECT_EQ(Row(2), "");                 // a tab writes no blanks
    }
}

TEST_F(TerminalTest, TabAtColumnEightyAppliesTheLineEndRule)
{
    // No column is left to the right, so the tab acts like a character printed there: on to column
    // 1 of the next row, or staying put with FixedFormat set.
    MoveTo(5, 80);
    Send("\t");
    ExpectCursor(6, 1);

    t.FixedFormat = true;
    MoveTo(5, 80);
    Send("\t");
    ExpectCursor(5, 80);
}

TEST_F(TerminalTest, FullScrollRemovesTheTopRow)
{
    FillRows();
    Send("\n");
    for (int r = 0; r < 23; ++r) EXPECT_EQ(Row(r), Label(r + 1)) << r;
    EXPECT_EQ(Row(23), "");
    ExpectCursor(23, 1);
}

TEST_F(TerminalTest, PartialScrollKeepsRowsZeroToFifteen)
{
    FillRows();
    std::array<uint32_t, 24> before{};
    // Taken after the fill and before the scroll, so that the checks below see the effect of the
    // one line feed alone.
    for (int r = 0; r < 24; ++r) before[r] = t.RowVersion(r);
    t.FullScroll = false;
    Send("\n");
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(Row(r), Label(r)) << r;
        EXPECT_EQ(t.RowVersion(r), before[r]) << r;
    }
    // "R16" drops out and rows 17..23 move up by one. Each of these rows gets a different label,
    // so each version has to move.
    for (int r = 16; r < 23; ++r) {
        EXPECT_EQ(Row(r), Label(r + 1)) << r;
        EXPECT_NE(t.RowVersion(r), before[r]) << r;
    }
    EXPECT_EQ(Row(23), "");
    ExpectCursor(23, 1);
    Send("NEW");
    EXPECT_EQ(Row(23), "NEW");
}

TEST_F(TerminalTest, WithoutScrollModeALineFeedOnTheLastRowWrapsToRowZero)
{
    FillRows();
    t.ScrollMode = false;
    Send("\n");
    ExpectCursor(0, 1);
    for (int r = 0; r < 24; ++r) EXPECT_EQ(Row(r), Label(r)) << r;
    Send("X");                                  // the old text is overwritten character by character
    EXPECT_EQ(Row(0), "X00");
}

TEST_F(TerminalTest, AutomaticLineBreakOnTheLastRowScrollsToo)
{
    FillRows();
    // 3 + 76 = 79 characters leave the last column free. The next one fills it and breaks the line
    // at once, without waiting for an 81st character.
    Send(std::string(76, '.'));                 // "R23" and 76 dots: the cursor on column 80
    ExpectCursor(23, 80);
    Send("!");
    EXPECT_EQ(Row(22), "R23" + std::string(76, '.') + "!");
    EXPECT_EQ(Row(0), "R01");
    ExpectCursor(23, 1);
}

TEST_F(TerminalTest, CursorEscapesMoveAndWrapWithoutScrolling)
{
    struct TCase { int Row, Col; char Final; int ToRow, ToCol; };
    // Left and right carry into the neighbouring row, and from the corners to the opposite corner.
    // Up and down keep the column and wrap between rows 0 and 23.
    const TCase cases[] = {
        {23, 80, 'C', 0, 1},  {0, 1, 'D', 23, 80}, {5, 80, 'C', 6, 1},  {5, 1, 'D', 4, 80},
        {5, 10, 'C', 5, 11},  {5, 10, 'D', 5, 9},  {0, 10, 'A', 23, 10}, {23, 10, 'B', 0, 10},
        {7, 10, 'A', 6, 10},  {7, 10, 'B', 8, 10}, {12, 33, 'H', 0, 1},
    };
    // One fill serves all cases, because neither MoveTo nor the escapes under test may alter any
    // text.
    FillRows();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Final << " from " << c.Row << "," << c.Col);
        MoveTo(c.Row, c.Col);
        Send(std::string("\x1B") + c.Final);
        ExpectCursor(c.ToRow, c.ToCol);
        EXPECT_EQ(Row(0), "R00");                // nothing scrolled, nothing printed
        EXPECT_EQ(Row(23), "R23");
        EXPECT_EQ(Row(c.Row), Label(c.Row));
    }
}

TEST_F(TerminalTest, CursorMoveLoadsTheNewRowForOverwriting)
{
    Send("FIRST\nSECOND");
    Send("\x1B" "A");                           // back to row 0, column 7
    // "SECOND" left the cursor in column 7, and moving up keeps the column. "FIRST" ends in column
    // 5, so column 6 stays blank and the mark lands in column 7 of row 0.
    Send("!");
    EXPECT_EQ(Row(0), "FIRST !");
    EXPECT_EQ(Row(1), "SECOND");
    EXPECT_EQ(t.CharUnderCursor, ' ');
    MoveTo(1, 2);
    EXPECT_EQ(t.CharUnderCursor, 'E');
}

TEST_F(TerminalTest, UnknownEscapeFinalIsSwallowed)
{
    Send("AB");
    // 'a' shows that finals are case-sensitive: 'A' would have moved the cursor from row 0 to row
    // 23. The line feed is taken as a final too and does not end the line.
    for (char final : {'Z', 'a', '1', '\n'}) {
        SCOPED_TRACE(int(final));
        Send(std::string("\x1B") + final);
        EXPECT_EQ(Row(0), "AB");
        ExpectCursor(0, 3);
        EXPECT_FALSE(t.EscapePending);
    }
    Send("C");                                  // the next byte is a plain byte again
    EXPECT_EQ(Row(0), "ABC");
}

TEST_F(TerminalTest, EscapeFinalsIgnoreBitSevenAndNeverBeep)
{
    Send("AB\nCD");
    Send("\x1B\xC1");                           // 0xC1 = 'A' with bit 7: cursor up
    ExpectCursor(0, 3);
    Send("\x1B\x07");                           // BEL as a final is ignored
    EXPECT_EQ(Beeps, 0);
    ExpectCursor(0, 3);
}

TEST_F(TerminalTest, EraseToEndOfScreen)
{
    FillRows();
    MoveTo(0, 1);
    Send("\x1BJ");
    for (int r = 0; r < 24; ++r) EXPECT_EQ(Row(r), "") << r;
    ExpectCursor(0, 1);

    FillRows();
    // The erasure includes the cell under the cursor: from column 2 on, "R10" keeps just its R.
    // The rows above stay as they were.
    MoveTo(10, 2);
    Send("\x1BJ");
    for (int r = 0; r < 10; ++r) EXPECT_EQ(Row(r), Label(r)) << r;
    EXPECT_EQ(Row(10), "R");
    for (int r = 11; r < 24; ++r) EXPECT_EQ(Row(r), "") << r;
    ExpectCursor(10, 2);
    EXPECT_EQ(t.CharUnderCursor, ' ');
}

TEST_F(TerminalTest, EraseToEndOfLine)
{
    FillRows();
    MoveTo(4, 1);
    Send("\x1BK");
    EXPECT_EQ(Row(4), "");
    EXPECT_EQ(Row(5), "R05");
    ExpectCursor(4, 1);

    // Column 3 holds the 6 of "R06", so "R0" is left, and the erasure stops at the end of this
    // row.
    MoveTo(6, 3);
    Send("\x1BK");
    EXPECT_EQ(Row(6), "R0");
    EXPECT_EQ(Row(7), "R07");
    ExpectCursor(6, 3);
    Send("Z");
    EXPECT_EQ(Row(6), "R0Z");
}

TEST_F(TerminalTest, EscapeEResetsTheScreenOnly)
{
    FillRows();
    // All three switches are set opposite to their starting values; otherwise a reset that touched
    // them would go unnoticed.
    t.FixedFormat = true;
    t.FullScroll = false;
    t.ScrollMode = false;
    Send("\x1B" "E");
    for (int r = 0; r < 24; ++r) EXPECT_EQ(Row(r), "") << r;
    ExpectCursor(0, 1);
    EXPECT_TRUE(t.FixedFormat);
    EXPECT_FALSE(t.FullScroll);
    EXPECT_FALSE(t.ScrollMode);
    EXPECT_GE(t.BusyCount, 100);
}

TEST_F(TerminalTest, ResetScreenKeepsPendingEscapeAndBusyTime)
{
    // ESC D steps back from column 4 onto the C, and the last ESC is left waiting for its final.
    // With C under the cursor, the later check for a blank proves that the reset reloaded it.
    Send("ABC\x1B" "D\x1B");
    ASSERT_EQ(t.CharUnderCursor, 'C');
    const int32_t busy = t.BusyCount;
    t.ResetScreen();
    EXPECT_EQ(Row(0), "");
    ExpectCursor(0, 1);
    EXPECT_EQ(t.CharUnderCursor, ' ');
    EXPECT_TRUE(t.EscapePending);
    EXPECT_EQ(t.BusyCount, busy);
}

TEST_F(TerminalTest, CharacterSet)
{
    std::string ascii;
    for (int c = 0x20; c < 0x60; ++c) ascii += char(c);
    Send(ascii);
    EXPECT_EQ(Row(0), ascii);                                // 0x20..0x5F as ASCII

    t.ResetScreen();
    std::string koi;
    // Stops before 7Fh, which prints nothing. That leaves 31 codes, one for each letter of
    // kKoi7Letters.
    for (int c = 0x60; c < 0x7F; ++c) koi += char(c);
    Send(koi);
    EXPECT_EQ(Row(0), Cp1251(kKoi7Letters));                 // rows hold Windows-1251
    // size() counts bytes, not letters: 31 letters of two bytes each make 62, the length compared
    // here.
    EXPECT_EQ(t.ScreenUtf8().substr(0, kKoi7Letters.size()), kKoi7Letters);
}

TEST_F(TerminalTest, BitSevenIsIgnored)
{
    struct TCase { uint8_t Byte; std::string_view Shown; };
    for (TCase c : {TCase{0xC1, "A"}, {0x61, "А"}, {0xE1, "А"}, {0xE0, "Ю"}, {0xFE, "Ч"}, {0xA0, " "}}) {
        SCOPED_TRACE(int(c.Byte));
        t.ResetScreen();
        SendByte(c.Byte);
        // The dot keeps a blank visible: after A0h alone the row text would be trimmed to nothing,
        // with the dot it is " .".
        Send(".");
        EXPECT_EQ(Row(0), Cp1251(std::string(c.Shown) + "."));
        ExpectCursor(0, 3);
    }
}

TEST_F(TerminalTest, BellBeepsWithoutMoving)
{
    Send("A\x07");
    EXPECT_EQ(Beeps, 1);
    SendByte(0x87);
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(Row(0), "A");
    ExpectCursor(0, 2);
}

TEST_F(TerminalTest, EveryByteRestartsTheCursorBlinkOnce)
{
    // The sv suffix keeps the length of the literal; as a C string it would end at \x00, after
    // four bytes. The eight bytes are A, B, ESC, C, NUL, DEL, LF and BEL, so both bytes of an
    // escape count.
    Send("AB\x1B" "C\x00\x7F\n\x07"sv);
    EXPECT_EQ(Restarts, 8);
}

TEST_F(TerminalTest, BusyTimeIsOneHundredToOneHundredNineteenCycles)
{
    std::set<int32_t> seen;
    // 2000 bytes for 20 possible values leave about 100 chances for each, enough for the check
    // that none is absent.
    for (int i = 0; i < 2000; ++i) {
        Settle();
        t.PortOutput('.');
        ASSERT_GE(t.BusyCount, 100);
        ASSERT_LE(t.BusyCount, 119);
        seen.insert(t.BusyCount);
    }
    EXPECT_EQ(seen.size(), 20u);                // every value of the range turns up
}

TEST_F(TerminalTest, BusCyclesCountTheBusyTimeDown)
{
    Send("A");
    const int32_t busy = t.BusyCount;
    // Stops one cycle short of ready. Status 0Ah has bit 2 clear while the terminal is busy; 0Eh
    // is the same value with that bit set.
    m.RunBatch(busy - 1);
    EXPECT_EQ(t.BusyCount, 1);
    EXPECT_EQ(m.Keyboard.ReadStatus(), 0x0A);   // bit 2: busy
    m.RunBatch(1);
    EXPECT_EQ(t.BusyCount, 0);
    EXPECT_EQ(m.Keyboard.ReadStatus(), 0x0E);
    // Further cycles must leave the count at zero and not take it negative.
    m.RunBatch(5);
    EXPECT_EQ(t.BusyCount, 0);
}

TEST_F(TerminalTest, EscapeSentBeforeReadyIsLost)
{
    Send("XY\nZ");
    // Send waits before the ESC but not after it, so the next byte meets a busy terminal. The A is
    // then printed after the Z instead of moving the cursor up.
    Send("\x1B");
    t.PortOutput('A');                          // no waiting: the escape is lost
    EXPECT_EQ(Row(1), "ZA");
    ExpectCursor(1, 3);
    EXPECT_FALSE(t.EscapePending);

    Send("\x1B" "A");                           // the same with waiting moves the cursor
    ExpectCursor(0, 3);
    EXPECT_EQ(Row(0), "XY");
}

TEST_F(TerminalTest, PlainCharactersShowEvenWhenBusy)
{
    // The first byte finds the terminal ready, the other three find it busy. Early arrival costs a
    // pending escape, not the character.
    for (char c : std::string("BUSY")) t.PortOutput(uint8_t(c));
    EXPECT_EQ(Row(0), "BUSY");
}

TEST_F(TerminalTest, BytesTypedLocallyNeverLoseAnEscape)
{
    FillRows();
    MoveTo(5, 5);
    // Filling and positioning must come before this switch, since bytes from the computer are not
    // shown in AR mode.
    m.Keyboard.SetMode(CKeyboard::TMode::AR);
    m.Keyboard.PutKey(0x1B);
    // Makes sure the second key really arrives during the busy time; without that the test would
    // prove nothing.
    ASSERT_GT(t.BusyCount, 0);
    m.Keyboard.PutKey('A');                     // typed while busy: still a cursor move
    ExpectCursor(4, 5);
    EXPECT_EQ(Row(4), "R04");
}

TEST_F(TerminalTest, EscapeHashMakesTheTerminalReadyAtOnce)
{
    Send("\x1B");
    // Without this wait the ESC would be lost and the '#' printed as text.
    Settle();
    t.PortOutput('#');
    EXPECT_EQ(t.BusyCount, 0);
    EXPECT_EQ(m.Keyboard.ReadStatus(), 0x0E);
    EXPECT_EQ(Row(0), "");
    ExpectCursor(0, 1);
}

TEST_F(TerminalTest, EscapeHashReadsReadyInTheSameBusCycle)
{
    // OUT 0 of ESC, wait for ready, OUT 0 of '#', then at once IN 1 into memory.
    const uint8_t program[] = {
        0x3E, 0x1B, 0xD3, 0x00,             // MVI A,1Bh; OUT 0
        0xDB, 0x01, 0xE6, 0x04, 0xCA, 0x04, 0x20,   // wait: IN 1; ANI 4; JZ wait
        0x3E, 0x23, 0xD3, 0x00,             // MVI A,'#'; OUT 0
        0xDB, 0x01, 0x32, 0x00, 0x30,       // IN 1; STA 3000h
        0x3E, 0x41, 0xD3, 0x00,             // MVI A,'A'; OUT 0 (busy now)
        0xDB, 0x01, 0x32, 0x01, 0x30,       // IN 1; STA 3001h
        0x76,                               // HLT
    };
    // The program has to sit at 2000h: its JZ goes to the absolute address 2004h, where the
    // waiting loop begins after the first four bytes.
    std::copy(std::begin(program), std::end(program), m.Memory.Ram.begin() + 0x2000);
    m.Panel.Toggle(CPanel::StopSwitch);     // "стоп" up again
    m.CPU.PC = 0x2000;
    // Leaves ample room for the wait after ESC, at most 119 cycles. The HALT check then shows that
    // both status bytes were stored before they are read.
    m.RunBatch(2000);
    ASSERT_EQ(m.CPU.HALT, 1);
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x0E);
    // The counterpart of the check above: after an ordinary character the same IN reads busy, so
    // 0Eh is owed to the '#'.
    EXPECT_EQ(m.Memory.Ram[0x3001], 0x0A);
    EXPECT_EQ(Row(0), "A");
}

TEST_F(TerminalTest, RowVersionMovesOnlyForChangedRows)
{
    std::array<uint32_t, 24> v{};
    // Both lambdas share v by reference, so changed() reports the rows that differ from the latest
    // snapshot. Take a new one before each group of bytes.
    auto snapshot = [&] { for (int r = 0; r < 24; ++r) v[r] = t.RowVersion(r); };
    auto changed = [&] {
        std::set<int> rows;
        for (int r = 0; r < 24; ++r) if (t.RowVersion(r) != v[r]) rows.insert(r);
        return rows;
    };
    snapshot();
    Send("AB");
    EXPECT_EQ(changed(), std::set<int>{0});

    snapshot();
    Send("\x1B" "D");                       // a cursor move changes no text
    Send("B");                              // the same character again
    // Goes to row 1, erases to the end of a line that is already empty, then steps down and up
    // again. An erasure without effect must not count as a change.
    Send("\n\x1BK\x1B" "B\x1B" "A");       // an empty row stays empty
    EXPECT_EQ(changed(), std::set<int>{});

    snapshot();
    Send("\x1BH\x1B" "B\x1B" "B" "Q");
    EXPECT_EQ(changed(), std::set<int>{2});

    snapshot();
    t.ResetScreen();                        // only the rows that held text
    EXPECT_EQ(changed(), (std::set<int>{0, 2}));
}

TEST_F(TerminalTest, ScrollingMovesVersionsOnlyWhereTheTextChanged)
{
    // Rows 16..23: "SAME" x 7 then "LAST"; rows 0..15 empty.
    MoveTo(16, 1);
    // Equal texts in rows 16..22 show that versions follow the content: after the scroll rows
    // 16..21 hold a line moved up from below, yet read the same as before.
    for (int r = 16; r < 23; ++r) Send("SAME\n");
    Send("LAST");
    std::array<uint32_t, 24> v{};
    for (int r = 0; r < 24; ++r) v[r] = t.RowVersion(r);
    Send("\n");                             // full scroll
    for (int r = 0; r < 15; ++r) EXPECT_EQ(t.RowVersion(r), v[r]) << "row " << r << " stayed empty";
    EXPECT_NE(t.RowVersion(15), v[15]);     // empty -> SAME
    for (int r = 16; r < 22; ++r) EXPECT_EQ(t.RowVersion(r), v[r]) << "row " << r << " still SAME";
    EXPECT_NE(t.RowVersion(22), v[22]);     // SAME -> LAST
    EXPECT_NE(t.RowVersion(23), v[23]);     // LAST -> empty
    EXPECT_EQ(Row(22), "LAST");
    EXPECT_EQ(Row(15), "SAME");
}

TEST_F(TerminalTest, ScreenDumpIsWindows1251WithCrLf)
{
    EXPECT_EQ(t.ScreenDump(), [] { std::string s; for (int i = 0; i < 24; ++i) s += "\r\n"; return s; }());
    // Codes 61h and 62h are the letters А and Б in this character set. The blanks at both line
    // ends must be missing from the dump.
    Send("HI  \n\x61\x62 ");
    MoveTo(23, 1);
    Send("END");
    std::string expected = "HI\r\n" + Cp1251("АБ") + "\r\n";
    for (int r = 2; r < 23; ++r) expected += "\r\n";
    expected += "END\r\n";
    EXPECT_EQ(t.ScreenDump(), expected);

    // Same rows and the same trimming, but with a bare line feed after each row, the last one
    // included.
    std::string utf8 = "HI\nАБ\n";
    for (int r = 2; r < 23; ++r) utf8 += "\n";
    utf8 += "END\n";
    EXPECT_EQ(t.ScreenUtf8(), utf8);
}

TEST_F(TerminalTest, OutputIsShownOnlyInKrMode)
{
    Send("K");
    // Bytes sent in AR and PD modes must not move the cursor either: had they done so, the final R
    // would not stand right behind the K.
    m.Keyboard.SetMode(CKeyboard::TMode::AR);
    Send("A");
    m.Keyboard.SetMode(CKeyboard::TMode::PD);
    Send("P");
    m.Keyboard.SetMode(CKeyboard::TMode::KR);
    Send("R");
    EXPECT_EQ(Row(0), "KR");
}

}  // namespace
