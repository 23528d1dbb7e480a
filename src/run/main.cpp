// zorvan-run: the machine headless, driven from the command line.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data_folder.h"
#include "core/file_io.h"
#include "core/machine.h"
#include "core/text.h"
#include "machine/key_text.h"
#include "run/cpm_host.h"
#include "run/debug_options.h"
#include "run/session.h"

namespace {

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: zorvan-run [--rom FILE] [--dump FILE] [--load FILE@ADDR]... [--start ADDR]\n"
    "                  [--keys TEXT] [--cycles N] [--until TEXT] [--until-halt]\n"
    "                  [--screen] [--transcript] [--stats] [--rate N] [--cpm FILE]\n"
    "                  [--load FILE.hex[@OFFSET]]... [--break ADDR]... [--regs] [--trace N]\n"
    "                  [--disasm START,END] [--save FILE@START,END]...\n"
    "--rom '' runs with an all-zero ROM. With --cpm, --dump and --load fill memory\n"
    "before the run (the program and page zero go over them); --start, --keys,\n"
    "--until and --until-halt are refused.\n";

constexpr uint64_t kDefaultCycles = 100'000'000;
constexpr uint64_t kDefaultCpmCycles = 100'000'000'000;

struct TOptions {
    std::optional<std::string> Rom;     // "" asks for the zero ROM
    std::string Dump;
    std::vector<std::pair<std::string, uint16_t>> Loads;
    std::optional<uint16_t> Start;
    std::string Keys;
    std::optional<uint64_t> Cycles;
    std::optional<std::string> Until;
    bool UntilHalt = false;
    bool Screen = false;
    bool Transcript = false;
    bool Stats = false;
    double Rate = 500000;
    std::string Cpm;
    TDebugOptions Debug;
};

uint64_t ParseNumber(const std::string& text, const char* what, int base = 10, uint64_t max = UINT64_MAX)
{
    if (text.empty()) throw TUsageError(std::string("empty ") + what);
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw TUsageError(std::string("bad ") + what + ": " + text);
        if (v > (max - d) / base) throw TUsageError(std::string(what) + " out of range: " + text);
        v = v * base + d;
    }
    return v;
}

uint16_t ParseAddress(std::string text)
{
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    return uint16_t(ParseNumber(text, "address", 16, 0xFFFF));
}

// \r \n \e \\ \xHH; the text between escapes becomes key codes as a paste does.
std::string ParseKeys(const std::string& text)
{
    std::string out, literal;
    size_t skipped = 0;
    auto flush = [&] {
        const TKeyCodes k = TextToKeyCodes(literal);
        out += k.Codes;
        skipped += k.Skipped;
        literal.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') { literal += text[i]; continue; }
        flush();
        if (++i == text.size()) throw TUsageError("--keys: a lone backslash at the end");
        switch (text[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'e': out += '\x1B'; break;
        case '\\': out += '\\'; break;
        case 'x':
            if (i + 2 >= text.size()) throw TUsageError("--keys: \\x needs two hex digits");
            out += char(ParseNumber(text.substr(i + 1, 2), "--keys \\x code", 16, 0xFF));
            i += 2;
            break;
        default: throw TUsageError(std::string("--keys: unknown escape \\") + text[i]);
        }
    }
    flush();
    if (skipped > 0)
        std::fprintf(stderr, "zorvan-run: --keys: %zu character%s the machine cannot type skipped\n", skipped,
                     skipped == 1 ? "" : "s");
    return out;
}

TOptions ParseArguments(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw TUsageError(a + " needs a value");
            return argv[++i];
        };
        auto named = [&]() -> std::string {
            std::string v = value();
            if (v.empty()) throw TUsageError(a + " needs a file name, not an empty one");
            return v;
        };
        if (o.Debug.Take(argc, argv, i)) continue;
        if (a == "--rom") o.Rom = value();
        else if (a == "--dump") o.Dump = named();
        else if (a == "--load") {
            const std::string v = value();
            const auto at = v.rfind('@');
            if (at == std::string::npos || at == 0) throw TUsageError("--load wants FILE@ADDR: " + v);
            o.Loads.emplace_back(v.substr(0, at), ParseAddress(v.substr(at + 1)));
        } else if (a == "--start") o.Start = ParseAddress(value());
        else if (a == "--keys") o.Keys += ParseKeys(value());
        else if (a == "--cycles") o.Cycles = ParseNumber(value(), "--cycles");
        else if (a == "--until") {
            o.Until = value();
            if (o.Until->empty()) throw TUsageError("--until needs a text to wait for, not an empty one");
        }
        else if (a == "--until-halt") o.UntilHalt = true;
        else if (a == "--screen") o.Screen = true;
        else if (a == "--transcript") o.Transcript = true;
        else if (a == "--stats") o.Stats = true;
        else if (a == "--rate") {
            o.Rate = double(ParseNumber(value(), "--rate", 10, 1'000'000'000));
            if (o.Rate < 1) throw TUsageError("--rate must be at least 1");
        } else if (a == "--cpm") o.Cpm = named();
        else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); std::exit(0); }
        else throw TUsageError("unknown argument: " + a);
    }
    if (!o.Cpm.empty()) {
        const char* refused = o.Start ? "--start" : !o.Keys.empty() ? "--keys" : o.Until ? "--until"
                            : o.UntilHalt ? "--until-halt" : nullptr;
        if (refused) throw TUsageError(std::string(refused) + " does not apply with --cpm");
    }
    return o;
}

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
    if (r.Longer)
        std::fprintf(stderr, "zorvan-run: %s %s is longer than %zu bytes: the first %zu loaded\n", what,
                     path.c_str(), size, size);
    else if (r.Loaded < size)
        std::fprintf(stderr, "zorvan-run: %s %s holds %zu bytes of %zu: only those loaded\n", what, path.c_str(),
                     r.Loaded, size);
}

void PrintStats(uint64_t cycles, uint64_t instructions, double seconds)
{
    std::fprintf(stderr, "bus cycles: %llu\ninstructions: %llu\nhost seconds: %.3f\nbus cycles per second: %.0f\n",
                 (unsigned long long)cycles, (unsigned long long)instructions, seconds,
                 seconds > 0 ? double(cycles) / seconds : 0.0);
}

// The dump and the raw loads, in the order given.
void LoadMemory(const TOptions& o, CMachine& m)
{
    if (!o.Dump.empty()) {
        const TImageLoad r = m.Memory.LoadDump(o.Dump);
        if (!r.Status.Ok()) throw TUsageError("cannot load dump " + o.Dump + ": " + FileStatusText(r.Status));
        NoteLength("dump", o.Dump, r, m.Memory.Ram.size());
    }
    for (const auto& [file, addr] : o.Loads) {
        const auto data = ReadProgram(file, size_t(0x10000 - addr), "does not fit at " + HexWord(addr) + ": it runs past FFFFh");
        std::copy(data.begin(), data.end(), m.Memory.Ram.begin() + addr);
    }
}

int RunCpm(const TOptions& o, CMachine& m)
{
    CCpmHost host(m);
    const auto program = ReadProgram(o.Cpm, CCpmHost::MaxProgram, "longer than FD00h bytes: it does not fit below FE00h");
    LoadMemory(o, m);
    const std::string err = host.Prepare(program);
    if (!err.empty()) throw TUsageError(o.Cpm + ": " + err);
    const uint64_t cycles = o.Cycles.value_or(kDefaultCpmCycles);
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = host.Run(cycles, [](char c) { std::fputc(c, stdout); });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fflush(stdout);
    if (o.Stats) PrintStats(r.Cycles, r.Instructions, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    if (r.Halted)
        std::fprintf(stderr, "zorvan-run: the program halted at %s with interrupts disabled\n",
                     HexWord(uint16_t(m.CPU.PC - 1)).c_str());
    else if (!r.Finished)
        std::fprintf(stderr, "zorvan-run: stop condition not met within %llu bus cycles\n", (unsigned long long)cycles);
    return r.Finished ? 0 : 1;
}

int Run(const TOptions& o)
{
    // The ROM asked for, else the data folder's; --rom '' and --cpm go without.
    std::string rom = o.Rom.value_or(std::string());
    if (!o.Rom && o.Cpm.empty()) {
        rom = FindDataFile(ChooseDataFolder(ProgramFolder()), "ZORVAN.rom");
        if (rom.empty())
            throw TUsageError("ROM not found: no ZORVAN.rom in the data folder (use --rom FILE, or --rom '' for an all-zero ROM)");
    }
    CMachine m(rom);
    if (!rom.empty()) {
        const TImageLoad& r = m.ShadowMemory.LastLoad();
        if (!r.Status.Ok()) throw TUsageError("cannot read ROM " + rom + ": " + FileStatusText(r.Status));
        NoteLength("ROM", rom, r, CShadowMemory::RomSize);
    }
    m.Timer.SetRate(1000000.0 / o.Rate);
    if (o.Transcript) {
        m.Hooks.TerminalByte = [](uint8_t b) {
            b &= 0x7F;
            const std::string s = b >= 0x60 && b < 0x7F ? Cp1251ToUtf8(std::string(1, CTerminal::DisplayChar(b)))
                                                        : std::string(1, char(b));
            std::fputs(s.c_str(), stdout);
        };
    }
    if (!o.Cpm.empty()) return RunCpm(o, m);

    LoadMemory(o, m);
    o.Debug.Prepare(m);
    if (o.Start) m.CPU.PC = *o.Start;
    if (o.Debug.Disasm) {
        std::fputs(o.Debug.Listing(m).c_str(), stdout);
        return 0;
    }

    CRunSession session(m);
    session.Type(o.Keys);
    const uint64_t cycles = o.Cycles.value_or(kDefaultCycles);
    const uint64_t instructions0 = m.CPU.Instructions;
    const auto t0 = std::chrono::steady_clock::now();
    int rc = 0;
    if (o.Until) rc = session.RunUntilText(*o.Until, cycles, o.UntilHalt) ? 0 : 1;
    else if (o.UntilHalt) rc = session.RunUntilHalt(cycles) ? 0 : 1;
    else if (!o.Debug.Breaks.empty()) rc = session.RunUntilStop(cycles) ? 0 : 1;
    else session.Run(cycles);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fflush(stdout);
    if (o.Stats) PrintStats(session.Cycles(), m.CPU.Instructions - instructions0, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    if (m.Debug.StopPending) std::fprintf(stderr, "zorvan-run: stopped: %s\n", StopReasonText(m.Debug.LastStop).c_str());
    o.Debug.Finish(m, stdout);
    if (rc != 0) std::fprintf(stderr, "zorvan-run: stop condition not met within %llu bus cycles\n",
                              (unsigned long long)cycles);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(ParseArguments(argc, argv));
    } catch (const TDebugOptions::TError& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    }
}
