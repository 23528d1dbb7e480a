// The assembler on a 2,000-line source: labels used before and after their
// lines, EQU names, expressions, strings, every kind of operand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "asm/assembler.h"
#include "asm/listing.h"

namespace {

// Appends ten-line blocks until the count reaches the request, then the tail they refer to. For
// 2000 that makes 4 header lines, 200 blocks, a closing label, 200 EQUs and two lines of PUT: 2207
// lines.
std::string Source(int lines)
{
    std::string s = "TERM EQU 00h\nSTAT EQU 01h\nBUF EQU 3000h\n ORG 2000h\n";
    int n = 4;
    for (int block = 0; n < lines; ++block) {
        const std::string b = std::to_string(block);
        s += "L" + b + ":  LXI H,BUF+" + b + "*2   ; a block of its own\n";
        s += "        MVI A,LOW(L" + b + ") XOR 5Ah\n";
        s += "        CPI 'A'+1\n";
        // A forward reference; the last block's jump is satisfied by the NOP line after the loop.
        s += "        JNZ L" + std::to_string(block + 1) + "\n";
        s += "        CALL PUT\n";
        s += "        LXI D,E" + b + "\n";
        s += "        IN STAT\n";
        s += "        ANI 04h\n";
        s += "T" + b + ":  DB \"BLOCK \", '0'+" + std::to_string(block % 10) + ", 0Dh, 0Ah, 0\n";
        s += "        DW T" + b + ", $\n";
        // Must equal the lines appended above, since the closing label is derived from n: (2004 -
        // 4) / 10 gives L200.
        n += 10;
    }
    s += "L" + std::to_string((n - 4) / 10) + ": NOP\n";
    // Same bound as the block loop, so each E name a block uses gets its EQU.
    for (int block = 0; block * 10 + 4 < lines; ++block)
        s += "E" + std::to_string(block) + " EQU L" + std::to_string(block) + "+1\n";
    s += "PUT:    OUT TERM\n        RET\n";
    return s;
}

void AssembleSource(benchmark::State& state)
{
    // Built before the timed loop, so only assembling is measured.
    const std::string source = Source(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const TAsmResult r = Assemble(source);
        if (!r.Ok()) state.SkipWithError("the source does not assemble");
        bytes = r.ByteCount();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["lines"] = double(std::count(source.begin(), source.end(), '\n'));
}
BENCHMARK(AssembleSource)->Arg(2000)->Unit(benchmark::kMillisecond);

// Times assembling and formatting together; the difference from AssembleSource is the cost of the
// listing and symbol table.
void AssembleAndList(benchmark::State& state)
{
    const std::string source = Source(int(state.range(0)));
    for (auto _ : state) {
        const TAsmResult r = Assemble(source);
        std::string listing = FormatAsmListing(r) + FormatSymbolTable(r.Symbols);
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(AssembleAndList)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
