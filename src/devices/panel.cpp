/*
 * Turns switch actions into changes of the CPU lines and pending panel state, and paints the lamps
 * from the CPU and the bus. Press, Release and Toggle store the new position first, then run the
 * handler, which may read it. Commands and direct accesses are only armed here; the inline hooks
 * DriveBus and SampleBus carry them out during bus cycles. A release that comes too early is held
 * back by ResetUnseen or AccessUnused and finished later.
 */
#include "devices/panel.h"

#include "core/hex.h"
#include "core/int_controller.h"
#include "core/timer.h"
#include "devices/keyboard.h"

CPanel::CPanel(BusRecord& bus, const TUnits& units)
    : Message(units.Message), Bus(bus), U(units), CPU(units.CPU)
{
    // Unpainted equals neither Lit nor Dark, so the first paint of a lamp counts as a change.
    Lamp.fill(Unpainted);
}

void CPanel::SetSwitch(TSwitch s, bool down)
{
    Switch[s] = down;
    // Keeps AddressWord and DataWord in step with Switch, so positions must be set through here.
    // Switch 18 is data bit 2: putting it down turns DataWord 0x01 into 0x05.
    if (s >= AddressSwitch0 && s <= AddressSwitch15) AddressWord = uint16_t((AddressWord & ~(1u << s)) | unsigned(down) << s);
    else if (s >= DataSwitch0 && s <= DataSwitch7) DataWord = uint8_t((DataWord & ~(1u << (s - DataSwitch0))) | unsigned(down) << (s - DataSwitch0));
}

void CPanel::SetDataSwitches(uint8_t value)
{
    for (int i = 0; i < 8; ++i) SetSwitch(DataSwitch(i), (value >> i) & 1);
}

void CPanel::SetAddressSwitches(uint16_t value)
{
    for (int i = 0; i < 16; ++i) SetSwitch(AddressSwitch(i), (value >> i) & 1);
}

void CPanel::StopAtAddress()
{
    CPU.WAIT = 1;
    RefreshRequested = true;
    Message.Set("Процессор остановлен по адресу: " + HexWord(AddressWord));
}

void CPanel::SetLamp(TLamp lamp, bool lit, bool& changed)
{
    const int8_t state = lit ? Lit : Dark;
    if (Lamp[lamp] != state) { Lamp[lamp] = state; changed = true; }
}

void CPanel::LoadState(const TState& s)
{
    // Read before the assignment overwrites it; listeners hear of the timer only when it really
    // changed.
    const bool wasRunning = RepeatTimerRunning;
    static_cast<TState&>(*this) = s;
    if (RepeatTimerRunning != wasRunning) Events.RepeatTimerChanged();
    Lamp.fill(Unpainted);
    PaintLamps(true);
}

void CPanel::UpdateLamps()
{
    // Bus lamps are repainted only after a finished cycle or on request; the line lamps on every
    // call.
    PaintLamps(CPU.CycleDone || RefreshRequested);
}

void CPanel::PaintLamps(bool busLamps)
{
    if (!Visible) return;
    bool changed = false;
    SetLamp(LIntRq, CPU.INTRQ, changed);
    SetLamp(LIff, CPU.IFF, changed);
    SetLamp(LBusAk, CPU.BUSAK, changed);
    // The lamp goes dark during a step pulse although WAIT itself stays set.
    SetLamp(LWait, CPU.WAIT && !CPU.StepPulse, changed);
    if (busLamps) {
        SetLamp(LM1, CPU.M1, changed);
        SetLamp(LStack, CPU.STACK, changed);
        SetLamp(LHalt, CPU.HALT, changed);
        SetLamp(LIntE, CPU.INTE, changed);
        SetLamp(LRd, CPU.BusDir == bus::Read, changed);
        SetLamp(LWr, CPU.BusDir == bus::Write, changed);
        SetLamp(LIn, CPU.BusSpace == bus::IO && CPU.BusDir == bus::Read, changed);
        SetLamp(LOut, CPU.BusSpace == bus::IO && CPU.BusDir == bus::Write, changed);
        // Data and address choose their source separately: the capture switch alone selects the
        // captured data, but not the captured address.
        ShownData = (Switch[CaptureSwitch] || ShowCapturedData) ? CapturedData : Bus.Data;
        ShownAddress = ShowCapturedAddress ? CapturedAddress : Bus.Address;
        for (int i = 0; i < 8; ++i) SetLamp(LD(i), (ShownData >> i) & 1, changed);
        for (int i = 0; i < 16; ++i) SetLamp(LA(i), (ShownAddress >> i) & 1, changed);
    }
    if (changed) Events.LampsChanged();
}

void CPanel::ShowBusLamps(uint8_t data, uint16_t address)
{
    if (!Visible) return;
    bool changed = false;
    for (int i = 0; i < 8; ++i) SetLamp(LD(i), (data >> i) & 1, changed);
    for (int i = 0; i < 16; ++i) SetLamp(LA(i), (address >> i) & 1, changed);
    if (changed) Events.LampsChanged();
}

void CPanel::SetRepeatTimer(bool running)
{
    if (RepeatTimerRunning == running) return;
    RepeatTimerRunning = running;
    Events.RepeatTimerChanged();
}

void CPanel::InitialState()
{
    // SetSwitch runs no handlers, so the CPU lines and flags they would have changed are cleared
    // by hand below.
    for (int s = 0; s < SwitchCount; ++s) SetSwitch(TSwitch(s), false);
    CPU.WAIT = 0; CPU.BUSRQ = 0; CPU.StepPulse = 0;
    ShowCapturedData = ShowCapturedAddress = AccessPending = CommandActive = false;
    ResetUnseen = AccessUnused = false;
    // SampleBus clears this only after the third command byte, so a command cut short here must
    // clear it too.
    U.ShadowMemory.PanelOff = 0;
    // Matches the single-access switch, which is now up.
    SetRepeatTimer(true);
    Message.Clear();
}

// "прер" down: the command posts an interrupt from the data switches instead.
bool CPanel::PanelInterrupt()
{
    // Returning true tells the caller to skip its own command.
    if (!Switch[InterruptSwitch]) return false;
    U.IntController.ForceRequest(DataWord);
    return true;
}

void CPanel::ResetPressed()
{
    Message.Clear();
    CPU.RESET = 1;
    // Cleared by SampleBus in the next bus cycle, which also finishes the release if the button is
    // already up.
    ResetUnseen = true;
    U.IntController.Reset();
    U.Timer.Reset();
    if (U.Keyboard.ClearOnReset) U.Keyboard.ClearKeyBuffer();
    // With the stop switch down WAIT is kept, so a reset does not set a stopped machine running.
    if (!Switch[StopSwitch]) CPU.WAIT = 0;
    CPU.Events.StateChanged();
    UpdateLamps();
    RefreshRequested = true;
}

void CPanel::ResetReleased()
{
    if (ResetUnseen) return;   // RESET holds until a bus cycle has seen it
    CPU.RESET = 0;
    ShowBusLamps(0, 0);
}

void CPanel::TestPressed()
{
    if (PanelInterrupt()) return;
    CommandActive = true;
    CommandIndex = 0;
    // The address goes low byte first. SampleBus puts one byte on the bus per read until
    // CommandIndex reaches 3.
    CommandBytes = {0xC3, 0x00, 0x10};      // JMP 1000h
    U.ShadowMemory.PanelOff = 1;
    CPU.StepIndex = -1;
    // Lets SampleBus feed a byte even while WAIT is set.
    CPU.StepPulse = 1;
    Message.Set("Запуск тест-программы с адреса: 1000h");
}

void CPanel::StopToggled()
{
    CPU.WAIT = Switch[StopSwitch];
}

void CPanel::StartPressed()
{
    if (PanelInterrupt()) return;
    RefreshRequested = true;
    if (!Switch[StopSwitch]) CPU.WAIT = 0;
    CPU.StepPulse = 1;
    Message.Clear();
}

void CPanel::PanelCommandPressed()
{
    if (PanelInterrupt()) return;
    CommandActive = true;
    CommandIndex = 0;
    // Same byte order as the test jump: data 0x3E with address 0x1234 gives 3E 34 12.
    CommandBytes = {DataWord, uint8_t(AddressWord), uint8_t(AddressWord >> 8)};
    U.ShadowMemory.PanelOff = 1;
    CPU.StepIndex = -1;
    CPU.StepPulse = 1;
    RefreshRequested = true;
    std::string text = "Команда с пульта: ";
    for (uint8_t b : CommandBytes) text += HexByte(b) + "  ";
    Message.Set(text);
}

void CPanel::CaptureToggled()
{
    // Runs for both positions, so the bus byte is latched when the switch goes down and again when
    // it comes up.
    CapturedData = Bus.Data;
    if (!Switch[CaptureSwitch]) {
        CPU.BUSRQ = 0;
        ShowCapturedAddress = false;
        DropUnusedAccess();
    }
}

void CPanel::SingleAccessToggled()
{
    // Down means single access, so the timer that repeats accesses stops.
    SetRepeatTimer(!Switch[SingleAccessSwitch]);
    if (Switch[SingleAccessSwitch]) {
        CPU.BUSRQ = 0;
        DropUnusedAccess();
    }
}

// The bus request was taken back before its access: a release kept waiting goes now.
void CPanel::DropUnusedAccess()
{
    if (!AccessUnused) return;
    AccessUnused = false;
    // If the button is still held, only the flag is dropped; AccessPending stays until the
    // release.
    if (!Switch[AccessSwitch]) AccessReleased();
}

void CPanel::AccessPressed()
{
    // The bus is requested only with the capture switch down. Otherwise AccessUnused is false too,
    // and a release takes effect at once.
    CPU.BUSRQ = Switch[CaptureSwitch];
    AccessPending = true;
    AccessUnused = CPU.BUSRQ;
    RefreshRequested = true;
}

void CPanel::AccessReleased()
{
    // After the access SampleBus clears AccessUnused and calls this again if the button is up by
    // then.
    if (AccessUnused && CPU.BUSRQ) return;   // the request holds until its access is made
    CPU.BUSRQ = 0;
    AccessPending = false;
    RefreshRequested = true;
}

void CPanel::Toggle(TSwitch s)
{
    // Flipped before the dispatch because the handlers read the new position: StopToggled copies
    // it into WAIT.
    SetSwitch(s, !Switch[s]);
    switch (s) {
    case StopSwitch: StopToggled(); break;
    case CaptureSwitch: CaptureToggled(); break;
    case SingleAccessSwitch: SingleAccessToggled(); break;
    default: break;
    }
}

void CPanel::Press(TSwitch s)
{
    SetSwitch(s, true);
    switch (s) {
    case ResetSwitch: ResetPressed(); break;
    case TestSwitch: TestPressed(); break;
    case StartSwitch: StartPressed(); break;
    case PanelCommandSwitch: PanelCommandPressed(); break;
    case AccessSwitch: AccessPressed(); break;
    default: break;
    }
}

void CPanel::Release(TSwitch s)
{
    // Stored even when the handler returns early; SampleBus looks at this position to decide
    // whether to finish the release.
    SetSwitch(s, false);
    switch (s) {
    case ResetSwitch: ResetReleased(); break;
    case AccessSwitch: AccessReleased(); break;
    default: break;
    }
}
