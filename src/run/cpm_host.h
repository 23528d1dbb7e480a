#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"

// Runs a CP/M program on the machine: overlay off, loaded at 0100h, BDOS
// console functions 2 and 9 served when the processor is about to fetch at
// 0005h, and a jump to 0000h ends the run.
class CCpmHost {
public:
    static constexpr uint16_t Bdos = 0x0005;
    static constexpr uint16_t Top = 0xFE00;      // top of free memory, a RET lies there
    static constexpr uint16_t Load = 0x0100;

    explicit CCpmHost(CMachine& machine) : M(machine) {}

    // The most a program may hold: 0100h up to the RET at Top.
    static constexpr size_t MaxProgram = Top - Load;
    // Puts the program in memory and sets the processor on it. Empty on success.
    std::string Prepare(const std::vector<uint8_t>& program);

    struct TResult {
        bool Finished = false;      // jumped to 0000h
        bool Halted = false;        // HLT with interrupts disabled: nothing can end it
        uint64_t Cycles = 0;
        uint64_t Instructions = 0;
    };
    // Output bytes go to out as the program prints them.
    TResult Run(uint64_t maxCycles, const std::function<void(char)>& out);

private:
    CMachine& M;
    void ServeBdos(const std::function<void(char)>& out);
};
