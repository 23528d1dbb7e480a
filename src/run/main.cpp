// zorvan-run: the machine headless, driven from the command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/data_folder.h"
#include "machine/file_io.h"
#include "machine/image_files.h"
#include "machine/machine.h"
#include "machine/program_file.h"
#include "machine/state_file.h"
#include "core/text.h"
#include "run/cpm_host.h"
#include "run/options.h"
#include "run/output.h"
#include "run/session.h"

namespace {

// The bytes of a program file; longer than limit is refused.
std::vector<uint8_t> ReadProgram(const std::string& path, size_t limit, const std::string& tooLong)
{
    TFileRead r = ReadRegularFile(path, limit);
    if (!r.Status.Ok()) throw TUsageError("cannot read " + path + ": " + FileStatusText(r.Status));
    if (r.Longer) throw TUsageError(path + ": " + tooLong);
    return std::move(r.Bytes);
}

// One line when an image file was shorter or longer than its size.
void NoteLength(const char* what, const std::string& path, const TImageLoad& r, size_t size)
{
    // A wrong length is a notice and not an error; a file of exactly the right size prints
    // nothing.
    if (r.Longer)
        std::fprintf(stderr, "zorvan-run: %s %s is longer than %zu bytes: the first %zu loaded\n", what,
                     path.c_str(), size, size);
    else if (r.Loaded < size)
        std::fprintf(stderr, "zorvan-run: %s %s holds %zu bytes of %zu: only those loaded\n", what, path.c_str(),
                     r.Loaded, size);
}

void PrintStats(uint64_t cycles, uint64_t instructions, double seconds)
{
    // Goes to the standard error so that it does not mix with the machine's output. The test for
    // zero seconds avoids a division by zero after a very short run.
    std::fprintf(stderr, "bus cycles: %llu\ninstructions: %llu\nhost seconds: %.3f\nbus cycles per second: %.0f\n",
                 (unsigned long long)cycles, (unsigned long long)instructions, seconds,
                 seconds > 0 ? double(cycles) / seconds : 0.0);
}

// The dump and the raw loads, in the order given.
void LoadMemory(const TOptions& o, CMachine& m)
{
    // The dump goes in first wherever it stood on the command line, so the raw loads overwrite it
    // and not the reverse.
    if (!o.Dump.empty()) {
        const TImageLoad r = LoadDump(m.Memory, o.Dump);
        if (!r.Status.Ok()) throw TUsageError("cannot load dump " + o.Dump + ": " + FileStatusText(r.Status));
        NoteLength("dump", o.Dump, r, m.Memory.Ram.size());
    }
    for (const auto& [file, addr] : o.Loads) {
        // The limit is the room left up to FFFFh: at FF00h a file may have 256 bytes. That bound
        // keeps the copy below inside Ram.
        const auto data = ReadProgram(file, size_t(0x10000 - addr), "does not fit at " + HexWord(addr) + ": it runs past FFFFh");
        std::copy(data.begin(), data.end(), m.Memory.Ram.begin() + addr);
    }
}

// A CP/M program: a binary image for 0100h, or a HEX file whose records lie from 0100h below the BDOS.
std::vector<uint8_t> ReadCpmProgram(const std::string& path)
{
    const std::string tooLong = "longer than FA00h bytes: it does not fit below the BDOS at FB00h";
    // The format is not known until the bytes are read, and HEX text is more than twice as long as
    // the program it holds. So the larger limit applies here, and a binary image is measured again
    // below.
    std::vector<uint8_t> bytes = ReadProgram(path, std::max<size_t>(CCpmHost::MaxProgram, TextFileLimit), tooLong);
    if (DetectProgramFormat(path, bytes) != TProgramFormat::IntelHex) {
        if (bytes.size() > CCpmHost::MaxProgram) throw TUsageError(path + ": " + tooLong);
        return bytes;
    }
    const THexResult hex = ParseIntelHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!hex.Ok()) throw TUsageError(path + ": " + HexErrorText(hex));
    std::vector<uint8_t> image;
    for (const TProgramSegment& seg : hex.Segments) {
        // Computed as size_t so that a segment running past FFFFh gives an end above it and is
        // refused, where 16 bits would wrap. The end is one past the last byte, so it may equal
        // Bdos.
        const size_t end = size_t(seg.Address) + seg.Bytes.size();
        if (seg.Address < CCpmHost::Load || end > CCpmHost::Bdos)
            throw TUsageError(path + ": a record at " + HexWord(seg.Address) +
                              " lies outside the program's memory, 0100h to FAFFh");
        // The image grows to the highest end seen, with zeros in the gaps, so segments may come in
        // any order. Sixteen bytes at 0200h end at 0210h and need an image of 0110h bytes.
        if (image.size() < end - CCpmHost::Load) image.resize(end - CCpmHost::Load, 0);
        std::copy(seg.Bytes.begin(), seg.Bytes.end(), image.begin() + (seg.Address - CCpmHost::Load));
    }
    return image;
}

void Note(const std::string& text) { std::fprintf(stderr, "zorvan-run: %s\n", text.c_str()); }

// --save-state: the machine as the run left it.
void SaveStateAtEnd(const TOptions& o, const CMachine& m)
{
    if (o.SaveState.empty()) return;
    const TFileStatus status = SaveStateFile(m.Save(), o.SaveState);
    if (!status.Ok()) throw TUsageError("cannot save state " + o.SaveState + ": " + FileStatusText(status));
}

// --disasm: nothing runs; the listing, then the state as loaded.
int ListOnly(const TOptions& o, CMachine& m, COutputCheck& out)
{
    // Finish and the state file still follow, so --regs, --save and --save-state work with
    // --disasm and show the machine before any instruction.
    std::fputs(o.Debug.Listing(m).c_str(), stdout);
    out.Check();
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    o.Debug.Finish(m, stdout);
    SaveStateAtEnd(o, m);
    return 0;
}

int RunCpm(const TOptions& o, CMachine& m, COutputCheck& out)
{
    CCpmHost host(m);
    host.Note = Note;
    const auto program = ReadCpmProgram(o.Cpm);
    if (program.empty()) throw TUsageError(o.Cpm + ": the program is empty");
    if (!o.CpmDir.empty()) {
        const std::string why = host.Disk.Mount(o.CpmDir);
        if (!why.empty()) throw TUsageError("--cpm-dir " + o.CpmDir + ": " + why);
    }
    // The dump, the raw loads and the debug files go in before the host prepares the program, so
    // they cannot overwrite what the host puts in memory.
    LoadMemory(o, m);
    o.Debug.Prepare(m);
    const std::string err = host.Prepare(program, o.CpmArgs);
    if (!err.empty()) throw TUsageError(o.Cpm + ": " + err);
    if (o.Debug.Lists()) return ListOnly(o, m, out);
    size_t typed = 0;
    // Cuts Keys at each wait: with "RUNY" and a wait at 3, "RUN" is added, then the wait, then "Y"
    // after the loop. The waits have to be in ascending order of At, because the length is an
    // unsigned difference.
    for (const TKeyWait& w : o.KeyWaits) {
        host.Input.Add(std::string_view(o.Keys).substr(typed, w.At - typed));
        host.Input.AddWait(w.Text);
        typed = w.At;
    }
    host.Input.Add(std::string_view(o.Keys).substr(typed));
    // Standard input is handed to the program only when it is a pipe or a file, not when it is a
    // terminal.
    if (!::isatty(0)) host.Input.SetStream(0);

    const uint64_t cycles = o.Cycles.value_or(kDefaultCpmCycles);
    // Only the run is timed, not the loading, and by a steady clock, which a change of the system
    // time does not disturb.
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = host.Run(cycles, [](char c) { std::fputc(c, stdout); });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.Check();
    // Called however the run ended, so files the program left open are written after a halt or at
    // the cycle limit too.
    host.WriteOpenFiles();
    if (o.Stats) PrintStats(r.Cycles, r.Instructions, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    out.Check();
    // At most one reason is printed, the most specific first. PC already points past the one-byte
    // halt instruction, so a halt at 0150h is found as 0151h less 1; the cast keeps the result
    // within 16 bits.
    if (r.Halted)
        std::fprintf(stderr, "zorvan-run: the program halted at %s with interrupts %s\n",
                     HexWord(uint16_t(m.CPU.PC - 1)).c_str(),
                     m.CPU.IFF ? "enabled, and nothing can interrupt it" : "disabled");
    else if (!r.Fault.empty())
        Note(r.Fault);
    else if (r.Stopped)
        Note("stopped: " + StopReasonText(m.Debug.LastStop));
    else if (!r.Finished)
        std::fprintf(stderr, "zorvan-run: stop condition not met within %llu bus cycles\n", (unsigned long long)cycles);
    o.Debug.Finish(m, stdout);
    SaveStateAtEnd(o, m);
    // A breakpoint counts as success, like a normal end. A halt, a fault or running out of cycles
    // gives 1.
    return r.Finished || r.Stopped ? 0 : 1;
}

int Run(const TOptions& o, COutputCheck& out)
{
    // The ROM asked for, else the data folder's; --rom '' and --cpm go without,
    // and so does a saved state (it holds the ROM's bytes).
    std::string rom = o.Rom.value_or(std::string());
    if (!o.Rom && o.Cpm.empty() && o.LoadState.empty()) {
        rom = FindDataFile(ChooseDataFolder(ProgramFolder()), "ZORVAN.rom");
        if (rom.empty())
            throw TUsageError("ROM not found: no ZORVAN.rom in the data folder (use --rom FILE, or --rom '' for an all-zero ROM)");
    }
    CMachine m(rom);
    if (!rom.empty()) {
        // The constructor has already read the ROM and returns no status, so the outcome is
        // fetched from the machine afterwards. A file with no bytes is refused, while a short one
        // only gets a notice.
        const TImageLoad& r = m.RomFile.LastLoad();
        if (!r.Status.Ok()) throw TUsageError("cannot read ROM " + rom + ": " + FileStatusText(r.Status));
        if (r.Loaded == 0)
            throw TUsageError("cannot read ROM " + rom + ": " + FileStatusText({EFileFault::Empty, 0}) +
                              " (--rom '' asks for an all-zero ROM)");
        NoteLength("ROM", rom, r, CShadowMemory::RomSize);
    }
    if (!o.LoadState.empty()) {
        const TStateCheck r = LoadStateFile(m, o.LoadState);
        if (!r.Ok()) throw TUsageError("cannot load state " + o.LoadState + ": " + StateCheckText(r));
    }
    // A loaded state keeps its own timer rate unless --rate was given, which is why this comes
    // after the state is loaded.
    if (o.Rate || o.LoadState.empty()) m.Timer.SetRate(1000000.0 / o.Rate.value_or(kDefaultRate));
    if (o.Transcript) {
        // The runner wires its own machine: the transcript listens to the terminal.
        m.Terminal.Events.ByteTaken.Add([](uint8_t b) {
            // Bytes 60h to 7Eh are turned into the character the terminal displays and then into
            // UTF-8. Others go out as they are, control characters included, so C1h becomes 41h
            // and prints 'A'.
            b &= 0x7F;
            const std::string s = b >= 0x60 && b < 0x7F ? Cp1251ToUtf8(std::string(1, CTerminal::DisplayChar(b)))
                                                        : std::string(1, char(b));
            std::fputs(s.c_str(), stdout);
        });
    }
    // The branch comes after the state, the rate and the transcript are set up, so they serve both
    // kinds of run.
    if (!o.Cpm.empty()) return RunCpm(o, m, out);

    // Raw memory first, then the HEX files and sources from Prepare over it, and the start address
    // last, before a listing, so that --regs shows it there too.
    LoadMemory(o, m);
    o.Debug.Prepare(m);
    if (o.Start) m.CPU.PC = *o.Start;
    if (o.Debug.Lists()) return ListOnly(o, m, out);

    CRunSession session(m);
    size_t typed = 0;
    for (const TKeyWait& w : o.KeyWaits) {
        session.Type(std::string_view(o.Keys).substr(typed, w.At - typed));
        session.WaitFor(w.Text);
        typed = w.At;
    }
    session.Type(std::string_view(o.Keys).substr(typed));
    const uint64_t cycles = o.Cycles.value_or(kDefaultCycles);
    // The processor's counter may not start at zero, for example after a loaded state, so the
    // statistics use the difference.
    const uint64_t instructions0 = m.CPU.Instructions;
    const auto t0 = std::chrono::steady_clock::now();
    int rc = 0;
    // The first condition given in this order decides. Text and halt can be combined, as the first
    // call takes both. Without a condition, using up the cycles is the expected end and rc stays
    // 0.
    if (o.Until) rc = session.RunUntilText(*o.Until, cycles, o.UntilHalt) ? 0 : 1;
    else if (o.UntilHalt) rc = session.RunUntilHalt(cycles) ? 0 : 1;
    else if (o.Debug.HasBreaks()) rc = session.RunUntilStop(cycles) ? 0 : 1;
    else session.Run(cycles);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.Check();
    if (o.Stats) PrintStats(session.Cycles(), m.CPU.Instructions - instructions0, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    out.Check();
    if (m.Debug.StopPending) std::fprintf(stderr, "zorvan-run: stopped: %s\n", StopReasonText(m.Debug.LastStop).c_str());
    o.Debug.Finish(m, stdout);
    SaveStateAtEnd(o, m);
    // Keys still waiting for their text when the cycles ran out: the script did not get through.
    const std::string waiting = session.Waiting();
    // A condition that was met excuses keys still waiting. rc alone cannot tell, because a plain
    // run leaves it at 0 as well.
    const bool stopped = rc == 0 && (o.Until || o.UntilHalt || m.Debug.StopPending);
    if (!waiting.empty() && !stopped) {
        std::fprintf(stderr, "zorvan-run: --keys: \\w{%s} not seen within %llu bus cycles\n", waiting.c_str(),
                     (unsigned long long)cycles);
        return 1;
    }
    if (rc != 0) std::fprintf(stderr, "zorvan-run: stop condition not met within %llu bus cycles\n",
                              (unsigned long long)cycles);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const TOptions o = ParseArguments(argc, argv);
        if (o.Help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (o.KeysSkipped > 0)
            std::fprintf(stderr, "zorvan-run: --keys: %zu character%s the machine cannot type skipped\n",
                         o.KeysSkipped, o.KeysSkipped == 1 ? "" : "s");
        COutputCheck out(stdout);
        // Output that could not be written overrides the run's own result: 2 is returned even if
        // Run gave 0, so a script does not take a cut-off output for a good one.
        const int rc = Run(o, out);
        out.Check();
        if (out.Failed()) {
            std::fprintf(stderr, "zorvan-run: cannot write the standard output: %s\n", out.FailureReason().c_str());
            return 2;
        }
        return rc;
    } catch (const TDebugOptions::TError& e) {
        // Errors end with 2, apart from the 1 of a run that did not meet its condition.
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // This handler has to stay last: it takes any standard exception, such as a failed
        // allocation, and would catch the TError above before its own handler.
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    }
}
