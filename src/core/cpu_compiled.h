#pragma once
// The microprogram compiled: each opcode's steps instantiated from its table
// entry (the tables BeginTable, ReadTable and InternalStepsTable point at them).
// Included by core/cpu.h after the class.
#include <cstdint>

#include "core/bus.h"
#include "core/microprogram.h"

template <uint8_t Op, int Idx>
void CCPU::BeginStep(CCPU& c, BusRecord& Bus)
{
    constexpr MicroStep s = Microprogram[Op][Idx];
    c.StepType = s.Type; c.StepDst = s.Dst; c.StepSrc = s.Src;
    if constexpr (s.Type == step::End) {
        c.BusDir = c.BusSpace = bus::None;
        Bus.Address = 0xFFFF;
        GenericBegin(c, Bus);
    } else if constexpr (s.Cycle == TBusCycle::MemoryRead) {   // completed in EndCycle
        c.BusDir = bus::Read; c.BusSpace = bus::Memory;
        Bus.Address = c.CycleAddress(s.Src);
    } else if constexpr (s.Cycle == TBusCycle::MemoryWrite) {
        uint8_t& src = c.Operand<s.Src>(Bus);
        c.SrcRef = &src; c.DstRef = &c.DataBuf;
        ++c.StepIndex;
        c.Exec<s.Type>(c.DataBuf, src, Bus);
        c.BusDir = bus::Write; c.BusSpace = bus::Memory;
        Bus.Address = c.CycleAddress(s.Dst);                    // after the step: a push writes at the new SP
        Bus.Data = c.DataBuf;
    } else if constexpr (s.Cycle == TBusCycle::IoRead) {
        c.BusDir = bus::Read; c.BusSpace = bus::IO;
        Bus.Address = uint16_t(c.Operand<s.Src>(Bus) * 0x0101);
    } else if constexpr (s.Cycle == TBusCycle::IoWrite) {
        uint8_t& src = c.Operand<s.Src>(Bus);
        c.SrcRef = &src; c.DstRef = &c.DataBuf;
        ++c.StepIndex;
        c.Exec<s.Type>(c.DataBuf, src, Bus);
        c.BusDir = bus::Write; c.BusSpace = bus::IO;
        Bus.Address = uint16_t(c.Operand<s.Dst>(Bus) * 0x0101);
        Bus.Data = c.DataBuf;
    } else {                                                   // idle: a cycle without transfer
        c.BusDir = c.BusSpace = bus::None;
        Bus.Address = 0xFFFF;
        uint8_t& dst = c.Operand<s.Dst>(Bus);
        uint8_t& src = c.Operand<s.Src>(Bus);
        c.SrcRef = &src; c.DstRef = &dst;
        ++c.StepIndex;
        c.Exec<s.Type>(dst, src, Bus);
    }
}

template <uint8_t Op, int Idx>
void CCPU::ReadDone(CCPU& c, BusRecord& Bus)
{
    constexpr MicroStep s = Microprogram[Op][Idx];
    if constexpr (!ReadsBus(s.Cycle)) {
        // Not a read step: only the general path can say what to do.
        c.DataBuf = Bus.Data;
        c.DstRef = c.Refs[c.StepDst]; c.SrcRef = &c.DataBuf;
        c.DoStep(Bus);
        GenericInternal(c, Bus);
    } else {
        c.DataBuf = Bus.Data;
        uint8_t& dst = c.Operand<s.Dst>(Bus);
        c.DstRef = &dst; c.SrcRef = &c.DataBuf;
        ++c.StepIndex;
        c.Exec<s.Type>(dst, c.DataBuf, Bus);
        InternalStepsFrom<Op, Idx + 1>(c, Bus);
    }
}

template <uint8_t Op, int Idx>
void CCPU::InternalStepsFrom(CCPU& c, BusRecord& Bus)
{
    if constexpr (Idx >= 6) {
        c.StepIndex = -1;
    } else {
        constexpr MicroStep s = Microprogram[Op][Idx];
        if constexpr (s.Type == step::End) {
            c.StepIndex = -1;                                  // the instruction is complete
        } else if constexpr (s.Cycle == TBusCycle::Internal) {
            c.StepType = s.Type; c.StepDst = s.Dst; c.StepSrc = s.Src;
            uint8_t& dst = c.Operand<s.Dst>(Bus);
            uint8_t& src = c.Operand<s.Src>(Bus);
            if constexpr (s.Type != step::Restart && s.Type != step::Condition) {
                c.DstRef = &dst; c.SrcRef = &src;
            }
            ++c.StepIndex;
            c.Exec<s.Type>(dst, src, Bus);
            if constexpr (s.Type == step::Condition) {
                if (c.StepIndex == -1) return;                 // condition false: done
            }
            InternalStepsFrom<Op, Idx + 1>(c, Bus);
        }
        // otherwise the step needs a bus cycle of its own: the next BeginCycle starts it
    }
}
