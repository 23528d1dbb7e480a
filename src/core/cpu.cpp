#include "core/cpu.h"

#include "core/hex.h"

CCPU::CCPU(BusRecord& bus, CMessageLine& message, CMachineHooks& hooks)
    : Bus(bus), Message(message), Hooks(hooks)
{
    for (auto& r : Refs) r = &DataBuf;
    Refs[code::None] = &NoOperand;
    Refs[code::A] = &A; Refs[code::F] = &F;
    Refs[code::B] = &B; Refs[code::C] = &C; Refs[code::D] = &D; Refs[code::E] = &E;
    Refs[code::H] = &H; Refs[code::L] = &L;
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

void CCPU::Reset()
{
    PC = 0; CR = 0; StepIndex = -1;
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
    if (Hooks.ModalMessage) Hooks.ModalMessage("  Unreleased Step found  ", "CCPU::DoStep");
}
