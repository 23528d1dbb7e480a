#pragma once
// A recorded run and its replay on a fresh machine, for the input entry and the history.
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine_state.h"

// Everything the windows show of a machine, as one comparable value.
struct TShownMachine {
    TState Cpu;
    std::vector<uint8_t> Ram, Rom;
    std::vector<std::string> Screen;
    std::vector<bool> Keys, Switches;
    bool Rus = false, Running = false;
    static TShownMachine Of(const CMachine& m)
    {
        TShownMachine s{TState::Of(m), {m.Memory.Ram.begin(), m.Memory.Ram.end()}, {}, {}, {}, {}, m.Keyboard.RusMode,
                        m.Run.Running};
        for (uint16_t a = 0; a < CShadowMemory::RomSize; ++a) s.Rom.push_back(m.ShadowMemory.Peek(a));
        for (int r = 0; r < CTerminal::RowCount; ++r) s.Screen.emplace_back(m.Terminal.Row(r));
        for (int k = 1; k <= CKeyboard::KeyCount; ++k) s.Keys.push_back(m.Keyboard.IsKeyDown(k));
        for (int w = 0; w < CPanel::SwitchCount; ++w) s.Switches.push_back(m.Panel.IsDown(CPanel::TSwitch(w)));
        return s;
    }
    bool operator==(const TShownMachine&) const = default;
};

// Runs the machine on to the cycle (the debugger counts them: it must be armed).
inline void RunTo(CMachine& m, uint64_t cycle)
{
    while (m.Debug.Cycles() < cycle) m.RunBatch(int(std::min<uint64_t>(cycle - m.Debug.Cycles(), 1 << 20)));
}

// Applies a log to a fresh machine at the cycles it was stamped with, then runs to the end.
inline void Replay(CMachine& m, const std::vector<TInput>& log, uint64_t end)
{
    for (const TInput& in : log) {
        RunTo(m, in.Cycle);
        m.Apply(in);
    }
    RunTo(m, end);
}
