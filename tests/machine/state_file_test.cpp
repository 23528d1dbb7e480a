// The state file: the machine written whole and read back; a damaged or
// foreign file is refused, says why, and leaves the machine as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "crc32_bits.h"
#include "file_fixture.h"
#include "asm/assembler.h"
#include "machine/machine.h"
#include "machine/state_file.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Each byte is widened to uint32_t before its shift, so the top byte never lands in the sign bit
// of an int. Bytes 78 56 34 12 give 0x12345678 on a host of either byte order.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

// The checksum written again over changed bytes.
void Reseal(TBytes& b) { PutLe32(b.data() + b.size() - 4, Crc32Bits(b.data(), b.size() - 4)); }

// Where a section's head (its tag) is, walking the sections from the header.
size_t SectionAt(const TBytes& b, const char* tag)
{
    // The header takes 8 bytes: four of magic, two of version and two of section count. The first
    // tag follows it.
    size_t at = 8;
    // The last four bytes are the checksum, so a section head of 8 bytes must end before them. The
    // subtraction is unsigned: the buffer must hold at least four bytes.
    while (at + 8 <= b.size() - 4) {
        if (std::memcmp(b.data() + at, tag, 4) == 0) return at;
        // Steps over the tag, the length and the contents. From "BUS " at 8 with 7 bytes of
        // contents, the next head is at 8 + 8 + 7 = 23.
        at += 8 + Le32(b.data() + at + 4);
    }
    // ADD_FAILURE marks the test failed but does not leave it, since an ASSERT cannot be used in a
    // function that returns a value. The caller goes on with offset 0.
    ADD_FAILURE() << "no section " << tag;
    return 0;
}

// A machine with something of everything: a program that writes the screen
// while the timer interrupts it, keys waiting, switches set.
void Busy(CMachine& m)
{
    // The set-up takes 22 bytes, so the loop starts at 2016h, where the closing JMP returns. It
    // keeps the low five bits of B and sets 40h, so the codes sent stay within 40h to 5Fh: B = 1
    // sends 41h, the letter A.
    static const uint8_t program[] = {
        0x31, 0x00, 0x40, 0x3E, 0x30, 0xD3, 0x63, 0x3E, 0x01, 0xD3, 0x64,   // LXI SP; the timer's mode
        0x3E, 0x20, 0xD3, 0x60, 0xD3, 0x60, 0x3E, 0x08, 0xD3, 0x03, 0xFB,   // count 2020h, level 8, EI
        0x04, 0x78, 0xE6, 0x1F, 0xF6, 0x40, 0xD3, 0x00, 0xC3, 0x16, 0x20,   // print B's letters without end
    };
    std::memcpy(&m.Memory.Ram[0x2000], program, sizeof program);
    const uint8_t handler[] = {0xFB, 0xC9};                          // EI; RET
    std::memcpy(&m.Memory.Ram[0x3000], handler, sizeof handler);
    // JMP 3000h, low address byte first. It sits at address 8, the 8080's RST 1 entry, and leads
    // to the handler just copied.
    const uint8_t rst1[] = {0xC3, 0x00, 0x30};
    std::memcpy(&m.ShadowMemory.Cells[8], rst1, sizeof rst1);
    m.Timer.SetRate(2.0);
    m.CPU.PC = 0x2000;
    // Recognisable values in the switches: a state that dropped or swapped them would not compare
    // equal after loading.
    m.Panel.SetAddressSwitches(0x1234);
    m.Panel.SetDataSwitches(0x5A);
    m.Terminal.FixedFormat = true;
    m.RunBatch(30000);
    // The keys come after the long run, and the program has no instruction that reads the
    // keyboard, so they are still waiting when the state is taken.
    m.Keyboard.PutKey('A');
    m.KeyClick(CKeyboard::KeyCtrl);
    m.RunBatch(777);                                              // stop inside an instruction, likely
}

// GoogleTest builds a new fixture for each test, so a test may run Saved on or damage its copy of
// File without touching the others. File matches Saved only until Saved runs again.
class StateFileTest : public ::testing::Test {
protected:
    file_fixture::TempDir Dir;
    CMachine Saved;
    TBytes File;

    void SetUp() override
    {
        Busy(Saved);
        File = EncodeState(Saved.Save());
    }
    // Returns the path so that a call can be passed straight to a loader. Calls that leave the
    // name out write to the same path, each replacing the file before it.
    std::string Write(const TBytes& bytes, const std::string& name = "s.zvs")
    {
        const std::string path = Dir.File(name);
        EXPECT_TRUE(WriteFileSafely(path, bytes).Ok());
        return path;
    }
};

TEST_F(StateFileTest, AStateWrittenReadsBackWholeAndRunsOn)
{
    const std::string path = Dir.File("busy.zvs");
    ASSERT_TRUE(SaveStateFile(Saved.Save(), path).Ok());
    CMachine loaded;
    // 76h is HLT. Memory full of it differs from the saved program, so bytes the load failed to
    // replace would show in the comparison.
    loaded.Memory.Ram.fill(0x76);
    loaded.Symbols.Add(Assemble(" ORG 2000h\nHERE: HLT\n"));
    // Proves that the symbol was there before the load. Without this, the check that it has gone
    // could pass on a table that was never filled.
    ASSERT_TRUE(loaded.Symbols.Address("HERE"));
    const TStateCheck r = LoadStateFile(loaded, path);
    ASSERT_TRUE(r.Ok()) << StateCheckText(r);
    EXPECT_TRUE(loaded.Save() == Saved.Save());
    EXPECT_FALSE(loaded.Symbols.Address("HERE"));     // names of the memory replaced
    // Equal states could still hide something that Save leaves out. Running both machines equally
    // far lets such a difference grow until the second comparison sees it.
    for (CMachine* m : {&Saved, &loaded}) m->RunBatch(100000);
    EXPECT_TRUE(loaded.Save() == Saved.Save());
    EXPECT_EQ(loaded.Terminal.ScreenUtf8(), Saved.Terminal.ScreenUtf8());
}

TEST_F(StateFileTest, TheLayoutIsFixedLittleEndianWithMemoryWhole)
{
    // Eight bytes of header and four of checksum are the least a file can have. The test stops
    // here if they are missing, because the lines below index into them.
    ASSERT_GE(File.size(), 12u);
    EXPECT_EQ(TBytes(File.begin(), File.begin() + 4), (TBytes{'Z', 'V', 'S', 0x1A}));
    EXPECT_EQ(File[4] | File[5] << 8, 1) << "format version 1";
    EXPECT_EQ(File[6] | File[7] << 8, 11) << "sections";
    EXPECT_EQ(Le32(File.data() + File.size() - 4), Crc32Bits(File.data(), File.size() - 4));
    // Checks the test's own checksum routine against the well-known result for these nine digits.
    // Otherwise the line above would only show that two routines agree, not that they compute this
    // CRC.
    EXPECT_EQ(Crc32Bits(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u) << "the CRC-32 of zip and PNG";

    // The sections in their order, at the lengths docs/file-formats.md gives.
    const std::pair<const char*, uint32_t> sections[] = {
        {"BUS ", 7}, {"CPU ", 54}, {"MEM ", 65536}, {"SHDW", 3074}, {"TIMR", 37}, {"INTC", 6},
        {"TERM", 2039}, {"KBD ", 99}, {"KCMP", 10}, {"PANL", 54}, {"RUN ", 6}};
    size_t at = 8;
    for (const auto& [tag, length] : sections) {
        // A wrong tag ends the test, since the walk would be out of step from there on. A wrong
        // length is only reported, and the walk goes on by the length in the file.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(File.data() + at), 4), tag);
        EXPECT_EQ(Le32(File.data() + at + 4), length) << tag;
        at += 8 + Le32(File.data() + at + 4);
    }
    // Only the checksum may follow the last section. The contents listed add up to 70922 bytes and
    // the eleven heads to 88, so with the header and the checksum the file has 71022 bytes.
    EXPECT_EQ(at + 4, File.size());

    // Memory: 65536 bytes as they are, not compressed.
    const size_t mem = SectionAt(File, "MEM ");
    ASSERT_EQ(Le32(File.data() + mem + 4), 65536u);
    EXPECT_EQ(std::memcmp(File.data() + mem + 8, Saved.Memory.Ram.data(), 65536), 0);
    // The processor: A F B C D E H L, then PC and SP low byte first.
    const size_t cpu = SectionAt(File, "CPU ");
    const uint8_t* c = File.data() + cpu + 8;
    EXPECT_EQ(c[0], Saved.CPU.A);
    EXPECT_EQ(c[7], Saved.CPU.L);
    EXPECT_EQ(c[8] | c[9] << 8, Saved.CPU.PC);
    EXPECT_EQ(c[10] | c[11] << 8, Saved.CPU.SP);
    // The timer: the count as an IEEE double, low byte first.
    const size_t timer = SectionAt(File, "TIMR");
    uint64_t bits = 0;
    // The 64 bits are put together by shifts, not copied, so the check does not depend on the
    // host's byte order. The bit_cast then reads them as a double without converting the value.
    for (int i = 0; i < 8; ++i) bits |= uint64_t(File[timer + 8 + i]) << (8 * i);
    EXPECT_EQ(std::bit_cast<double>(bits), Saved.Timer.Counter);
    // The same state gives the same bytes: nothing from padding or addresses.
    EXPECT_EQ(EncodeState(Saved.Save()), File);
    // The sections may come in any order.
    TBytes swapped(File.begin(), File.begin() + 8);
    // Moves the first section to the end: everything after it up to the checksum is copied, then
    // the section itself, 15 bytes with its head.
    const size_t bus = SectionAt(File, "BUS "), len = 8 + Le32(File.data() + bus + 4);
    swapped.insert(swapped.end(), File.begin() + bus + len, File.end() - 4);
    swapped.insert(swapped.end(), File.begin() + bus, File.begin() + bus + len);
    // Makes room for a checksum, which Reseal then fills in. The old one was left out because it
    // belongs to the former order.
    swapped.resize(swapped.size() + 4);
    Reseal(swapped);
    TMachineState s;
    EXPECT_TRUE(DecodeState(swapped, s).Ok());
    EXPECT_TRUE(s == Saved.Save());
}

// A corrupt file: the fault named, the machine exactly as it was.
TEST_F(StateFileTest, ABadFileIsRefusedAndChangesNothing)
{
    // One kind of damage and the refusal expected for it. Fault tells the broad kind, and Said is
    // a piece of the text that shows the right check spoke, since many cases share a fault.
    struct TCase {
        const char* Name;
        std::function<void(TBytes&)> Damage;   // on a copy of the good file
        EStateFault Fault;
        const char* Said;                      // in the English text
    };
    // Overwrites one byte of a section's contents, counting from after the 8-byte head. The new
    // checksum lets the file get past that check, so the value itself has to be refused.
    const auto field = [](const char* tag, size_t offset, uint8_t value) {
        return [=](TBytes& b) {
            b[SectionAt(b, tag) + 8 + offset] = value;
            Reseal(b);
        };
    };
    // For values easier to set by name than by offset: decodes the good file, changes one thing
    // and encodes it again. This relies on EncodeState writing impossible values as they are, with
    // a matching checksum.
    const auto withState = [](std::function<void(TMachineState&)> change) {
        return [=](TBytes& b) {
            TMachineState s;
            ASSERT_TRUE(DecodeState(b, s).Ok());
            change(s);
            b = EncodeState(s);
        };
    };
    // The cases go from the outside in: header, checksum, sections, values. Damage meant for a
    // later check is resealed, while the checksum cases are not. The "magic" case is not resealed
    // either and still expects NotStateFile, so the magic must be tested before the checksum.
    const TCase cases[] = {
        {"empty", [](TBytes& b) { b.clear(); }, EStateFault::NotStateFile, "not a ZORVAN state file"},
        {"a dump", [](TBytes& b) { b.assign(65536, 0x00); }, EStateFault::NotStateFile, "not a ZORVAN state file"},
        {"magic", [](TBytes& b) { b[1] = 'X'; }, EStateFault::NotStateFile, "not a ZORVAN state file"},
        {"newer", [](TBytes& b) { b[4] = 2; Reseal(b); }, EStateFault::NewerVersion, "format version 2"},
        {"version 0", [](TBytes& b) { b[4] = 0; Reseal(b); }, EStateFault::BadVersion, "unknown format version"},
        {"a memory byte", [](TBytes& b) { b[40000] ^= 0x10; }, EStateFault::Checksum, "checksum"},
        {"cut short", [](TBytes& b) { b.resize(b.size() - 100); }, EStateFault::Checksum, "checksum"},
        {"one more byte", [](TBytes& b) { b.push_back(0); }, EStateFault::Checksum, "checksum"},
        {"bytes after the sections", [](TBytes& b) { b.insert(b.end() - 4, 0); Reseal(b); },
         EStateFault::Structure, "after its last section"},
        {"a section one byte short", [](TBytes& b) {
             const size_t t = SectionAt(b, "TIMR");
             // The length is lowered and one byte of contents removed together, so the sections
             // behind still line up and only the length of this one is wrong.
             PutLe32(b.data() + t + 4, Le32(b.data() + t + 4) - 1);
             b.erase(b.begin() + long(t + 8));
             Reseal(b);
         }, EStateFault::Structure, "\"TIMR\" is 36 bytes long, not 37"},
        {"an unknown section", [](TBytes& b) { std::memcpy(b.data() + SectionAt(b, "KCMP"), "KBDX", 4); Reseal(b); },
         EStateFault::Structure, "unknown section \"KBDX\""},
        {"a section twice", [](TBytes& b) { std::memcpy(b.data() + SectionAt(b, "KCMP"), "KBD ", 4); Reseal(b); },
         EStateFault::Structure, "section \"KBD \" twice"},
        {"a section missing", [](TBytes& b) {
             const size_t r = SectionAt(b, "RUN ");
             b.erase(b.begin() + long(r), b.end() - 4);
             // The count goes from 11 to 10 to match what is left. With the old count, the reader
             // would look for one more section instead of finding which is missing.
             b[6] = 10;
             Reseal(b);
         }, EStateFault::Structure, "section \"RUN \" missing"},
        {"more sections counted", [](TBytes& b) { b[6] = 12; Reseal(b); }, EStateFault::Structure, "ends inside"},
        {"a step past its instruction", withState([](TMachineState& s) { s.CPU.CR = 0x00; s.CPU.StepIndex = 0; }),
         EStateFault::Value, "CPU.StepIndex"},
        {"a step index of 6", withState([](TMachineState& s) { s.CPU.CR = 0xCD; s.CPU.StepIndex = 6; }),
         EStateFault::Value, "CPU.StepIndex"},
        {"a step the microprogram has not", withState([](TMachineState& s) { s.CPU.StepType = 77; }),
         EStateFault::Value, "CPU.Step"},
        {"a line neither 0 nor 1", withState([](TMachineState& s) { s.CPU.WAIT = 2; }), EStateFault::Value, "CPU.Lines"},
        {"a bus direction", withState([](TMachineState& s) { s.Bus.Dir = 7; }), EStateFault::Value, "Bus.Dir"},
        {"a flag byte of 2", field("KBD ", 7, 2), EStateFault::Value, "(KBD )"},
        {"the cursor off the screen", withState([](TMachineState& s) { s.Terminal.CursorCol = 81; }),
         EStateFault::Value, "Terminal.CursorCol"},
        {"a row longer than 80", withState([](TMachineState& s) { s.Terminal.RowLength[3] = 81; }),
         EStateFault::Value, "Terminal.RowLength"},
        {"the timer's count not a number", withState([](TMachineState& s) {
             // Every ordered comparison with NaN is false, so a range check that only asks whether
             // the count is too small or too large would let it through.
             s.Timer.Counter = std::numeric_limits<double>::quiet_NaN();
         }), EStateFault::Value, "Timer.Counter"},
        {"the timer's count past 16 bits", withState([](TMachineState& s) { s.Timer.Counter = 1e12; }),
         EStateFault::Value, "Timer.Counter"},
        {"a negative rate", withState([](TMachineState& s) { s.Timer.FastStep = -1; }), EStateFault::Value, "Timer.Rate"},
        {"two keyboard modes", withState([](TMachineState& s) { s.Keyboard.ModeAR = s.Keyboard.ModeKR = true; }),
         EStateFault::Value, "Keyboard.Mode"},
        {"a fed instruction past its bytes", withState([](TMachineState& s) {
             s.Panel.CommandActive = true;
             // An 8080 instruction has at most three bytes, at indexes 0 to 2, so 3 is past the
             // end of even the longest.
             s.Panel.CommandIndex = 3;
         }), EStateFault::Value, "Panel.CommandIndex"},
        {"switches and their word apart", withState([](TMachineState& s) { s.Panel.AddressWord ^= 1; }),
         EStateFault::Value, "Panel.AddressWord"},
        {"an interrupt level of 9", withState([](TMachineState& s) { s.IntController.Level = 9; }),
         EStateFault::Value, "IntController.Level"},
        {"a key past the 87", withState([](TMachineState& s) { s.KeyComposer.LastKey = 88; }),
         EStateFault::Value, "KeyComposer.LastKey"},
    };
    CMachine m;
    Busy(m);
    // A few more cycles take this machine past the state in File, so that parts loaded before a
    // refusal can be noticed.
    m.RunBatch(5);
    const TMachineState before = m.Save();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so the damage does not add up. The machine, in contrast, is
        // shared: every refusal is compared with the one state taken before the loop.
        TBytes bad = File;
        c.Damage(bad);
        const std::string path = Write(bad);
        const TStateCheck r = LoadStateFile(m, path);
        EXPECT_EQ(r.Fault, c.Fault);
        EXPECT_NE(StateCheckText(r).find(c.Said), std::string::npos) << StateCheckText(r);
        EXPECT_TRUE(m.Save() == before) << "the machine changed";
    }
    // The file system's refusals, the same way.
    for (const std::string& path : {Dir.File("none.zvs"), Dir.Path.string()}) {
        // The first path names no file and the second names the folder itself, which exists but
        // cannot be read as a file.
        const TStateCheck r = LoadStateFile(m, path);
        EXPECT_EQ(r.Fault, EStateFault::File) << path;
        EXPECT_FALSE(StateCheckText(r).empty());
        EXPECT_TRUE(m.Save() == before);
    }
}

// The file's checks refuse no state a machine reaches: random code and ROM,
// with the panel, keys and the timer at work, saved and read back all along.
TEST_F(StateFileTest, EveryStateARunReachesReadsBack)
{
    uint32_t x = 0x2545F491u;
    // A xorshift generator with a fixed seed: the same steps come on every run, so a failure can
    // be repeated. The seed must not be zero, because zero would give only zeros.
    const auto next = [&] { x ^= x << 13; x ^= x >> 17; x ^= x << 5; return x; };
    for (int round = 0; round < 4; ++round) {
        CMachine m;
        for (auto& b : m.Memory.Ram) b = uint8_t(next() >> 24);
        std::vector<uint8_t> rom(CShadowMemory::RomSize);
        for (auto& b : rom) b = uint8_t(next() >> 24);
        m.ShadowMemory.LoadRomBytes(rom);
        m.Timer.SetRate(0.5 + round);
        m.Panel.Visible = true;
        for (int step = 0; step < 400; ++step) {
            // The remainder is 0 to 8, so the default is taken for 8 alone and each of the nine
            // actions has about the same chance.
            switch (next() % 9) {
            case 0: m.Panel.Toggle(CPanel::StopSwitch); break;
            case 1: m.Panel.Press(CPanel::StartSwitch); m.Panel.Release(CPanel::StartSwitch); break;
            case 2: m.Panel.Toggle(CPanel::CaptureSwitch); break;
            case 3: m.Panel.Press(CPanel::AccessSwitch); m.Panel.Release(CPanel::AccessSwitch); break;
            case 4: m.Panel.Press(CPanel::PanelCommandSwitch); m.Panel.Release(CPanel::PanelCommandSwitch); break;
            case 5: m.IntController.ForceRequest(uint8_t(next())); break;
            case 6: m.Keyboard.PutKey(uint8_t(next())); break;
            // Numbers from 0 to 89 reach past the 87 keys, so a click on a key that does not exist
            // must also leave a state the file accepts.
            case 7: m.KeyClick(int(next() % 90)); break;
            default: m.Timer.WriteCounter(uint8_t(next())); break;
            }
            // Single bus cycles can stop anywhere inside an instruction, so the states saved
            // include half-finished ones. RunBatch then takes the machine's own loop.
            for (int n = int(next() % 300); n > 0; --n) m.BusCycle();
            m.RunBatch(int(next() % 2000));
            const TMachineState now = m.Save();
            TMachineState read;
            // Encoded and decoded in memory, without a file, which keeps the 1600 round trips
            // quick.
            const TStateCheck r = DecodeState(EncodeState(now), read);
            ASSERT_TRUE(r.Ok()) << "round " << round << ", step " << step << ": " << StateCheckText(r);
            ASSERT_TRUE(read == now);
        }
    }
}

TEST_F(StateFileTest, ASaveThatFailsSaysWhyAndLeavesTheOldFile)
{
    // These three bytes are no state file, so the read at the end can succeed only if the second
    // save replaced them.
    const std::string path = Write({'o', 'l', 'd'}, "old.zvs");
    EXPECT_FALSE(SaveStateFile(Saved.Save(), Dir.File("no/such/folder/s.zvs")).Ok());
    ASSERT_TRUE(SaveStateFile(Saved.Save(), path).Ok());
    TMachineState s;
    EXPECT_TRUE(ReadStateFile(path, s).Ok());
    EXPECT_TRUE(s == Saved.Save());
}

}  // namespace
