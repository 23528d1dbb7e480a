// The microprogram table against what its group rules imply.
#include "core/hex.h"
#include "cpu_fixture.h"

using namespace zt;

namespace {

// Steps up to the first end step (type 0); all six when none ends the entry.
int StepCount(const MicroEntry& e)
{
    // The bound is tested first, so a full entry stops at 6 and e[6] is not read.
    int n = 0;
    while (n < 6 && e[n].Type != step::End) ++n;
    return n;
}

// The cycle a step takes, told from its codes and type: memory for an address
// code, I/O for IN and OUT, an idle cycle for DAD and HLT, none of its own
// for the rest.
TBusCycle CycleFromCodes(const MicroStep& s)
{
    // Address codes decide before the type, because a Move or an ALU step can have a memory
    // operand or none. A step with addresses on both sides would count as a read here;
    // TransfersAndCycles rules that out with a check of its own.
    if (IsAddressCode(s.Src)) return TBusCycle::MemoryRead;
    if (IsAddressCode(s.Dst)) return TBusCycle::MemoryWrite;
    if (s.Type == step::In) return TBusCycle::IoRead;
    if (s.Type == step::Out) return TBusCycle::IoWrite;
    if (s.Type == step::DadLow || s.Type == step::DadHigh || s.Type == step::Hlt) return TBusCycle::Idle;
    return TBusCycle::Internal;
}

// Plain numbers can be compared and printed by the test macros, so a failure shows which cycles
// disagreed.
int CycleNumber(TBusCycle k) { return int(k); }

// Indexed by the three-bit register field of an opcode. Field 6 means memory at HL and has no
// register; its 0 is a filler, and the tests put code::AtHL in its place.
constexpr uint8_t kReg[8] = {uint8_t(code::B), code::C, code::D, code::E, code::H, code::L, 0, code::A};
// Indexed by bits 3 to 5 of the opcode. The same order serves the register forms from 80h and the
// immediate forms from C6h.
constexpr uint8_t kAluType[8] = {step::Add, step::Adc, step::Sub, step::Sbb,
                                 step::Ana, step::Xra, step::Ora, step::Cmp};
// Indexed by bits 3 to 5 of a conditional opcode: JZ, CAh, has field 1 and must carry code 150.
constexpr uint8_t kCond[8] = {151, 150, 153, 152, 154, 155, 157, 156};   // NZ Z NC C PO PE P M

TEST(Microprogram, EntriesEndWithZeroFill)
{
    // Two passes over all opcodes. The first wants every field zero from the end step on; the
    // second wants six steps exactly where the opcode is C0h or above with low bits 4. CALL, CDh,
    // has low bits 5 and must therefore be shorter.
    for (int op = 0; op < 256; ++op) {
        const MicroEntry& e = Microprogram[op];
        for (int i = StepCount(e); i < 6; ++i) {
            const MicroStep& s = e[i];
            EXPECT_TRUE(s.Type == 0 && s.Dst == 0 && s.Src == 0 && s.Cycle == TBusCycle::Internal)
                << "opcode " << HexByte(uint8_t(op)) << " step " << i;
        }
    }
    // Only Ccc fills all six steps.
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(StepCount(Microprogram[op]) == 6, op >= 0xC0 && (op & 7) == 4) << HexByte(uint8_t(op));
}

// Checks each used step by itself: first its cycle against its codes, then which types may go with
// an address code, then which types must leave operand fields at 0.
TEST(Microprogram, TransfersAndCycles)
{
    for (int op = 0; op < 256; ++op) {
        const MicroEntry& e = Microprogram[op];
        for (int i = 0; i < StepCount(e); ++i) {
            const MicroStep& s = e[i];
            const std::string where = "opcode " + HexByte(uint8_t(op)) + " step " + std::to_string(i);
            // A step has one bus cycle, so it can read memory or write it but not both.
            EXPECT_FALSE(IsAddressCode(s.Src) && IsAddressCode(s.Dst)) << where;
            EXPECT_EQ(CycleNumber(s.Cycle), CycleNumber(CycleFromCodes(s))) << where;
            // What a read step may be, and a write step.
            if (IsAddressCode(s.Src)) {
                EXPECT_TRUE(s.Type == step::Fetch || s.Type == step::Move || s.Type == step::Pop ||
                            (s.Type >= step::Add && s.Type <= step::Cmp)) << where;
                // Comparing two conditions checks both directions: a reading step is a Fetch
                // exactly when it reads at PC, and on the next line a Pop exactly when it reads at
                // SP.
                EXPECT_EQ(s.Type == step::Fetch, s.Src == code::AtPC) << where;
                EXPECT_EQ(s.Type == step::Pop, s.Src == code::AtSP) << where;
            }
            if (IsAddressCode(s.Dst)) {
                EXPECT_TRUE(s.Type == step::Move || s.Type == step::Push) << where;
                // As for Pop above, a writing step is a Push exactly when it writes at SP.
                EXPECT_EQ(s.Type == step::Push, s.Dst == code::AtSP) << where;
            }
            // Steps without operands carry code 0.
            if (s.Type == step::Inr || s.Type == step::Dcr || (s.Type >= step::IncLow && s.Type <= step::DecLow) ||
                s.Type == step::IncHigh || s.Type == step::DecHigh || (s.Type >= step::Rlc && s.Type <= step::Cma)) {
                // These types work on their destination alone. The range tests above depend on the
                // numeric order of the step constants, so a type inserted in between falls under
                // this rule as well.
                EXPECT_EQ(s.Src, 0) << where;
            }
            if ((s.Type >= step::Stc && s.Type <= step::Xchg) || s.Type == step::NoInstruction) {
                EXPECT_TRUE(s.Dst == 0 && s.Src == 0) << where;
            }
        }
    }
}

// The table's compile-time check turns down a step whose cycle its codes
// contradict, and a step after the end of an entry.
TEST(Microprogram, CycleCheckRejectsDisagreeingSteps)
{
    using microprogram_detail::CycleAgreesWithCodes;
    using K = TBusCycle;
    // Each case is one step and the verdict the check has to give on it; most wrong ones differ
    // from a right one in a single field.
    struct Case { MicroStep s; bool agrees; };
    const Case cases[] = {
        {{step::Move, code::A, code::AtHL, K::MemoryRead}, true},
        {{step::Move, code::A, code::AtHL, K::MemoryWrite}, false},    // address on the other side
        {{step::Move, code::A, code::AtHL, K::Internal}, false},
        {{step::Move, code::AtHL, code::A, K::MemoryWrite}, true},
        {{step::Move, code::A, code::B, K::MemoryRead}, false},        // no address
        {{step::Move, code::AtWZ, code::AtHL, K::MemoryRead}, false},  // an address on both sides
        {{step::In, code::A, code::Z, K::IoRead}, true},
        {{step::In, code::A, code::Z, K::IoWrite}, false},
        {{step::In, code::A, code::AtPC, K::IoRead}, false},
        {{step::In, code::A, code::Z, K::MemoryRead}, false},
        {{step::Out, code::Z, code::A, K::IoWrite}, true},
        {{step::Out, code::Z, code::A, K::Internal}, false},
        {{step::Move, code::Z, code::A, K::IoWrite}, false},           // I/O without IN or OUT
        {{step::DadLow, code::L, code::C, K::Idle}, true},
        {{step::DadLow, code::AtHL, code::C, K::Idle}, false},
        {{step::Inr, code::Z, code::None, K::Internal}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CycleAgreesWithCodes(c.s), c.agrees)
            << "type " << int(c.s.Type) << " dst " << int(c.s.Dst) << " src " << int(c.s.Src)
            << " cycle " << CycleNumber(c.s.Cycle);
    }

    // Works on a copy that can be altered at run time. The unaltered copy has to pass first, or
    // the rejections below would prove nothing.
    MicroTable t = Microprogram;
    EXPECT_TRUE(microprogram_detail::CyclesAgreeWithCodes(t));
    // NOP's entry ends at step 0, so a step in slot 1 could not be reached. Its cycle suits its
    // codes; only its place is wrong.
    t[0x00][1] = MicroStep{step::Inr, code::A, code::None, K::Internal};   // after NOP's end
    EXPECT_FALSE(microprogram_detail::CyclesAgreeWithCodes(t));
    // A fresh copy, so that the next rejection comes from the changed cycle and not from the step
    // added above.
    t = Microprogram;
    t[0x7E][0].Cycle = K::Internal;                                       // MOV A,M without its read
    EXPECT_FALSE(microprogram_detail::CyclesAgreeWithCodes(t));
}

// One cycle for the fetch and one for each step that owns a cycle; a false
// condition ends the instruction where its step stands.
TEST(Microprogram, CountsMatchTheCycleTable)
{
    // HLT is left out because its step repeats, so its length is no fixed sum; it is checked after
    // the loop.
    for (int op = 0; op < 256; ++op) {
        if (op == 0x76) continue;
        const MicroEntry& e = Microprogram[op];
        // The count starts at 1 for the opcode fetch, which is not a step of the table. The -1
        // marks an instruction without a condition.
        int all = 1, beforeCondition = -1;
        for (int i = 0; i < StepCount(e); ++i) {
            // Notes the cycles spent up to the condition. For RNZ, C0h, the condition is step 0,
            // so a return not taken costs 1 cycle, the fetch alone.
            if (e[i].Type == step::Condition) beforeCondition = all;
            all += OwnsCycle(e[i].Cycle) ? 1 : 0;
        }
        EXPECT_EQ(all, ExpectedCycles(uint8_t(op), true)) << HexByte(uint8_t(op));
        if (beforeCondition >= 0) {
            EXPECT_EQ(beforeCondition, ExpectedCycles(uint8_t(op), false)) << HexByte(uint8_t(op));
        }
    }
    // HLT: its one step repeats with a cycle of its own each time.
    EXPECT_EQ(StepCount(Microprogram[0x76]), 1);
    EXPECT_EQ(Microprogram[0x76][0].Type, step::Hlt);
    EXPECT_EQ(CycleNumber(Microprogram[0x76][0].Cycle), CycleNumber(TBusCycle::Idle));
}

TEST(Microprogram, NoInstructionOpcodes)
{
    for (int op = 0; op < 256; ++op) {
        const MicroEntry& e = Microprogram[op];
        // The entry must consist of this one step and take no bus cycle.
        const bool none = StepCount(e) == 1 && e[0].Type == step::NoInstruction &&
                          e[0].Cycle == TBusCycle::Internal;
        EXPECT_EQ(none, IsNoInstruction(uint8_t(op))) << HexByte(uint8_t(op));
        // Looks at all six slots, fill included, so the marker cannot turn up inside the entry of
        // a real instruction.
        for (const MicroStep& s : e) {
            if (s.Type == step::NoInstruction) {
                EXPECT_TRUE(IsNoInstruction(uint8_t(op))) << HexByte(uint8_t(op));
            }
        }
    }
    // An empty entry is a valid instruction that does nothing; opcodes without an instruction
    // carry a step that says so.
    EXPECT_EQ(StepCount(Microprogram[0x00]), 0) << "NOP has no steps";
}

// Bits 3 to 5 name the destination and bits 0 to 2 the source. 7Eh gives 7 and 6, so it must move
// from AtHL to A.
TEST(Microprogram, MoveOperandsFollowTheRegisterFields)
{
    for (int op = 0x40; op < 0x80; ++op) {
        // By its fields 76h would move memory to memory; the processor uses it for HLT.
        if (op == 0x76) continue;
        const int r1 = (op >> 3) & 7, r2 = op & 7;
        const MicroEntry& e = Microprogram[op];
        ASSERT_EQ(StepCount(e), 1) << HexByte(uint8_t(op));
        EXPECT_EQ(e[0].Type, step::Move);
        EXPECT_EQ(e[0].Dst, r1 == 6 ? uint8_t(code::AtHL) : kReg[r1]) << HexByte(uint8_t(op));
        EXPECT_EQ(e[0].Src, r2 == 6 ? uint8_t(code::AtHL) : kReg[r2]) << HexByte(uint8_t(op));
    }
}

// In 80h to BFh bits 3 to 5 choose the operation and bits 0 to 2 the operand: 96h gives 2 and 6, a
// Sub with AtHL. The destination is A throughout, for CMP as well.
TEST(Microprogram, AluOperandsFollowTheFields)
{
    for (int op = 0x80; op < 0xC0; ++op) {
        const int alu = (op >> 3) & 7, r = op & 7;
        const MicroEntry& e = Microprogram[op];
        ASSERT_EQ(StepCount(e), 1) << HexByte(uint8_t(op));
        EXPECT_EQ(e[0].Type, kAluType[alu]) << HexByte(uint8_t(op));
        EXPECT_EQ(e[0].Dst, code::A);
        EXPECT_EQ(e[0].Src, r == 6 ? uint8_t(code::AtHL) : kReg[r]) << HexByte(uint8_t(op));
    }
    for (int alu = 0; alu < 8; ++alu) {
        // The immediate forms lie 8 apart, from C6h to FEh. Their first step fetches the byte into
        // Z and the second uses Z as its operand.
        const int op = 0xC6 + 8 * alu;
        const MicroEntry& e = Microprogram[op];
        ASSERT_EQ(StepCount(e), 2) << HexByte(uint8_t(op));
        EXPECT_EQ(e[0].Type, step::Fetch);
        EXPECT_EQ(e[0].Dst, code::Z);
        EXPECT_EQ(e[1].Type, kAluType[alu]) << HexByte(uint8_t(op));
        EXPECT_EQ(e[1].Dst, code::A);
        EXPECT_EQ(e[1].Src, code::Z);
    }
}

// One loop counter serves as condition field and as restart number, since both sit in bits 3 to 5.
TEST(Microprogram, ConditionsAndRestarts)
{
    for (int cc = 0; cc < 8; ++cc) {
        EXPECT_EQ(Microprogram[0xC0 + 8 * cc][0].Type, step::Condition);
        EXPECT_EQ(Microprogram[0xC0 + 8 * cc][0].Dst, kCond[cc]) << "Rcc " << cc;
        // Jcc and Ccc have their condition at step 2, behind the two address bytes, which are read
        // whether or not the condition holds. Rcc has no address and tests at step 0.
        EXPECT_EQ(Microprogram[0xC2 + 8 * cc][2].Type, step::Condition);
        EXPECT_EQ(Microprogram[0xC2 + 8 * cc][2].Dst, kCond[cc]) << "Jcc " << cc;
        EXPECT_EQ(Microprogram[0xC4 + 8 * cc][2].Type, step::Condition);
        EXPECT_EQ(Microprogram[0xC4 + 8 * cc][2].Dst, kCond[cc]) << "Ccc " << cc;
        const MicroEntry& rst = Microprogram[0xC7 + 8 * cc];
        ASSERT_EQ(StepCount(rst), 3);
        EXPECT_EQ(rst[2].Type, step::Restart);
        // Here Dst is no register code but the restart address itself: RST 7 must carry 56, 38h.
        EXPECT_EQ(rst[2].Dst, 8 * cc) << "RST " << cc;
    }
}

// Register pairs of LXI, INX, DCX, DAD, PUSH and POP.
TEST(Microprogram, PairOperands)
{
    // Indexed by the pair field in bits 4 and 5, so the opcodes of one instruction lie 16 apart.
    // Entry 3 is SP.
    constexpr uint8_t hi[4] = {code::B, code::D, code::H, code::SPH};
    constexpr uint8_t lo[4] = {code::C, code::E, code::L, code::SPL};
    for (int rp = 0; rp < 4; ++rp) {
        // The low register is loaded first because the low byte comes first in the instruction.
        const auto& lxi = Microprogram[0x01 + 16 * rp];
        EXPECT_EQ(lxi[0].Dst, lo[rp]);
        EXPECT_EQ(lxi[1].Dst, hi[rp]);
        // The low half has to be stepped first, since only its result tells whether the high half
        // changes. DCX below follows the same order for the borrow.
        const auto& inx = Microprogram[0x03 + 16 * rp];
        EXPECT_EQ(inx[0].Type, step::IncLow);
        EXPECT_EQ(inx[0].Dst, lo[rp]);
        EXPECT_EQ(inx[1].Dst, hi[rp]);
        const auto& dcx = Microprogram[0x0B + 16 * rp];
        EXPECT_EQ(dcx[0].Type, step::DecLow);
        EXPECT_EQ(dcx[0].Dst, lo[rp]);
        EXPECT_EQ(dcx[1].Dst, hi[rp]);
        // The low bytes are added first so that their carry can go into the high sum. The result
        // goes to HL whatever the pair.
        const auto& dad = Microprogram[0x09 + 16 * rp];
        EXPECT_EQ(dad[0].Dst, code::L);
        EXPECT_EQ(dad[0].Src, lo[rp]);
        EXPECT_EQ(dad[1].Dst, code::H);
        EXPECT_EQ(dad[1].Src, hi[rp]);
        // For PUSH and POP field 3 means A and the flags, not SP; that pair is checked after the
        // loop.
        if (rp < 3) {
            const auto& push = Microprogram[0xC5 + 16 * rp];
            // PUSH stores the high half first and POP loads the low half first, so a pair comes
            // back the right way round.
            EXPECT_EQ(push[0].Src, hi[rp]);
            EXPECT_EQ(push[1].Src, lo[rp]);
            const auto& pop = Microprogram[0xC1 + 16 * rp];
            EXPECT_EQ(pop[0].Dst, lo[rp]);
            EXPECT_EQ(pop[1].Dst, hi[rp]);
        }
    }
    // A takes the place of the high half and F that of the low one: pushed A then F, popped F then
    // A.
    EXPECT_EQ(Microprogram[0xF5][0].Src, code::A);
    EXPECT_EQ(Microprogram[0xF5][1].Src, code::F);
    EXPECT_EQ(Microprogram[0xF1][0].Dst, code::F);
    EXPECT_EQ(Microprogram[0xF1][1].Dst, code::A);
}

}  // namespace
