#pragma once
// What each micro-step does: the processor's members of the step executor.
// Included by core/cpu.h after the class.
#include <array>
#include <bit>
#include <cstdint>

#include "core/bus.h"
#include "core/microprogram.h"

template <uint8_t Code>
inline uint8_t& CCPU::Operand(BusRecord& Bus)
{
    constexpr int hi = std::endian::native == std::endian::little ? 1 : 0;
    if constexpr (Code == code::None) return NoOperand;
    else if constexpr (Code == code::A) return A;
    else if constexpr (Code == code::F) return F;
    else if constexpr (Code == code::B) return B;
    else if constexpr (Code == code::C) return C;
    else if constexpr (Code == code::D) return D;
    else if constexpr (Code == code::E) return E;
    else if constexpr (Code == code::H) return H;
    else if constexpr (Code == code::L) return L;
    else if constexpr (Code == code::SPH) return reinterpret_cast<uint8_t*>(&SP)[hi];
    else if constexpr (Code == code::SPL) return reinterpret_cast<uint8_t*>(&SP)[1 - hi];
    else if constexpr (Code == code::PCH) return reinterpret_cast<uint8_t*>(&PC)[hi];
    else if constexpr (Code == code::PCL) return reinterpret_cast<uint8_t*>(&PC)[1 - hi];
    else if constexpr (Code == code::CR) return CR;
    else if constexpr (Code == code::Z) return Z;
    else if constexpr (Code == code::W) return W;
    else if constexpr (Code == code::BusData) return Bus.Data;
    else return DataBuf;
}

// The steps that read or set flags: their rules are written once, in
// ExecInRun, on the packed form.
template <uint8_t T>
inline constexpr bool SetsFlags =
    T == step::Inr || T == step::Dcr || T == step::Add || T == step::Adc || T == step::Sub ||
    T == step::Sbb || T == step::Ana || T == step::Ora || T == step::Xra || T == step::Cmp ||
    T == step::Pop || T == step::Rlc || T == step::Rrc || T == step::Ral || T == step::Rar ||
    T == step::Daa || T == step::Stc || T == step::Cmc || T == step::DadLow || T == step::DadHigh;

template <uint8_t T>
inline void CCPU::Exec(uint8_t& d, const uint8_t s, BusRecord& Bus)
{
    using namespace step;
    if constexpr (SetsFlags<T>) {
        uint8_t fl = PackedFlagBytes();
        ExecInRun<T>(d, s, fl, Bus);
        UnpackRun(fl);
    }
    else if constexpr (T == Fetch) { d = s; ++PC; }
    else if constexpr (T == Move || T == Out || T == In) d = s;
    else if constexpr (T == IncHigh) d = uint8_t(d + TmpCarry);
    else if constexpr (T == DecHigh) d = uint8_t(d - TmpCarry);
    else if constexpr (T == Push) { d = s; --SP; STACK = 1; }
    else if constexpr (T == Cma) d = uint8_t(~d);
    else if constexpr (T == Hlt) {
        if (!(IFF && INTRQ)) --StepIndex;       // the same step again next bus cycle
        HALT = 1; Bus.Address = 0xFFFF; Bus.Data = 0xFF;
    } else if constexpr (T == Di) IFF = 0;
    else if constexpr (T == Ei) IFF = 1;
    else if constexpr (T == JumpWZ) PC = uint16_t(W << 8 | Z);
    else if constexpr (T == Pchl) PC = uint16_t(H << 8 | L);
    else if constexpr (T == Sphl) SP = uint16_t(H << 8 | L);
    else if constexpr (T == HLFromWZ) { H = W; L = Z; }
    else if constexpr (T == Xchg) { W = H; Z = L; H = D; L = E; D = W; E = Z; }
    else if constexpr (T == Restart) PC = StepDst;
    else if constexpr (T == Condition) { if (!TestCondition(StepDst)) StepIndex = -1; }
    else if constexpr (T == IncLow) { ++d; TmpCarry = d == 0; }
    else if constexpr (T == DecLow) { --d; TmpCarry = d == 0xFF; }
    else if constexpr (T == NoInstruction) ReportNoInstruction();
    else ReportUnknownStep();
}

// Sign, zero and parity of a byte, in their places in F.
inline constexpr std::array<uint8_t, 256> SignZeroParity = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int even = 1;
        for (int b = 0; b < 8; ++b) even ^= (v >> b) & 1;
        t[v] = uint8_t((v & 0x80) | (v == 0) << 6 | even << 2);
    }
    return t;
}();

template <uint8_t T>
inline void CCPU::ExecInRun(uint8_t& d, const uint8_t s, uint8_t& fl, BusRecord& Bus)
{
    using namespace step;
    const auto zsp = [](uint8_t v) __attribute__((always_inline)) { return SignZeroParity[v]; };
    const uint8_t cy0 = fl & 1;
    if constexpr (T == Inr) { ++d; fl = uint8_t(cy0 | zsp(d) | ((d & 0x0F) == 0) << 4 | 2); F = fl; }
    else if constexpr (T == Dcr) { --d; fl = uint8_t(cy0 | zsp(d) | ((d & 0x0F) != 0x0F) << 4 | 2); F = fl; }
    else if constexpr (T == Add) {
        const unsigned r = d + s;
        const bool ac = ((d & 0x0F) + (s & 0x0F)) >= 0x10;
        d = uint8_t(r); fl = uint8_t(zsp(d) | ac << 4 | 2 | (r >= 0x100)); F = fl;
    } else if constexpr (T == Adc) {
        const unsigned r = d + s + cy0;
        const bool ac = ((d & 0x0F) + (s & 0x0F) + cy0) >= 0x10;
        TmpCarry = r >= 0x100;
        d = uint8_t(r); fl = uint8_t(zsp(d) | ac << 4 | 2 | TmpCarry); F = fl;
    } else if constexpr (T == Sub) {
        const bool ac = (d & 0x0F) >= (s & 0x0F), cy = d < s;
        d = uint8_t(d - s); fl = uint8_t(zsp(d) | ac << 4 | 2 | cy); F = fl;
    } else if constexpr (T == Sbb) {
        const bool ac = int(d & 0x0F) - int(s & 0x0F) - cy0 >= 0;
        TmpCarry = unsigned(s) + cy0 > d;
        d = uint8_t(d - s - cy0); fl = uint8_t(zsp(d) | ac << 4 | 2 | TmpCarry); F = fl;
    } else if constexpr (T == Ana) {
        const bool ac = ((d | s) >> 3) & 1;
        d &= s; fl = uint8_t(zsp(d) | ac << 4 | 2); F = fl;
    } else if constexpr (T == Ora) { d |= s; fl = uint8_t(zsp(d) | 2); F = fl; }
    else if constexpr (T == Xra) { d ^= s; fl = uint8_t(zsp(d) | 2); F = fl; }
    else if constexpr (T == Cmp) {
        const bool ac = (d & 0x0F) >= (s & 0x0F), cy = d < s;
        fl = uint8_t(zsp(uint8_t(d - s)) | ac << 4 | 2 | cy); F = fl;
    } else if constexpr (T == Pop) {
        d = s; ++SP; STACK = 1;
        F = uint8_t((F & 0xD5) | 0x02); fl = F;
    } else if constexpr (T == Rlc) { const uint8_t c = d >> 7; d = uint8_t(d << 1 | c); fl = uint8_t((fl & ~1) | c); F = fl; }
    else if constexpr (T == Rrc) { const uint8_t c = d & 1; d = uint8_t(d >> 1 | c << 7); fl = uint8_t((fl & ~1) | c); F = fl; }
    else if constexpr (T == Ral) { TmpCarry = cy0; const uint8_t c = d >> 7; d = uint8_t(d << 1 | cy0); fl = uint8_t((fl & ~1) | c); F = fl; }
    else if constexpr (T == Rar) { TmpCarry = cy0; const uint8_t c = d & 1; d = uint8_t(d >> 1 | cy0 << 7); fl = uint8_t((fl & ~1) | c); F = fl; }
    else if constexpr (T == Daa) {
        uint8_t fix = 0;
        bool cy = cy0;
        const uint8_t lo = d & 0x0F, hi = d >> 4;
        if ((fl & 0x10) || lo > 9) fix = 0x06;
        if (cy || hi > 9 || (hi == 9 && lo > 9)) { fix |= 0x60; cy = 1; }
        const bool ac = (lo + (fix & 0x0F)) >= 0x10;
        d = uint8_t(d + fix); fl = uint8_t(zsp(d) | ac << 4 | 2 | cy); F = fl;
    } else if constexpr (T == Stc) { fl |= 1; F = fl; }
    else if constexpr (T == Cmc) { fl ^= 1; F = fl; }
    else if constexpr (T == DadLow) { fl = uint8_t((fl & ~1) | (d + s >= 0x100)); d = uint8_t(d + s); }   // F at DadHigh
    else if constexpr (T == DadHigh) {
        const unsigned r = d + s + cy0;
        TmpCarry = r >= 0x100;
        d = uint8_t(r); fl = uint8_t((fl & ~1) | TmpCarry); F = fl;
    } else {
        static_assert(!SetsFlags<T>);
        Exec<T>(d, s, Bus);
    }
}

#define ZORVAN_STEP_TYPES(X) \
    X(Fetch) X(Move) X(Inr) X(IncHigh) X(Dcr) X(DecHigh) X(Add) X(Adc) X(Sub) X(Sbb) \
    X(Ana) X(Ora) X(Xra) X(Cmp) X(Push) X(Pop) X(Rlc) X(Rrc) X(Ral) X(Rar) X(Daa) X(Cma) \
    X(Stc) X(Cmc) X(Hlt) X(Di) X(Ei) X(JumpWZ) X(Pchl) X(Sphl) X(HLFromWZ) X(Xchg) X(Restart) \
    X(Condition) X(IncLow) X(DecLow) X(Out) X(In) X(DadLow) X(DadHigh) X(NoInstruction)

// The general executor: the step held in StepType, DstRef and SrcRef.
inline void CCPU::DoStep(BusRecord& Bus)
{
    ++StepIndex;
    uint8_t& d = *DstRef;
    const uint8_t s = *SrcRef;
    switch (StepType) {
#define ZORVAN_STEP_CASE(t) case step::t: Exec<step::t>(d, s, Bus); break;
    ZORVAN_STEP_TYPES(ZORVAN_STEP_CASE)
#undef ZORVAN_STEP_CASE
    default: ReportUnknownStep(); break;
    }
}
