#pragma once
#include <functional>
#include <string>

// Where the machine reaches a window. Every slot is empty by default and is
// called only when its rare event happens, never on the plain bus-cycle path.
struct CMachineHooks {
    std::function<void(uint8_t)> TerminalByte;  // every byte the terminal takes, before it acts
    std::function<void()> Beep;                 // BEL on the terminal
    std::function<void()> TerminalWritten;      // the terminal took a byte and moved its cursor
    std::function<void()> MessageChanged;       // the panel's message line got a new text
    std::function<void()> LampsChanged;         // a panel lamp changed state
    std::function<void()> ProcessorStateChanged;  // a reset or a panel command changed the processor
    std::function<void()> MemoryCleared;        // main memory was cleared
    std::function<void()> KeyboardLampsChanged; // a keyboard mode (lamp) changed
    std::function<void()> KeyboardWasReset;     // the keyboard went back to its initial state
    std::function<void()> KeyboardKeysChanged;  // a key of the keyboard changed its down state
    std::function<void()> RepeatTimerChanged;   // the panel's repeat timer started or stopped
    std::function<void()> CyclesRun;            // a batch of bus cycles (one RunCycles call) ended
    std::function<void(const std::string& text, const std::string& caption)> Warning;  // an internal fault to report

    static void Call(const std::function<void()>& f) { if (f) f(); }
};

// The front panel's one-line message field: the machine reports faults here.
class CMessageLine {
public:
    explicit CMessageLine(CMachineHooks& hooks) : Hooks(hooks) {}
    const std::string& Text() const { return Value; }
    void Set(std::string text)
    {
        if (text == Value) return;
        Value = std::move(text);
        CMachineHooks::Call(Hooks.MessageChanged);
    }
    void Clear() { Set(std::string()); }
private:
    CMachineHooks& Hooks;
    std::string Value;
};
