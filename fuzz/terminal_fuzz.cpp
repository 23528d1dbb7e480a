// Any byte stream written to the terminal's output port 00h. The first byte
// sets the screen's modes; a byte with the top bit set also lets 128 bus
// cycles pass, so the terminal's busy time can run out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "check.h"
#include "machine/machine.h"
#include "core/text.h"

namespace {

// Drives only the ports with a hand-made I/O request, without the machine's full cycle, and
// returns what the data bus holds afterwards. For a read of port 01h that is the status byte
// checked below.
uint8_t PortCycle(CMachine& m, uint8_t port, uint8_t dir, uint8_t data)
{
    m.Bus.Address = port;
    m.Bus.Data = data;
    m.Bus.Dir = dir;
    m.Bus.Space = bus::IO;
    m.Ports.BusCycle();
    return m.Bus.Data;
}

// A character the screen may hold is 20h to 5Fh or a byte of the Cyrillic table. The cast comes
// first because char may be signed, and bytes from 80h up would then compare as negative.
bool Displayable(char c)
{
    const uint8_t b = uint8_t(c);
    if (b >= 0x20 && b < 0x60) return true;
    const auto& t = CTerminal::CyrillicDisplayTable;
    return std::find(t.begin(), t.end(), b) != t.end();
}

// Checks what must hold after any byte. Rows count from 0 but columns from 1, so the last valid
// column is ColCount itself.
void CheckScreen(const CTerminal& t)
{
    FUZZ_CHECK(t.CursorRow >= 0 && t.CursorRow < CTerminal::RowCount, "cursor row %d", t.CursorRow);
    FUZZ_CHECK(t.CursorCol >= 1 && t.CursorCol <= CTerminal::ColCount, "cursor column %d", t.CursorCol);
    for (int r = 0; r < CTerminal::RowCount; ++r) {
        const auto row = t.Row(r);
        FUZZ_CHECK(row.size() <= size_t(CTerminal::ColCount), "row %d holds %zu characters", r, row.size());
        FUZZ_CHECK(row.empty() || row.back() != ' ', "row %d keeps a trailing blank", r);
        for (char c : row) FUZZ_CHECK(Displayable(c), "row %d shows byte %02X", r, uint8_t(c));
    }
    // Rows carry no trailing blanks, so a cursor beyond the row's text stands on a blank. With the
    // row "ABC" and the cursor in column 5, the index is 4, past the size of 3, and a space is
    // expected.
    const auto cur = t.Row(t.CursorRow);
    const size_t i = size_t(t.CursorCol - 1);
    const char under = i < cur.size() ? cur[i] : ' ';
    FUZZ_CHECK(t.CharUnderCursor == under, "under the cursor %02X, on the screen %02X",
               uint8_t(t.CharUnderCursor), uint8_t(under));

    // The screenshot text: 24 lines of CR LF, and the same text again after UTF-8 and back.
    const std::string dump = t.ScreenDump();
    FUZZ_CHECK(std::count(dump.begin(), dump.end(), '\n') == CTerminal::RowCount, "dump lines");
    FUZZ_CHECK(Utf8ToCp1251(Cp1251ToUtf8(dump)) == dump, "the dump text does not survive UTF-8");
    std::string utf8;
    for (int r = 0; r < CTerminal::RowCount; ++r) utf8 += Cp1251ToUtf8(t.Row(r)) + "\n";
    FUZZ_CHECK(t.ScreenUtf8() == utf8, "the UTF-8 screen differs from its rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // A new machine for each input, so that a failure depends on that input's bytes alone.
    CMachine m;
    m.Memory.Ram.fill(0);        // the processor only runs NOPs between the bytes
    m.Terminal.FixedFormat = data[0] & 1;
    m.Terminal.FullScroll = data[0] & 2;
    m.Terminal.ScrollMode = data[0] & 4;

    std::array<std::string, CTerminal::RowCount> rows;
    std::array<uint32_t, CTerminal::RowCount> versions;
    for (size_t k = 1; k < size; ++k) {
        const uint8_t b = data[k];
        // The rows are copied before the byte is sent, since the comparison below needs their old
        // text.
        for (int r = 0; r < CTerminal::RowCount; ++r) {
            rows[r] = std::string(m.Terminal.Row(r));
            versions[r] = m.Terminal.RowVersion(r);
        }
        // A byte sent while the terminal is busy cancels a pending escape.
        const bool escapeEnd = m.Terminal.EscapePending && m.Terminal.BusyCount == 0 && (b & 0x7F) == '#';

        PortCycle(m, 0x00, bus::Write, b);

        // A '#' that ends an escape must leave the terminal idle; any other byte must make it busy
        // for 100 to 119 cycles. The top bit is masked off, so A3h counts as '#' too.
        FUZZ_CHECK(escapeEnd ? m.Terminal.BusyCount == 0
                             : m.Terminal.BusyCount >= 100 && m.Terminal.BusyCount < 120,
                   "busy for %d cycles after byte %02X", m.Terminal.BusyCount, b);
        // A new version with the same text is allowed; only changed text under the old version
        // fails.
        for (int r = 0; r < CTerminal::RowCount; ++r)
            FUZZ_CHECK(m.Terminal.Row(r) == rows[r] || m.Terminal.RowVersion(r) != versions[r],
                       "row %d changed without a new version", r);
        CheckScreen(m.Terminal);

        // 128 cycles exceed the longest busy time, 119. Without the top bit no cycles are run, so
        // the next byte can meet a busy terminal.
        if (b & 0x80) {
            for (int i = 0; i < 128; ++i) m.BusCycle();
            FUZZ_CHECK(m.Terminal.BusyCount == 0, "still busy for %d cycles", m.Terminal.BusyCount);
        }
        // The two status values differ in bit 2, which is set only when the busy count is zero.
        const uint8_t status = PortCycle(m, 0x01, bus::Read, 0);
        FUZZ_CHECK(status == (m.Terminal.BusyCount == 0 ? 0x0E : 0x0A),
                   "status %02X with the terminal busy for %d cycles", status, m.Terminal.BusyCount);
        FUZZ_CHECK(m.Terminal.BusyCount >= 0 && m.Terminal.BusyCount < 120, "busy count %d",
                   m.Terminal.BusyCount);
    }
    return 0;
}
