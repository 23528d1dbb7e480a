#pragma once
#include <array>
#include <cstdint>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/event.h"
#include "core/message_line.h"
#include "core/shadow_memory.h"

class CIntController;
class CTimer;
class CKeyboard;

// What the panel holds: its switches, the instruction it feeds, what it
// captured from the bus, the presses not yet used, and its repeat timer.
struct TPanelState {
    static constexpr int SwitchCount = 36;
    std::array<uint8_t, 3> CommandBytes{};
    uint8_t CommandIndex = 0;                    // 0..3
    bool CommandActive = false;
    uint16_t CapturedAddress = 0;
    uint8_t CapturedData = 0;
    bool ShowCapturedAddress = false;
    bool ShowCapturedData = false;
    bool AccessPending = false;
    // A press not yet used by the machine: RESET not yet seen by a bus cycle,
    // the direct access of "вп" not yet made. A release meanwhile waits for it.
    bool ResetUnseen = false;
    bool AccessUnused = false;
    bool RefreshRequested = false;
    bool RepeatTimerRunning = true;              // the repeat timer runs while "одн" is up
    std::array<bool, SwitchCount> Switch{};      // true = down (on)
    uint8_t DataWord = 0;                        // the data switches as a byte
    uint16_t AddressWord = 0;                    // the address switches as a word

    bool operator==(const TPanelState&) const = default;
};

// The control and management panel as a device on the bus: two bus hooks,
// 36 switches, 36 lamps, and the commands its switches carry.
class CPanel : protected TPanelState {
public:
    using TState = TPanelState;
    using TState::CommandBytes;
    using TState::CommandIndex;
    using TState::CommandActive;
    using TState::CapturedAddress;
    using TState::CapturedData;
    using TState::ShowCapturedAddress;
    using TState::ShowCapturedData;
    using TState::AccessPending;
    using TState::ResetUnseen;
    using TState::AccessUnused;
    using TState::RefreshRequested;
    using TState::RepeatTimerRunning;

    // Switches in the order the initial state puts them up, with their labels.
    enum TSwitch : uint8_t {
        AddressSwitch0 = 0, AddressSwitch15 = 15,
        DataSwitch0 = 16, DataSwitch7 = 23,
        StopAtAddressSwitch = 24,   // "ост по адр": stop when the address switches are on the bus
        InterruptSwitch,            // "прер": the commands post an interrupt from the data switches
        PanelCommandSwitch,         // "ком с пульта": the instruction of the switches
        StartSwitch,                // "пуск": a step pulse
        StopSwitch,                 // "стоп": WAIT
        TestSwitch,                 // "тест": the test program at 1000h
        ResetSwitch,                // "сброс": RESET while held
        AccessSwitch = 31,          // "вп": the direct access
        SingleAccessSwitch,         // "авт"/"одн": repeated or single access
        WriteSwitch,                // "чт"/"зап": read or write
        IoSwitch,                   // "зу"/"увв": memory or ports
        CaptureSwitch,              // "зх": the bus request held
    };
    static_assert(CaptureSwitch + 1 == SwitchCount);
    using TState::SwitchCount;
    static constexpr TSwitch AddressSwitch(int bit) { return TSwitch(AddressSwitch0 + bit); }
    static constexpr TSwitch DataSwitch(int bit) { return TSwitch(DataSwitch0 + bit); }
    static bool IsMomentary(TSwitch s)
    {
        return s == ResetSwitch || s == TestSwitch || s == StartSwitch || s == PanelCommandSwitch || s == AccessSwitch;
    }

    enum TLamp : uint8_t {
        LM1, LRd, LWr, LStack, LHalt, LIntE, LIn, LOut,
        LWait, LBusAk, LIff, LIntRq,
        LD0, LD7 = LD0 + 7,
        LA0, LA15 = LA0 + 15,
        LampCount
    };
    static constexpr TLamp LD(int bit) { return TLamp(LD0 + bit); }
    static constexpr TLamp LA(int bit) { return TLamp(LA0 + bit); }
    enum TLampState : int8_t { Unpainted = -1, Dark = 0, Lit = 1 };

    struct TUnits {
        CCPU& CPU;
        CShadowMemory& ShadowMemory;
        CIntController& IntController;
        CTimer& Timer;
        CKeyboard& Keyboard;
        CMessageLine& Message;
    };

    std::array<int8_t, LampCount> Lamp;          // as last painted
    uint16_t ShownAddress = 0;
    uint8_t ShownData = 0;
    bool Visible = false;             // the panel window is shown: lamps are painted
    CMessageLine& Message;

    // What the panel tells whoever listens.
    struct TEvents {
        CEvent<> LampsChanged;         // a lamp changed state
        CEvent<> RepeatTimerChanged;   // the repeat timer started or stopped
    };
    TEvents Events;

    CPanel(BusRecord& bus, const TUnits& units);
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    const TState& SaveState() const { return *this; }
    // The lamps are painted anew from the state loaded; the repeat timer follows it.
    void LoadState(const TState& s);

    bool IsDown(TSwitch s) const { return Switch[s]; }
    // Sets a position without running any handler.
    void SetSwitch(TSwitch s, bool down);
    uint8_t DataSwitches() const { return DataWord; }
    uint16_t AddressSwitches() const { return AddressWord; }
    void SetDataSwitches(uint8_t value);
    void SetAddressSwitches(uint16_t value);

    void DriveBus() { DriveBus(Bus, CPU); }
    void SampleBus() { SampleBus(Bus, CPU); }
    [[gnu::always_inline]] inline void DriveBus(BusRecord& Bus, const CCPU& CPU);
    [[gnu::always_inline]] inline void SampleBus(BusRecord& Bus, CCPU& CPU);
    void UpdateLamps();
    void ShowBusLamps(uint8_t data, uint16_t address);
    void InitialState();

    // Commands: press and release of the momentary buttons, clicks of the
    // toggles (after the switch took its new position), the repeat timer's
    // tick (one more access while "авт" is up).
    void ResetPressed();
    void ResetReleased();
    void TestPressed();
    void StopToggled();
    void StartPressed();
    void PanelCommandPressed();
    void CaptureToggled();
    void SingleAccessToggled();
    void AccessPressed();
    void AccessReleased();
    void RepeatAccess() { AccessPending = true; }

    // What the mouse does to a switch: a toggle flips and runs its click handler;
    // a momentary button goes down and runs its press handler, and back up with its release handler.
    void Toggle(TSwitch s);
    void Press(TSwitch s);
    void Release(TSwitch s);

private:
    BusRecord& Bus;
    TUnits U;
    CCPU& CPU;
    void SetLamp(TLamp lamp, bool lit, bool& changed);
    // The lamps of the lines; those of the bus and the cycle too when busLamps.
    void PaintLamps(bool busLamps);
    void SetRepeatTimer(bool running);
    bool PanelInterrupt();
    void StopAtAddress();
    void DropUnusedAccess();
};

inline void CPanel::DriveBus(BusRecord& Bus, const CCPU& CPU)
{
    if (ShowCapturedAddress && Bus.ReqSpace == bus::IO) ShowCapturedAddress = false;
    if (CPU.BUSAK && AccessPending) {
        if (Switch[WriteSwitch]) { Bus.Dir = bus::Write; Bus.Data = DataSwitches(); }
        else Bus.Dir = bus::Read;
        Bus.Address = AddressSwitches();
        Bus.Space = Switch[IoSwitch] ? bus::IO : bus::Memory;
        return;
    }
    Bus.Dir = Bus.ReqDir;
    Bus.Space = Bus.ReqSpace;
}

inline void CPanel::SampleBus(BusRecord& Bus, CCPU& CPU)
{
    if (!((CPU.BUSAK & AccessPending) | CommandActive | ShowCapturedData | Switch[StopAtAddressSwitch] | ResetUnseen)) return; // idle panel
    if (ResetUnseen) {                                      // this cycle began with RESET
        ResetUnseen = false;
        if (!Switch[ResetSwitch]) ResetReleased();          // let go early: now it may go
    }
    if (CPU.BUSAK && AccessPending) {                       // a direct-access cycle ends
        CapturedData = Bus.Data;
        CapturedAddress = Bus.Address;
        ShowCapturedAddress = true;
        if (Switch[SingleAccessSwitch]) CPU.BUSRQ = 0;      // single: give the bus back
        AccessPending = false;
        RefreshRequested = true;
        if (AccessUnused) {
            AccessUnused = false;
            if (!Switch[AccessSwitch]) AccessReleased();    // let go early: now the request ends
        }
        return;
    }
    if (!CommandActive) {
        if (ShowCapturedData && ((CommandIndex == 3 && CPU.StepPulse) || !Switch[StopSwitch])) ShowCapturedData = false;
    } else if (CPU.BusDir == bus::Read && (!CPU.WAIT || CPU.StepPulse)) {   // feed the next byte
        const uint8_t b = CommandBytes[CommandIndex];
        Bus.Data = b;
        CapturedData = b;
        ShowCapturedData = true;
        Bus.Address = 0;
        if (++CommandIndex == 3) {
            CommandActive = false;
            U.ShadowMemory.PanelOff = 0;
        }
    }
    if (Switch[StopAtAddressSwitch] && CPU.BusDir == bus::Read && !CPU.StepPulse && Bus.Address == AddressWord)
        StopAtAddress();
}
