#pragma once
// What each micro-step does to the registers. The rules are written once,
// for any register set R with the members A to L, F, W, Z, PC, SP, TmpCarry,
// IFF and STACK: the processor itself (CCPU), and the copy of its registers
// that a run of whole instructions keeps in locals.
#include <array>
#include <bit>
#include <cstdint>

#include "core/microprogram.h"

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

// The steps that read or set flags.
constexpr bool StepSetsFlags(uint8_t t)
{
    using namespace step;
    return t == Inr || t == Dcr || t == Add || t == Adc || t == Sub || t == Sbb || t == Ana || t == Ora ||
           t == Xra || t == Cmp || t == Pop || t == Rlc || t == Rrc || t == Ral || t == Rar || t == Daa ||
           t == Stc || t == Cmc || t == DadLow || t == DadHigh;
}
template <uint8_t T>
inline constexpr bool SetsFlags = StepSetsFlags(T);

// The steps that need nothing but the registers (ExecWithFlags does them). The
// rest (HLT, RST's address, a condition, no instruction) need more of the
// processor: CCPU::Exec does those, and whole instructions do their own.
template <uint8_t T>
inline constexpr bool OnRegistersOnly =
    SetsFlags<T> || T == step::Fetch || T == step::Move || T == step::Out || T == step::In ||
    T == step::IncHigh || T == step::DecHigh || T == step::Push || T == step::Cma || T == step::Di ||
    T == step::Ei || T == step::JumpWZ || T == step::Pchl || T == step::Sphl || T == step::HLFromWZ ||
    T == step::Xchg || T == step::IncLow || T == step::DecLow;

// The codes of the registers (RegisterOf); the other operand codes are the
// processor's latches.
constexpr bool IsRegisterCode(uint8_t c) { return (c >= code::A && c <= code::PCL) || c == code::Z || c == code::W; }

// The register an operand code names.
template <uint8_t Code, class R>
[[gnu::always_inline]] inline uint8_t& RegisterOf(R& r)
{
    constexpr int hi = std::endian::native == std::endian::little ? 1 : 0;
    if constexpr (Code == code::A) return r.A;
    else if constexpr (Code == code::F) return r.F;
    else if constexpr (Code == code::B) return r.B;
    else if constexpr (Code == code::C) return r.C;
    else if constexpr (Code == code::D) return r.D;
    else if constexpr (Code == code::E) return r.E;
    else if constexpr (Code == code::H) return r.H;
    else if constexpr (Code == code::L) return r.L;
    else if constexpr (Code == code::SPH) return reinterpret_cast<uint8_t*>(&r.SP)[hi];
    else if constexpr (Code == code::SPL) return reinterpret_cast<uint8_t*>(&r.SP)[1 - hi];
    else if constexpr (Code == code::PCH) return reinterpret_cast<uint8_t*>(&r.PC)[hi];
    else if constexpr (Code == code::PCL) return reinterpret_cast<uint8_t*>(&r.PC)[1 - hi];
    else if constexpr (Code == code::Z) return r.Z;
    else {
        static_assert(Code == code::W, "not a register code");
        return r.W;
    }
}

// The address a memory cycle's address code names.
template <class R>
[[gnu::always_inline]] inline uint16_t AddressOf(uint8_t code, const R& r)
{
    switch (code) {
    case code::AtPC: return r.PC;
    case code::AtSP: return r.SP;
    case code::AtBC: return uint16_t(r.B << 8 | r.C);
    case code::AtDE: return uint16_t(r.D << 8 | r.E);
    case code::AtHL: return uint16_t(r.H << 8 | r.L);
    case code::AtWZ: return uint16_t(r.W << 8 | r.Z);
    case code::AtWZ1: return uint16_t((r.W << 8 | r.Z) + 1);
    default: return 0;
    }
}

// Whether a condition code holds for the flags packed in fl.
[[gnu::always_inline]] inline bool ConditionHolds(uint8_t code, uint8_t fl)
{
    switch (code) {
    case code::Zero: return fl & 0x40;
    case code::NZ: return !(fl & 0x40);
    case code::Carry: return fl & 1;
    case code::NC: return !(fl & 1);
    case code::PO: return !(fl & 4);
    case code::PE: return fl & 4;
    case code::Minus: return fl & 0x80;
    case code::Plus: return !(fl & 0x80);
    default: return false;
    }
}

// Step T on d and s, with the flags packed in fl (as CCPU::PackedFlagBytes
// lays them out): a step that sets flags leaves them in fl and F, and leaves
// the flag bytes to the caller.
template <uint8_t T, class R>
[[gnu::always_inline]] inline void ExecWithFlags(R& r, uint8_t& d, const uint8_t s, uint8_t& fl)
{
    using namespace step;
    static_assert(OnRegistersOnly<T>);
    const auto zsp = [](uint8_t v) __attribute__((always_inline)) { return SignZeroParity[v]; };
    const uint8_t cy0 = fl & 1;
    if constexpr (T == Inr) { ++d; fl = uint8_t(cy0 | zsp(d) | ((d & 0x0F) == 0) << 4 | 2); r.F = fl; }
    else if constexpr (T == Dcr) { --d; fl = uint8_t(cy0 | zsp(d) | ((d & 0x0F) != 0x0F) << 4 | 2); r.F = fl; }
    else if constexpr (T == Add) {
        const unsigned v = d + s;
        const bool ac = ((d & 0x0F) + (s & 0x0F)) >= 0x10;
        d = uint8_t(v); fl = uint8_t(zsp(d) | ac << 4 | 2 | (v >= 0x100)); r.F = fl;
    } else if constexpr (T == Adc) {
        const unsigned v = d + s + cy0;
        const bool ac = ((d & 0x0F) + (s & 0x0F) + cy0) >= 0x10;
        r.TmpCarry = v >= 0x100;
        d = uint8_t(v); fl = uint8_t(zsp(d) | ac << 4 | 2 | r.TmpCarry); r.F = fl;
    } else if constexpr (T == Sub) {
        const bool ac = (d & 0x0F) >= (s & 0x0F), cy = d < s;
        d = uint8_t(d - s); fl = uint8_t(zsp(d) | ac << 4 | 2 | cy); r.F = fl;
    } else if constexpr (T == Sbb) {
        const bool ac = int(d & 0x0F) - int(s & 0x0F) - cy0 >= 0;
        r.TmpCarry = unsigned(s) + cy0 > d;
        d = uint8_t(d - s - cy0); fl = uint8_t(zsp(d) | ac << 4 | 2 | r.TmpCarry); r.F = fl;
    } else if constexpr (T == Ana) {
        const bool ac = ((d | s) >> 3) & 1;
        d &= s; fl = uint8_t(zsp(d) | ac << 4 | 2); r.F = fl;
    } else if constexpr (T == Ora) { d |= s; fl = uint8_t(zsp(d) | 2); r.F = fl; }
    else if constexpr (T == Xra) { d ^= s; fl = uint8_t(zsp(d) | 2); r.F = fl; }
    else if constexpr (T == Cmp) {
        const bool ac = (d & 0x0F) >= (s & 0x0F), cy = d < s;
        fl = uint8_t(zsp(uint8_t(d - s)) | ac << 4 | 2 | cy); r.F = fl;
    } else if constexpr (T == Pop) {
        d = s; ++r.SP; r.STACK = 1;
        r.F = uint8_t((r.F & 0xD5) | 0x02); fl = r.F;     // POP PSW: d is F
    } else if constexpr (T == Rlc) { const uint8_t c = d >> 7; d = uint8_t(d << 1 | c); fl = uint8_t((fl & ~1) | c); r.F = fl; }
    else if constexpr (T == Rrc) { const uint8_t c = d & 1; d = uint8_t(d >> 1 | c << 7); fl = uint8_t((fl & ~1) | c); r.F = fl; }
    else if constexpr (T == Ral) { r.TmpCarry = cy0; const uint8_t c = d >> 7; d = uint8_t(d << 1 | cy0); fl = uint8_t((fl & ~1) | c); r.F = fl; }
    else if constexpr (T == Rar) { r.TmpCarry = cy0; const uint8_t c = d & 1; d = uint8_t(d >> 1 | cy0 << 7); fl = uint8_t((fl & ~1) | c); r.F = fl; }
    else if constexpr (T == Daa) {
        uint8_t fix = 0;
        bool cy = cy0;
        const uint8_t lo = d & 0x0F, hi = d >> 4;
        if ((fl & 0x10) || lo > 9) fix = 0x06;
        if (cy || hi > 9 || (hi == 9 && lo > 9)) { fix |= 0x60; cy = 1; }
        const bool ac = (lo + (fix & 0x0F)) >= 0x10;
        d = uint8_t(d + fix); fl = uint8_t(zsp(d) | ac << 4 | 2 | cy); r.F = fl;
    } else if constexpr (T == Stc) { fl |= 1; r.F = fl; }
    else if constexpr (T == Cmc) { fl ^= 1; r.F = fl; }
    else if constexpr (T == DadLow) { fl = uint8_t((fl & ~1) | (d + s >= 0x100)); d = uint8_t(d + s); }   // F at DadHigh
    else if constexpr (T == DadHigh) {
        const unsigned v = d + s + cy0;
        r.TmpCarry = v >= 0x100;
        d = uint8_t(v); fl = uint8_t((fl & ~1) | r.TmpCarry); r.F = fl;
    }
    else if constexpr (T == Fetch) { d = s; ++r.PC; }
    else if constexpr (T == Move || T == Out || T == In) d = s;
    else if constexpr (T == IncHigh) d = uint8_t(d + r.TmpCarry);
    else if constexpr (T == DecHigh) d = uint8_t(d - r.TmpCarry);
    else if constexpr (T == Push) { d = s; --r.SP; r.STACK = 1; }
    else if constexpr (T == Cma) d = uint8_t(~d);
    else if constexpr (T == Di) r.IFF = 0;
    else if constexpr (T == Ei) r.IFF = 1;
    else if constexpr (T == JumpWZ) r.PC = uint16_t(r.W << 8 | r.Z);
    else if constexpr (T == Pchl) r.PC = uint16_t(r.H << 8 | r.L);
    else if constexpr (T == Sphl) r.SP = uint16_t(r.H << 8 | r.L);
    else if constexpr (T == HLFromWZ) { r.H = r.W; r.L = r.Z; }
    else if constexpr (T == Xchg) { r.W = r.H; r.Z = r.L; r.H = r.D; r.L = r.E; r.D = r.W; r.E = r.Z; }
    else if constexpr (T == IncLow) { ++d; r.TmpCarry = d == 0; }
    else if constexpr (T == DecLow) { --d; r.TmpCarry = d == 0xFF; }
}

#define ZORVAN_STEP_TYPES(X) \
    X(Fetch) X(Move) X(Inr) X(IncHigh) X(Dcr) X(DecHigh) X(Add) X(Adc) X(Sub) X(Sbb) \
    X(Ana) X(Ora) X(Xra) X(Cmp) X(Push) X(Pop) X(Rlc) X(Rrc) X(Ral) X(Rar) X(Daa) X(Cma) \
    X(Stc) X(Cmc) X(Hlt) X(Di) X(Ei) X(JumpWZ) X(Pchl) X(Sphl) X(HLFromWZ) X(Xchg) X(Restart) \
    X(Condition) X(IncLow) X(DecLow) X(Out) X(In) X(DadLow) X(DadHigh) X(NoInstruction)
