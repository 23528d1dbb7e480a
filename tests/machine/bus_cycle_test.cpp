// What the devices see in every bus cycle of each instruction group, and the
// number of bus cycles of every opcode.
#include <functional>
#include <string>

#include "../core/flag_cases.h"
#include "machine_fixture.h"

using namespace zt;

namespace {

struct PatternCase {
    std::string Name;
    std::vector<uint8_t> Program;               // at 1000h
    std::function<void(CMachine&)> Setup;       // registers and memory before the run
    std::vector<Cycle> Expected;                // the instruction's cycles, then the next fetch
};

void Prepare(CMachine& m, const PatternCase& c)
{
    std::fill_n(m.Memory.Ram.begin() + kOrg, CMemory::TestProgramSize, 0);   // the built-in program
    uint16_t a = kOrg;
    for (uint8_t b : c.Program) m.Memory.Ram[a++] = b;
    m.CPU.PC = kOrg;
    m.CPU.SP = 0x2000;
    if (c.Setup) c.Setup(m);
}

auto Regs(uint16_t bc, uint16_t de, uint16_t hl)
{
    return [=](CMachine& m) {
        SetPair(m.CPU.B, m.CPU.C, bc);
        SetPair(m.CPU.D, m.CPU.E, de);
        SetPair(m.CPU.H, m.CPU.L, hl);
    };
}

template <class... F> auto All(F... f)
{
    return [=](CMachine& m) { (f(m), ...); };
}

auto Mem(uint16_t at, std::initializer_list<uint8_t> bytes)
{
    std::vector<uint8_t> v(bytes);
    return [=](CMachine& m) {
        uint16_t a = at;
        for (uint8_t b : v) m.Memory.Ram[a++] = b;
    };
}

auto Acc(uint8_t a) { return [=](CMachine& m) { m.CPU.A = a; }; }
auto Flags(uint8_t f) { return [=](CMachine& m) { SetFlags(m.CPU, f); }; }

constexpr uint8_t kZero = 0x42;   // F with only Z set (and bit 1)
constexpr uint8_t kClear = 0x02;  // F with no flag set
constexpr uint8_t kCarry = 0x03;

std::vector<PatternCase> Cases()
{
    return {
        {"NOP", {0x00}, nullptr, {Fetch(0x1000, 0x00), Fetch(0x1001, 0x00)}},
        {"MOV_B_C", {0x41}, nullptr, {Fetch(0x1000, 0x41), Fetch(0x1001, 0x00)}},
        {"MOV_A_M", {0x7E}, All(Regs(0, 0, 0x3000), Mem(0x3000, {0x77})),
         {Fetch(0x1000, 0x7E), Rd(0x3000, 0x77), Fetch(0x1001, 0x00)}},
        {"MOV_M_B", {0x70}, Regs(0x4200, 0, 0x3000),
         {Fetch(0x1000, 0x70), Wr(0x3000, 0x42), Fetch(0x1001, 0x00)}},
        {"MVI_D", {0x16, 0x33}, nullptr, {Fetch(0x1000, 0x16), Rd(0x1001, 0x33), Fetch(0x1002, 0x00)}},
        {"MVI_M", {0x36, 0x99}, Regs(0, 0, 0x3000),
         {Fetch(0x1000, 0x36), Rd(0x1001, 0x99), Wr(0x3000, 0x99), Fetch(0x1002, 0x00)}},
        {"LXI_H", {0x21, 0x34, 0x12}, nullptr,
         {Fetch(0x1000, 0x21), Rd(0x1001, 0x34), Rd(0x1002, 0x12), Fetch(0x1003, 0x00)}},
        {"LXI_SP", {0x31, 0xFE, 0xCA}, nullptr,
         {Fetch(0x1000, 0x31), Rd(0x1001, 0xFE), Rd(0x1002, 0xCA), Fetch(0x1003, 0x00)}},
        {"LDA", {0x3A, 0x56, 0x34}, Mem(0x3456, {0xAB}),
         {Fetch(0x1000, 0x3A), Rd(0x1001, 0x56), Rd(0x1002, 0x34), Rd(0x3456, 0xAB), Fetch(0x1003, 0x00)}},
        {"STA", {0x32, 0x56, 0x34}, Acc(0xCD),
         {Fetch(0x1000, 0x32), Rd(0x1001, 0x56), Rd(0x1002, 0x34), Wr(0x3456, 0xCD), Fetch(0x1003, 0x00)}},
        // The second byte's address carries into the high byte.
        {"LHLD", {0x2A, 0xFF, 0x30}, Mem(0x30FF, {0x11, 0x22}),
         {Fetch(0x1000, 0x2A), Rd(0x1001, 0xFF), Rd(0x1002, 0x30), Rd(0x30FF, 0x11), Rd(0x3100, 0x22),
          Fetch(0x1003, 0x00)}},
        {"SHLD", {0x22, 0xFF, 0x30}, Regs(0, 0, 0xAABB),
         {Fetch(0x1000, 0x22), Rd(0x1001, 0xFF), Rd(0x1002, 0x30), Wr(0x30FF, 0xBB), Wr(0x3100, 0xAA),
          Fetch(0x1003, 0x00)}},
        {"LDAX_B", {0x0A}, All(Regs(0x3001, 0x3002, 0), Mem(0x3001, {0x05, 0x06})),
         {Fetch(0x1000, 0x0A), Rd(0x3001, 0x05), Fetch(0x1001, 0x00)}},
        {"LDAX_D", {0x1A}, All(Regs(0x3001, 0x3002, 0), Mem(0x3001, {0x05, 0x06})),
         {Fetch(0x1000, 0x1A), Rd(0x3002, 0x06), Fetch(0x1001, 0x00)}},
        {"STAX_B", {0x02}, All(Regs(0x3001, 0x3002, 0), Acc(0x66)),
         {Fetch(0x1000, 0x02), Wr(0x3001, 0x66), Fetch(0x1001, 0x00)}},
        {"STAX_D", {0x12}, All(Regs(0x3001, 0x3002, 0), Acc(0x66)),
         {Fetch(0x1000, 0x12), Wr(0x3002, 0x66), Fetch(0x1001, 0x00)}},
        {"ADD_C", {0x81}, nullptr, {Fetch(0x1000, 0x81), Fetch(0x1001, 0x00)}},
        {"CMP_M", {0xBE}, All(Regs(0, 0, 0x3000), Mem(0x3000, {0x5A})),
         {Fetch(0x1000, 0xBE), Rd(0x3000, 0x5A), Fetch(0x1001, 0x00)}},
        {"SUI", {0xD6, 0x05}, nullptr, {Fetch(0x1000, 0xD6), Rd(0x1001, 0x05), Fetch(0x1002, 0x00)}},
        {"INR_E", {0x1C}, nullptr, {Fetch(0x1000, 0x1C), Fetch(0x1001, 0x00)}},
        {"DCR_L", {0x2D}, nullptr, {Fetch(0x1000, 0x2D), Fetch(0x1001, 0x00)}},
        {"INR_M", {0x34}, All(Regs(0, 0, 0x3000), Mem(0x3000, {0xFF})),
         {Fetch(0x1000, 0x34), Rd(0x3000, 0xFF), Wr(0x3000, 0x00), Fetch(0x1001, 0x00)}},
        {"DCR_M", {0x35}, All(Regs(0, 0, 0x3000), Mem(0x3000, {0x10})),
         {Fetch(0x1000, 0x35), Rd(0x3000, 0x10), Wr(0x3000, 0x0F), Fetch(0x1001, 0x00)}},
        {"INX_D", {0x13}, nullptr, {Fetch(0x1000, 0x13), Fetch(0x1001, 0x00)}},
        {"DCX_SP", {0x3B}, nullptr, {Fetch(0x1000, 0x3B), Fetch(0x1001, 0x00)}},
        {"DAD_B", {0x09}, nullptr, {Fetch(0x1000, 0x09), Idle(), Idle(), Fetch(0x1001, 0x00)}},
        {"RLC", {0x07}, nullptr, {Fetch(0x1000, 0x07), Fetch(0x1001, 0x00)}},
        {"RAR", {0x1F}, nullptr, {Fetch(0x1000, 0x1F), Fetch(0x1001, 0x00)}},
        {"DAA", {0x27}, nullptr, {Fetch(0x1000, 0x27), Fetch(0x1001, 0x00)}},
        {"JMP", {0xC3, 0x34, 0x12}, Mem(0x1234, {0xAA}),
         {Fetch(0x1000, 0xC3), Rd(0x1001, 0x34), Rd(0x1002, 0x12), Fetch(0x1234, 0xAA)}},
        {"JNZ_taken", {0xC2, 0x34, 0x12}, Flags(kClear),
         {Fetch(0x1000, 0xC2), Rd(0x1001, 0x34), Rd(0x1002, 0x12), Fetch(0x1234, 0x00)}},
        {"JNZ_not_taken", {0xC2, 0x34, 0x12, 0xBB}, Flags(kZero),
         {Fetch(0x1000, 0xC2), Rd(0x1001, 0x34), Rd(0x1002, 0x12), Fetch(0x1003, 0xBB)}},
        {"CALL", {0xCD, 0x34, 0x12}, nullptr,
         {Fetch(0x1000, 0xCD), Rd(0x1001, 0x34), Rd(0x1002, 0x12), PushWr(0x1FFF, 0x10), PushWr(0x1FFE, 0x03),
          Fetch(0x1234, 0x00)}},
        {"CZ_taken", {0xCC, 0x34, 0x12}, Flags(kZero),
         {Fetch(0x1000, 0xCC), Rd(0x1001, 0x34), Rd(0x1002, 0x12), PushWr(0x1FFF, 0x10), PushWr(0x1FFE, 0x03),
          Fetch(0x1234, 0x00)}},
        {"CZ_not_taken", {0xCC, 0x34, 0x12}, Flags(kClear),
         {Fetch(0x1000, 0xCC), Rd(0x1001, 0x34), Rd(0x1002, 0x12), Fetch(0x1003, 0x00)}},
        {"RET", {0xC9}, Mem(0x2000, {0x34, 0x12}),
         {Fetch(0x1000, 0xC9), PopRd(0x2000, 0x34), PopRd(0x2001, 0x12), Fetch(0x1234, 0x00)}},
        {"RNC_taken", {0xD0}, All(Flags(kClear), Mem(0x2000, {0x34, 0x12})),
         {Fetch(0x1000, 0xD0), PopRd(0x2000, 0x34), PopRd(0x2001, 0x12), Fetch(0x1234, 0x00)}},
        {"RNC_not_taken", {0xD0}, All(Flags(kCarry), Mem(0x2000, {0x34, 0x12})),
         {Fetch(0x1000, 0xD0), Fetch(0x1001, 0x00)}},
        // The restart target lies in the ROM overlay: the shadow memory answers there.
        {"RST_3", {0xDF}, [](CMachine& m) { m.ShadowMemory.Cells[0x18] = 0xE5; },
         {Fetch(0x1000, 0xDF), PushWr(0x1FFF, 0x10), PushWr(0x1FFE, 0x01), Fetch(0x0018, 0xE5)}},
        {"PUSH_B", {0xC5}, Regs(0x1234, 0, 0),
         {Fetch(0x1000, 0xC5), PushWr(0x1FFF, 0x12), PushWr(0x1FFE, 0x34), Fetch(0x1001, 0x00)}},
        {"PUSH_PSW", {0xF5}, All(Acc(0x77), Flags(0x13)),
         {Fetch(0x1000, 0xF5), PushWr(0x1FFF, 0x77), PushWr(0x1FFE, 0x13), Fetch(0x1001, 0x00)}},
        {"PUSH_B_SP_0", {0xC5}, All(Regs(0x1234, 0, 0), [](CMachine& m) { m.CPU.SP = 0; }),
         {Fetch(0x1000, 0xC5), PushWr(0xFFFF, 0x12), PushWr(0xFFFE, 0x34), Fetch(0x1001, 0x00)}},
        {"POP_D", {0xD1}, Mem(0x2000, {0x34, 0x12}),
         {Fetch(0x1000, 0xD1), PopRd(0x2000, 0x34), PopRd(0x2001, 0x12), Fetch(0x1001, 0x00)}},
        {"POP_PSW", {0xF1}, Mem(0x2000, {0xFF, 0x12}),
         {Fetch(0x1000, 0xF1), PopRd(0x2000, 0xFF), PopRd(0x2001, 0x12), Fetch(0x1001, 0x00)}},
        {"XTHL", {0xE3}, All(Regs(0, 0, 0xABCD), Mem(0x2000, {0x34, 0x12})),
         {Fetch(0x1000, 0xE3), PopRd(0x2000, 0x34), PopRd(0x2001, 0x12), PushWr(0x2001, 0xAB),
          PushWr(0x2000, 0xCD), Fetch(0x1001, 0x00)}},
        {"XCHG", {0xEB}, nullptr, {Fetch(0x1000, 0xEB), Fetch(0x1001, 0x00)}},
        {"PCHL", {0xE9}, All(Regs(0, 0, 0x1234), Mem(0x1234, {0x5C})),
         {Fetch(0x1000, 0xE9), Fetch(0x1234, 0x5C)}},
        {"SPHL", {0xF9}, nullptr, {Fetch(0x1000, 0xF9), Fetch(0x1001, 0x00)}},
        // Timer status with the timer idle and its interrupt disabled.
        {"IN_64", {0xDB, 0x64}, nullptr,
         {Fetch(0x1000, 0xDB), Rd(0x1001, 0x64), InRd(0x64, 0x11), Fetch(0x1002, 0x00)}},
        {"OUT_63", {0xD3, 0x63}, Acc(0x30),
         {Fetch(0x1000, 0xD3), Rd(0x1001, 0x63), OutWr(0x63, 0x30), Fetch(0x1002, 0x00)}},
        {"EI", {0xFB}, nullptr, {Fetch(0x1000, 0xFB), Fetch(0x1001, 0x00)}},
        {"DI", {0xF3}, nullptr, {Fetch(0x1000, 0xF3), Fetch(0x1001, 0x00)}},
        {"no_instruction_08", {0x08}, nullptr, {Fetch(0x1000, 0x08), Fetch(0x1001, 0x00)}},
        {"no_instruction_FD", {0xFD}, nullptr, {Fetch(0x1000, 0xFD), Fetch(0x1001, 0x00)}},
    };
}

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.Name; }

class BusPattern : public ::testing::TestWithParam<PatternCase> {};

// Stage by stage: the devices see exactly the expected cycles, and the
// instruction ends right before the last one (the next fetch).
TEST_P(BusPattern, DevicesSeeTheExpectedCycles)
{
    const PatternCase& c = GetParam();
    CMachine m;
    Prepare(m, c);
    std::vector<Cycle> seen = RecordInstruction(m);
    seen.push_back(StagedCycle(m));
    EXPECT_EQ(seen, c.Expected);
}

// The machine's own loop goes through the same states as the stages run one by one.
TEST_P(BusPattern, MachineLoopMatchesTheStages)
{
    const PatternCase& c = GetParam();
    CMachine staged, loop;
    Prepare(staged, c);
    Prepare(loop, c);
    for (size_t i = 0; i < c.Expected.size(); ++i) {
        StagedCycle(staged);
        loop.RunBatch(1);
        ASSERT_EQ(StateOf(loop), StateOf(staged)) << "after bus cycle " << i + 1;
    }
    EXPECT_EQ(loop.Memory.Ram, staged.Memory.Ram);
    EXPECT_EQ(loop.Run.CycleCount, int32_t(c.Expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Groups, BusPattern, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

// HLT: the fetch, then one bus cycle without a transfer per loop turn.
// The flag cases through the machine's own loop and through its nine stages.
class MachineFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(MachineFlags, LoopAndStages)
{
    CheckFlagCase<CMachine>(GetParam(), [](CMachine& m) { ASSERT_EQ(RunInstruction(m), 1); }, "machine loop");
    CheckFlagCase<CMachine>(GetParam(), [](CMachine& m) { RecordInstruction(m); }, "stage by stage");
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineFlags, ::testing::ValuesIn(FlagCases()),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BusPatternHalt, RepeatsWithoutTransfer)
{
    CMachine m;
    LoadProgram(m, {0x76});
    std::vector<Cycle> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(StagedCycle(m));
        EXPECT_EQ(m.CPU.HALT, i == 0 ? 0 : 1) << "after cycle " << i + 1;
    }
    EXPECT_EQ(seen, (std::vector<Cycle>{Fetch(0x1000, 0x76), Idle(), Idle(), Idle(), Idle()}));
    EXPECT_EQ(m.CPU.PC, 0x1001);
}

// An interrupt pending when EI completes: accepted before the next fetch. The
// acceptance cycle carries the controller's RST on the data bus, the
// acknowledge cycle takes it with M1 and no transfer, then the RST pushes the
// address of the instruction not yet fetched.
TEST(BusPatternInterrupt, AcceptAcknowledgeAndRestart)
{
    CMachine m;
    LoadProgram(m, {0xFB, 0x3C});       // EI; INR A
    m.CPU.SP = 0x2000;
    m.IntController.SetLevel(8);
    m.Timer.IntEnable = 1;
    m.Timer.Out = 1;
    std::vector<Cycle> seen;
    for (int i = 0; i < 6; ++i) seen.push_back(StagedCycle(m));
    const Cycle ack{bus::None, bus::None, 1, 0, 0xFFFF, 0xCF};
    EXPECT_EQ(seen, (std::vector<Cycle>{Fetch(0x1000, 0xFB), Idle(0xCF), ack, PushWr(0x1FFF, 0x10),
                                        PushWr(0x1FFE, 0x01), Fetch(0x0008, 0x00)}));
    EXPECT_EQ(m.CPU.A, 0xFF) << "INR A must not have run";
}

// A forced RST cancels the memory read of the fetch it replaces.
TEST(BusPatternInterrupt, ForcedRestartReplacesTheFetch)
{
    CMachine m;
    LoadProgram(m, {0x3C});
    m.CPU.SP = 0x2000;
    m.IntController.ForceRequest(0x06);
    std::vector<Cycle> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(StagedCycle(m));
    const Cycle replaced{bus::Read, bus::None, 1, 0, 0x1000, 0xCF};
    EXPECT_EQ(seen, (std::vector<Cycle>{replaced, PushWr(0x1FFF, 0x10), PushWr(0x1FFE, 0x01), Fetch(0x0008, 0x00)}));
}

// Every opcode takes the bus cycles of its group, with the condition true and false.
TEST(CycleCounts, EveryOpcode)
{
    for (int op = 0; op < 256; ++op) {
        if (op == 0x76) continue;
        for (bool flagsSet : {false, true}) {
            for (bool staged : {false, true}) {
                CMachine m;
                LoadProgram(m, {uint8_t(op), 0x00, 0x00});
                m.CPU.SP = 0x2000;
                SetPair(m.CPU.H, m.CPU.L, 0x3000);
                SetFlags(m.CPU, flagsSet ? 0xD7 : 0x02);
                const int n = staged ? int(RecordInstruction(m).size()) : RunInstruction(m);
                EXPECT_EQ(n, ExpectedCycles(uint8_t(op), ConditionHolds(uint8_t(op), flagsSet)))
                    << "opcode " << HexByte(uint8_t(op)) << (flagsSet ? " flags set" : " flags clear")
                    << (staged ? " stage by stage" : " machine loop");
            }
        }
    }
}

// Every bus cycle is the one the table's step names: a memory or I/O read or
// write, or an idle cycle with no transfer; STACK only for pushes.
TEST(CycleCounts, CycleKindsFollowTheTable)
{
    for (int op = 0; op < 256; ++op) {
        if (op == 0x76) continue;
        for (bool flagsSet : {false, true}) {
            CMachine m;
            LoadProgram(m, {uint8_t(op), 0x00, 0x00});
            m.CPU.SP = 0x2000;
            SetFlags(m.CPU, flagsSet ? 0xD7 : 0x02);
            const std::vector<Cycle> seen = RecordInstruction(m);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen[0], Fetch(0x1000, uint8_t(op)));
            size_t k = 1;
            for (const MicroStep& s : Microprogram[op]) {
                if (s.Type == step::End || k >= seen.size()) break;
                if (!OwnsCycle(s.Cycle)) continue;
                Cycle want{bus::None, bus::None, 0, 0, seen[k].Address, seen[k].Data};
                switch (s.Cycle) {
                case TBusCycle::MemoryRead: want.Dir = bus::Read; want.Space = bus::Memory; break;
                case TBusCycle::MemoryWrite: want.Dir = bus::Write; want.Space = bus::Memory; break;
                case TBusCycle::IoRead: want.Dir = bus::Read; want.Space = bus::IO; break;
                case TBusCycle::IoWrite: want.Dir = bus::Write; want.Space = bus::IO; break;
                case TBusCycle::Idle:
                case TBusCycle::Internal: break;
                }
                want.Stack = s.Type == step::Push;
                if (want.Dir == bus::None) { want.Address = 0xFFFF; want.Data = 0xFF; }
                EXPECT_EQ(seen[k], want) << "opcode " << HexByte(uint8_t(op)) << " cycle " << k + 1;
                ++k;
            }
            EXPECT_EQ(k, seen.size()) << "opcode " << HexByte(uint8_t(op));
        }
    }
}

// A batch of the machine's loop, quiet stretches included, goes where the
// stages run one by one go: a program that sets the timer going through the
// ports and takes its interrupts.
TEST(MachineLoop, BatchMatchesTheStagesWithTimerInterrupts)
{
    CMachine staged, loop;
    for (CMachine* m : {&staged, &loop}) {
        LoadProgram(*m, {
            0x31, 0x00, 0x20,       // LXI SP,2000h
            0x3E, 0x18, 0xD3, 0x03, // level 8, overlay off
            0x3E, 0x01, 0xD3, 0x64, // fast clock, interrupt enabled
            0x3E, 0x10, 0xD3, 0x63, // low byte only
            0x3E, 0x30, 0xD3, 0x60, // count 30h: starts
            0xFB,                   // EI
            0x3C,                   // INR A
            0xC3, 0x14, 0x10,       // JMP 1014h
        });
        Load(*m, 0x0008, {
            0x04,                   // INR B
            0x3E, 0x10, 0xD3, 0x63,
            0x3E, 0x30, 0xD3, 0x60, // count again
            0x3E, 0x18, 0xD3, 0x03, // level 8 again
            0xFB, 0xC9,             // EI; RET
        });
        m->CPU.B = 0;
        m->Timer.SetRate(2.0);
    }
    constexpr int kCycles = 3000;
    for (int i = 0; i < kCycles; ++i) StagedCycle(staged);
    loop.RunBatch(kCycles);
    EXPECT_EQ(StateOf(loop), StateOf(staged));
    EXPECT_EQ(loop.Memory.Ram, staged.Memory.Ram);
    EXPECT_EQ(loop.Timer.Counter, staged.Timer.Counter);
    EXPECT_EQ(loop.Run.CycleCount, kCycles);
    EXPECT_GE(staged.CPU.B, 10) << "the timer interrupted the loop";
}

// Every opcode, with the conditions true and false, goes through the same
// states in the machine's loop as stage by stage.
TEST(MachineLoop, EveryOpcodeMatchesTheStages)
{
    for (int op = 0; op < 256; ++op) {
        for (uint8_t f : {uint8_t(0x02), uint8_t(0xD7)}) {
            CMachine staged, loop;
            for (CMachine* m : {&staged, &loop}) {
                LoadProgram(*m, {uint8_t(op), 0x34, 0x12});
                Load(*m, 0x3000, {0x7F, 0x80});
                Load(*m, 0x2000, {0x21, 0x43});
                CCPU& c = m->CPU;
                c.A = 0x5A; c.B = 0x30; c.C = 0x01; c.D = 0x30; c.E = 0x00; c.H = 0x30; c.L = 0x00;
                c.SP = 0x2000;
                SetFlags(c, f);
            }
            const int n = ExpectedCycles(uint8_t(op), ConditionHolds(uint8_t(op), f == 0xD7));
            for (int i = 0; i < (n ? n : 4); ++i) {
                StagedCycle(staged);
                loop.RunBatch(1);
                ASSERT_EQ(StateOf(loop), StateOf(staged)) << "opcode " << HexByte(uint8_t(op)) << " F " << int(f)
                                                          << " after bus cycle " << i + 1;
            }
            ASSERT_EQ(loop.Memory.Ram, staged.Memory.Ram) << "opcode " << HexByte(uint8_t(op));
        }
    }
}

}  // namespace
