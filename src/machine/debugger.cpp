#include "machine/debugger.h"

#include <cstdio>

#include "core/hex.h"
#include "core/microprogram.h"
#include "asm/disasm.h"

bool CDebugger::BeforeCycle(const CCPU& cpu)
{
    Pre.Step = cpu.StepIndex;
    Pre.CR = cpu.CR;
    Pre.Inte = cpu.INTE;
    Pre.Reset = cpu.RESET;
    Pre.Hold = cpu.BUSRQ && !cpu.GrantInhibit;
    Pre.Wait = cpu.WAIT && !cpu.StepPulse;
    Pre.IntPending = cpu.INTRQ && cpu.IFF;
    const bool fetchNext = Pre.Step == -1 && !(Pre.Inte | Pre.Reset | Pre.Hold | Pre.Wait | Pre.IntPending);
    if (!fetchNext || CycleCounter == ResumeAt) return false;
    return AtInstruction(cpu);
}

bool CDebugger::AfterCycle(const CCPU& cpu, const BusRecord& bus)
{
    ++CycleCounter;
    if (TraceOn) Record(cpu, bus);
    if (!Watches.empty()) return CheckWatches(cpu, bus);
    return false;
}

void CDebugger::UpdateArmed()
{
    Armed = Breakpoints.any() || !Watches.empty() || TraceOn || Mode != TStepMode::None;
}

void CDebugger::SetBreakpoint(uint16_t address, bool on)
{
    Breakpoints[address] = on;
    UpdateArmed();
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
    const bool call = opcodeAtPC == 0xCD || (opcodeAtPC & 0xC7) == 0xC4 || (opcodeAtPC & 0xC7) == 0xC7;
    if (!call) { StepInstruction(); return; }
    Mode = TStepMode::Over;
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

void CDebugger::CancelStep()
{
    Mode = TStepMode::None;
    UpdateArmed();
}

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
    if (Breakpoints[cpu.PC]) {
        Stop({TStopKind::Breakpoint, cpu.PC});
        return true;
    }
    switch (Mode) {
    case TStepMode::None: return false;
    case TStepMode::Instruction: Stop({TStopKind::InstructionStep, cpu.PC}); return true;
    case TStepMode::Over:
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
    TraceNext = (TraceNext + 1) % TraceCapacity;
    if (TraceCount < TraceCapacity) ++TraceCount;
    r.Cycle = CycleCounter;
    r.Address = bus.Address;
    r.Data = bus.Data;
    r.Dir = cpu.BusDir;
    r.Space = cpu.BusSpace;
    r.Opcode = Pre.CR;
    r.Step = Pre.Step;
    if (Pre.Inte) { r.Kind = TCycleKind::IntTake; r.Opcode = cpu.CR; }
    else if (Pre.Reset) r.Kind = TCycleKind::Reset;
    else if (Pre.Hold) r.Kind = TCycleKind::Hold;
    else if (Pre.Wait) r.Kind = TCycleKind::Wait;
    else if (Pre.Step == -1) {
        if (Pre.IntPending) r.Kind = TCycleKind::IntAck;
        else if (cpu.M1 && cpu.BusSpace == bus::None) r.Kind = TCycleKind::ForcedRst;
        else r.Kind = TCycleKind::Fetch;
        r.Opcode = bus.Data;
    } else if (uint8_t(Pre.Step) < 6) r.Kind = TCycleKind::Step;
    else r.Kind = TCycleKind::Internal;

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
    const uint16_t where = cpu.BusSpace == bus::IO ? uint16_t(bus.Address & 0xFF) : bus.Address;
    for (const TWatchpoint& w : Watches) {
        if (w.Kind != kind || where < w.First || where > w.Last) continue;
        Stop({TStopKind::Watchpoint, where, bus.Data, kind});
        return true;
    }
    return false;
}

namespace {

std::string OperandName(uint8_t op, uint8_t c)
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
    case code::Z: return op == 0xE3 ? "the low byte for HL" : "the low return address byte";
    case code::W: return op == 0xE3 ? "the high byte for HL" : "the high return address byte";
    default: return "a byte";
    }
}

std::string Where(uint8_t c)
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

std::string StepPurpose(uint8_t op, int idx)
{
    const MicroStep s = Microprogram[op][idx];
    if (s.Type == step::Fetch) {
        if (InstructionLength(op) == 3) {
            const char* what = (op & 0xCF) == 0x01 ? "data" : "address";
            return std::string("read of the ") + (idx == 0 ? "low " : "high ") + what + " byte";
        }
        return (op == 0xD3 || op == 0xDB) ? "read of the port number" : "read of the immediate byte";
    }
    if (s.Type == step::Pop) return "stack read of " + OperandName(op, s.Dst);
    if (s.Type == step::Push) return "stack write of " + OperandName(op, s.Src);
    if (s.Cycle == TBusCycle::IoRead) return "input from the port";
    if (s.Cycle == TBusCycle::IoWrite) return "output to the port";
    if (s.Type == step::Hlt) return "halt";
    if (s.Cycle == TBusCycle::MemoryRead) return "memory read at " + Where(s.Src);
    if (s.Cycle == TBusCycle::MemoryWrite) return "memory write at " + Where(s.Dst);
    if (s.Type == step::DadLow) return "internal: adding the low bytes";
    if (s.Type == step::DadHigh) return "internal: adding the high bytes";
    return "internal step";
}

}  // namespace

std::string CyclePurpose(const TTraceRecord& r)
{
    switch (r.Kind) {
    case TCycleKind::Fetch: return "M1: fetch of " + OpcodeName(r.Opcode);
    case TCycleKind::ForcedRst: return "M1: " + OpcodeName(r.Opcode) + " from the panel in place of the fetch";
    case TCycleKind::IntAck: return "interrupt acknowledge: " + OpcodeName(r.Opcode) + " on the bus";
    case TCycleKind::IntTake: return "M1: " + OpcodeName(r.Opcode) + " taken from the bus";
    case TCycleKind::Wait: return "wait";
    case TCycleKind::Hold: return "hold: the bus is granted";
    case TCycleKind::Reset: return "reset";
    case TCycleKind::Internal: return "internal step";
    case TCycleKind::Step: break;
    }
    int m = 2;
    for (int k = 0; k < r.Step; ++k)
        if (Microprogram[r.Opcode][k].Type != step::End && OwnsCycle(Microprogram[r.Opcode][k].Cycle)) ++m;
    return "M" + std::to_string(m) + ": " + StepPurpose(r.Opcode, r.Step);
}

std::string StatusNames(uint8_t s)
{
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

std::string FormatTraceRecord(const TTraceRecord& r)
{
    const char* dir = r.Dir == bus::Read ? "R" : r.Dir == bus::Write ? "W" : "-";
    const char* space = r.Space == bus::Memory ? "MEM" : r.Space == bus::IO ? "I/O" : "-";
    char head[96];
    std::snprintf(head, sizeof head, "%10llu  %04X  %02X  %s %-3s  %02X %-14s ", static_cast<unsigned long long>(r.Cycle),
                  unsigned(r.Address), unsigned(r.Data), dir, space, unsigned(r.Status), StatusNames(r.Status).c_str());
    return head + CyclePurpose(r);
}

std::string StopReasonText(const TStopReason& r)
{
    switch (r.Kind) {
    case TStopKind::None: return "";
    case TStopKind::Breakpoint: return "breakpoint at " + HexWord(r.Address);
    case TStopKind::InstructionStep: return "instruction step";
    case TStopKind::StepOver: return "step over";
    case TStopKind::RunTo: return "run to " + HexWord(r.Address);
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
