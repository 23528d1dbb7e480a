#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "core/bus.h"
#include "core/cpu_steps.h"
#include "core/event.h"
#include "core/message_line.h"
#include "core/microprogram.h"

// What the processor holds between bus cycles: its registers, its place in
// the microprogram, its lines and latches.
struct TCPUState {
    uint8_t A = 0xFF, F = 0xD7;
    uint8_t B = 0xFF, C = 0xFF, D = 0xFF, E = 0xFF, H = 0xFF, L = 0xFF;
    uint16_t PC = 0;
    uint16_t SP = 0;
    uint8_t FlagS = 0, FlagZ = 0, Flag5 = 0, FlagAC = 0, Flag3 = 0, FlagP = 0, Flag1 = 0, FlagCY = 0;
    uint8_t CR = 0;                 // command register: the opcode of the instruction running
    uint8_t DataBuf = 0;
    uint8_t Z = 0, W = 0;
    uint8_t TmpCarry = 0;
    int8_t StepIndex = -1;
    uint8_t StepType = 0, StepSrc = 0, StepDst = 0;
    uint8_t RESET = 0, INTRQ = 0, BUSRQ = 0, WAIT = 0;
    uint8_t BusDir = 0xFF, BusSpace = 0xFF;
    // IFF: interrupts enabled (the 8080's INTE output pin). INTE: an interrupt
    // is accepted, acknowledge it in the next cycle (not the 8080's INTE pin).
    uint8_t M1 = 0, IFF = 0, STACK = 0, HALT = 0, BUSAK = 0, INTE = 0;
    uint8_t GrantInhibit = 0;
    uint8_t CycleDone = 0;
    uint8_t StepPulse = 0;
    uint64_t Instructions = 0;      // opcode fetches so far, for statistics
    uint16_t FetchAddress = 0;      // where the current (or last) instruction's opcode was fetched

    bool operator==(const TCPUState&) const = default;
};

// KR580VM80A as a sequencer of micro-steps. BeginCycle puts the request of the
// next micro-step on the bus; the devices answer; EndCycle completes a read and
// runs the internal steps that follow.
class CCPU : public TCPUState {
public:
    using TState = TCPUState;
    // The operands of the step running: set anew within the bus cycle that
    // uses them, so no state of their own.
    uint8_t* SrcRef = nullptr;
    uint8_t* DstRef = nullptr;

    // What the processor tells whoever listens, between bus cycles.
    struct TEvents {
        // A reset or a panel command changed the registers or lines (raised
        // by whoever made the change).
        CEvent<> StateChanged;
        // An internal fault to report: its text and a caption.
        CEvent<const std::string&, const std::string&> Warning;
    };
    TEvents Events;

    CCPU(BusRecord& bus, CMessageLine& message);
    CCPU(const CCPU&) = delete;
    CCPU& operator=(const CCPU&) = delete;

    const TState& SaveState() const { return *this; }
    void LoadState(const TState& s) { static_cast<TState&>(*this) = s; }

    void Reset();
    // Bits 5, 3 and 1 of F are no storage: they read 0, 0 and 1 (the flag
    // bytes Flag5, Flag3, Flag1 keep those values from construction and unpack).
    [[gnu::always_inline]] uint8_t PackedFlagBytes() const
    {
        return uint8_t(FlagS << 7 | FlagZ << 6 | FlagAC << 4 | FlagP << 2 | 2 | FlagCY);
    }
    [[gnu::always_inline]] void PackFlags() { F = PackedFlagBytes(); }
    [[gnu::always_inline]] void UnpackFlags()
    {
        F = uint8_t((F & 0xD5) | 0x02);   // bits 5 and 3 read 0, bit 1 reads 1
        FlagS = F >> 7; FlagZ = (F >> 6) & 1; Flag5 = 0; FlagAC = (F >> 4) & 1;
        Flag3 = 0; FlagP = (F >> 2) & 1; Flag1 = 1; FlagCY = F & 1;
    }
    uint8_t* OperandRef(uint8_t code) const { return Refs[code]; }
    [[gnu::always_inline]] uint16_t CycleAddress(uint8_t code) const { return AddressOf(code, *this); }
    [[gnu::always_inline]] bool TestCondition(uint8_t code) const { return ConditionHolds(code, PackedFlagBytes()); }
    // The flag bytes from flags packed as PackedFlagBytes lays them out.
    [[gnu::always_inline]] void SetFlagBytes(uint8_t fl)
    {
        FlagS = fl >> 7; FlagZ = (fl >> 6) & 1; FlagAC = (fl >> 4) & 1; FlagP = (fl >> 2) & 1; FlagCY = fl & 1;
    }

    void BeginCycle() { BeginCycle(Bus); }
    void EndCycle() { EndCycle(Bus); }
    void DoStep() { DoStep(Bus); }
    // The machine's loop calls these with its own bus record: with the bus a
    // known member of one object the compiler keeps the whole cycle tight.
    inline void BeginCycle(BusRecord& Bus);
    inline void EndCycle(BusRecord& Bus);
    inline void DoStep(BusRecord& Bus);

    // BeginCycle in two parts, for the machine's loop: the checks at the start
    // of a cycle, then (for a step of the table) the step's own start.
    enum class TBegin : uint8_t { Idle, Fetch, Table };
    // Quiet: the machine has made sure that RESET, BUSRQ, WAIT, StepPulse, INTE,
    // INTRQ and BUSAK are all 0, so their checks fall away.
    template <bool Quiet> inline TBegin BeginPhase(BusRecord& Bus);
    // EndCycle after a cycle that BeginPhase made a fetch, and after step Idx of opcode Op.
    template <bool Quiet> inline void EndFetch(BusRecord& Bus);
    template <uint8_t Op, int Idx, bool Quiet> [[gnu::always_inline]] inline void EndStep(BusRecord& Bus);

private:
    template <class> friend class CQuietRun;   // the machine's whole-instruction engine
    BusRecord& Bus;
    CMessageLine& Message;
    uint8_t NoOperand = 0;          // what code 0 refers to
    uint8_t* Refs[256];             // operand code -> byte

    void ReportNoInstruction();
    void ReportUnknownStep();

    // What a micro-step of type T does to d and s.
    template <uint8_t T> [[gnu::always_inline]] inline void Exec(uint8_t& d, uint8_t s, BusRecord& Bus);
    // The byte an operand code stands for, resolved at compile time.
    template <uint8_t Code> [[gnu::always_inline]] inline uint8_t& Operand(BusRecord& Bus);

    // The microprogram compiled: for each opcode and step index, the work of
    // BeginCycle, of a completed read, and of the internal steps that follow,
    // each instantiated from the table entry. Same effects as the general
    // executor, without deciding at run time what the table already says.
    using TStepFn = void (*)(CCPU&, BusRecord&);
    template <uint8_t Op, int Idx> [[gnu::always_inline]] static inline void BeginStep(CCPU& c, BusRecord& Bus);
    template <uint8_t Op, int Idx> [[gnu::always_inline]] static inline void ReadDone(CCPU& c, BusRecord& Bus);
    template <uint8_t Op, int Idx> static void InternalStepsFrom(CCPU& c, BusRecord& Bus);
    template <size_t... I> static constexpr std::array<TStepFn, sizeof...(I)> MakeBeginTable(std::index_sequence<I...>)
    { return {{&BeginStep<uint8_t(I / 6), int(I % 6)>...}}; }
    template <size_t... I> static constexpr std::array<TStepFn, sizeof...(I)> MakeReadTable(std::index_sequence<I...>)
    { return {{&ReadDone<uint8_t(I / 6), int(I % 6)>...}}; }
    template <size_t... I> static constexpr std::array<TStepFn, sizeof...(I)> MakeInternalStepsTable(std::index_sequence<I...>)
    { return {{&InternalStepsFrom<uint8_t(I / 7), int(I % 7)>...}}; }
    static const std::array<TStepFn, 256 * 6> BeginTable;
    static const std::array<TStepFn, 256 * 6> ReadTable;
    static const std::array<TStepFn, 256 * 7> InternalStepsTable;
    // The steps as the table says, decided at run time (states the compiled tables never reach).
    static void GenericBegin(CCPU& c, BusRecord& Bus);
    static void GenericInternal(CCPU& c, BusRecord& Bus);
};

template <uint8_t Code>
inline uint8_t& CCPU::Operand(BusRecord& Bus)
{
    if constexpr (Code == code::None) return NoOperand;
    else if constexpr (IsRegisterCode(Code)) return RegisterOf<Code>(*this);
    else if constexpr (Code == code::CR) return CR;
    else if constexpr (Code == code::BusData) return Bus.Data;
    else return DataBuf;
}

template <uint8_t T>
inline void CCPU::Exec(uint8_t& d, const uint8_t s, BusRecord& Bus)
{
    using namespace step;
    if constexpr (SetsFlags<T>) {
        uint8_t fl = PackedFlagBytes();
        ExecWithFlags<T>(*this, d, s, fl);
        SetFlagBytes(fl);
    } else if constexpr (OnRegistersOnly<T>) {
        uint8_t fl = 0;                             // neither read nor set
        ExecWithFlags<T>(*this, d, s, fl);
    } else if constexpr (T == Hlt) {
        if (!(IFF && INTRQ)) --StepIndex;           // the same step again next bus cycle
        HALT = 1; Bus.Address = 0xFFFF; Bus.Data = 0xFF;
    } else if constexpr (T == Restart) PC = StepDst;
    else if constexpr (T == Condition) { if (!TestCondition(StepDst)) StepIndex = -1; }
    else if constexpr (T == NoInstruction) ReportNoInstruction();
    else ReportUnknownStep();
}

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

// The microprogram compiled per opcode and step.
#include "core/cpu_compiled.h"

// The bus cycle's two phases.
// Each path stores what the cycle leaves on the lines once: no transfer is
// BusDir = BusSpace = 0xFF with Bus.Address = FFFFh, M1 is 1 only for fetches.
template <bool Quiet>
inline CCPU::TBegin CCPU::BeginPhase(BusRecord& Bus)
{
    CycleDone = 0;
    if (STACK) STACK = 0;
    if constexpr (!Quiet) {
        if (INTE) {                 // interrupt acknowledge: the opcode is on the data bus
            BusDir = BusSpace = bus::None;
            Bus.Address = 0xFFFF;
            INTE = 0; IFF = 0; M1 = 1; HALT = 0;
            FetchAddress = PC;      // the RST comes from the bus, in place of the opcode at PC
            CR = Bus.Data;
            StepIndex = 0;
            return TBegin::Idle;
        }
    }
    Bus.Data = 0xFF;
    if constexpr (!Quiet) {
        if (RESET | BUSRQ | WAIT) {
            if (RESET) { M1 = 0; Reset(); return TBegin::Idle; }
            BUSAK = BUSRQ && !GrantInhibit;
            if (BUSAK || (WAIT && !StepPulse)) {
                BusDir = BusSpace = bus::None; M1 = 0; Bus.Address = 0xFFFF;
                return TBegin::Idle;
            }
        } else if (BUSAK) {
            BUSAK = 0;
        }
    }
    if (HALT) HALT = 0;
    if (StepIndex == -1) {                              // instruction boundary
        if (!Quiet && INTRQ && IFF) {
            BusDir = BusSpace = bus::None; M1 = 0; Bus.Address = 0xFFFF;
            INTE = 1;
            return TBegin::Idle;
        }
        StepType = step::Fetch; StepDst = code::CR; StepSrc = code::AtPC;
        M1 = 1;
        ++Instructions;
        FetchAddress = PC;
        BusDir = bus::Read; BusSpace = bus::Memory;
        Bus.Address = PC;
        return TBegin::Fetch;
    }
    M1 = 0;
    if (uint8_t(StepIndex) < 6) return TBegin::Table;
    BusDir = BusSpace = bus::None; Bus.Address = 0xFFFF;
    GenericBegin(*this, Bus);
    return TBegin::Idle;
}

inline void CCPU::BeginCycle(BusRecord& Bus)
{
    if (BeginPhase<false>(Bus) == TBegin::Table) BeginTable[CR * 6 + StepIndex](*this, Bus);
}

// The start of EndCycle: false when the cycle completes nothing more.
#define ZORVAN_END_PROLOGUE()                               \
    if (WAIT | INTE | BUSAK | StepPulse) {                  \
        if ((WAIT && !StepPulse) || INTE) return;           \
        StepPulse = 0;                                      \
        CycleDone = 1;                                      \
        if (BUSAK) return;                                  \
    } else {                                                \
        CycleDone = 1;                                      \
    }

template <bool Quiet>
inline void CCPU::EndFetch(BusRecord& Bus)
{
    if constexpr (Quiet) { CycleDone = 1; } else { ZORVAN_END_PROLOGUE() }
    if (BusDir == bus::Read) {                          // the opcode, or the RST put in its place
        const uint8_t op = Bus.Data;
        DataBuf = op; CR = op; ++PC; StepIndex = 0;
        DstRef = &CR; SrcRef = &DataBuf;
        InternalStepsTable[op * 7](*this, Bus);
    }
}

template <uint8_t Op, int Idx, bool Quiet>
inline void CCPU::EndStep(BusRecord& Bus)
{
    if constexpr (Quiet) { CycleDone = 1; } else { ZORVAN_END_PROLOGUE() }
    constexpr MicroStep s = Microprogram[Op][Idx];
    if constexpr (ReadsBus(s.Cycle)) {
        if (BusDir == bus::Read && StepSrc != code::BusData) {
            ReadDone<Op, Idx>(*this, Bus);
            return;
        }
    }
    if (StepIndex == Idx + 1) InternalStepsFrom<Op, Idx + 1>(*this, Bus);
    else if (uint8_t(StepIndex) < 6) InternalStepsTable[Op * 7 + StepIndex](*this, Bus);
    else StepIndex = -1;
}

inline void CCPU::EndCycle(BusRecord& Bus)
{
    ZORVAN_END_PROLOGUE()
    if (BusDir == bus::Read && StepSrc != code::BusData) {
        if (M1) {                                       // the opcode fetch
            const uint8_t op = Bus.Data;
            DataBuf = op; CR = op; ++PC; StepIndex = 0;
            DstRef = &CR; SrcRef = &DataBuf;
            InternalStepsTable[op * 7](*this, Bus);
        } else if (uint8_t(StepIndex) < 6) {
            ReadTable[CR * 6 + StepIndex](*this, Bus);
        } else {
            DataBuf = Bus.Data;
            DstRef = Refs[StepDst]; SrcRef = &DataBuf;
            DoStep(Bus);
            GenericInternal(*this, Bus);
        }
        return;
    }
    if (uint8_t(StepIndex) < 6) InternalStepsTable[CR * 7 + StepIndex](*this, Bus);
    else StepIndex = -1;
}

#undef ZORVAN_END_PROLOGUE
