#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// zorvan-run's command line, parsed without touching a file.

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: zorvan-run [--rom FILE] [--dump FILE] [--load FILE@ADDR]... [--start ADDR]\n"
    "                  [--keys TEXT] [--cycles N] [--until TEXT] [--until-halt]\n"
    "                  [--screen] [--transcript] [--stats] [--rate N] [--cpm FILE]\n";

inline constexpr uint64_t kDefaultCycles = 100'000'000;

struct TOptions {
    std::string Rom;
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
    bool Help = false;     // --help or -h: print the usage and do nothing else
};

// Decimal; base 16 takes a-f and A-F too. Throws TUsageError naming `what`.
uint64_t ParseNumber(const std::string& text, const char* what, int base = 10, uint64_t max = UINT64_MAX);
// Hexadecimal, with an optional 0x in front or h behind.
uint16_t ParseAddress(std::string text);
// Key codes with the escapes \r \n \e \\ \xHH.
std::string ParseKeys(const std::string& text);
// Throws TUsageError with a one-line message on a bad argument.
TOptions ParseArguments(int argc, char** argv);
