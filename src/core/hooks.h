#pragma once
#include <functional>
#include <string>

// Where the machine reaches a window. Every slot is empty by default and is
// called only when its rare event happens, never on the plain bus-cycle path.
struct CMachineHooks {
    std::function<void(uint8_t)> TerminalByte;  // every byte the terminal takes, before it acts
    std::function<void()> Beep;                 // BEL on the terminal
    std::function<void()> CursorRestart;        // terminal took a byte: hide the mark, restart the blink at 50 ms
    std::function<void()> MessageChanged;       // the panel's message line got a new text
    std::function<void()> LampsChanged;         // a panel lamp changed state
    std::function<void()> ShowState;            // repaint the processor state window (if visible)
    std::function<void()> MemoryCleared;        // FillCells(false) of a visible memory dump window
    std::function<void()> KeyboardLamps;        // UpdateKeyboardLamps
    std::function<void()> KeyboardReset;        // on-screen keyboard back to its initial look
    std::function<void()> KeyboardKeys;         // an on-screen key changed its down state
    std::function<void()> RepeatTimerChanged;   // the panel's repeat timer started or stopped
    std::function<void()> RefreshWindows;       // after every RunCycles call: the visible windows
    std::function<void(const std::string& text, const std::string& caption)> ModalMessage;
    std::function<bool()> ClearKeyboardBufferChecked;  // the settings box, read at the moment of a reset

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
