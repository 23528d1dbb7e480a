#pragma once
#include <array>
#include <cstdint>

// The bus cycle a micro-step takes.
enum class TBusCycle : uint8_t {
    Internal = 0,   // none of its own: the step runs inside the current cycle
    MemoryRead,     // reads the byte at the address its source code names
    MemoryWrite,    // writes its result at the address its destination code names
    IoRead,         // reads the port its source holds (IN)
    IoWrite,        // writes the port its destination holds (OUT)
    Idle,           // a cycle of its own that moves no byte (DAD's additions, HLT)
};

// One micro-step: what it does, where its operands come from and the bus
// cycle it takes.
struct MicroStep {
    uint8_t Type = 0;
    uint8_t Dst = 0;
    uint8_t Src = 0;
    TBusCycle Cycle = TBusCycle::Internal;
};

using MicroEntry = std::array<MicroStep, 6>;
using MicroTable = std::array<MicroEntry, 256>;

// Micro-step types.
namespace step {
enum : uint8_t {
    End = 0, Fetch = 2, Move = 3, Inr = 4, IncHigh = 5, Dcr = 6, DecHigh = 7,
    Add = 8, Adc = 9, Sub = 10, Sbb = 11, Ana = 12, Ora = 13, Xra = 14, Cmp = 15,
    Push = 16, Pop = 17, Rlc = 18, Rrc = 19, Ral = 20, Rar = 21, Daa = 22, Cma = 23,
    Stc = 24, Cmc = 25, Hlt = 26, Di = 27, Ei = 28, JumpWZ = 29, Pchl = 30, Sphl = 31,
    HLFromWZ = 32, Xchg = 33, Restart = 34, Condition = 35, IncLow = 36, DecLow = 37,
    Out = 38, In = 39, DadLow = 40, DadHigh = 41, NoInstruction = 99,
};
}

// Operand codes (registers and latches) and address codes (memory cycles).
namespace code {
enum : uint8_t {
    None = 0,
    A = 100, F = 101, B = 102, C = 103, D = 104, E = 105, H = 106, L = 107,
    SPH = 108, SPL = 109, PCH = 110, PCL = 111,
    AtPC = 200, AtSP = 201, AtBC = 202, AtDE = 203, AtHL = 204, AtWZ = 205, AtWZ1 = 206,
    NZ = 151, Zero = 150, NC = 153, Carry = 152, PO = 154, PE = 155, Plus = 157, Minus = 156,
    CR = 250, DataBuf = 251, Z = 252, W = 253, BusData = 254,
};
}

constexpr bool IsAddressCode(uint8_t c) { return c >= code::AtPC && c <= code::AtWZ1; }
// Whether BeginCycle starts the step (a cycle of its own), and whether EndCycle
// completes it with the byte the devices left on the bus.
constexpr bool OwnsCycle(TBusCycle k) { return k != TBusCycle::Internal; }
constexpr bool ReadsBus(TBusCycle k) { return k == TBusCycle::MemoryRead || k == TBusCycle::IoRead; }

namespace microprogram_detail {

// Register field r: B C D E H L M A; pair field rp: BC DE HL SP.
constexpr uint8_t kReg[8] = {code::B, code::C, code::D, code::E, code::H, code::L, 0, code::A};
constexpr uint8_t kPairHigh[4] = {code::B, code::D, code::H, code::SPH};
constexpr uint8_t kPairLow[4] = {code::C, code::E, code::L, code::SPL};
constexpr uint8_t kCond[8] = {code::NZ, code::Zero, code::NC, code::Carry,
                              code::PO, code::PE, code::Plus, code::Minus};
constexpr uint8_t kAlu[8] = {step::Add, step::Adc, step::Sub, step::Sbb,
                             step::Ana, step::Xra, step::Ora, step::Cmp};
constexpr int M = 6;

// Appends the steps of one entry, each named by the bus cycle it takes.
struct Builder {
    MicroEntry e{};
    int n = 0;
    // dst <- [at]
    constexpr Builder& read(uint8_t type, uint8_t dst, uint8_t at) { return add(type, dst, at, TBusCycle::MemoryRead); }
    // [at] <- src
    constexpr Builder& write(uint8_t type, uint8_t at, uint8_t src) { return add(type, at, src, TBusCycle::MemoryWrite); }
    // IN: dst <- the port whose number is in `port`
    constexpr Builder& in(uint8_t dst, uint8_t port) { return add(step::In, dst, port, TBusCycle::IoRead); }
    // OUT: the port whose number is in `port` <- src
    constexpr Builder& out(uint8_t port, uint8_t src) { return add(step::Out, port, src, TBusCycle::IoWrite); }
    // Runs inside the current bus cycle.
    constexpr Builder& internal(uint8_t type, uint8_t dst = code::None, uint8_t src = code::None)
    {
        return add(type, dst, src, TBusCycle::Internal);
    }
    // Takes a bus cycle of its own without a transfer.
    constexpr Builder& idle(uint8_t type, uint8_t dst = code::None, uint8_t src = code::None)
    {
        return add(type, dst, src, TBusCycle::Idle);
    }
    // [2 Z <- [PC]] [2 W <- [PC]]: the two address bytes of an instruction.
    constexpr Builder& addr() { return read(step::Fetch, code::Z, code::AtPC).read(step::Fetch, code::W, code::AtPC); }

private:
    constexpr Builder& add(uint8_t type, uint8_t dst, uint8_t src, TBusCycle cycle)
    {
        e[n++] = MicroStep{type, dst, src, cycle};
        return *this;
    }
};

constexpr MicroEntry Build(int op)
{
    using step::Fetch, step::Move, step::Push, step::Pop, step::JumpWZ, step::Condition;
    const int r1 = (op >> 3) & 7, r2 = op & 7, rp = (op >> 4) & 3;
    Builder b;
    if (op >= 0x40 && op < 0x80) {                 // MOV r1,r2 and HLT
        if (op == 0x76) return b.idle(step::Hlt).e;
        if (r2 == M) return b.read(Move, kReg[r1], code::AtHL).e;
        if (r1 == M) return b.write(Move, code::AtHL, kReg[r2]).e;
        return b.internal(Move, kReg[r1], kReg[r2]).e;
    }
    if (op >= 0x80 && op < 0xC0) {                 // ALU r
        if (r2 == M) return b.read(kAlu[r1], code::A, code::AtHL).e;
        return b.internal(kAlu[r1], code::A, kReg[r2]).e;
    }
    if (op < 0x40) {
        switch (op & 0x0F) {
        case 0x1: return b.read(Fetch, kPairLow[rp], code::AtPC).read(Fetch, kPairHigh[rp], code::AtPC).e;   // LXI
        case 0x3: return b.internal(step::IncLow, kPairLow[rp]).internal(step::IncHigh, kPairHigh[rp]).e;   // INX
        case 0xB: return b.internal(step::DecLow, kPairLow[rp]).internal(step::DecHigh, kPairHigh[rp]).e;   // DCX
        case 0x9: return b.idle(step::DadLow, code::L, kPairLow[rp])
                          .idle(step::DadHigh, code::H, kPairHigh[rp]).e;                                  // DAD
        default: break;
        }
        switch (op) {
        case 0x02: return b.write(Move, code::AtBC, code::A).e;                  // STAX B
        case 0x12: return b.write(Move, code::AtDE, code::A).e;                  // STAX D
        case 0x0A: return b.read(Move, code::A, code::AtBC).e;                   // LDAX B
        case 0x1A: return b.read(Move, code::A, code::AtDE).e;                   // LDAX D
        case 0x07: return b.internal(step::Rlc, code::A).e;
        case 0x0F: return b.internal(step::Rrc, code::A).e;
        case 0x17: return b.internal(step::Ral, code::A).e;
        case 0x1F: return b.internal(step::Rar, code::A).e;
        case 0x27: return b.internal(step::Daa, code::A).e;
        case 0x2F: return b.internal(step::Cma, code::A).e;
        case 0x37: return b.internal(step::Stc).e;
        case 0x3F: return b.internal(step::Cmc).e;
        case 0x22: return b.addr().write(Move, code::AtWZ, code::L).write(Move, code::AtWZ1, code::H).e;   // SHLD
        case 0x2A: return b.addr().read(Move, code::L, code::AtWZ).read(Move, code::H, code::AtWZ1).e;     // LHLD
        case 0x32: return b.addr().write(Move, code::AtWZ, code::A).e;           // STA
        case 0x3A: return b.addr().read(Move, code::A, code::AtWZ).e;            // LDA
        case 0x34: return b.read(Move, code::Z, code::AtHL).internal(step::Inr, code::Z)
                          .write(Move, code::AtHL, code::Z).e;                   // INR M
        case 0x35: return b.read(Move, code::Z, code::AtHL).internal(step::Dcr, code::Z)
                          .write(Move, code::AtHL, code::Z).e;                   // DCR M
        case 0x36: return b.read(Fetch, code::Z, code::AtPC).write(Move, code::AtHL, code::Z).e;   // MVI M
        case 0x00: return b.e;                                                   // NOP
        default: break;
        }
        switch (op & 7) {
        case 4: return b.internal(step::Inr, kReg[r1]).e;                        // INR r
        case 5: return b.internal(step::Dcr, kReg[r1]).e;                        // DCR r
        case 6: return b.read(Fetch, kReg[r1], code::AtPC).e;                    // MVI r
        default: return b.internal(step::NoInstruction).e;                       // 08 10 ... 38
        }
    }
    // C0..FF
    switch (op & 7) {
    case 0: return b.internal(Condition, kCond[r1]).read(Pop, code::Z, code::AtSP).read(Pop, code::W, code::AtSP)
                    .internal(JumpWZ).e;                                                   // Rcc
    case 2: return b.addr().internal(Condition, kCond[r1]).internal(JumpWZ).e;             // Jcc
    case 4: return b.addr().internal(Condition, kCond[r1])
                    .write(Push, code::AtSP, code::PCH).write(Push, code::AtSP, code::PCL)
                    .internal(JumpWZ).e;                                                   // Ccc
    case 6: return b.read(Fetch, code::Z, code::AtPC).internal(kAlu[r1], code::A, code::Z).e;   // ALU imm
    case 7: return b.write(Push, code::AtSP, code::PCH).write(Push, code::AtSP, code::PCL)
                    .internal(step::Restart, uint8_t(op & 0x38)).e;                        // RST n
    case 1:
        if (op == 0xF1) return b.read(Pop, code::F, code::AtSP).read(Pop, code::A, code::AtSP).e;
        if (rp < 3 && !(op & 8))
            return b.read(Pop, kPairLow[rp], code::AtSP).read(Pop, kPairHigh[rp], code::AtSP).e;
        if (op == 0xC9) return b.read(Pop, code::Z, code::AtSP).read(Pop, code::W, code::AtSP)
                                .internal(JumpWZ).e;                                       // RET
        if (op == 0xE9) return b.internal(step::Pchl).e;
        if (op == 0xF9) return b.internal(step::Sphl).e;
        return b.internal(step::NoInstruction).e;                                          // D9
    case 5:
        if (op == 0xF5) return b.write(Push, code::AtSP, code::A).write(Push, code::AtSP, code::F).e;
        if (!(op & 8))
            return b.write(Push, code::AtSP, kPairHigh[rp]).write(Push, code::AtSP, kPairLow[rp]).e;
        if (op == 0xCD) return b.addr().write(Push, code::AtSP, code::PCH).write(Push, code::AtSP, code::PCL)
                                .internal(JumpWZ).e;                                       // CALL
        return b.internal(step::NoInstruction).e;                                          // DD ED FD
    default: break;   // case 3
    }
    switch (op) {
    case 0xC3: return b.addr().internal(JumpWZ).e;                                         // JMP
    case 0xD3: return b.read(Fetch, code::Z, code::AtPC).out(code::Z, code::A).e;           // OUT
    case 0xDB: return b.read(Fetch, code::Z, code::AtPC).in(code::A, code::Z).e;            // IN
    case 0xE3: return b.read(Pop, code::Z, code::AtSP).read(Pop, code::W, code::AtSP)
                      .write(Push, code::AtSP, code::H).write(Push, code::AtSP, code::L)
                      .internal(step::HLFromWZ).e;                                         // XTHL
    case 0xEB: return b.internal(step::Xchg).e;
    case 0xF3: return b.internal(step::Di).e;
    case 0xFB: return b.internal(step::Ei).e;
    default: return b.internal(step::NoInstruction).e;                                     // CB
    }
}

constexpr MicroTable BuildAll()
{
    MicroTable t{};
    for (int op = 0; op < 256; ++op) t[op] = Build(op);
    return t;
}

// A step's cycle and its codes tell the same: a memory cycle has its address
// code on the side it moves the byte to or from and none on the other, no other
// cycle has one, the I/O cycles are exactly IN and OUT, and an end step fills
// the rest of its entry.
constexpr bool CycleAgreesWithCodes(const MicroStep& s)
{
    const bool src = IsAddressCode(s.Src), dst = IsAddressCode(s.Dst);
    const bool io = s.Type == step::In || s.Type == step::Out;
    switch (s.Cycle) {
    case TBusCycle::MemoryRead: return src && !dst && !io;
    case TBusCycle::MemoryWrite: return dst && !src && !io;
    case TBusCycle::IoRead: return s.Type == step::In && !src && !dst;
    case TBusCycle::IoWrite: return s.Type == step::Out && !src && !dst;
    case TBusCycle::Internal:
    case TBusCycle::Idle: return !src && !dst && !io;
    }
    return false;
}

constexpr bool CyclesAgreeWithCodes(const MicroTable& t)
{
    for (const MicroEntry& e : t) {
        bool ended = false;
        for (const MicroStep& s : e) {
            ended = ended || s.Type == step::End;
            if (ended ? s.Type != step::End || s.Cycle != TBusCycle::Internal : !CycleAgreesWithCodes(s))
                return false;
        }
    }
    return true;
}

}  // namespace microprogram_detail

// The microprogram: one entry of six micro-steps per opcode, built by rule.
inline constexpr MicroTable Microprogram = microprogram_detail::BuildAll();
static_assert(microprogram_detail::CyclesAgreeWithCodes(Microprogram),
              "a micro-step's bus cycle disagrees with its operand codes");
