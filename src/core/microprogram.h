#pragma once
#include <array>
#include <cstdint>

// One micro-step: what it does, where its operands come from and whether it
// runs inside the current bus cycle (1) or needs a bus cycle of its own (0).
struct MicroStep {
    uint8_t Type = 0;
    uint8_t Dst = 0;
    uint8_t Src = 0;
    uint8_t Internal = 0;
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

struct Builder {
    MicroEntry e{};
    int n = 0;
    constexpr Builder& s(uint8_t type, uint8_t dst, uint8_t src, uint8_t internal)
    {
        e[n++] = MicroStep{type, dst, src, internal};
        return *this;
    }
    // [2 Z <- [PC]] [2 W <- [PC]]: the two address bytes of an instruction.
    constexpr Builder& addr()
    {
        return s(step::Fetch, code::Z, code::AtPC, 0).s(step::Fetch, code::W, code::AtPC, 0);
    }
};

constexpr MicroEntry Build(int op)
{
    const int r1 = (op >> 3) & 7, r2 = op & 7, rp = (op >> 4) & 3;
    Builder b;
    if (op >= 0x40 && op < 0x80) {                 // MOV r1,r2 and HLT
        if (op == 0x76) return b.s(step::Hlt, 0, 0, 0).e;
        if (r2 == M) return b.s(step::Move, kReg[r1], code::AtHL, 0).e;
        if (r1 == M) return b.s(step::Move, code::AtHL, kReg[r2], 0).e;
        return b.s(step::Move, kReg[r1], kReg[r2], 1).e;
    }
    if (op >= 0x80 && op < 0xC0) {                 // ALU r
        if (r2 == M) return b.s(kAlu[r1], code::A, code::AtHL, 0).e;
        return b.s(kAlu[r1], code::A, kReg[r2], 1).e;
    }
    if (op < 0x40) {
        switch (op & 0x0F) {
        case 0x1: return b.s(step::Fetch, kPairLow[rp], code::AtPC, 0)
                          .s(step::Fetch, kPairHigh[rp], code::AtPC, 0).e;      // LXI
        case 0x3: return b.s(step::IncLow, kPairLow[rp], 0, 1)
                          .s(step::IncHigh, kPairHigh[rp], 0, 1).e;             // INX
        case 0xB: return b.s(step::DecLow, kPairLow[rp], 0, 1)
                          .s(step::DecHigh, kPairHigh[rp], 0, 1).e;             // DCX
        case 0x9: return b.s(step::DadLow, code::L, kPairLow[rp], 0)
                          .s(step::DadHigh, code::H, kPairHigh[rp], 0).e;       // DAD
        default: break;
        }
        switch (op) {
        case 0x02: return b.s(step::Move, code::AtBC, code::A, 0).e;            // STAX B
        case 0x12: return b.s(step::Move, code::AtDE, code::A, 0).e;            // STAX D
        case 0x0A: return b.s(step::Move, code::A, code::AtBC, 0).e;            // LDAX B
        case 0x1A: return b.s(step::Move, code::A, code::AtDE, 0).e;            // LDAX D
        case 0x07: return b.s(step::Rlc, code::A, 0, 1).e;
        case 0x0F: return b.s(step::Rrc, code::A, 0, 1).e;
        case 0x17: return b.s(step::Ral, code::A, 0, 1).e;
        case 0x1F: return b.s(step::Rar, code::A, 0, 1).e;
        case 0x27: return b.s(step::Daa, code::A, 0, 1).e;
        case 0x2F: return b.s(step::Cma, code::A, 0, 1).e;
        case 0x37: return b.s(step::Stc, 0, 0, 1).e;
        case 0x3F: return b.s(step::Cmc, 0, 0, 1).e;
        case 0x22: return b.addr().s(step::Move, code::AtWZ, code::L, 0)
                          .s(step::Move, code::AtWZ1, code::H, 0).e;           // SHLD
        case 0x2A: return b.addr().s(step::Move, code::L, code::AtWZ, 0)
                          .s(step::Move, code::H, code::AtWZ1, 0).e;           // LHLD
        case 0x32: return b.addr().s(step::Move, code::AtWZ, code::A, 0).e;     // STA
        case 0x3A: return b.addr().s(step::Move, code::A, code::AtWZ, 0).e;     // LDA
        case 0x34: return b.s(step::Move, code::Z, code::AtHL, 0).s(step::Inr, code::Z, 0, 1)
                          .s(step::Move, code::AtHL, code::Z, 0).e;            // INR M
        case 0x35: return b.s(step::Move, code::Z, code::AtHL, 0).s(step::Dcr, code::Z, 0, 1)
                          .s(step::Move, code::AtHL, code::Z, 0).e;            // DCR M
        case 0x36: return b.s(step::Fetch, code::Z, code::AtPC, 0)
                          .s(step::Move, code::AtHL, code::Z, 0).e;            // MVI M
        case 0x00: return b.e;                                                  // NOP
        default: break;
        }
        switch (op & 7) {
        case 4: return b.s(step::Inr, kReg[r1], 0, 1).e;                        // INR r
        case 5: return b.s(step::Dcr, kReg[r1], 0, 1).e;                        // DCR r
        case 6: return b.s(step::Fetch, kReg[r1], code::AtPC, 0).e;             // MVI r
        default: return b.s(step::NoInstruction, 0, 0, 1).e;                    // 08 10 ... 38
        }
    }
    // C0..FF
    switch (op & 7) {
    case 0: return b.s(step::Condition, kCond[r1], 0, 1).s(step::Pop, code::Z, code::AtSP, 0)
                    .s(step::Pop, code::W, code::AtSP, 0).s(step::JumpWZ, 0, 0, 1).e;   // Rcc
    case 2: return b.addr().s(step::Condition, kCond[r1], 0, 1).s(step::JumpWZ, 0, 0, 1).e; // Jcc
    case 4: return b.addr().s(step::Condition, kCond[r1], 0, 1)
                    .s(step::Push, code::AtSP, code::PCH, 0).s(step::Push, code::AtSP, code::PCL, 0)
                    .s(step::JumpWZ, 0, 0, 1).e;                                           // Ccc
    case 6: return b.s(step::Fetch, code::Z, code::AtPC, 0).s(kAlu[r1], code::A, code::Z, 1).e; // ALU imm
    case 7: return b.s(step::Push, code::AtSP, code::PCH, 0).s(step::Push, code::AtSP, code::PCL, 0)
                    .s(step::Restart, uint8_t(op & 0x38), 0, 1).e;                         // RST n
    case 1:
        if (op == 0xF1) return b.s(step::Pop, code::F, code::AtSP, 0).s(step::Pop, code::A, code::AtSP, 0).e;
        if (rp < 3 && !(op & 8))
            return b.s(step::Pop, kPairLow[rp], code::AtSP, 0).s(step::Pop, kPairHigh[rp], code::AtSP, 0).e;
        if (op == 0xC9) return b.s(step::Pop, code::Z, code::AtSP, 0).s(step::Pop, code::W, code::AtSP, 0)
                                .s(step::JumpWZ, 0, 0, 1).e;                               // RET
        if (op == 0xE9) return b.s(step::Pchl, 0, 0, 1).e;
        if (op == 0xF9) return b.s(step::Sphl, 0, 0, 1).e;
        return b.s(step::NoInstruction, 0, 0, 1).e;                                        // D9
    case 5:
        if (op == 0xF5) return b.s(step::Push, code::AtSP, code::A, 0).s(step::Push, code::AtSP, code::F, 0).e;
        if (!(op & 8))
            return b.s(step::Push, code::AtSP, kPairHigh[rp], 0).s(step::Push, code::AtSP, kPairLow[rp], 0).e;
        if (op == 0xCD) return b.addr().s(step::Push, code::AtSP, code::PCH, 0)
                                .s(step::Push, code::AtSP, code::PCL, 0).s(step::JumpWZ, 0, 0, 1).e; // CALL
        return b.s(step::NoInstruction, 0, 0, 1).e;                                        // DD ED FD
    default: break;   // case 3
    }
    switch (op) {
    case 0xC3: return b.addr().s(step::JumpWZ, 0, 0, 1).e;                                 // JMP
    case 0xD3: return b.s(step::Fetch, code::Z, code::AtPC, 0).s(step::Out, code::Z, code::A, 0).e;
    case 0xDB: return b.s(step::Fetch, code::Z, code::AtPC, 0).s(step::In, code::A, code::Z, 0).e;
    case 0xE3: return b.s(step::Pop, code::Z, code::AtSP, 0).s(step::Pop, code::W, code::AtSP, 0)
                      .s(step::Push, code::AtSP, code::H, 0).s(step::Push, code::AtSP, code::L, 0)
                      .s(step::HLFromWZ, 0, 0, 1).e;                                       // XTHL
    case 0xEB: return b.s(step::Xchg, 0, 0, 1).e;
    case 0xF3: return b.s(step::Di, 0, 0, 1).e;
    case 0xFB: return b.s(step::Ei, 0, 0, 1).e;
    default: return b.s(step::NoInstruction, 0, 0, 1).e;                                   // CB
    }
}

constexpr MicroTable BuildAll()
{
    MicroTable t{};
    for (int op = 0; op < 256; ++op) t[op] = Build(op);
    return t;
}

}  // namespace microprogram_detail

// The microprogram: one entry of six micro-steps per opcode, built by rule.
inline constexpr MicroTable Microprogram = microprogram_detail::BuildAll();
