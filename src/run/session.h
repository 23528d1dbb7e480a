#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine.h"

// Drives a machine headless: types keys as the program takes them and runs
// until a text shows on the screen, the processor halts, or cycles run out.
class CRunSession {
public:
    explicit CRunSession(CMachine& machine) : M(machine) {}

    // Key codes to type; each goes into the key ring as soon as it has room.
    void Type(std::string_view codes) { Pending.append(codes); }
    bool KeysPending() const { return Next < Pending.size(); }

    void Run(uint64_t cycles) { RunWhile(cycles, [] { return true; }); }
    // Both return false when the cycles ran out first. The text is UTF-8;
    // with orHalt a halt of the processor stops the run too.
    bool RunUntilText(std::string_view text, uint64_t maxCycles, bool orHalt = false);
    bool RunUntilHalt(uint64_t maxCycles);
    // Runs until the keys are all taken and the screen stays quiet for settleCycles.
    bool RunUntilIdle(uint64_t maxCycles, uint64_t settleCycles = 200000);
    // Runs until the debugger stops the machine (a breakpoint, watchpoint or step).
    bool RunUntilStop(uint64_t maxCycles) { return RunWhile(maxCycles, [] { return true; }); }

    uint64_t Cycles() const { return Total; }

    static constexpr uint64_t Chunk = 1000;

private:
    CMachine& M;
    std::string Pending;
    size_t Next = 0;
    uint64_t Total = 0;

    void FeedKeys()
    {
        while (Next < Pending.size() && !M.Keyboard.BufferFull() && M.Keyboard.IsModeKR())
            M.Keyboard.PutKey(uint8_t(Pending[Next++]));
    }
    // Runs in chunks; between chunks feeds keys and asks keepGoing(). A stop
    // of the debugger ends the run as a met stop condition.
    template <class F>
    bool RunWhile(uint64_t maxCycles, F keepGoing)
    {
        uint64_t done = 0;
        while (done < maxCycles) {
            FeedKeys();
            if (!keepGoing()) return true;
            const uint64_t n = std::min<uint64_t>(Chunk, maxCycles - done);
            const uint64_t ran = M.RunBusCycles(int(n));
            done += ran;
            Total += ran;
            if (M.Debug.StopPending) return true;
        }
        FeedKeys();
        return !keepGoing();
    }
};
