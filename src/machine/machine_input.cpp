/*
 * Changes the machine from outside through values of one type, TInput. Input stamps each with the
 * current cycle, settles what it means for the recording, hands it to Apply, and calls InputTaken
 * once Apply accepts it. Restart and LoadDumpFile read their file first and put its bytes in the
 * input, so Apply gets them with the value.
 */
#include "machine/host_keys.h"
#include "machine/machine.h"

bool CMachine::Input(TInput in)
{
    // Overwrites a Cycle set by the caller, so the comparison with Recorder.Head uses the
    // machine's own time.
    in.Cycle = Debug.Cycles();
    // The release of a key the machine does not hold (a shortcut's own key) is no input.
    if (in.Kind == TInputKind::HostKeyUp && !HostKeys::KeyUpChanges(*this, uint8_t(in.Value))) return true;
    if (Recorder.On && in.Cycle < Recorder.Head) {   // back in the recorded past
        switch (in.Kind) {
        case TInputKind::TimerRate: return true;      // the recorded rate holds
        case TInputKind::Stop:
        case TInputKind::Step:
        case TInputKind::Continue: return Apply(in);  // the run through the recorded future
        // Other inputs change what follows, so Cut runs before Apply; the run controls above
        // return early and reach neither Cut nor InputTaken.
        default: Recorder.Cut(Recorder.Context);
        }
    }
    if (!Apply(in)) return false;
    InputTaken(in);
    return true;
}

void CMachine::Restart()
{
    CRomFile::TRomRead rom = RomFile.ReadRom();
    TInput in = TInput::Of(TInputKind::Restart, rom.Ok);
    // Moved only after rom.Ok was read. A failed read still goes in, with Value 0.
    in.Bytes = std::move(rom.Bytes);
    Input(std::move(in));
}

TImageLoad CMachine::LoadDumpFile(const std::string& path)
{
    TFileRead file = ReadRegularFile(path, Memory.Ram.size());
    // Takes the size before the bytes are moved into the input below.
    TImageLoad r{file.Status, file.Bytes.size(), file.Longer};
    if (!r.Status.Ok()) return r;
    if (file.Bytes.empty()) {
        r.Status.Fault = EFileFault::Empty;
        return r;
    }
    TInput in = TInput::Of(TInputKind::LoadDump);
    in.Bytes = std::move(file.Bytes);
    Input(std::move(in));
    return r;
}

namespace {

bool SetRegister(CCPU& c, TInputRegister reg, uint16_t v)
{
    using R = TInputRegister;
    switch (reg) {
    case R::A: c.A = uint8_t(v); break;
    case R::B: c.B = uint8_t(v); break;
    case R::C: c.C = uint8_t(v); break;
    case R::D: c.D = uint8_t(v); break;
    case R::E: c.E = uint8_t(v); break;
    case R::H: c.H = uint8_t(v); break;
    case R::L: c.L = uint8_t(v); break;
    case R::F:
        c.F = uint8_t(v);
        // The processor also keeps the flags unpacked, so a new F must be spread to them at once.
        c.UnpackFlags();
        break;
    case R::SP: c.SP = v; break;
    case R::PC: return EditProgramCounter(c, v);
    default: return false;
    }
    return true;
}

}  // namespace

bool CMachine::Apply(const TInput& in)
{
    using K = TInputKind;
    // Cast for every kind, but used only by the panel cases, after their range check.
    const auto sw = CPanel::TSwitch(in.Value);
    switch (in.Kind) {
    case K::HostKeyDown: HostKeys::KeyDown(*this, uint8_t(in.Value)); return true;
    case K::HostKeyUp: HostKeys::KeyUp(*this, uint8_t(in.Value)); return true;
    case K::KeyCode: Keyboard.PutKey(uint8_t(in.Value)); return true;
    case K::ScreenKeyClick:
        // Screen keys count from 1, so KeyCount itself is valid; panel switches count from 0, so
        // SwitchCount is not.
        if (in.Value < 1 || in.Value > unsigned(CKeyboard::KeyCount)) return false;
        KeyComposer.Click(int(in.Value));
        return true;
    case K::ScreenKeyRepeat: KeyComposer.RepeatKey(); return true;
    case K::PanelToggle:
    case K::PanelPress:
    case K::PanelRelease:
        if (in.Value >= CPanel::SwitchCount) return false;
        if (in.Kind == K::PanelToggle) Panel.Toggle(sw);
        else if (in.Kind == K::PanelPress) Panel.Press(sw);
        else Panel.Release(sw);
        return true;
    case K::PanelRepeat: Panel.RepeatAccess(); return true;
    case K::PanelInitialState: Panel.InitialState(); return true;
    case K::ProcessorReset: ProcessorReset(); return true;
    case K::TerminalReset: Terminal.ResetScreen(); return true;
    case K::KeyboardReset: Keyboard.ResetKeyboard(); return true;
    case K::MemoryClear: Memory.Clear(); return true;
    case K::Restart: RestartUnits({in.Value != 0, in.Bytes}); return true;
    case K::Stop: Run.Running = false; return true;
    case K::Step: Run.StepRequest = true; return true;
    case K::Continue: Run.Running = true; return true;
    case K::LoadDump: Memory.LoadDumpBytes(in.Bytes); return true;
    case K::WriteMemory:
        // The whole span is checked before a byte is copied: in 10000h bytes of RAM, two bytes at
        // FFFEh fit and three are refused.
        if (in.Value + in.Bytes.size() > Memory.Ram.size()) return false;
        std::copy(in.Bytes.begin(), in.Bytes.end(), Memory.Ram.begin() + in.Value);
        return true;
    // Value names the register and Word holds its new contents; an 8-bit register takes the low
    // byte, so 1234h gives 34h.
    case K::SetRegister: return SetRegister(CPU, TInputRegister(in.Value), in.Word);
    case K::TimerRate: Timer.SetRate(in.Rate); return true;
    case K::FixedFormat: Terminal.FixedFormat = in.Value != 0; return true;
    case K::FullScroll: Terminal.FullScroll = in.Value != 0; return true;
    case K::ClearOnReset: Keyboard.ClearOnReset = in.Value != 0; return true;
    }
    return false;
}
