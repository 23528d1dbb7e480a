#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/cpu.h"

class CProgramSymbols;

// The 8080 status word of a bus cycle, bit by bit.
namespace status {
enum : uint8_t { INTA = 0x01, WO = 0x02, STACK = 0x04, HLTA = 0x08, OUT = 0x10, M1 = 0x20, INP = 0x40, MEMR = 0x80 };
}

// What a bus cycle was, as the processor was when it began.
enum class TCycleKind : uint8_t {
    Fetch,          // M1: the opcode fetch
    ForcedRst,      // M1 whose opcode the panel replaced by an RST
    Step,           // a micro-step of the instruction with a cycle of its own
    IntAck,         // interrupt acknowledge: the controller puts an RST on the bus
    IntTake,        // the processor takes that RST as its opcode
    Wait,
    Hold,
    Reset,
    Internal,
};

struct TTraceRecord {
    uint64_t Cycle = 0;         // the debugger's count of bus cycles, from 1
    uint16_t Address = 0;
    uint8_t Data = 0;
    uint8_t Dir = bus::None;    // the processor's request
    uint8_t Space = bus::None;
    uint8_t Status = 0;
    TCycleKind Kind = TCycleKind::Internal;
    uint8_t Opcode = 0;         // the instruction the cycle belongs to
    int8_t Step = -1;           // its micro-step (Step cycles)
    uint8_t Operands[2] = {0, 0};   // fetches: the bytes after the opcode, as memory held them
};

// What a bus cycle was for, as data; each program words it in its own language.
enum class TPurpose : uint8_t {
    Fetch, ForcedRst, IntAck, IntTake, Wait, Hold, Reset, Internal,
    ReadLow, ReadHigh,          // a byte of the instruction's address or data word
    ReadImmediate, ReadPortNumber,
    StackRead, StackWrite,      // of Register
    PortIn, PortOut,            // at Port
    Halt,
    MemoryRead, MemoryWrite,    // at Where
    DadLow, DadHigh,            // DAD's additions
};
struct TCycleInfo {
    int Number = 0;             // M1..M5 within the instruction; 0: none (wait, hold, reset, acknowledge)
    TPurpose Purpose = TPurpose::Internal;
    uint8_t Opcode = 0;
    std::string Instruction;    // fetches: the whole instruction ("MVI A,05h"); else its name ("MVI A")
    bool WordIsAddress = false; // ReadLow, ReadHigh: an address (JMP, LDA), not data (LXI)
    uint8_t Register = 0;       // StackRead, StackWrite: the operand code of the byte (code::PCH, code::B...)
    uint8_t Where = 0;          // MemoryRead, MemoryWrite: the address code (code::AtHL, code::AtWZ...)
    uint8_t Data = 0;           // the byte the cycle moved
    uint8_t Port = 0;
};
// With names, a fetched instruction names its target ("JNZ LOOP").
TCycleInfo DescribeCycle(const TTraceRecord& r, const CProgramSymbols* names = nullptr);
// "M1: opcode fetch 3Eh (MVI A,05h)", "M3: stack write of the high PC byte".
std::string CyclePurpose(const TTraceRecord& r, const CProgramSymbols* names = nullptr);
// "MEMR M1 WO": the status bits that are 1.
std::string StatusNames(uint8_t status);
// The columns of a trace line before its purpose: cycle, address, data,
// direction, space, status. With names known, the address is followed by
// the name of its place in the program ("LOOP+2"; blank for I/O and elsewhere).
std::string FormatTraceHead(const TTraceRecord& r, const CProgramSymbols* names = nullptr);
// One line of the trace: its columns, then the purpose in English.
std::string FormatTraceRecord(const TTraceRecord& r, const CProgramSymbols* names = nullptr);

enum class TWatchKind : uint8_t { MemoryRead, MemoryWrite, PortIn, PortOut };
struct TWatchpoint {
    TWatchKind Kind = TWatchKind::MemoryWrite;
    uint16_t First = 0, Last = 0;     // ports: 00h..FFh
};

enum class TStopKind : uint8_t { None, Breakpoint, Watchpoint, InstructionStep, StepOver, RunTo, InstructionEnd };
struct TStopReason {
    TStopKind Kind = TStopKind::None;
    uint16_t Address = 0;             // breakpoint, target, or the watched address or port
    uint8_t Data = 0;                 // the byte a watchpoint saw
    TWatchKind Watch = TWatchKind::MemoryWrite;
};
// "breakpoint at 1234h", "write of 5Ah to 2001h", "instruction step".
std::string StopReasonText(const TStopReason& r);

// Where the processor stands in its instruction: between two (Inside false),
// inside one after Done of its Total bus cycles (conditional calls and
// returns count their longest form), or halted in a HLT.
struct TInstructionState {
    bool Inside = false;
    bool Halted = false;
    uint16_t Start = 0;         // where the instruction's opcode was fetched
    uint8_t Opcode = 0;
    int Done = 0, Total = 0;
};
TInstructionState CurrentInstruction(const CCPU& cpu);
// Sets PC between instructions; a halted processor leaves its halt, to run
// from there. False, and nothing changed, inside an instruction: the cycles
// still to come would take the rest of it from the new PC.
bool EditProgramCounter(CCPU& cpu, uint16_t pc);

// Breakpoints, watchpoints, stepping by instruction and the bus-cycle trace.
// While Armed is 0 the machine never calls it; while it is 1 the machine runs
// the full bus cycle and calls BeforeCycle and AfterCycle around each.
class CDebugger {
public:
    uint8_t Armed = 0;

    void SetBreakpoint(uint16_t address, bool on);
    bool IsBreakpoint(uint16_t address) const { return Breakpoints[address]; }
    size_t BreakpointCount() const { return Breakpoints.count(); }
    std::vector<uint16_t> BreakpointAddresses() const;
    void ClearBreakpoints();

    void AddWatchpoint(const TWatchpoint& w);
    void ClearWatchpoints();
    const std::vector<TWatchpoint>& Watchpoints() const { return Watches; }

    void SetTracing(bool on);
    bool Tracing() const { return TraceOn; }
    static constexpr size_t TraceCapacity = 256;
    size_t TraceSize() const { return TraceCount; }
    // i = 0 is the oldest cycle kept.
    const TTraceRecord& TraceAt(size_t i) const
    {
        return Trace[(TraceNext + TraceCapacity - TraceCount + i) % TraceCapacity];
    }
    void ClearTrace() { TraceCount = TraceNext = 0; }

    // Run until the next opcode fetch of the processor (interrupts are
    // acknowledged on the way). With the instruction at PC a CALL, Ccc or RST,
    // StepOver runs until the instruction after it is reached with SP as now;
    // else it steps one instruction. RunTo stops before the instruction at address.
    void StepInstruction();
    void StepOver(const CCPU& cpu, uint8_t opcodeAtPC);
    void RunTo(uint16_t address);
    // Runs the rest of the current instruction: stops before the next opcode fetch.
    void FinishInstruction();
    void CancelStep();
    bool StepPending() const { return Mode != TStepMode::None; }

    // Where the trace reads the bytes after an opcode (the machine sets it).
    using TPeek = uint8_t (*)(const void* context, uint16_t address);
    void SetPeek(TPeek peek, const void* context) { Peek = peek; PeekContext = context; }

    // The last CMachine::RunBatch ended in a stop of the debugger (it
    // clears the flag as it begins); LastStop says why.
    bool StopPending = false;
    TStopReason LastStop;
    // Reads and clears StopPending.
    bool TakeStop()
    {
        const bool s = StopPending;
        StopPending = false;
        return s;
    }

    uint64_t Cycles() const { return CycleCounter; }
    // Keeps the machine armed so that every cycle is counted (the history's need).
    void SetCounting(bool on);
    // The machine was put back to the state after `cycle` cycles: the count
    // follows, the trace starts again, and the run goes on from here without
    // stopping at once.
    void Rewind(uint64_t cycle);

    // True: stop before this cycle (the processor is at the start of an
    // instruction the debugger stops at). Out of line: only an armed machine calls it.
    bool BeforeCycle(const CCPU& cpu);
    // What BeforeCycle notes of the processor for the trace, with no stop: a replay's.
    void BeforeReplayCycle(const CCPU& cpu);
    // True: stop after this cycle (a watchpoint saw it).
    bool AfterCycle(const CCPU& cpu, const BusRecord& bus);

private:
    enum class TStepMode : uint8_t { None, Instruction, Over, RunTo, Finish };
    std::bitset<0x10000> Breakpoints;
    std::vector<TWatchpoint> Watches;
    bool TraceOn = false;
    bool CountOn = false;
    std::array<TTraceRecord, TraceCapacity> Trace{};
    size_t TraceNext = 0, TraceCount = 0;
    TStepMode Mode = TStepMode::None;
    uint16_t Target = 0, TargetSP = 0;
    uint64_t CycleCounter = 0;
    TPeek Peek = nullptr;
    const void* PeekContext = nullptr;
    uint64_t ResumeAt = UINT64_MAX;   // no stop before the cycle numbered so: the run starts from here
    struct {
        int8_t Step = -1;
        uint8_t CR = 0;
        uint8_t Inte = 0, Reset = 0, Hold = 0, Wait = 0, IntPending = 0;
    } Pre;

    void UpdateArmed();
    void Stop(const TStopReason& r);
    bool AtInstruction(const CCPU& cpu);
    void Record(const CCPU& cpu, const BusRecord& bus);
    bool CheckWatches(const CCPU& cpu, const BusRecord& bus);
};
