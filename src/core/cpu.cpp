/*
 * Sets up and resets the processor, and holds the run-time executor of the microprogram beside the
 * tables of compiled steps. An operand code is turned into a byte through Refs, and DoStep then
 * works on DstRef and SrcRef and moves StepIndex on. StepIndex -1 marks the boundary between
 * instructions, where the next cycle fetches an opcode.
 */
#include "core/cpu.h"

#include "core/hex.h"

CCPU::CCPU(BusRecord& bus, CMessageLine& message)
    : Bus(bus), Message(message)
{
    // Codes not set below fall back to DataBuf. The pointers lead into this object and its bus
    // record, so a copied table would still refer to the old object.
    for (auto& r : Refs) r = &DataBuf;
    Refs[code::None] = &NoOperand;
    Refs[code::A] = &A; Refs[code::F] = &F;
    Refs[code::B] = &B; Refs[code::C] = &C; Refs[code::D] = &D; Refs[code::E] = &E;
    Refs[code::H] = &H; Refs[code::L] = &L;
    // Offset of the high byte within a 16-bit register in the host's byte order.
    constexpr int hi = std::endian::native == std::endian::little ? 1 : 0;
    Refs[code::SPH] = reinterpret_cast<uint8_t*>(&SP) + hi;
    Refs[code::SPL] = reinterpret_cast<uint8_t*>(&SP) + (1 - hi);
    Refs[code::PCH] = reinterpret_cast<uint8_t*>(&PC) + hi;
    Refs[code::PCL] = reinterpret_cast<uint8_t*>(&PC) + (1 - hi);
    Refs[code::CR] = &CR; Refs[code::DataBuf] = &DataBuf;
    Refs[code::Z] = &Z; Refs[code::W] = &W;
    Refs[code::BusData] = &Bus.Data;
    SrcRef = DstRef = &NoOperand;
    UnpackFlags();
    Reset();
}

// A to L, SP and the flags keep their values.
void CCPU::Reset()
{
    PC = 0; FetchAddress = 0; CR = 0; StepIndex = -1;
    STACK = BUSAK = INTE = INTRQ = M1 = IFF = HALT = 0;
    Bus.Data = 0xFF; Bus.Address = 0xFFFF;
    BusDir = BusSpace = bus::None;
    DataBuf = Z = W = TmpCarry = 0;
    GrantInhibit = 0; StepPulse = 0;
}

void CCPU::ReportNoInstruction()
{
    Message.Set("Выполнена несуществующая команда " + HexByte(CR) + " по адресу " +
                HexWord(uint16_t(PC - 1)));
}

void CCPU::ReportUnknownStep()
{
    Events.Warning("  Unreleased Step found  ", "CCPU::DoStep");
}

const std::array<CCPU::TStepFn, 256 * 6> CCPU::BeginTable = MakeBeginTable(std::make_index_sequence<256 * 6>{});
const std::array<CCPU::TStepFn, 256 * 6> CCPU::ReadTable = MakeReadTable(std::make_index_sequence<256 * 6>{});
// Seven entries an opcode, one more than its steps, as the index stands at 6 after step 5. Opcode
// C3h at step 1 is entry 195 * 7 + 1 = 1366.
const std::array<CCPU::TStepFn, 256 * 7> CCPU::InternalStepsTable = MakeInternalStepsTable(std::make_index_sequence<256 * 7>{});

void CCPU::GenericBegin(CCPU& c, BusRecord& Bus)
{
    if (c.StepIndex < 0 || c.StepIndex >= 6) { c.StepIndex = -1; return; }
    const MicroStep& s = Microprogram[c.CR][c.StepIndex];
    c.StepType = s.Type; c.StepDst = s.Dst; c.StepSrc = s.Src;
    switch (s.Cycle) {
    case TBusCycle::MemoryRead:
        c.BusDir = bus::Read; c.BusSpace = bus::Memory;
        // A read just puts out its address here; EndCycle stores the byte and advances the step
        // once the data is on the bus.
        Bus.Address = c.CycleAddress(c.StepSrc);
        break;
    case TBusCycle::MemoryWrite:
        c.SrcRef = c.Refs[c.StepSrc]; c.DstRef = &c.DataBuf;
        // Fills DataBuf from the source, so it must run before DataBuf goes on the bus.
        c.DoStep(Bus);
        c.BusDir = bus::Write; c.BusSpace = bus::Memory;
        Bus.Address = c.CycleAddress(c.StepDst);
        Bus.Data = c.DataBuf;
        break;
    case TBusCycle::IoRead:
        c.BusDir = bus::Read; c.BusSpace = bus::IO;
        // The port number goes on both halves of the address: port 12h gives 1212h.
        Bus.Address = uint16_t(*c.Refs[c.StepSrc] * 0x0101);
        break;
    case TBusCycle::IoWrite:
        c.SrcRef = c.Refs[c.StepSrc]; c.DstRef = &c.DataBuf;
        c.DoStep(Bus);
        c.BusDir = bus::Write; c.BusSpace = bus::IO;
        Bus.Address = uint16_t(*c.Refs[c.StepDst] * 0x0101);
        Bus.Data = c.DataBuf;
        break;
    case TBusCycle::Idle:
    case TBusCycle::Internal:
        c.SrcRef = c.Refs[c.StepSrc]; c.DstRef = c.Refs[c.StepDst];
        c.DoStep(Bus);
        break;
    }
}

void CCPU::GenericInternal(CCPU& c, BusRecord& Bus)
{
    for (;;) {
        if (c.StepIndex < 0 || c.StepIndex >= 6) { c.StepIndex = -1; return; }
        const MicroStep& s = Microprogram[c.CR][c.StepIndex];
        if (s.Type == step::End) { c.StepIndex = -1; return; }
        // A step that needs its own bus cycle is left for the next BeginCycle, with StepIndex
        // still pointing to it.
        if (OwnsCycle(s.Cycle)) return;
        c.StepType = s.Type; c.StepDst = s.Dst; c.StepSrc = s.Src;
        // For these two StepDst is the new PC or a condition, not an operand code. The old
        // references stay, since DoStep still reads through them.
        if (c.StepType != step::Restart && c.StepType != step::Condition) {
            c.DstRef = c.Refs[c.StepDst]; c.SrcRef = c.Refs[c.StepSrc];
        }
        c.DoStep(Bus);
    }
}
