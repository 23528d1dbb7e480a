#pragma once
#include "core/bus.h"
#include "core/cpu.h"
#include "core/int_controller.h"
#include "core/memory.h"
#include "core/shadow_memory.h"
#include "core/timer.h"
#include "devices/key_composer.h"
#include "devices/keyboard.h"
#include "devices/panel.h"
#include "devices/terminal.h"
#include "machine/run_control.h"

// The whole machine between two bus cycles, as a value: each unit's state,
// no wiring. A copy of it is a snapshot; loading it back gives a machine that
// runs on exactly as the one saved.
struct TMachineState {
    BusRecord Bus;
    TCPUState CPU;
    TMemoryState Memory;
    TShadowMemoryState ShadowMemory;
    TTimerState Timer;
    TIntControllerState IntController;
    TTerminalState Terminal;
    TKeyboardState Keyboard;
    TKeyComposerState KeyComposer;
    TPanelState Panel;
    TRunState Run;

    bool operator==(const TMachineState&) const = default;
};
