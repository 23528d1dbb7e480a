#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "run/cpm_bdos.h"
#include "run/cpm_console.h"
#include "run/cpm_disk.h"

// Runs a CP/M program on the machine with main memory everywhere, as CP/M
// 2.2 would: loaded at 0100h with 0000h on the stack, page zero jumping to a
// BIOS warm boot (0000h) and to the BDOS (0005h), the command tail and the
// default FCBs filled. The BDOS entry and the BIOS jump table lead to
// addresses from Traps up; the processor about to fetch there stops the run,
// the host serves the call and returns to the caller.
class CCpmHost {
public:
    static constexpr uint16_t Load = 0x0100;
    static constexpr uint16_t Bdos = 0xFB00;         // the word at 0006h points 6 bytes in
    static constexpr uint16_t BdosEntry = Bdos + 6;
    static constexpr uint16_t Dpb = 0xFB10;          // disk parameter block
    static constexpr uint16_t Alv = 0xFC00;          // allocation vector, 512 bytes
    static constexpr uint16_t Bios = 0xFE00;         // 17 jumps: BOOT, WBOOT, CONST, ...
    static constexpr uint16_t Traps = 0xFF00;        // the BDOS's, then one for each BIOS entry
    static constexpr int BiosEntries = 17;

    // The most a program may hold: 0100h up to the BDOS.
    static constexpr size_t MaxProgram = Bdos - Load;

    explicit CCpmHost(CMachine& machine);

    CCpmInput Input;
    CCpmDisk Disk;
    // A note for the user (a refused file name, a file written at the end).
    std::function<void(const std::string&)> Note = [](const std::string&) {};

    // Puts the program, page zero and the host in memory and sets the
    // processor on it. Empty on success, else why the program cannot run.
    std::string Prepare(const std::vector<uint8_t>& program, std::string_view tail = {});

    struct TResult {
        bool Finished = false;      // RET to 0000h, BDOS function 0 or the BIOS warm boot
        bool Halted = false;        // HLT that nothing can end
        bool Stopped = false;       // the debugger stopped the machine
        std::string Fault;          // why the host stopped the run
        uint64_t Cycles = 0;
        uint64_t Instructions = 0;
    };
    // Output bytes go to out as the program prints them. Files still open at
    // the end stay in memory: WriteOpenFiles puts them on the host.
    TResult Run(uint64_t maxCycles, const std::function<void(char)>& out);
    void WriteOpenFiles() { Os.WriteOpenFiles(); }
    // Where console output goes outside Run.
    void SetOutput(const std::function<void(char)>& out) { Os.Out = out; }

    // Serves a BDOS call with the processor's C and DE as CALL 0005h would,
    // the result in A, B, H and L; PC and SP stay.
    CCpmBdos::TOutcome CallBdos();

    // "CONST", "LIST": the name of a BIOS entry by its number.
    static const char* BiosEntryName(int entry);

private:
    CMachine& M;
    CCpmBdos Os;
    void Serve(TResult& r);
    bool CanWake() const;
};
