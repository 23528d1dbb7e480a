/*
 * Turns a machine state into a byte image with a checksum and back, and refuses an image that is
 * damaged or holds values outside the ranges listed here. One set of field lists, run through
 * different visitors, writes the sections, measures their lengths and reads them, so the three
 * cannot disagree on order or size. Loading goes strictly in steps: header, checksum, section
 * table, fields, then value checks. The reader does no bounds checks of its own and relies on the
 * section table having been checked first. The caller's state or machine is changed only after the
 * last check has passed.
 */
#include "machine/state_file.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "core/cpu_steps.h"
#include "core/microprogram.h"
#include "machine/machine.h"

namespace {

constexpr std::array<uint8_t, 4> Magic = {'Z', 'V', 'S', 0x1A};
constexpr size_t HeaderSize = 8;    // magic, version, section count
constexpr size_t SectionHead = 8;   // tag, length
constexpr size_t TrailerSize = 4;   // CRC-32

// ---- The fields of each section, in their order: one list for writing,
// reading and measuring. A visitor has U8, I8, U16, I32, U32, U64, F64, Bool
// and Bytes; S is the state, const when it is written.

template <class V, class S> void BusFields(V& v, S& b)
{
    v.U16(b.Address); v.U8(b.Data); v.U8(b.ReqDir); v.U8(b.ReqSpace); v.U8(b.Dir); v.U8(b.Space);
}

// The order here is the byte order in the file, so moving a line changes the format even though
// the length stays the same and the length check would not notice. The brace lists take addresses
// so that one loop serves both directions: the pointers are to const when S is const, and writable
// when reading.
template <class V, class S> void CPUFields(V& v, S& c)
{
    for (auto* r : {&c.A, &c.F, &c.B, &c.C, &c.D, &c.E, &c.H, &c.L}) v.U8(*r);
    v.U16(c.PC); v.U16(c.SP);
    for (auto* f : {&c.FlagS, &c.FlagZ, &c.Flag5, &c.FlagAC, &c.Flag3, &c.FlagP, &c.Flag1, &c.FlagCY}) v.U8(*f);
    v.U8(c.CR); v.U8(c.DataBuf); v.U8(c.Z); v.U8(c.W); v.U8(c.TmpCarry);
    v.I8(c.StepIndex); v.U8(c.StepType); v.U8(c.StepSrc); v.U8(c.StepDst);
    for (auto* l : {&c.RESET, &c.INTRQ, &c.BUSRQ, &c.WAIT}) v.U8(*l);
    v.U8(c.BusDir); v.U8(c.BusSpace);
    for (auto* l : {&c.M1, &c.IFF, &c.STACK, &c.HALT, &c.BUSAK, &c.INTE, &c.GrantInhibit, &c.CycleDone, &c.StepPulse})
        v.U8(*l);
    v.U64(c.Instructions); v.U16(c.FetchAddress);
}

template <class V, class S> void MemoryFields(V& v, S& m) { v.Bytes(m.Ram); }

template <class V, class S> void ShadowFields(V& v, S& s)
{
    v.Bytes(s.Cells); v.U8(s.PanelOff); v.U8(s.PortOff);
}

template <class V, class S> void TimerFields(V& v, S& t)
{
    v.F64(t.Counter); v.F64(t.Latch); v.F64(t.FastStep); v.F64(t.SlowStep);
    v.U8(t.Counting); v.U8(t.FastClock); v.U8(t.IntEnable); v.U8(t.RwMode); v.U8(t.Out);
}

template <class V, class S> void IntFields(V& v, S& i)
{
    v.U8(i.Level); v.I32(i.RstNumber); v.U8(i.ForcedPending);
}

template <class V, class S> void TerminalFields(V& v, S& t)
{
    v.I8(t.CursorRow); v.I8(t.CursorCol); v.Char(t.CharUnderCursor);
    v.Bool(t.EscapePending); v.Bool(t.FixedFormat); v.Bool(t.FullScroll); v.Bool(t.ScrollMode);
    v.I32(t.BusyCount);
    for (auto& row : t.Rows) v.Chars(row);
    v.Bytes(t.RowLength);
    v.Chars(t.LineBuffer);
    v.U32(t.Random);
}

template <class V, class S> void KeyboardFields(V& v, S& k)
{
    v.Bytes(k.KeyRing); v.U8(k.ReadIndex); v.U8(k.WriteIndex);
    v.Bool(k.RusMode); v.Bool(k.ModeAR); v.Bool(k.ModeKR); v.Bool(k.ModePD); v.Bool(k.ClearOnReset);
    for (auto& d : k.KeyDown) v.Bool(d);
}

template <class V, class S> void ComposerFields(V& v, S& c)
{
    v.Bool(c.CtrlDown); v.Bool(c.ShiftDown); v.Bool(c.KeypadKey); v.Bool(c.EscSent);
    v.U8(c.KeyCode); v.I32(c.LastKey); v.Bool(c.RepeatRunning);
}

template <class V, class S> void PanelFields(V& v, S& p)
{
    v.Bytes(p.CommandBytes); v.U8(p.CommandIndex); v.Bool(p.CommandActive);
    v.U16(p.CapturedAddress); v.U8(p.CapturedData);
    v.Bool(p.ShowCapturedAddress); v.Bool(p.ShowCapturedData); v.Bool(p.AccessPending);
    v.Bool(p.ResetUnseen); v.Bool(p.AccessUnused); v.Bool(p.RefreshRequested); v.Bool(p.RepeatTimerRunning);
    for (auto& s : p.Switch) v.Bool(s);
    v.U8(p.DataWord); v.U16(p.AddressWord);
}

template <class V, class S> void RunFields(V& v, S& r)
{
    v.Bool(r.Running); v.Bool(r.StepRequest); v.I32(r.CycleCount);
}

// The sections of version 1, in the order written.
template <class V, class S> void Sections(V& v, S& s)
{
    // A tag must be exactly four characters, hence the padding spaces: the writer copies four
    // bytes and the decoder compares four. The section lengths are measured from these same lists,
    // so adding or dropping a field makes files written before the change fail the length check.
    v.Section("BUS ", [&] { BusFields(v, s.Bus); });
    v.Section("CPU ", [&] { CPUFields(v, s.CPU); });
    v.Section("MEM ", [&] { MemoryFields(v, s.Memory); });
    v.Section("SHDW", [&] { ShadowFields(v, s.ShadowMemory); });
    v.Section("TIMR", [&] { TimerFields(v, s.Timer); });
    v.Section("INTC", [&] { IntFields(v, s.IntController); });
    v.Section("TERM", [&] { TerminalFields(v, s.Terminal); });
    v.Section("KBD ", [&] { KeyboardFields(v, s.Keyboard); });
    v.Section("KCMP", [&] { ComposerFields(v, s.KeyComposer); });
    v.Section("PANL", [&] { PanelFields(v, s.Panel); });
    v.Section("RUN ", [&] { RunFields(v, s.Run); });
}

// ---- Writing: little-endian, byte by byte.

struct TWriter {
    std::vector<uint8_t> Out;
    // Lowest byte first: Le(0x1234, 2) appends 0x34, then 0x12. Bytes of x above the n-th are
    // dropped.
    void Le(uint64_t x, int n) { for (int i = 0; i < n; ++i) Out.push_back(uint8_t(x >> (8 * i))); }
    void U8(uint8_t x) { Out.push_back(x); }
    void I8(int8_t x) { Out.push_back(uint8_t(x)); }
    void Char(char x) { Out.push_back(uint8_t(x)); }
    void Bool(bool x) { Out.push_back(x ? 1 : 0); }
    void U16(uint16_t x) { Le(x, 2); }
    void U32(uint32_t x) { Le(x, 4); }
    void I32(int32_t x) { Le(uint32_t(x), 4); }
    void U64(uint64_t x) { Le(x, 8); }
    // Stores the bit pattern, so a double comes back exactly, with no rounding through text.
    void F64(double x) { Le(std::bit_cast<uint64_t>(x), 8); }
    template <size_t N> void Bytes(const std::array<uint8_t, N>& a) { Out.insert(Out.end(), a.begin(), a.end()); }
    template <size_t N> void Chars(const std::array<char, N>& a) { for (char c : a) Char(c); }
    // Writes the tag and a zero length, lets the fields append themselves, then goes back and
    // fills in the length. For the first section the tag ends at offset 12, so at is 12; the bus
    // fields take 7 bytes, the size becomes 23, and 23 - 12 - 4 gives 7. An offset is kept rather
    // than a pointer because the vector may move as it grows.
    template <class F> void Section(const char* tag, F fields)
    {
        Out.insert(Out.end(), tag, tag + 4);
        const size_t at = Out.size();
        Le(0, 4);
        fields();
        const uint32_t length = uint32_t(Out.size() - at - 4);
        for (int i = 0; i < 4; ++i) Out[at + i] = uint8_t(length >> (8 * i));
    }
};

// ---- Reading one section's fields from its bytes, which were measured first.

struct TReader {
    // The next byte to read. Nothing here knows where the section ends: the caller must have
    // checked that its length equals what the fields will consume.
    const uint8_t* At;
    bool BadBool = false;
    uint64_t Le(int n)
    {
        uint64_t x = 0;
        for (int i = 0; i < n; ++i) x |= uint64_t(At[i]) << (8 * i);
        At += n;
        return x;
    }
    void U8(uint8_t& x) { x = uint8_t(Le(1)); }
    void I8(int8_t& x) { x = int8_t(uint8_t(Le(1))); }
    void Char(char& x) { x = char(uint8_t(Le(1))); }
    void Bool(bool& x)
    {
        const uint8_t b = uint8_t(Le(1));
        // Reading goes on after a bad flag, so the position stays right for the fields that
        // follow; the caller looks at BadBool once all sections are done.
        if (b > 1) BadBool = true;   // never stored as a bool
        x = b == 1;
    }
    void U16(uint16_t& x) { x = uint16_t(Le(2)); }
    void U32(uint32_t& x) { x = uint32_t(Le(4)); }
    void I32(int32_t& x) { x = int32_t(uint32_t(Le(4))); }
    void U64(uint64_t& x) { x = Le(8); }
    void F64(double& x) { x = std::bit_cast<double>(Le(8)); }
    template <size_t N> void Bytes(std::array<uint8_t, N>& a) { std::memcpy(a.data(), At, N); At += N; }
    template <size_t N> void Chars(std::array<char, N>& a) { for (char& c : a) Char(c); }
};

// The length of each section of this version, measured by writing a state.
struct TSectionInfo {
    std::string Tag;
    size_t Length;
};
// Its Section hides the one of TWriter. Nothing is virtual: the choice is made because Sections is
// instantiated with TMeasure itself. Tag and length are not written here, so the measured size is
// that of the fields alone, as the length in the file is.
struct TMeasure : TWriter {
    std::vector<TSectionInfo> List;
    template <class F> void Section(const char* tag, F fields)
    {
        const size_t before = Out.size();
        fields();
        List.push_back({std::string(tag, 4), Out.size() - before});
    }
};
// Built at the first call and kept. A default state is enough to measure, since the visitors write
// a fixed number of bytes for each field whatever its value. The list is in the order of Sections,
// which the decoder and the section reader both depend on.
const std::vector<TSectionInfo>& SectionInfo()
{
    static const std::vector<TSectionInfo> info = [] {
        TMeasure m;
        const TMachineState s{};
        Sections(m, s);
        return m.List;
    }();
    return info;
}

// Reads each section's fields from where the check found it.
struct TSectionReader : TReader {
    explicit TSectionReader(const std::vector<const uint8_t*>& found) : TReader{nullptr}, Found(found) {}
    // A reference, not a copy: the vector must outlive the reader. It holds one pointer per
    // section in the order of SectionInfo, not in the order of the file.
    const std::vector<const uint8_t*>& Found;
    size_t Index = 0;
    std::string BadTag;   // the first section with a flag neither 0 nor 1
    template <class F> void Section(const char* tag, F fields)
    {
        // Sections visits in the same order as SectionInfo lists, so counting up pairs each
        // section with its own pointer, even if the file had them in another order.
        At = Found[Index++];
        fields();
        // BadBool is never cleared, so it stays set for the later sections too; the test for an
        // empty BadTag keeps the name of the first.
        if (BadBool && BadTag.empty()) BadTag.assign(tag, 4);
    }
};

// The common reflected CRC-32, one table lookup per byte. Empty input gives 0.
uint32_t Crc32(std::span<const uint8_t> bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts, one per bit, folding in the polynomial whenever a 1 falls out. For i =
            // 128 seven shifts leave 1, and the eighth gives 0xEDB88320, which is table entry 128.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The casts come before the shifts: a plain byte is promoted to int, and 0x80 or more shifted by
// 24 would not fit in it.
uint32_t ReadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool IsBit(uint8_t v) { return v <= 1; }
bool IsDirection(uint8_t v) { return v == bus::Read || v == bus::Write || v == bus::None; }
bool IsSpace(uint8_t v) { return v == bus::Memory || v == bus::IO || v == bus::None; }
// Fractions are accepted, so 12.5 passes. NaN and the infinities are not.
bool IsCount(double v) { return std::isfinite(v) && v >= 0 && v <= 65535; }
bool IsStep(double v) { return std::isfinite(v) && v >= 0; }

// Every (type, destination, source) a step begun can leave: the microprogram's
// steps, the opcode fetch, and the power-up zeros.
const std::set<std::tuple<uint8_t, uint8_t, uint8_t>>& KnownSteps()
{
    static const std::set<std::tuple<uint8_t, uint8_t, uint8_t>> known = [] {
        std::set<std::tuple<uint8_t, uint8_t, uint8_t>> k = {{0, 0, 0}, {step::Fetch, code::CR, code::AtPC}};
        for (const MicroEntry& e : Microprogram)
            for (const MicroStep& s : e)
                if (s.Type != step::End) k.insert({s.Type, s.Dst, s.Src});
        return k;
    }();
    return known;
}

// Counts the steps before the end mark, looking at no more than six entries, so an opcode that
// fills all six needs no mark.
int StepCount(uint8_t opcode)
{
    int n = 0;
    while (n < 6 && Microprogram[opcode][n].Type != step::End) ++n;
    return n;
}

}  // namespace

// Header, sections, then the checksum over all that precedes it. Crc32 finishes before U32 appends
// its result, so the checksum does not cover itself.
std::vector<uint8_t> EncodeState(const TMachineState& state)
{
    TWriter w;
    w.Out.reserve(80000);
    w.Out.insert(w.Out.end(), Magic.begin(), Magic.end());
    w.U16(state_file::Version);
    w.U16(uint16_t(SectionInfo().size()));
    Sections(w, state);
    w.U32(Crc32(w.Out));
    // Out is a member, not a local variable, so without the move the whole buffer would be copied.
    return std::move(w.Out);
}

// Returns the name of the first field that fails, or null when all pass. Beyond single ranges it
// checks fields against one another, such as the step index against the opcode and the panel words
// against their switches. Bool members need no check here, as the reader has dealt with bad flag
// bytes.
const char* ImpossibleStateField(const TMachineState& s)
{
    for (uint8_t v : {s.Bus.ReqDir, s.Bus.Dir})
        if (!IsDirection(v)) return "Bus.Dir";
    for (uint8_t v : {s.Bus.ReqSpace, s.Bus.Space})
        if (!IsSpace(v)) return "Bus.Space";

    const TCPUState& c = s.CPU;
    for (uint8_t f : {c.FlagS, c.FlagZ, c.FlagAC, c.FlagP, c.FlagCY})
        if (!IsBit(f)) return "CPU.Flags";
    // These three are constant bits of the 8080 flag byte: bits 5 and 3 are 0, bit 1 is 1.
    if (c.Flag5 != 0 || c.Flag3 != 0 || c.Flag1 != 1) return "CPU.Flags";
    for (uint8_t l : {c.RESET, c.INTRQ, c.BUSRQ, c.WAIT, c.M1, c.IFF, c.STACK, c.HALT, c.BUSAK, c.INTE,
                      c.GrantInhibit, c.CycleDone, c.StepPulse})
        if (!IsBit(l)) return "CPU.Lines";
    if (!IsDirection(c.BusDir)) return "CPU.BusDir";
    if (!IsSpace(c.BusSpace)) return "CPU.BusSpace";
    // The upper bound depends on the opcode in CR: with three steps, -1 to 2 are accepted. The
    // step's type, source and destination are checked apart from the index, on the next line.
    if (c.StepIndex < -1 || c.StepIndex >= StepCount(c.CR)) return "CPU.StepIndex";
    if (!KnownSteps().contains({c.StepType, c.StepDst, c.StepSrc})) return "CPU.Step";

    if (!IsBit(s.ShadowMemory.PanelOff) || !IsBit(s.ShadowMemory.PortOff)) return "ShadowMemory.Off";

    const TTimerState& t = s.Timer;
    if (!IsCount(t.Counter) || !IsCount(t.Latch)) return "Timer.Counter";
    if (!IsStep(t.FastStep) || !IsStep(t.SlowStep)) return "Timer.Rate";
    for (uint8_t b : {t.Counting, t.FastClock, t.IntEnable, t.Out})
        if (!IsBit(b)) return "Timer.Mode";
    // Only bits 4 and 5 may be set, so the accepted values are 0x00, 0x10, 0x20 and 0x30.
    if (t.RwMode & ~0x30) return "Timer.RwMode";

    const TIntControllerState& i = s.IntController;
    if (i.Level > 8) return "IntController.Level";
    if ((i.RstNumber < 0 || i.RstNumber > 7) && i.RstNumber != 0xFF) return "IntController.RstNumber";
    if (!IsBit(i.ForcedPending)) return "IntController.ForcedPending";

    const TTerminalState& term = s.Terminal;
    // Rows count from 0 but columns from 1: the last row is RowCount - 1, while the last column is
    // ColCount itself.
    if (term.CursorRow < 0 || term.CursorRow >= TTerminalState::RowCount) return "Terminal.CursorRow";
    if (term.CursorCol < 1 || term.CursorCol > TTerminalState::ColCount) return "Terminal.CursorCol";
    if (term.BusyCount < 0 || term.BusyCount > 119) return "Terminal.BusyCount";
    for (uint8_t n : term.RowLength)
        if (n > TTerminalState::ColCount) return "Terminal.RowLength";
    if (term.Random == 0) return "Terminal.Random";

    const TKeyboardState& k = s.Keyboard;
    // Exactly one of the three modes must be on; none is refused just as two are.
    if (int(k.ModeAR) + int(k.ModeKR) + int(k.ModePD) != 1) return "Keyboard.Mode";
    if (k.KeyDown[0]) return "Keyboard.KeyDown";

    if (s.KeyComposer.LastKey < 0 || s.KeyComposer.LastKey > TKeyboardState::KeyCount) return "KeyComposer.LastKey";

    const TPanelState& p = s.Panel;
    // An index of 3 is accepted only while no command is active.
    if (p.CommandIndex > 3 || (p.CommandActive && p.CommandIndex == 3)) return "Panel.CommandIndex";
    uint8_t data = 0;
    uint16_t address = 0;
    // The panel keeps its switches and the words made from them, and both are in the file, so they
    // must agree. Switches 0 to 15 are the address, 16 to 23 the data, lowest bit first: with only
    // 16 and 18 of the data switches on, data is 1 + 4 = 5.
    for (int b = 0; b < 8; ++b) data = uint8_t(data | p.Switch[16 + b] << b);
    for (int b = 0; b < 16; ++b) address = uint16_t(address | p.Switch[b] << b);
    if (data != p.DataWord) return "Panel.DataWord";
    if (address != p.AddressWord) return "Panel.AddressWord";
    return nullptr;
}

// Checks run from the outside in, and each relies on those before it. At the first fault it
// returns with the reason and leaves out as it was.
TStateCheck DecodeState(std::span<const uint8_t> bytes, TMachineState& out)
{
    TStateCheck r;
    // Returns a copy of r, so what was filled in earlier, such as the version, goes along with the
    // fault.
    const auto fail = [&](EStateFault f) {
        r.Fault = f;
        return r;
    };
    const auto badSection = [&](ESectionFault f, std::string tag = {}, uint32_t length = 0, uint32_t expected = 0) {
        r.Section = f;
        r.Tag = std::move(tag);
        r.Length = length;
        r.Expected = expected;
        return fail(EStateFault::Structure);
    };
    const auto badValue = [&](std::string field) {
        r.Field = std::move(field);
        return fail(EStateFault::Value);
    };
    // The size test comes first: it makes sure of 12 bytes, so the magic, the version and the
    // count can be read and the subtraction for body cannot go below zero.
    if (bytes.size() < HeaderSize + TrailerSize || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return fail(EStateFault::NotStateFile);
    r.Version = uint16_t(bytes[4] | bytes[5] << 8);
    // Tested before the length and the checksum, so that a file of a later format is reported as
    // newer and not as damaged.
    if (r.Version > state_file::Version) return fail(EStateFault::NewerVersion);
    if (r.Version == 0) return fail(EStateFault::BadVersion);
    if (bytes.size() > state_file::SizeLimit) return fail(EStateFault::TooLong);
    const size_t body = bytes.size() - TrailerSize;
    if (Crc32(bytes.first(body)) != ReadLe32(bytes.data() + body)) return fail(EStateFault::Checksum);

    // The sections: each of this version once, at its length, and nothing after them.
    const std::vector<TSectionInfo>& info = SectionInfo();
    const size_t count = size_t(bytes[6] | bytes[7] << 8);
    std::vector<const uint8_t*> found(info.size(), nullptr);
    size_t at = HeaderSize;
    for (size_t n = 0; n < count; ++n) {
        // The subtraction cannot wrap: at starts at HeaderSize, which is no more than body, and
        // moves on only after the remaining bytes were compared. Writing it as at + length > body
        // could overflow where size_t is 32 bits.
        if (body - at < SectionHead) return badSection(ESectionFault::EndsEarly);
        const std::string tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
        const uint32_t length = ReadLe32(bytes.data() + at + 4);
        at += SectionHead;
        size_t i = 0;
        while (i < info.size() && info[i].Tag != tag) ++i;
        if (i == info.size()) return badSection(ESectionFault::Unknown, tag);
        if (found[i]) return badSection(ESectionFault::Twice, tag);
        // This is what lets TReader go without bounds checks: a section is read only if its length
        // is exactly what its fields consume.
        if (length != info[i].Length) return badSection(ESectionFault::Length, tag, length, uint32_t(info[i].Length));
        if (body - at < length) return badSection(ESectionFault::EndsEarly, tag);
        // Stored under the index of the known section, not its place in the file, so the sections
        // may come in any order.
        found[i] = bytes.data() + at;
        at += length;
    }
    for (size_t i = 0; i < info.size(); ++i)
        if (!found[i]) return badSection(ESectionFault::Missing, info[i].Tag);
    // Catches a count smaller than the sections present: bytes between the last one counted and
    // the checksum are refused, not skipped.
    if (at != body) return badSection(ESectionFault::Trailing);

    // The fields, into a state of our own: out changes only when all is well.
    auto state = std::make_unique<TMachineState>();
    TSectionReader reader{found};
    Sections(reader, *state);
    // The flags come before the value checks because a bad byte has been read as false and would
    // otherwise pass unseen. The name reported is the section's tag, as the single flag is not
    // known.
    if (reader.BadBool) return badValue(reader.BadTag);
    if (const char* field = ImpossibleStateField(*state)) return badValue(field);
    out = *state;
    return r;
}

TFileStatus SaveStateFile(const TMachineState& state, const std::string& path)
{
    return WriteFileSafely(path, EncodeState(state));
}

// Adds the faults of the file itself to those of DecodeState. A file over the size limit is
// refused without looking at its contents.
TStateCheck ReadStateFile(const std::string& path, TMachineState& out)
{
    const TFileRead f = ReadRegularFile(path, state_file::SizeLimit);
    TStateCheck r;
    if (!f.Status.Ok()) {
        r.Fault = EStateFault::File;
        r.Status = f.Status;
        return r;
    }
    if (f.Longer) {
        r.Fault = EStateFault::TooLong;
        return r;
    }
    return DecodeState(f.Bytes, out);
}

// The file is read and checked in full into a separate state first. A refused file therefore
// leaves the machine, its pending step and its symbols as they were.
TStateCheck LoadStateFile(CMachine& machine, const std::string& path)
{
    auto state = std::make_unique<TMachineState>();
    TStateCheck r = ReadStateFile(path, *state);
    if (!r.Ok()) return r;
    machine.Debug.CancelStep();
    machine.Symbols.Clear();    // the names were of the memory it replaces
    machine.Load(*state);
    return r;
}

// Gives the text for a check result, empty when there is no fault. Version, Tag, Length, Expected,
// Field and Status are each used only with the faults that fill them in.
std::string StateCheckText(const TStateCheck& c)
{
    switch (c.Fault) {
    case EStateFault::None: return {};
    case EStateFault::File: return FileStatusText(c.Status);
    case EStateFault::NotStateFile: return "not a ZORVAN state file";
    case EStateFault::NewerVersion:
        return "written by a newer program (format version " + std::to_string(c.Version) + ", this one reads up to " +
               std::to_string(state_file::Version) + ")";
    case EStateFault::BadVersion: return "an unknown format version (0)";
    case EStateFault::TooLong: return "longer than any state file: not a ZORVAN state file";
    case EStateFault::Checksum: return "the checksum does not match: the file is damaged";
    case EStateFault::Structure: {
        const std::string section = "section \"" + c.Tag + "\"";
        switch (c.Section) {
        // Leaves the inner switch for the general text below it, as there is no detail to give.
        case ESectionFault::None: break;
        case ESectionFault::EndsEarly: return "the file is damaged: it ends inside its sections";
        case ESectionFault::Unknown: return "the file is damaged: an unknown " + section;
        case ESectionFault::Twice: return "the file is damaged: " + section + " twice";
        case ESectionFault::Length:
            return "the file is damaged: " + section + " is " + std::to_string(c.Length) + " bytes long, not " +
                   std::to_string(c.Expected);
        case ESectionFault::Missing: return "the file is damaged: " + section + " missing";
        case ESectionFault::Trailing: return "the file is damaged: bytes after its last section";
        }
        return "the file is damaged";
    }
    case EStateFault::Value: return "the file holds a value the machine can never have (" + c.Field + ")";
    }
    return {};
}
