#pragma once
#include <cstdint>
#include <vector>

// What reaches the machine from outside, as a value. The machine takes every
// one through CMachine::Input, stamped with the bus cycle it came before, and
// applies it with CMachine::Apply; a replay applies the same values at the
// same cycles and gets the same machine.
enum class TInputKind : uint8_t {
    HostKeyDown, HostKeyUp,         // Value: the host's virtual key
    KeyCode,                        // Value: a code typed for a paste
    ScreenKeyClick,                 // Value: the on-screen key clicked
    ScreenKeyRepeat,                // a tick of the on-screen keyboard's repeat timer
    PanelToggle, PanelPress, PanelRelease,   // Value: the switch
    PanelRepeat,                    // the repeat timer's tick
    PanelInitialState,
    ProcessorReset, TerminalReset, KeyboardReset, MemoryClear,
    Restart,                        // Bytes: the ROM image as read (Value 0: it could not be read)
    Stop, Step, Continue,
    LoadDump,                       // Bytes: the dump file from address 0
    WriteMemory,                    // Value: the address; Bytes: what goes there
    SetRegister,                    // Value: the register (TInputRegister); Word: its value
    TimerRate,                      // Rate: microseconds of one bus cycle
    FixedFormat, FullScroll, ClearOnReset,   // Value: 0 or 1
};

enum class TInputRegister : uint8_t { A, B, C, D, E, H, L, F, SP, PC };

struct TInput {
    TInputKind Kind = TInputKind::Stop;
    uint32_t Value = 0;
    uint16_t Word = 0;
    double Rate = 0;
    std::vector<uint8_t> Bytes;
    uint64_t Cycle = 0;             // the bus cycles run before it (set by CMachine::Input)

    static TInput Of(TInputKind kind, uint32_t value = 0)
    {
        TInput in;
        in.Kind = kind;
        in.Value = value;
        return in;
    }
    static TInput OfRate(double us)
    {
        TInput in = Of(TInputKind::TimerRate);
        in.Rate = us;
        return in;
    }
    bool operator==(const TInput&) const = default;
};
