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
    "                  [--load FILE.asm]... [--listing FILE] [--break LABEL]...\n"
    "                  [--cpm-dir DIR] [--cpm-args TEXT]\n"
    "                  [--load-state FILE.zvs] [--save-state FILE.zvs]\n"
    "In --keys, \\w{TEXT} waits until the program has printed TEXT before typing on.\n"
    "--rom '' runs with an all-zero ROM. With --cpm, --dump and --load fill memory\n"
    "before the run (the program and page zero go over them); --start, --until and\n"
    "--until-halt are refused. The CP/M console reads --keys, then standard input\n"
    "when it is not a terminal; --cpm-dir makes DIR drive A:, --cpm-args gives the\n"
    "command tail. A source (.asm, .a80, .s) is assembled first; its errors print\n"
    "as FILE:LINE:COLUMN: message and nothing is loaded; its labels serve --break\n"
    "and either end of --disasm. --disasm lists and stops,\n"
    "nothing runs: --trace, --break, --keys, --until and --until-halt are refused\n"
    "beside it. --load-state puts a saved machine in place before the run (--dump,\n"
    "--load and --start go over it; its timer rate holds unless --rate is given);\n"
    "--save-state writes the machine at the end.\n";

inline constexpr uint64_t kDefaultCycles = 100'000'000;
inline constexpr double kDefaultRate = 500000;
inline constexpr uint64_t kDefaultCpmCycles = 100'000'000'000;

// Keys from this place in the codes on wait until the terminal has printed Text (UTF-8).
struct TKeyWait {
    size_t At = 0;
    std::string Text;
    bool operator==(const TKeyWait&) const = default;
};

struct TOptions {
    std::optional<std::string> Rom;     // "" asks for the zero ROM
    std::string Dump;
    std::vector<std::pair<std::string, uint16_t>> Loads;
    std::optional<uint16_t> Start;
    std::string Keys;                   // the codes of every --keys, in order
    std::vector<TKeyWait> KeyWaits;     // their \w{TEXT} waits, by position in Keys
    size_t KeysSkipped = 0;             // characters of --keys the machine cannot type
    std::optional<uint64_t> Cycles;
    std::optional<std::string> Until;
    bool UntilHalt = false;
    bool Screen = false;
    bool Transcript = false;
    bool Stats = false;
    std::optional<double> Rate;         // none: a loaded state's rate, else DefaultRate
    std::string LoadState;              // a state file to load before the run
    std::string SaveState;              // a state file to write at the end
    std::string Cpm;
    std::string CpmDir;                 // drive A: of a CP/M program; none when empty
    std::string CpmArgs;                // its command tail
    TDebugOptions Debug;
    bool Help = false;     // --help or -h: print the usage and do nothing else
};

// Decimal; base 16 takes a-f and A-F too. Throws TUsageError naming `what`.
uint64_t ParseNumber(const std::string& text, const char* what, int base = 10, uint64_t max = UINT64_MAX);
// A hexadecimal address in the one grammar of hex_parse.h. Throws TUsageError naming `what`.
uint16_t ParseAddress(const std::string& text, const std::string& what);
// \r \n \e \\ \xHH and \w{TEXT}; the text between escapes becomes key codes
// as a paste does, and what the machine cannot type is counted in skipped.
// The codes go on the end of keys, the waits into waits.
void ParseKeys(const std::string& text, std::string& keys, std::vector<TKeyWait>& waits, size_t& skipped);
// Throws TUsageError with a one-line message on a bad argument.
TOptions ParseArguments(int argc, char** argv);
