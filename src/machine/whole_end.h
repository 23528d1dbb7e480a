#pragma once
// What a run of whole instructions can leave unwritten until it ends: the
// address and the byte of the last instruction's last bus cycle, found again
// from the registers the instruction left, where the microprogram allows it.
// A memory cycle whose address or byte cannot be found again keeps it in a
// local as it runs (StoresAddress, StoresByte).
#include <cstdint>

#include "core/cpu_steps.h"
#include "core/microprogram.h"

// The registers a stop condition may read, as bits.
namespace seen {
enum : uint32_t { A = 1, F = 2, B = 4, C = 8, D = 16, E = 32, H = 64, L = 128, W = 256, Z = 512, PC = 1024, SP = 2048, IFF = 4096 };
constexpr uint32_t Register(uint8_t c)
{
    switch (c) {
    case code::A: return A; case code::F: return F; case code::B: return B; case code::C: return C;
    case code::D: return D; case code::E: return E; case code::H: return H; case code::L: return L;
    case code::W: return W; case code::Z: return Z;
    case code::SPH: case code::SPL: return SP;
    case code::PCH: case code::PCL: return PC;
    default: return 0;
    }
}
// The registers one step changes.
constexpr uint32_t StepChanges(const MicroStep& s)
{
    uint32_t m = 0;
    if (s.Type != step::Condition && s.Type != step::Restart) m |= Register(s.Dst);
    if (StepSetsFlags(s.Type)) m |= F;
    switch (s.Type) {
    case step::Fetch: case step::JumpWZ: case step::Pchl: case step::Restart: m |= PC; break;
    case step::Push: case step::Pop: case step::Sphl: m |= SP; break;
    case step::HLFromWZ: m |= H | L; break;
    case step::Xchg: m |= H | L | D | E | W | Z; break;
    case step::Di: case step::Ei: m |= IFF; break;
    default: break;
    }
    return m;
}
// The registers opcode op can change.
constexpr uint32_t ChangedBy(uint8_t op)
{
    uint32_t m = PC;                                  // the fetch
    for (const MicroStep& s : Microprogram[op]) {
        if (s.Type == step::End) break;
        m |= StepChanges(s);
    }
    return m;
}
}  // namespace seen

namespace whole_end {

constexpr bool IsMemoryCycle(TBusCycle k) { return k == TBusCycle::MemoryRead || k == TBusCycle::MemoryWrite; }
constexpr uint8_t AddressCode(const MicroStep& s) { return s.Cycle == TBusCycle::MemoryRead ? s.Src : s.Dst; }
constexpr uint32_t AddressRegisters(uint8_t a)
{
    switch (a) {
    case code::AtPC: return seen::PC;
    case code::AtSP: return seen::SP;
    case code::AtBC: return seen::B | seen::C;
    case code::AtDE: return seen::D | seen::E;
    case code::AtHL: return seen::H | seen::L;
    default: return seen::W | seen::Z;            // AtWZ, AtWZ1
    }
}
// The registers the steps from..to (both included) of op change.
constexpr uint32_t ChangesOf(uint8_t op, int from, int to)
{
    uint32_t m = 0;
    for (int i = from; i <= to && i < 6; ++i) m |= seen::StepChanges(Microprogram[op][i]);
    return m;
}

// How the run's end finds the address of cycle lc (a memory cycle) when the
// instruction's last step is last: the opcode's address plus Offset (the
// operand bytes), or what the address code names in the final registers
// plus Offset (a pop moved SP past it).
struct TAddressRule {
    bool Derived = false;
    bool FromFetch = false;
    uint8_t Code = 0;
    int Offset = 0;
};
constexpr TAddressRule AddressRule(uint8_t op, int lc, int last)
{
    const MicroStep s = Microprogram[op][lc];
    const uint8_t a = AddressCode(s);
    if (a == code::AtPC) {
        if (s.Cycle != TBusCycle::MemoryRead || s.Type != step::Fetch) return {};
        int k = 0;
        for (int i = 0; i <= lc; ++i) {
            const MicroStep t = Microprogram[op][i];
            if (t.Cycle == TBusCycle::MemoryRead && t.Src == code::AtPC && t.Type == step::Fetch) ++k;
            else if (seen::StepChanges(t) & seen::PC) return {};
        }
        return {true, true, code::AtPC, k};
    }
    uint32_t changed = ChangesOf(op, lc + 1, last);
    int offset = 0;
    if (s.Cycle == TBusCycle::MemoryRead) changed |= seen::Register(s.Dst);
    if (s.Type == step::Pop) offset = -1;         // read at SP, then SP + 1
    else if (s.Type != step::Push && s.Type != step::Move && s.Type != step::Fetch)
        changed |= seen::StepChanges(s);          // a read into an operation: whatever it changes
    if (changed & AddressRegisters(a)) return {};
    return {true, false, a, offset};
}
// Whether the byte a write at cycle lc put out is still in its source register
// when the instruction's last step is last.
constexpr bool WrittenByteDerived(uint8_t op, int lc, int last)
{
    const MicroStep s = Microprogram[op][lc];
    const uint32_t src = seen::Register(s.Src);
    return (s.Type == step::Move || s.Type == step::Push) && src != 0 && !(ChangesOf(op, lc + 1, last) & src);
}
// The last memory cycle before step i (-1: the fetch).
constexpr int LastTransferBefore(uint8_t op, int i)
{
    for (int k = i - 1; k >= 0; --k)
        if (IsMemoryCycle(Microprogram[op][k].Cycle)) return k;
    return -1;
}
constexpr bool EndsInstruction(uint8_t op, int i)
{
    const MicroStep s = Microprogram[op][i];
    return s.Type == step::Condition || i == 5 || Microprogram[op][i + 1 < 6 ? i + 1 : 5].Type == step::End;
}
// For every way the instruction can end with cycle idx as its last cycle: f(last).
template <class F> constexpr bool AnyEnd(uint8_t op, int idx, F f)
{
    for (int last = idx; last < 6; ++last) {
        if (last > idx && Microprogram[op][last].Cycle != TBusCycle::Internal) return false;
        if (Microprogram[op][last].Type == step::End) return false;
        if (EndsInstruction(op, last) && f(last)) return true;
    }
    return false;
}
// Whether memory cycle idx of op keeps its address, and its byte, as it runs.
constexpr bool StoresAddress(uint8_t op, int idx)
{
    return AnyEnd(op, idx, [&](int last) { return !AddressRule(op, idx, last).Derived; });
}
constexpr bool StoresByte(uint8_t op, int idx)
{
    const MicroStep s = Microprogram[op][idx];
    if (s.Cycle == TBusCycle::MemoryWrite && AnyEnd(op, idx, [&](int last) { return !WrittenByteDerived(op, idx, last); }))
        return true;
    // an idle cycle after it ends the instruction: its byte stays in DataBuf
    for (int k = idx + 1; k < 6 && Microprogram[op][k].Type != step::End; ++k) {
        if (IsMemoryCycle(Microprogram[op][k].Cycle)) return false;
        if (Microprogram[op][k].Cycle == TBusCycle::Idle && AnyEnd(op, k, [](int) { return true; })) return true;
    }
    return false;
}

}  // namespace whole_end
