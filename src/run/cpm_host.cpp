#include "run/cpm_host.h"

std::string CCpmHost::Prepare(const std::vector<uint8_t>& program)
{
    if (program.size() > MaxProgram) return "the program is longer than FD00h bytes: it does not fit below FE00h";
    auto& ram = M.Memory.Ram;
    std::copy(program.begin(), program.end(), ram.begin() + Load);
    ram[0x0000] = 0x76;                          // HLT: never reached, the run ends at the fetch
    ram[Bdos] = 0xC3;                            // JMP Top
    ram[Bdos + 1] = uint8_t(Top);
    ram[Bdos + 2] = uint8_t(Top >> 8);
    ram[Top] = 0xC9;                             // RET
    M.ShadowMemory.PortOff = 1;                  // main memory everywhere
    M.CPU.Reset();
    M.CPU.PC = Load;
    return {};
}

void CCpmHost::ServeBdos(const std::function<void(char)>& out)
{
    const CCPU& cpu = M.CPU;
    const auto& ram = M.Memory.Ram;
    if (cpu.C == 2) {
        out(char(cpu.E));
    } else if (cpu.C == 9) {
        for (uint16_t a = uint16_t(cpu.D << 8 | cpu.E), n = 0; ram[a] != '$' && n < 0xFFFF; ++a, ++n)
            out(char(ram[a]));
    }
}

CCpmHost::TResult CCpmHost::Run(uint64_t maxCycles, const std::function<void(char)>& out)
{
    TResult r;
    CMachine& m = M;
    CCPU& cpu = m.CPU;
    const uint64_t instructions0 = cpu.Instructions;
    while (r.Cycles < maxCycles && !r.Finished && !r.Halted) {
        bool bdos = false;
        r.Cycles += m.RunAskingAtBoundaries(maxCycles - r.Cycles, [&]() __attribute__((always_inline)) {
            if (cpu.HALT && !cpu.IFF) return r.Halted = true;
            if (cpu.StepIndex != -1) return false;   // inside an instruction
            if (cpu.PC == Bdos) return bdos = true;
            return r.Finished = cpu.PC == 0;
        });
        if (bdos) ServeBdos(out);
    }
    r.Instructions = cpu.Instructions - instructions0;
    return r;
}
