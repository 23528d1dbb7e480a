#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_text.h"
#include "machine/machine.h"

// Drives a machine headless: types keys as the program takes them and runs
// until a text shows on the screen, the processor halts, or cycles run out.
class CRunSession {
public:
    explicit CRunSession(CMachine& machine) : M(machine) {}
    ~CRunSession();
    CRunSession(const CRunSession&) = delete;
    CRunSession& operator=(const CRunSession&) = delete;

    // Key codes to type. They go through the paste's queue: a code is handed
    // to the keyboard only when the program has read the one before.
    void Type(std::string_view codes);
    // The codes typed after this call wait until the terminal has printed the
    // text (UTF-8) since the keys before them were all handed over.
    void WaitFor(std::string_view text);
    bool KeysPending() const { return TypeAhead.Pending() || Step < Steps.size(); }
    // The text of the first wait not yet met (UTF-8), whether the keys before
    // it are all typed or not; empty when none is left.
    std::string Waiting() const { return Step < Steps.size() ? Steps[Step].Wait : std::string(); }

    void Run(uint64_t cycles) { RunInChunks(cycles, [] { return true; }); }
    // Both return false when the cycles ran out first. The text is UTF-8;
    // with orHalt a halt of the processor stops the run too.
    bool RunUntilText(std::string_view text, uint64_t maxCycles, bool orHalt = false);
    bool RunUntilHalt(uint64_t maxCycles);
    // Runs until the keys are all taken and the screen stays quiet for settleCycles.
    bool RunUntilIdle(uint64_t maxCycles, uint64_t settleCycles = 200000);
    // Runs until the debugger stops the machine (a breakpoint, watchpoint or step).
    bool RunUntilStop(uint64_t maxCycles) { return RunInChunks(maxCycles, [] { return true; }); }

    uint64_t Cycles() const { return Total; }

    static constexpr uint64_t Chunk = 1000;

private:
    // Codes that wait for a text before they are typed (none: Wait is empty).
    struct TStep {
        std::string Wait;
        std::string Codes;
    };
    CMachine& M;
    CTypeAhead TypeAhead;
    std::vector<TStep> Steps;     // what follows the codes in TypeAhead
    size_t Step = 0;
    bool Watching = false;        // Steps[Step].Wait is being looked for in the output
    std::string Wanted;           // its text as the terminal shows it (Windows-1251)
    std::string Seen;             // the last bytes printed since the wait began, as shown
    CListeners Output;            // the terminal's output, once a wait is set
    bool Listening = false;
    uint64_t Total = 0;

    void Listen();
    void Printed(uint8_t b);
    // Moves the steps along: a step without a wait, or whose text was seen,
    // goes to the queue once the codes before it are all handed over.
    void Advance();
    void FeedKeys()
    {
        Advance();
        TypeAhead.Feed(M.Keyboard);
        Advance();      // a wait begins as soon as the last key before it is handed over
    }
    // Runs in chunks; between chunks feeds keys and asks keepGoing(). A stop
    // of the debugger ends the run as a met stop condition.
    template <class F>
    bool RunInChunks(uint64_t maxCycles, F keepGoing)
    {
        uint64_t done = 0;
        while (done < maxCycles) {
            FeedKeys();
            if (!keepGoing()) return true;
            const uint64_t n = std::min<uint64_t>(Chunk, maxCycles - done);
            const uint64_t ran = M.RunBatch(int(n));
            done += ran;
            Total += ran;
            if (M.Debug.StopPending) return true;
        }
        FeedKeys();
        return !keepGoing();
    }
};
