/*
 * Interprets 8080 code held in a flat 64 KB array and collects what the program prints. Prepare
 * must come first: it lays out memory and sets PC, SP and the counters. Run then loops, looking at
 * PC before each Step to serve console calls at 0005h or to stop at 0000h. Step fetches through
 * Next, decodes the opcode's bit fields and changes the shared registers, flags and memory, adding
 * to the counters as it goes.
 */
#pragma once
// A plain instruction-level 8080 interpreter: one switch per instruction, no
// bus, no devices. It runs the same CP/M exercisers as the machine and is the
// reference row of the benchmark: the speed the bus-level core aims at.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPlain8080 {
public:
    // One byte for each 16-bit address, so an index of type uint16_t is in range and wraps from
    // FFFFh to 0000h.
    std::array<uint8_t, 65536> Mem{};
    uint8_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
    bool S = false, Z = false, AC = false, P = false, CY = false;
    uint16_t SP = 0, PC = 0;
    uint64_t Instructions = 0, Cycles = 0;   // cycles: machine cycles, as the bus-level core counts them

    // Loads a CP/M program at 0100h; the console calls at 0005h are served by Run.
    void Prepare(const std::vector<uint8_t>& program)
    {
        // Clears what an earlier run left in memory. Registers other than SP and PC, and the
        // flags, are not reset and carry over. The program must fit in the 65280 bytes from 0100h
        // up.
        Mem.fill(0);
        std::copy(program.begin(), program.end(), Mem.begin() + 0x100);
        Mem[5] = 0xC9;          // RET; the call is served before it runs
        SP = 0xFE00; PC = 0x100;
        Instructions = Cycles = 0;
    }

    // Runs until a jump to 0000h; returns the program's console output.
    std::string Run()
    {
        std::string out;
        for (;;) {
            // The call is served from C and DE, then Step runs the RET at 0005h, which takes the
            // program back to its caller and is counted like other instructions. Function 9 needs
            // a '$' to end its string.
            if (PC == 5) {
                if (C == 2) out += char(E);
                else if (C == 9)
                    for (uint16_t a = Pair(D, E); Mem[a] != '$'; ++a) out += char(Mem[a]);
            } else if (PC == 0) {
                return out;
            }
            Step();
        }
    }

private:
    static uint16_t Pair(uint8_t h, uint8_t l) { return uint16_t(h << 8 | l); }
    uint8_t Next() { return Mem[PC++]; }
    // The low byte is fetched in its own statement because the operands of | have no fixed order
    // of evaluation.
    uint16_t NextWord() { const uint8_t lo = Next(); return uint16_t(Next() << 8 | lo); }
    // High byte first, so the low byte ends at the lower address, where Pop reads it first.
    void Push(uint16_t v) { Mem[--SP] = uint8_t(v >> 8); Mem[--SP] = uint8_t(v); }
    uint16_t Pop() { const uint8_t lo = Mem[SP++]; return uint16_t(Mem[SP++] << 8 | lo); }
    // Packs the flags as PUSH PSW stores them, with bit 1 always set: Z and CY alone give 43h.
    uint8_t Flags() const { return uint8_t(S << 7 | Z << 6 | AC << 4 | P << 2 | 2 | int(CY)); }
    void SetFlags(uint8_t f) { S = f & 0x80; Z = f & 0x40; AC = f & 0x10; P = f & 4; CY = f & 1; }
    // P means even parity: 03h has two bits set and sets it, 07h has three and clears it.
    void ZSP(uint8_t v) { Z = v == 0; S = v & 0x80; P = !(std::popcount(v) & 1); }
    // Returns a reference, so callers read and write through it alike. Code 6 is the memory byte
    // at HL, which is why its table slot is never used.
    uint8_t& Reg(int r) { uint8_t* regs[8] = {&B, &C, &D, &E, &H, &L, nullptr, &A}; return r == 6 ? Mem[Pair(H, L)] : *regs[r]; }

    // op is bits 3-5 of the opcode, for the register and immediate forms alike. A carry-in is read
    // before CY is overwritten.
    void Alu(int op, uint8_t v)
    {
        switch (op) {
        case 0: case 1: {                                   // ADD, ADC
            const int c = op == 1 && CY;
            const unsigned r = A + v + c;
            AC = ((A & 15) + (v & 15) + c) > 15; CY = r > 255; A = uint8_t(r); ZSP(A); break;
        }
        case 2: case 3: case 7: {                           // SUB, SBB, CMP
            const int c = op == 3 && CY;
            const int r = A - v - c;
            // AC is set when the low digit needs no borrow: 10h - 01h clears it, as 0 - 1 is
            // negative. CMP sets the same flags but leaves A alone.
            AC = int(A & 15) - int(v & 15) - c >= 0; CY = r < 0; ZSP(uint8_t(r));
            if (op != 7) A = uint8_t(r);
            break;
        }
        // On the 8080, AND sets AC to the OR of bit 3 of both operands.
        case 4: AC = ((A | v) >> 3) & 1; A &= v; CY = false; ZSP(A); break;
        case 5: A ^= v; CY = AC = false; ZSP(A); break;
        default: A |= v; CY = AC = false; ZSP(A); break;
        }
    }
    // Codes come in pairs for Z, CY, P and S: even tests for clear, odd for set.
    bool Cond(int c) const
    {
        switch (c) {
        case 0: return !Z; case 1: return Z; case 2: return !CY; case 3: return CY;
        case 4: return !P; case 5: return P; case 6: return !S; default: return S;
        }
    }
    // Code 3 is SP here; PUSH PSW and POP PSW have their own cases in Step.
    uint16_t GetPair(int rp) const
    {
        switch (rp) { case 0: return Pair(B, C); case 1: return Pair(D, E); case 2: return Pair(H, L); default: return SP; }
    }
    void SetPair(int rp, uint16_t v)
    {
        switch (rp) {
        case 0: B = uint8_t(v >> 8); C = uint8_t(v); break;
        case 1: D = uint8_t(v >> 8); E = uint8_t(v); break;
        case 2: H = uint8_t(v >> 8); L = uint8_t(v); break;
        default: SP = v; break;
        }
    }

    void Step()
    {
        const uint8_t op = Next();
        ++Instructions;
        // For 7Eh, r1 is 7 (A) and r2 is 6 (memory at HL): MOV A,M, two cycles.
        const int r1 = (op >> 3) & 7, r2 = op & 7, rp = (op >> 4) & 3;
        if (op >= 0x40 && op < 0x80) {                      // MOV, HLT
            Cycles += (r1 == 6 || r2 == 6) ? 2 : 1;
            // By its bits 76h would be MOV M,M, so it is caught before the copy. PC steps back,
            // and the processor stays on the HLT.
            if (op == 0x76) { --PC; return; }
            Reg(r1) = Reg(r2);
            return;
        }
        if (op >= 0x80 && op < 0xC0) { Cycles += r2 == 6 ? 2 : 1; Alu(r1, Reg(r2)); return; }
        switch (op) {
        case 0x00: Cycles += 1; return;
        case 0x01: case 0x11: case 0x21: case 0x31: Cycles += 3; SetPair(rp, NextWord()); return;
        case 0x02: case 0x12: Cycles += 2; Mem[GetPair(rp)] = A; return;
        case 0x0A: case 0x1A: Cycles += 2; A = Mem[GetPair(rp)]; return;
        case 0x03: case 0x13: case 0x23: case 0x33: Cycles += 1; SetPair(rp, uint16_t(GetPair(rp) + 1)); return;
        case 0x0B: case 0x1B: case 0x2B: case 0x3B: Cycles += 1; SetPair(rp, uint16_t(GetPair(rp) - 1)); return;
        case 0x09: case 0x19: case 0x29: case 0x39: {
            Cycles += 3;
            // The sum is wider than 16 bits so the carry out shows; the other flags stay as they
            // were.
            const unsigned r = Pair(H, L) + GetPair(rp);
            CY = r > 0xFFFF; SetPair(2, uint16_t(r)); return;
        }
        // CY takes the outgoing bit first and then supplies the incoming one: 80h becomes 01h. The
        // rotates through carry below must save the old CY instead.
        case 0x07: Cycles += 1; CY = A >> 7; A = uint8_t(A << 1 | CY); return;
        case 0x0F: Cycles += 1; CY = A & 1; A = uint8_t(A >> 1 | CY << 7); return;
        case 0x17: { Cycles += 1; const bool c = CY; CY = A >> 7; A = uint8_t(A << 1 | c); return; }
        case 0x1F: { Cycles += 1; const bool c = CY; CY = A & 1; A = uint8_t(A >> 1 | c << 7); return; }
        case 0x22: { Cycles += 5; const uint16_t a = NextWord(); Mem[a] = L; Mem[uint16_t(a + 1)] = H; return; }
        case 0x2A: { Cycles += 5; const uint16_t a = NextWord(); L = Mem[a]; H = Mem[uint16_t(a + 1)]; return; }
        case 0x27: {
            Cycles += 1;
            uint8_t fix = 0;
            const uint8_t lo = A & 15, hi = A >> 4;
            if (AC || lo > 9) fix = 6;
            // CY is only ever set here, never cleared. Example: 9Bh has a low digit of 11 and a
            // high digit of 9, so fix is 66h and A becomes 01h with CY and AC set.
            if (CY || hi > 9 || (hi == 9 && lo > 9)) { fix |= 0x60; CY = true; }
            AC = (lo + (fix & 15)) > 15; A = uint8_t(A + fix); ZSP(A); return;
        }
        case 0x2F: Cycles += 1; A = uint8_t(~A); return;
        case 0x32: Cycles += 4; Mem[NextWord()] = A; return;
        case 0x3A: Cycles += 4; A = Mem[NextWord()]; return;
        case 0x37: Cycles += 1; CY = true; return;
        case 0x3F: Cycles += 1; CY = !CY; return;
        case 0xC3: Cycles += 3; PC = NextWord(); return;
        // The address is fetched before the push, so the saved PC is that of the next instruction.
        case 0xCD: { Cycles += 5; const uint16_t a = NextWord(); Push(PC); PC = a; return; }
        case 0xC9: Cycles += 3; PC = Pop(); return;
        case 0xE9: Cycles += 1; PC = Pair(H, L); return;
        case 0xF9: Cycles += 1; SP = Pair(H, L); return;
        case 0xEB: Cycles += 1; std::swap(H, D); std::swap(L, E); return;
        case 0xE3: {
            Cycles += 5;
            const uint16_t v = Pop(); Push(Pair(H, L)); H = uint8_t(v >> 8); L = uint8_t(v); return;
        }
        case 0xF1: { Cycles += 3; const uint16_t v = Pop(); SetFlags(uint8_t(v)); A = uint8_t(v >> 8); return; }
        case 0xF5: Cycles += 3; Push(uint16_t(A << 8 | Flags())); return;
        case 0xC1: case 0xD1: case 0xE1: Cycles += 3; SetPair(rp, Pop()); return;
        case 0xC5: case 0xD5: case 0xE5: Cycles += 3; Push(GetPair(rp)); return;
        case 0xD3: Cycles += 3; ++PC; return;                                  // no ports here
        case 0xDB: Cycles += 3; ++PC; A = 0xFF; return;
        case 0xF3: case 0xFB: Cycles += 1; return;
        default: break;
        }
        // The mask drops bits 3-5, which hold a register, condition, ALU operation or restart
        // number, so one case serves eight opcodes.
        switch (op & 0xC7) {
        case 0x04: { Cycles += r1 == 6 ? 3 : 1; uint8_t& v = Reg(r1); ++v; AC = (v & 15) == 0; ZSP(v); return; }
        // AC is clear only when the low digit borrowed, as in 10h to 0Fh; CY is untouched.
        case 0x05: { Cycles += r1 == 6 ? 3 : 1; uint8_t& v = Reg(r1); --v; AC = (v & 15) != 15; ZSP(v); return; }
        case 0x06: { Cycles += r1 == 6 ? 3 : 2; const uint8_t v = Next(); Reg(r1) = v; return; }
        case 0xC0: Cycles += 1; if (Cond(r1)) { Cycles += 2; PC = Pop(); } return;
        // The address is read even when the jump is not taken, to move PC past it.
        case 0xC2: { Cycles += 3; const uint16_t a = NextWord(); if (Cond(r1)) PC = a; return; }
        case 0xC4: { Cycles += 3; const uint16_t a = NextWord(); if (Cond(r1)) { Cycles += 2; Push(PC); PC = a; } return; }
        case 0xC6: Cycles += 2; Alu(r1, Next()); return;
        // The masked bits are the target itself: CFh goes to 0008h.
        case 0xC7: Cycles += 3; Push(PC); PC = uint16_t(op & 0x38); return;
        default: Cycles += 1; return;                                           // the undocumented codes: nothing
        }
    }
};
