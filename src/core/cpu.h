#pragma once
#include <bit>
#include <cstdint>

#include "core/bus.h"
#include "core/hooks.h"
#include "core/microprogram.h"

// KR580VM80A as a sequencer of micro-steps. BeginCycle puts the request of the
// next micro-step on the bus; the devices answer; EndCycle completes a read and
// runs the internal steps that follow.
class CCPU {
public:
    uint8_t A = 0xFF, F = 0xD7;
    uint8_t B = 0xFF, C = 0xFF, D = 0xFF, E = 0xFF, H = 0xFF, L = 0xFF;
    uint16_t PC = 0;
    uint16_t SP = 0;
    uint8_t FlagS = 0, FlagZ = 0, Flag5 = 0, FlagAC = 0, Flag3 = 0, FlagP = 0, Flag1 = 0, FlagCY = 0;
    uint8_t CR = 0;
    uint8_t DataBuf = 0;
    uint8_t Z = 0, W = 0;
    uint8_t TmpCarry = 0;
    int8_t StepIndex = -1;
    uint8_t StepType = 0, StepSrc = 0, StepDst = 0;
    uint8_t* SrcRef = nullptr;
    uint8_t* DstRef = nullptr;
    uint8_t RESET = 0, INTRQ = 0, BUSRQ = 0, WAIT = 0;
    uint8_t BusDir = 0xFF, BusSpace = 0xFF;
    uint8_t M1 = 0, IFF = 0, STACK = 0, HALT = 0, BUSAK = 0, INTE = 0;
    uint8_t GrantInhibit = 0;
    uint8_t CycleDone = 0;
    uint8_t StepPulse = 0;
    uint64_t Instructions = 0;      // opcode fetches so far, for statistics

    CCPU(BusRecord& bus, CMessageLine& message, CMachineHooks& hooks);
    CCPU(const CCPU&) = delete;
    CCPU& operator=(const CCPU&) = delete;

    void Reset();
    void PackFlags()
    {
        Flag5 = 0; Flag3 = 0; Flag1 = 1;
        F = uint8_t(FlagS << 7 | FlagZ << 6 | FlagAC << 4 | FlagP << 2 | 2 | FlagCY);
    }
    void UnpackFlags()
    {
        F = uint8_t((F & 0xD5) | 0x02);   // bits 5 and 3 read 0, bit 1 reads 1
        FlagS = F >> 7; FlagZ = (F >> 6) & 1; Flag5 = 0; FlagAC = (F >> 4) & 1;
        Flag3 = 0; FlagP = (F >> 2) & 1; Flag1 = 1; FlagCY = F & 1;
    }
    uint8_t* OperandRef(uint8_t code) const { return Refs[code]; }
    uint16_t CycleAddress(uint8_t code) const
    {
        switch (code) {
        case code::AtPC: return PC;
        case code::AtSP: return SP;
        case code::AtBC: return uint16_t(B << 8 | C);
        case code::AtDE: return uint16_t(D << 8 | E);
        case code::AtHL: return uint16_t(H << 8 | L);
        case code::AtWZ: return uint16_t(W << 8 | Z);
        case code::AtWZ1: return uint16_t((W << 8 | Z) + 1);
        default: return 0;
        }
    }
    bool TestCondition(uint8_t code) const
    {
        switch (code) {
        case code::Zero: return FlagZ == 1;
        case code::NZ: return FlagZ == 0;
        case code::Carry: return FlagCY == 1;
        case code::NC: return FlagCY == 0;
        case code::PO: return FlagP == 0;
        case code::PE: return FlagP == 1;
        case code::Minus: return FlagS == 1;
        case code::Plus: return FlagS == 0;
        default: return false;
        }
    }

    void BeginCycle() { BeginCycle(Bus); }
    void EndCycle() { EndCycle(Bus); }
    void DoStep() { DoStep(Bus); }
    // The machine's loop calls these with its own bus record: with the bus a
    // known member of one object the compiler keeps the whole cycle tight.
    inline void BeginCycle(BusRecord& Bus);
    inline void EndCycle(BusRecord& Bus);
    [[gnu::always_inline]] inline void DoStep(BusRecord& Bus);

private:
    BusRecord& Bus;
    CMessageLine& Message;
    CMachineHooks& Hooks;
    uint8_t NoOperand = 0;          // what code 0 refers to
    uint8_t* Refs[256];             // operand code -> byte

    void SetZSP(uint8_t d) { FlagZ = d == 0; FlagS = d >> 7; FlagP = uint8_t(~std::popcount(d) & 1); }
    void ReportNoInstruction();
    void ReportUnknownStep();
};

inline void CCPU::BeginCycle(BusRecord& Bus)
{
    CycleDone = 0;
    BusDir = BusSpace = bus::None;
    M1 = 0;
    STACK = 0;
    Bus.Address = 0xFFFF;
    if (INTE) {                     // interrupt acknowledge: the opcode is on the data bus
        INTE = 0; IFF = 0; M1 = 1; HALT = 0;
        CR = Bus.Data;
        StepIndex = 0;
        return;
    }
    Bus.Data = 0xFF;
    if (RESET) { Reset(); return; }
    BUSAK = BUSRQ && !GrantInhibit;
    if (BUSAK) return;
    if (WAIT && !StepPulse) return;
    HALT = 0;
    if (StepIndex == -1) {                              // instruction boundary
        if (INTRQ && IFF) { INTE = 1; return; }
        StepType = step::Fetch; StepDst = code::CR; StepSrc = code::AtPC;
        M1 = 1;
        ++Instructions;
        BusDir = bus::Read; BusSpace = bus::Memory;
        Bus.Address = PC;
        return;
    }
    const MicroStep& s = Microprogram[CR][StepIndex];
    StepType = s.Type; StepDst = s.Dst; StepSrc = s.Src;
    if (IsAddressCode(StepSrc)) {                       // memory read, completed in EndCycle
        BusDir = bus::Read; BusSpace = bus::Memory;
        Bus.Address = CycleAddress(StepSrc);
    } else if (IsAddressCode(StepDst)) {                // memory write
        SrcRef = Refs[StepSrc]; DstRef = &DataBuf;
        DoStep(Bus);
        BusDir = bus::Write; BusSpace = bus::Memory;
        Bus.Address = CycleAddress(StepDst);
        Bus.Data = DataBuf;
    } else if (StepType == step::In) {
        BusDir = bus::Read; BusSpace = bus::IO;
        Bus.Address = uint16_t(*Refs[StepSrc] * 0x0101);
    } else if (StepType == step::Out) {
        SrcRef = Refs[StepSrc]; DstRef = &DataBuf;
        DoStep(Bus);
        BusDir = bus::Write; BusSpace = bus::IO;
        Bus.Address = uint16_t(*Refs[StepDst] * 0x0101);
        Bus.Data = DataBuf;
    } else {                                            // internal step with a cycle of its own
        SrcRef = Refs[StepSrc]; DstRef = Refs[StepDst];
        DoStep(Bus);
    }
}

inline void CCPU::EndCycle(BusRecord& Bus)
{
    if ((WAIT && !StepPulse) || INTE) return;
    StepPulse = 0;
    CycleDone = 1;
    if (BUSAK) return;
    uint8_t op = CR;
    if (BusDir == bus::Read && StepSrc != code::BusData) {
        DataBuf = Bus.Data;
        DstRef = Refs[StepDst]; SrcRef = &DataBuf;
        if (M1) {                                                   // the opcode fetch
            op = DataBuf; CR = op; ++PC; StepIndex = 0;
        } else {
            DoStep(Bus);
        }
    }
    for (;;) {      // no micro-step writes CR, so op stays the opcode
        if (StepIndex < 0 || StepIndex >= 6) { StepIndex = -1; return; }
        const MicroStep& s = Microprogram[op][StepIndex];
        if (s.Type == step::End) { StepIndex = -1; return; }
        if (s.Internal != 1) return;
        StepType = s.Type; StepDst = s.Dst; StepSrc = s.Src;
        if (StepType != step::Restart && StepType != step::Condition) {
            DstRef = Refs[StepDst]; SrcRef = Refs[StepSrc];
        }
        DoStep(Bus);
    }
}

inline void CCPU::DoStep(BusRecord& Bus)
{
    ++StepIndex;
    uint8_t& d = *DstRef;
    const uint8_t s = *SrcRef;
    switch (StepType) {
    case step::Fetch: d = s; ++PC; break;
    case step::Move: d = s; break;
    case step::Inr: ++d; FlagAC = (d & 0x0F) == 0; SetZSP(d); PackFlags(); break;
    case step::IncHigh: d = uint8_t(d + TmpCarry); break;
    case step::Dcr: --d; FlagAC = (d & 0x0F) != 0x0F; SetZSP(d); PackFlags(); break;
    case step::DecHigh: d = uint8_t(d - TmpCarry); break;
    case step::Add: {
        const unsigned r = d + s;
        FlagAC = ((d & 0x0F) + (s & 0x0F)) >= 0x10;
        FlagCY = r >= 0x100;
        d = uint8_t(r); SetZSP(d); PackFlags();
        break;
    }
    case step::Adc: {
        const unsigned r = d + s + FlagCY;
        FlagAC = ((d & 0x0F) + (s & 0x0F) + FlagCY) >= 0x10;
        TmpCarry = r >= 0x100;
        d = uint8_t(r); FlagCY = TmpCarry; SetZSP(d); PackFlags();
        break;
    }
    case step::Sub:             // the chip adds the complement: AC is the carry out of bit 3
        FlagAC = (d & 0x0F) >= (s & 0x0F);
        FlagCY = d < s;
        d = uint8_t(d - s); SetZSP(d); PackFlags();
        break;
    case step::Sbb:
        FlagAC = int(d & 0x0F) - int(s & 0x0F) - FlagCY >= 0;
        TmpCarry = unsigned(s) + FlagCY > d;
        d = uint8_t(d - s - FlagCY); FlagCY = TmpCarry; SetZSP(d); PackFlags();
        break;
    case step::Ana: FlagAC = ((d | s) >> 3) & 1; d &= s; FlagCY = 0; SetZSP(d); PackFlags(); break;
    case step::Ora: d |= s; FlagCY = 0; FlagAC = 0; SetZSP(d); PackFlags(); break;
    case step::Xra: d ^= s; FlagCY = 0; FlagAC = 0; SetZSP(d); PackFlags(); break;
    case step::Cmp:
        FlagAC = (d & 0x0F) >= (s & 0x0F);
        FlagCY = d < s;
        SetZSP(uint8_t(d - s)); PackFlags();
        break;
    case step::Push: d = s; --SP; STACK = 1; break;
    case step::Pop: d = s; ++SP; STACK = 1; UnpackFlags(); break;
    case step::Rlc: FlagCY = d >> 7; d = uint8_t(d << 1 | FlagCY); PackFlags(); break;
    case step::Rrc: FlagCY = d & 1; d = uint8_t(d >> 1 | FlagCY << 7); PackFlags(); break;
    case step::Ral: TmpCarry = FlagCY; FlagCY = d >> 7; d = uint8_t(d << 1 | TmpCarry); PackFlags(); break;
    case step::Rar: TmpCarry = FlagCY; FlagCY = d & 1; d = uint8_t(d >> 1 | TmpCarry << 7); PackFlags(); break;
    case step::Daa: {
        uint8_t fix = 0;
        const uint8_t lo = d & 0x0F, hi = d >> 4;
        if (FlagAC || lo > 9) fix = 0x06;
        if (FlagCY || hi > 9 || (hi == 9 && lo > 9)) { fix |= 0x60; FlagCY = 1; }
        FlagAC = (lo + (fix & 0x0F)) >= 0x10;
        d = uint8_t(d + fix); SetZSP(d); PackFlags();
        break;
    }
    case step::Cma: d = uint8_t(~d); break;
    case step::Stc: FlagCY = 1; PackFlags(); break;
    case step::Cmc: FlagCY ^= 1; PackFlags(); break;
    case step::Hlt:
        if (!(IFF && INTRQ)) --StepIndex;
        HALT = 1; Bus.Address = 0xFFFF; Bus.Data = 0xFF;
        break;
    case step::Di: IFF = 0; break;
    case step::Ei: IFF = 1; break;
    case step::JumpWZ: PC = uint16_t(W << 8 | Z); break;
    case step::Pchl: PC = uint16_t(H << 8 | L); break;
    case step::Sphl: SP = uint16_t(H << 8 | L); break;
    case step::HLFromWZ: H = W; L = Z; break;
    case step::Xchg: W = H; Z = L; H = D; L = E; D = W; E = Z; break;
    case step::Restart: PC = StepDst; break;
    case step::Condition: if (!TestCondition(StepDst)) StepIndex = -1; break;
    case step::IncLow: ++d; TmpCarry = d == 0; break;
    case step::DecLow: --d; TmpCarry = d == 0xFF; break;
    case step::Out: d = s; break;
    case step::In: d = s; break;
    case step::DadLow: FlagCY = d + s >= 0x100; d = uint8_t(d + s); break;
    case step::DadHigh: {
        const unsigned r = d + s + FlagCY;
        TmpCarry = r >= 0x100;
        d = uint8_t(r); FlagCY = TmpCarry; PackFlags();
        break;
    }
    case step::NoInstruction: ReportNoInstruction(); break;
    default: ReportUnknownStep(); break;
    }
}
