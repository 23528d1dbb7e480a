#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run/debug_options.h"

// zorvan-run's command line, parsed without touching a file.

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: zorvan-run [--rom FILE] [--dump FILE] [--load FILE@ADDR]... [--start ADDR]\n"
    "                  [--keys TEXT] [--cycles N] [--until TEXT] [--until-halt]\n"
    "                  [--screen] [--transcript] [--stats] [--rate N] [--cpm FILE]\n"
    "                  [--load FILE.hex[@OFFSET]]... [--break ADDR]... [--regs] [--trace N]\n"
    "                  [--disasm START,END] [--save FILE@START,END]...\n"
    "                  [--cpm-dir DIR] [--cpm-args TEXT]\n"
    "--rom '' runs with an all-zero ROM. With --cpm, --dump and --load fill memory\n"
    "before the run (the program and page zero go over them); --start, --until and\n"
    "--until-halt are refused. The CP/M console reads --keys, then standard input\n"
    "when it is not a terminal; --cpm-dir makes DIR drive A:, --cpm-args gives the\n"
    "command tail.\n";

inline constexpr uint64_t kDefaultCycles = 100'000'000;
inline constexpr uint64_t kDefaultCpmCycles = 100'000'000'000;

struct TOptions {
    std::optional<std::string> Rom;     // "" asks for the zero ROM
    std::string Dump;
    std::vector<std::pair<std::string, uint16_t>> Loads;
    std::optional<uint16_t> Start;
    std::string Keys;
    size_t KeysSkipped = 0;             // characters of --keys the machine cannot type
    std::optional<uint64_t> Cycles;
    std::optional<std::string> Until;
    bool UntilHalt = false;
    bool Screen = false;
    bool Transcript = false;
    bool Stats = false;
    double Rate = 500000;
    std::string Cpm;
    std::string CpmDir;                 // drive A: of a CP/M program; none when empty
    std::string CpmArgs;                // its command tail
    TDebugOptions Debug;
    bool Help = false;     // --help or -h: print the usage and do nothing else
};

// Decimal; base 16 takes a-f and A-F too. Throws TUsageError naming `what`.
uint64_t ParseNumber(const std::string& text, const char* what, int base = 10, uint64_t max = UINT64_MAX);
// Hexadecimal, with an optional 0x in front or h behind.
uint16_t ParseAddress(std::string text);
// \r \n \e \\ \xHH; the text between escapes becomes key codes as a paste does,
// and what the machine cannot type is counted in skipped.
std::string ParseKeys(const std::string& text, size_t& skipped);
// Throws TUsageError with a one-line message on a bad argument.
TOptions ParseArguments(int argc, char** argv);
