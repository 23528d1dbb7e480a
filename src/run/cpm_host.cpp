/*
 * Lays out a CP/M memory image and runs the program in it until it ends, halts for good, faults,
 * is stopped by the debugger or uses up its cycles. Prepare comes first and points the system
 * jumps at addresses from Traps up. Run lets the processor go until PC reaches one of them, then
 * Serve turns the address into a BDOS or BIOS call, sets the result registers and pops the return
 * address.
 */
#include "run/cpm_host.h"

#include "core/hex.h"

namespace {

constexpr uint8_t kJmp = 0xC3, kRet = 0xC9;

void PutJump(std::array<uint8_t, 65536>& ram, uint16_t at, uint16_t to)
{
    ram[at] = kJmp;
    ram[uint16_t(at + 1)] = uint8_t(to);
    ram[uint16_t(at + 2)] = uint8_t(to >> 8);
}

}  // namespace

CCpmHost::CCpmHost(CMachine& machine) : M(machine), Os(machine.Memory.Ram, Input, Disk, Dpb, Alv)
{
    // The lambda reads the Note member at each call, so a handler assigned after construction
    // takes effect. It holds this, so the host must stay at its address.
    Os.Note = [this](const std::string& s) { Note(s); };
}

const char* CCpmHost::BiosEntryName(int entry)
{
    static constexpr const char* kNames[BiosEntries] = {"BOOT",   "WBOOT",  "CONST",  "CONIN", "CONOUT", "LIST",
                                                         "PUNCH",  "READER", "HOME",   "SELDSK", "SETTRK", "SETSEC",
                                                         "SETDMA", "READ",   "WRITE",  "LISTST", "SECTRAN"};
    return entry >= 0 && entry < BiosEntries ? kNames[entry] : "?";
}

std::string CCpmHost::Prepare(const std::vector<uint8_t>& program, std::string_view tail)
{
    if (program.empty()) return "the program is empty";
    if (program.size() > MaxProgram) return "the program is longer than FA00h bytes: it does not fit below the BDOS at FB00h";
    auto& ram = M.Memory.Ram;
    const std::string why = FillCommandTail(tail, ram.data());
    if (!why.empty()) return why;
    std::copy(program.begin(), program.end(), ram.begin() + Load);
    PutJump(ram, 0x0000, Bios + 3);              // warm boot
    ram[0x0003] = 0;                             // IOBYTE
    ram[0x0004] = 0;                             // drive A:, user 0
    // The word at 0006h becomes FB06h, which programs read as the top of their memory.
    PutJump(ram, 0x0005, BdosEntry);
    std::fill(ram.begin() + Bdos, ram.begin() + BdosEntry, 0);
    PutJump(ram, BdosEntry, Traps);
    // Entry 2, CONST, has its jump at FE06h and leads to FF03h, where Serve gets trap 3 and takes
    // entry 2 back out of it.
    for (int i = 0; i < BiosEntries; ++i) PutJump(ram, uint16_t(Bios + 3 * i), uint16_t(Traps + 1 + i));
    std::fill(ram.begin() + Traps, ram.end(), kRet);
    Os.WriteDiskParameters();
    Os.Dma = CCpmBdos::DefaultDma;
    M.ShadowMemory.PortOff = 1;                  // main memory everywhere
    M.CPU.Reset();
    M.CPU.PC = Load;
    // SP starts at FB04h, on the zero word set below. A final RET goes to 0000h, on to FE03h and
    // then FF02h: trap 2, entry 1, which Serve treats as the end.
    M.CPU.SP = BdosEntry - 2;                    // RET from the program: to 0000h, the warm boot
    ram[M.CPU.SP] = 0;
    ram[M.CPU.SP + 1] = 0;
    return {};
}

bool CCpmHost::CanWake() const
{
    // Only the timer and the panel's forced RST interrupt this machine.
    return M.CPU.IFF && (M.CPU.INTRQ || M.IntController.ForcedPending || M.Timer.Counting || M.Timer.Out);
}

CCpmBdos::TOutcome CCpmHost::CallBdos()
{
    CCPU& cpu = M.CPU;
    CCpmBdos::TOutcome o = Os.Call(cpu.C, uint16_t(cpu.D << 8 | cpu.E));
    if (o.Action == CCpmBdos::EAction::Return) {
        cpu.A = cpu.L = uint8_t(o.Result);
        cpu.B = cpu.H = uint8_t(o.Result >> 8);
    }
    return o;
}

void CCpmHost::Serve(TResult& r)
{
    CCPU& cpu = M.CPU;
    auto& ram = M.Memory.Ram;
    // The way here from the CALL is through jumps, which push nothing, so the top of the stack is
    // still the caller's return address.
    const uint16_t back = uint16_t(ram[cpu.SP] | ram[uint16_t(cpu.SP + 1)] << 8);
    // 0 is the BDOS and 1 to 17 are the BIOS entries; from FF12h up no call is served and the run
    // faults.
    const int trap = cpu.PC - Traps;
    CCpmBdos::TOutcome o;
    std::string what;
    if (trap == 0) {
        what = "BDOS function " + std::to_string(cpu.C);
        o = CallBdos();
    } else if (trap <= BiosEntries) {
        const int entry = trap - 1;
        what = std::string("BIOS ") + BiosEntryName(entry);
        switch (entry) {
        case 1: o.Action = CCpmBdos::EAction::End; break;
        case 2: o = Os.ConsoleStatus(); break;
        case 3: o = Os.ConsoleInput(); break;
        case 4: Os.ConsoleOutput(cpu.C); break;
        default:
            what += " (" + HexWord(uint16_t(Bios + 3 * entry)) + ")";
            o = {CCpmBdos::EAction::Fault, 0, "not served"};
        }
        // CONOUT has no result, so A keeps the program's value.
        if (o.Action == CCpmBdos::EAction::Return && entry != 4) cpu.A = uint8_t(o.Result);
    } else {
        r.Fault = "the program jumped to " + HexWord(cpu.PC) + ", inside the CP/M host";
        return;
    }
    switch (o.Action) {
    case CCpmBdos::EAction::Return:
        cpu.PC = back;
        cpu.SP = uint16_t(cpu.SP + 2);
        break;
    case CCpmBdos::EAction::End: r.Finished = true; break;
    case CCpmBdos::EAction::Fault:
        // A CALL takes three bytes: a return address of 0123h means the call stands at 0120h.
        r.Fault = what + " called from " + HexWord(uint16_t(back - 3)) + ": " + o.Message;
        break;
    }
}

CCpmHost::TResult CCpmHost::Run(uint64_t maxCycles, const std::function<void(char)>& out)
{
    TResult r;
    CMachine& m = M;
    CCPU& cpu = m.CPU;
    Os.Out = out;
    const uint64_t instructions0 = cpu.Instructions;
    while (r.Cycles < maxCycles && !r.Finished && r.Fault.empty()) {
        bool trap = false, halted = false;
        // Each assignment inside a return records why the run was interrupted; when both flags
        // stay false and the debugger did not stop it, the loop condition decides whether to go
        // on.
        r.Cycles += m.RunAskingAtBoundaries(maxCycles - r.Cycles, [&]() __attribute__((always_inline)) {
            if (cpu.PC < Traps && !cpu.HALT) [[likely]] return false;
            // HALT is tested before the trap, and a halt that an interrupt can still end lets the
            // machine run on, using up cycles.
            if (cpu.HALT) return halted = !CanWake();
            return trap = true;
        });
        // The debugger comes before the trap, so a call reached at the same moment is not served
        // and PC stays on its address.
        if (m.Debug.StopPending) {
            r.Stopped = true;
            break;
        }
        if (halted) {
            r.Halted = true;
            break;
        }
        if (trap) Serve(r);
    }
    r.Instructions = cpu.Instructions - instructions0;
    return r;
}
