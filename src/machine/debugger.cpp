/*
 * Watches the processor from outside, one bus cycle at a time, to stop runs and to keep a trace,
 * and words both as text. Before a cycle it notes the processor's state and, at an opcode fetch,
 * tests breakpoints and the pending step; after the cycle it counts, records and checks
 * watchpoints. The two calls must come in pairs, since a record is classified by the state noted
 * beforehand. The cycle count also tells a resumed run from a new arrival at the same instruction.
 * The later functions need only a trace record or the processor itself, no debugger.
 */
#include "machine/debugger.h"

#include <algorithm>
#include <cstdio>

#include "core/hex.h"
#include "core/microprogram.h"
#include "asm/disasm.h"
#include "machine/program_symbols.h"

bool CDebugger::BeforeCycle(const CCPU& cpu)
{
    BeforeReplayCycle(cpu);
    // Only a cycle that will really fetch an opcode is an instruction boundary. With a reset,
    // hold, wait or interrupt due, StepIndex may be -1 as well, but PC's instruction does not
    // start yet.
    const bool fetchNext = Pre.Step == -1 && !(Pre.Inte | Pre.Reset | Pre.Hold | Pre.Wait | Pre.IntPending);
    // The instruction a run resumes from is let through once. Without this a breakpoint just hit
    // would stop the run again at the same count, with no progress.
    if (!fetchNext || CycleCounter == ResumeAt) return false;
    return AtInstruction(cpu);
}

// Record runs after the cycle, when the processor has already moved on, so what decides the kind
// of cycle is copied here. It never stops, and so leaves LastStop and the step mode alone.
void CDebugger::BeforeReplayCycle(const CCPU& cpu)
{
    Pre.Step = cpu.StepIndex;
    Pre.CR = cpu.CR;
    Pre.Inte = cpu.INTE;
    Pre.Reset = cpu.RESET;
    Pre.Hold = cpu.BUSRQ && !cpu.GrantInhibit;
    Pre.Wait = cpu.WAIT && !cpu.StepPulse;
    Pre.IntPending = cpu.INTRQ && cpu.IFF;
}

void CDebugger::Rewind(uint64_t cycle)
{
    CycleCounter = cycle;
    ResumeAt = cycle;
    ClearTrace();
}

void CDebugger::SetCounting(bool on)
{
    CountOn = on;
    UpdateArmed();
}

bool CDebugger::AfterCycle(const CCPU& cpu, const BusRecord& bus)
{
    // Counted first, so the first cycle is number 1, and a watchpoint's Stop sets ResumeAt to the
    // cycle that follows. Recording comes before the watch check, so the cycle that causes a stop
    // is in the trace.
    ++CycleCounter;
    if (TraceOn) Record(cpu, bus);
    if (!Watches.empty()) return CheckWatches(cpu, bus);
    return false;
}

// Must run after every change to a term of this sum: a stale 0 would leave the machine running
// without the debugger, a stale 1 would keep it on the full bus cycle.
void CDebugger::UpdateArmed()
{
    Armed = Breakpoints.any() || !Watches.empty() || TraceOn || CountOn || Mode != TStepMode::None;
}

void CDebugger::SetBreakpoint(uint16_t address, bool on)
{
    Breakpoints[address] = on;
    UpdateArmed();
}

std::vector<uint16_t> CDebugger::BreakpointAddresses() const
{
    std::vector<uint16_t> list;
    // The index is a size_t because the end value, 10000h, does not fit in 16 bits. The addresses
    // come out in ascending order.
    for (size_t a = Breakpoints._Find_first(); a < Breakpoints.size(); a = Breakpoints._Find_next(a))
        list.push_back(uint16_t(a));
    return list;
}

void CDebugger::ClearBreakpoints()
{
    Breakpoints.reset();
    UpdateArmed();
}

void CDebugger::AddWatchpoint(const TWatchpoint& w)
{
    Watches.push_back(w);
    UpdateArmed();
}

void CDebugger::ClearWatchpoints()
{
    Watches.clear();
    UpdateArmed();
}

void CDebugger::SetTracing(bool on)
{
    TraceOn = on;
    UpdateArmed();
}

void CDebugger::StepInstruction()
{
    Mode = TStepMode::Instruction;
    ResumeAt = CycleCounter;
    UpdateArmed();
}

void CDebugger::StepOver(const CCPU& cpu, uint8_t opcodeAtPC)
{
    // The masks leave out the condition or vector bits: C4h, CCh..FCh are the conditional calls,
    // C7h, CFh..FFh the RSTs.
    const bool call = opcodeAtPC == 0xCD || (opcodeAtPC & 0xC7) == 0xC4 || (opcodeAtPC & 0xC7) == 0xC7;
    if (!call) { StepInstruction(); return; }
    Mode = TStepMode::Over;
    // The return address: a CALL at 0100h gives 0103h, an RST there 0101h. The sum wraps at 64K as
    // PC does. A conditional call that is not taken arrives at the same place with SP unchanged.
    Target = uint16_t(cpu.PC + InstructionLength(opcodeAtPC));
    TargetSP = cpu.SP;
    ResumeAt = CycleCounter;
    UpdateArmed();
}

void CDebugger::RunTo(uint16_t address)
{
    Mode = TStepMode::RunTo;
    Target = address;
    ResumeAt = CycleCounter;
    UpdateArmed();
}

void CDebugger::FinishInstruction()
{
    Mode = TStepMode::Finish;
    // Called between two instructions, this lets the next one run whole, since its own fetch is
    // the one passed over.
    ResumeAt = CycleCounter;
    UpdateArmed();
}

void CDebugger::CancelStep()
{
    Mode = TStepMode::None;
    UpdateArmed();
}

// Every stop ends the pending step, whatever caused it: a breakpoint inside a called routine
// cancels the StepOver that led there. The machine may be disarmed here if nothing else needs it.
void CDebugger::Stop(const TStopReason& r)
{
    LastStop = r;
    StopPending = true;
    ResumeAt = CycleCounter;
    Mode = TStepMode::None;
    UpdateArmed();
}

bool CDebugger::AtInstruction(const CCPU& cpu)
{
    // Breakpoints go before the step mode, so a step that lands on one is reported as a
    // breakpoint.
    if (Breakpoints[cpu.PC]) {
        Stop({TStopKind::Breakpoint, cpu.PC});
        return true;
    }
    switch (Mode) {
    case TStepMode::None: return false;
    case TStepMode::Instruction: Stop({TStopKind::InstructionStep, cpu.PC}); return true;
    case TStepMode::Finish: Stop({TStopKind::InstructionEnd, cpu.PC}); return true;
    case TStepMode::Over:
        // SP tells the levels of a recursive routine apart: an inner call returning to the same
        // address does so with a lower SP, and the run goes on.
        if (cpu.PC != Target || cpu.SP != TargetSP) return false;
        Stop({TStopKind::StepOver, cpu.PC});
        return true;
    case TStepMode::RunTo:
        if (cpu.PC != Target) return false;
        Stop({TStopKind::RunTo, cpu.PC});
        return true;
    }
    return false;
}

void CDebugger::Record(const CCPU& cpu, const BusRecord& bus)
{
    TTraceRecord& r = Trace[TraceNext];
    // The trace is a ring. Once 256 records are held the count stays there and each new record
    // takes the place of the oldest.
    TraceNext = (TraceNext + 1) % TraceCapacity;
    if (TraceCount < TraceCapacity) ++TraceCount;
    r.Cycle = CycleCounter;
    r.Address = bus.Address;
    r.Data = bus.Data;
    r.Dir = cpu.BusDir;
    r.Space = cpu.BusSpace;
    r.Opcode = Pre.CR;
    r.Step = Pre.Step;
    // The tests run in order of precedence, so a cycle with both a reset and a hold noted is a
    // reset. The opcode is read from the processor after the cycle, because the CR noted before it
    // still belongs to the previous instruction.
    if (Pre.Inte) { r.Kind = TCycleKind::IntTake; r.Opcode = cpu.CR; }
    else if (Pre.Reset) r.Kind = TCycleKind::Reset;
    else if (Pre.Hold) r.Kind = TCycleKind::Hold;
    else if (Pre.Wait) r.Kind = TCycleKind::Wait;
    else if (Pre.Step == -1) {
        if (Pre.IntPending) r.Kind = TCycleKind::IntAck;
        else if (cpu.M1 && cpu.BusSpace == bus::None) r.Kind = TCycleKind::ForcedRst;
        else r.Kind = TCycleKind::Fetch;
        // In these cycles the opcode is what the bus carried; the noted CR is the previous
        // instruction's. The operand bytes are peeked now, for the disassembly, and their
        // addresses wrap from FFFFh to 0000h.
        r.Opcode = bus.Data;
        r.Operands[0] = Peek ? Peek(PeekContext, uint16_t(bus.Address + 1)) : 0;
        r.Operands[1] = Peek ? Peek(PeekContext, uint16_t(bus.Address + 2)) : 0;
    } else if (uint8_t(Pre.Step) < 6) r.Kind = TCycleKind::Step;
    else r.Kind = TCycleKind::Internal;

    // WO is active low in the 8080's status word: it is 1 except when the cycle writes. A fetch
    // thus gives A2h, an acknowledge 23h, a plain memory read 82h, a memory write 00h and a port
    // output 10h.
    uint8_t s = status::WO;
    switch (r.Kind) {
    case TCycleKind::Fetch:
    case TCycleKind::ForcedRst: s = status::MEMR | status::M1 | status::WO; break;
    case TCycleKind::IntAck: s = status::M1 | status::WO | status::INTA; break;
    default:
        if (cpu.BusSpace == bus::Memory && cpu.BusDir == bus::Read) s = status::MEMR | status::WO;
        else if (cpu.BusSpace == bus::Memory && cpu.BusDir == bus::Write) s = 0;
        else if (cpu.BusSpace == bus::IO && cpu.BusDir == bus::Read) s = status::INP | status::WO;
        else if (cpu.BusSpace == bus::IO && cpu.BusDir == bus::Write) s = status::OUT;
        else if (cpu.HALT) s = status::MEMR | status::HLTA | status::WO;
        // Added to the status already chosen: a stack read becomes 86h, a stack write 04h.
        if (cpu.STACK) s |= status::STACK;
        break;
    }
    r.Status = s;
}

bool CDebugger::CheckWatches(const CCPU& cpu, const BusRecord& bus)
{
    if (cpu.BusDir > bus::Write || cpu.BusSpace > bus::IO) return false;
    TWatchKind kind;
    if (cpu.BusSpace == bus::Memory) kind = cpu.BusDir == bus::Read ? TWatchKind::MemoryRead : TWatchKind::MemoryWrite;
    else kind = cpu.BusDir == bus::Read ? TWatchKind::PortIn : TWatchKind::PortOut;
    // Ports are matched by the low address byte alone, so 0505h on the bus is port 05h.
    const uint16_t where = cpu.BusSpace == bus::IO ? uint16_t(bus.Address & 0xFF) : bus.Address;
    for (const TWatchpoint& w : Watches) {
        if (w.Kind != kind || where < w.First || where > w.Last) continue;
        // The first match in the order of adding is reported; later watchpoints on the same cycle
        // are not looked at.
        Stop({TStopKind::Watchpoint, where, bus.Data, kind});
        return true;
    }
    return false;
}

namespace {

// Names the purpose of micro-step idx and fills in only the fields of info that go with it. The
// order of tests matters: stack steps and the halt are picked out before the general memory
// cycles, which would otherwise claim those that use memory.
TPurpose StepPurpose(uint8_t op, int idx, TCycleInfo& info)
{
    const MicroStep s = Microprogram[op][idx];
    if (s.Type == step::Fetch) {
        if (InstructionLength(op) == 3) {
            // LXI is 01h, 11h, 21h or 31h, and its word is data: 21h & CFh = 01h. JMP keeps C3h,
            // so its word is an address.
            info.WordIsAddress = (op & 0xCF) != 0x01;
            return idx == 0 ? TPurpose::ReadLow : TPurpose::ReadHigh;
        }
        return (op == 0xD3 || op == 0xDB) ? TPurpose::ReadPortNumber : TPurpose::ReadImmediate;
    }
    if (s.Type == step::Pop) { info.Register = s.Dst; return TPurpose::StackRead; }
    if (s.Type == step::Push) { info.Register = s.Src; return TPurpose::StackWrite; }
    if (s.Cycle == TBusCycle::IoRead) return TPurpose::PortIn;
    if (s.Cycle == TBusCycle::IoWrite) return TPurpose::PortOut;
    if (s.Type == step::Hlt) return TPurpose::Halt;
    if (s.Cycle == TBusCycle::MemoryRead) { info.Where = s.Src; return TPurpose::MemoryRead; }
    if (s.Cycle == TBusCycle::MemoryWrite) { info.Where = s.Dst; return TPurpose::MemoryWrite; }
    if (s.Type == step::DadLow) return TPurpose::DadLow;
    if (s.Type == step::DadHigh) return TPurpose::DadHigh;
    return TPurpose::Internal;
}

// The bus cycles before micro-step `steps` of opcode op, its fetch included.
int CyclesBefore(uint8_t op, int steps)
{
    // Starts at 1 for the fetch, which is not a step of the table. Steps without a bus cycle of
    // their own add nothing.
    int m = 1;
    for (int k = 0; k < steps && k < 6; ++k)
        if (Microprogram[op][k].Type != step::End && OwnsCycle(Microprogram[op][k].Cycle)) ++m;
    return m;
}

std::string RegisterName(uint8_t op, uint8_t c)
{
    switch (c) {
    case code::A: return "A";
    case code::F: return "the flags";
    case code::B: return "B";
    case code::C: return "C";
    case code::D: return "D";
    case code::E: return "E";
    case code::H: return "H";
    case code::L: return "L";
    case code::PCH: return "the high PC byte";
    case code::PCL: return "the low PC byte";
    // Z and W are temporaries. XTHL (E3h) passes the new HL through them, other instructions the
    // return address.
    case code::Z: return op == 0xE3 ? "the low byte for HL" : "the low return address byte";
    case code::W: return op == 0xE3 ? "the high byte for HL" : "the high return address byte";
    default: return "a byte";
    }
}

std::string WhereName(uint8_t c)
{
    switch (c) {
    case code::AtBC: return "BC";
    case code::AtDE: return "DE";
    case code::AtHL: return "HL";
    case code::AtWZ: return "the address";
    case code::AtWZ1: return "the address + 1";
    default: return "PC";
    }
}

}  // namespace

TCycleInfo DescribeCycle(const TTraceRecord& r, const CProgramSymbols* names)
{
    TCycleInfo i;
    i.Opcode = r.Opcode;
    i.Data = r.Data;
    i.Port = uint8_t(r.Address);
    i.Instruction = OpcodeName(r.Opcode);
    switch (r.Kind) {
    case TCycleKind::Fetch:
        i.Number = 1;
        i.Purpose = TPurpose::Fetch;
        // Only a fetch record is used with its operand bytes, so only here can the plain opcode
        // name give way to the full instruction.
        i.Instruction = names ? Disassemble(r.Opcode, r.Operands[0], r.Operands[1], names->Style())
                              : Disassemble(r.Opcode, r.Operands[0], r.Operands[1]);
        break;
    case TCycleKind::ForcedRst: i.Number = 1; i.Purpose = TPurpose::ForcedRst; break;
    case TCycleKind::IntAck: i.Purpose = TPurpose::IntAck; break;
    case TCycleKind::IntTake: i.Number = 1; i.Purpose = TPurpose::IntTake; break;
    case TCycleKind::Wait: i.Purpose = TPurpose::Wait; break;
    case TCycleKind::Hold: i.Purpose = TPurpose::Hold; break;
    case TCycleKind::Reset: i.Purpose = TPurpose::Reset; break;
    case TCycleKind::Internal: i.Purpose = TPurpose::Internal; break;
    case TCycleKind::Step:
        // Step 0 follows the fetch alone: CyclesBefore gives 1, and the cycle is M2.
        i.Number = CyclesBefore(r.Opcode, r.Step) + 1;
        i.Purpose = StepPurpose(r.Opcode, r.Step, i);
        break;
    }
    return i;
}

std::string CyclePurpose(const TTraceRecord& r, const CProgramSymbols* names)
{
    const TCycleInfo i = DescribeCycle(r, names);
    // Number 0 means the cycle has no place in the instruction, so the "M" prefix is left out.
    const std::string m = i.Number ? "M" + std::to_string(i.Number) + ": " : "";
    const std::string word = i.WordIsAddress ? " address byte " : " data byte ";
    switch (i.Purpose) {
    case TPurpose::Fetch: return m + "opcode fetch " + HexByte(i.Opcode) + " (" + i.Instruction + ")";
    case TPurpose::ForcedRst: return m + i.Instruction + " from the panel in place of the fetch";
    case TPurpose::IntAck: return "interrupt acknowledge: " + i.Instruction + " on the bus";
    case TPurpose::IntTake: return m + i.Instruction + " taken from the bus";
    case TPurpose::Wait: return "wait";
    case TPurpose::Hold: return "hold: the bus is granted";
    case TPurpose::Reset: return "reset";
    case TPurpose::Internal: return m + "internal step";
    case TPurpose::ReadLow: return m + "read of the low" + word + HexByte(i.Data);
    case TPurpose::ReadHigh: return m + "read of the high" + word + HexByte(i.Data);
    case TPurpose::ReadImmediate: return m + "read of the immediate byte " + HexByte(i.Data);
    case TPurpose::ReadPortNumber: return m + "read of the port number " + HexByte(i.Data);
    case TPurpose::StackRead: return m + "stack read of " + RegisterName(i.Opcode, i.Register);
    case TPurpose::StackWrite: return m + "stack write of " + RegisterName(i.Opcode, i.Register);
    case TPurpose::PortIn: return m + "input from port " + HexByte(i.Port);
    case TPurpose::PortOut: return m + "output to port " + HexByte(i.Port);
    case TPurpose::Halt: return m + "halt";
    case TPurpose::MemoryRead: return m + "memory read at " + WhereName(i.Where);
    case TPurpose::MemoryWrite: return m + "memory write at " + WhereName(i.Where);
    case TPurpose::DadLow: return m + "internal: adding the low bytes";
    case TPurpose::DadHigh: return m + "internal: adding the high bytes";
    }
    return m;
}

TInstructionState CurrentInstruction(const CCPU& cpu)
{
    TInstructionState s;
    s.Start = cpu.FetchAddress;
    s.Opcode = cpu.CR;
    // Between instructions Done and Total stay 0, while Start and Opcode still tell of the
    // instruction last fetched.
    if (cpu.StepIndex == -1) return s;
    s.Halted = cpu.HALT != 0;
    s.Inside = !s.Halted;
    s.Done = CyclesBefore(cpu.CR, cpu.StepIndex);
    // All six steps are counted, whatever the condition turns out to be.
    s.Total = CyclesBefore(cpu.CR, 6);
    return s;
}

bool EditProgramCounter(CCPU& cpu, uint16_t pc)
{
    const TInstructionState s = CurrentInstruction(cpu);
    if (s.Inside) return false;
    if (s.Halted) {
        cpu.HALT = 0;
        // With HALT cleared alone the processor would still stand at a micro-step of the HLT; -1
        // makes its next step an opcode fetch, from the new PC.
        cpu.StepIndex = -1;
    }
    cpu.PC = pc;
    return true;
}

std::string StatusNames(uint8_t s)
{
    // From the highest bit to the lowest, which sets the order of the names: A2h gives "MEMR M1
    // WO".
    static constexpr std::pair<uint8_t, const char*> kBits[] = {
        {status::MEMR, "MEMR"}, {status::INP, "INP"}, {status::M1, "M1"}, {status::OUT, "OUT"},
        {status::HLTA, "HLTA"}, {status::STACK, "STACK"}, {status::WO, "WO"}, {status::INTA, "INTA"},
    };
    std::string out;
    for (const auto& [bit, name] : kBits) {
        if (!(s & bit)) continue;
        if (!out.empty()) out += ' ';
        out += name;
    }
    return out;
}

std::string FormatTraceHead(const TTraceRecord& r, const CProgramSymbols* names)
{
    const char* dir = r.Dir == bus::Read ? "R" : r.Dir == bus::Write ? "W" : "-";
    const char* space = r.Space == bus::Memory ? "MEM" : r.Space == bus::IO ? "I/O" : "-";
    std::string place;
    if (names && !names->Empty()) {
        place = r.Space == bus::Memory ? names->Describe(r.Address) : std::string();
        // Pads to the width of the names but never cuts a longer one. I/O cycles get blanks, so
        // the columns after stay aligned.
        place.resize(std::max(place.size(), size_t(names->NameWidth())), ' ');
        place += ' ';
    }
    char where[32], what[64];
    // Both buffers hold the longest line: a 20-digit count makes 28 characters here, and all eight
    // status names make 49 in the other.
    std::snprintf(where, sizeof where, "%10llu  %04X  ", static_cast<unsigned long long>(r.Cycle), unsigned(r.Address));
    std::snprintf(what, sizeof what, "%02X  %s %-3s  %02X %-14s ", unsigned(r.Data), dir, space, unsigned(r.Status),
                  StatusNames(r.Status).c_str());
    return where + place + what;
}

std::string FormatTraceRecord(const TTraceRecord& r, const CProgramSymbols* names)
{
    return FormatTraceHead(r, names) + CyclePurpose(r, names);
}

std::string StopReasonText(const TStopReason& r)
{
    switch (r.Kind) {
    case TStopKind::None: return "";
    case TStopKind::Breakpoint: return "breakpoint at " + HexWord(r.Address);
    case TStopKind::InstructionStep: return "instruction step";
    case TStopKind::StepOver: return "step over";
    case TStopKind::RunTo: return "run to " + HexWord(r.Address);
    case TStopKind::InstructionEnd: return "end of the instruction";
    // Worded below by the kind of access, which has a meaning only for this stop.
    case TStopKind::Watchpoint: break;
    }
    switch (r.Watch) {
    case TWatchKind::MemoryRead: return "read of " + HexByte(r.Data) + " from " + HexWord(r.Address);
    case TWatchKind::MemoryWrite: return "write of " + HexByte(r.Data) + " to " + HexWord(r.Address);
    case TWatchKind::PortIn: return "input of " + HexByte(r.Data) + " from port " + HexByte(uint8_t(r.Address));
    case TWatchKind::PortOut: return "output of " + HexByte(r.Data) + " to port " + HexByte(uint8_t(r.Address));
    }
    return "";
}
