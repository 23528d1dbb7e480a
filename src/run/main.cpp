// zorvan-run: the machine headless, driven from the command line.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data_folder.h"
#include "core/machine.h"
#include "core/text.h"
#include "run/cpm_host.h"
#include "run/options.h"
#include "run/session.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) throw TUsageError("cannot open " + path + ": " + std::strerror(errno));
    try {
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (f.bad()) throw TUsageError("cannot read " + path + ": " + std::strerror(errno));
        return data;
    } catch (const std::ios_base::failure&) {     // a directory, for one: the stream throws on the read
        throw TUsageError("cannot read " + path + ": " + std::strerror(errno));
    }
}

// ZORVAN.rom of the data folder: the working directory's, else the one beside the program.
std::string DefaultRom()
{
    std::string rom = FindDataFile(FindDataFolder("."), "ZORVAN.rom");
    if (!rom.empty()) return rom;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return FindDataFile(FindDataFolder(exe.parent_path().string()), "ZORVAN.rom");
}

void PrintStats(uint64_t cycles, uint64_t instructions, double seconds)
{
    std::fprintf(stderr, "bus cycles: %llu\ninstructions: %llu\nhost seconds: %.3f\nbus cycles per second: %.0f\n",
                 (unsigned long long)cycles, (unsigned long long)instructions, seconds,
                 seconds > 0 ? double(cycles) / seconds : 0.0);
}

int RunCpm(const TOptions& o, CMachine& m)
{
    CCpmHost host(m);
    const std::string err = host.Prepare(ReadFile(o.Cpm));
    if (!err.empty()) throw TUsageError(o.Cpm + ": " + err);
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = host.Run(o.Cycles.value_or(UINT64_MAX), [](char c) { std::fputc(c, stdout); });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fflush(stdout);
    if (o.Stats) PrintStats(r.Cycles, r.Instructions, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    return r.Finished ? 0 : 1;
}

int Run(const TOptions& o)
{
    const bool needsRom = o.Cpm.empty() && !o.Start;
    std::string rom = o.Rom.empty() ? DefaultRom() : o.Rom;
    if (!o.Rom.empty() && !std::filesystem::is_regular_file(o.Rom)) throw TUsageError("ROM not found: " + o.Rom);
    if (needsRom && rom.empty()) throw TUsageError("ROM not found: no ZORVAN.rom in the data folder (use --rom FILE)");
    if (!o.Cpm.empty()) rom.clear();

    CMachine m(rom);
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

    if (!o.Dump.empty()) {
        const std::string err = m.Memory.LoadDump(o.Dump);
        if (!err.empty()) throw TUsageError(err);
    }
    for (const auto& [file, addr] : o.Loads) {
        const auto data = ReadFile(file);
        if (data.size() > size_t(0x10000 - addr)) throw TUsageError(file + " does not fit at " + HexWord(addr));
        std::copy(data.begin(), data.end(), m.Memory.Ram.begin() + addr);
    }
    if (o.Start) m.CPU.PC = *o.Start;

    CRunSession session(m);
    session.Type(o.Keys);
    const uint64_t cycles = o.Cycles.value_or(kDefaultCycles);
    const uint64_t instructions0 = m.CPU.Instructions;
    const auto t0 = std::chrono::steady_clock::now();
    int rc = 0;
    if (o.Until) rc = session.RunUntilText(*o.Until, cycles, o.UntilHalt) ? 0 : 1;
    else if (o.UntilHalt) rc = session.RunUntilHalt(cycles) ? 0 : 1;
    else session.Run(cycles);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fflush(stdout);
    if (o.Stats) PrintStats(session.Cycles(), m.CPU.Instructions - instructions0, s);
    if (o.Screen) std::fputs(m.Terminal.ScreenUtf8().c_str(), stdout);
    if (rc != 0) std::fprintf(stderr, "zorvan-run: stop condition not met within %llu bus cycles\n",
                              (unsigned long long)cycles);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const TOptions o = ParseArguments(argc, argv);
        if (o.Help) { std::fputs(kUsage, stdout); return 0; }
        return Run(o);
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvan-run: %s\n", e.what());
        return 2;
    }
}
