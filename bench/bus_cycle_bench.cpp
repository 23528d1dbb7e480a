// Speed of the bus cycle: the 8080 exercisers run whole, and a plain loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/history.h"
#include "machine/machine.h"
#include "plain_8080.h"
#include "run/cpm_host.h"

namespace {

std::string SharedDir()
{
    const char* env = std::getenv("ZORVAN_SHARED");
    return env && *env ? env : ZORVAN_SHARED_DEFAULT;
}

std::vector<uint8_t> ReadProgram(const std::string& name)
{
    std::ifstream f(SharedDir() + "/cpu-tests/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Rates(benchmark::State& state, uint64_t cycles, uint64_t instructions)
{
    using benchmark::Counter;
    state.counters["bus_cycles/s"] = Counter(double(cycles), Counter::kIsRate);
    state.counters["instructions/s"] = Counter(double(instructions), Counter::kIsRate);
    // seconds per bus cycle: "7.3n" is 7.3 ns
    state.counters["host_s/bus_cycle"] = Counter(double(cycles), Counter::kIsRate | Counter::kInvert);
}

// What the machine prints for a program, for the reference to agree with.
std::string MachineOutput(const std::vector<uint8_t>& program)
{
    CMachine m;
    CCpmHost host(m);
    host.Prepare(program);
    std::string out;
    host.Run(UINT64_MAX, [&](char c) { out += c; });
    return out;
}

// One whole run of a CP/M exerciser per iteration.
void Exerciser(benchmark::State& state, const char* name)
{
    const auto program = ReadProgram(name);
    if (program.empty()) {
        state.SkipWithError("the 8080 exercisers are not at ../shared/cpu-tests");
        return;
    }
    uint64_t cycles = 0, instructions = 0;
    for (auto _ : state) {
        CMachine m;
        CCpmHost host(m);
        host.Prepare(program);
        std::string out;
        const auto r = host.Run(UINT64_MAX, [&](char c) { out += c; });
        if (!r.Finished) state.SkipWithError("the program did not finish");
        cycles += r.Cycles;
        instructions += r.Instructions;
        benchmark::DoNotOptimize(out.data());
    }
    Rates(state, cycles, instructions);
}
BENCHMARK_CAPTURE(Exerciser, CPUTEST, "CPUTEST.COM")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(Exerciser, 8080PRE, "8080PRE.COM")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Exerciser, TST8080, "TST8080.COM")->Unit(benchmark::kMicrosecond);

// The same programs on the plain instruction interpreter: the reference row.
void PlainInterpreter(benchmark::State& state, const char* name)
{
    const auto program = ReadProgram(name);
    if (program.empty()) {
        state.SkipWithError("the 8080 exercisers are not at ../shared/cpu-tests");
        return;
    }
    const std::string expected = MachineOutput(program);
    auto cpu = std::make_unique<CPlain8080>();
    uint64_t cycles = 0, instructions = 0;
    for (auto _ : state) {
        cpu->Prepare(program);
        const std::string out = cpu->Run();
        if (out != expected) state.SkipWithError("the interpreter's output differs from the machine's");
        cycles += cpu->Cycles;
        instructions += cpu->Instructions;
    }
    Rates(state, cycles, instructions);
}
BENCHMARK_CAPTURE(PlainInterpreter, CPUTEST, "CPUTEST.COM")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(PlainInterpreter, 8080PRE, "8080PRE.COM")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlainInterpreter, TST8080, "TST8080.COM")->Unit(benchmark::kMicrosecond);

void LoadBatchProgram(CMachine& m);

// The machine's own batch loop on a small program that touches memory and the stack.
void BatchLoop(benchmark::State& state)
{
    CMachine m;
    LoadBatchProgram(m);
    const int batch = int(state.range(0));
    for (auto _ : state) m.RunBatch(batch);
    state.counters["bus_cycles/s"] =
        benchmark::Counter(double(state.iterations()) * batch, benchmark::Counter::kIsRate);
}
BENCHMARK(BatchLoop)->Arg(1999)->Arg(20000);

// The same loop with the debugger armed: a breakpoint never reached (0), or the trace on (1).
void BatchLoopDebugged(benchmark::State& state)
{
    CMachine m;
    LoadBatchProgram(m);
    if (state.range(0) == 0) m.Debug.SetBreakpoint(0xFFF0, true);
    else m.Debug.SetTracing(true);
    for (auto _ : state) m.RunBatch(20000);
    state.counters["bus_cycles/s"] = benchmark::Counter(double(state.iterations()) * 20000, benchmark::Counter::kIsRate);
}
BENCHMARK(BatchLoopDebugged)->Arg(0)->Arg(1);

// The loop as the debugger window runs it (the trace on), without (0) and with (1) the history kept.
void DebuggerShownLoop(benchmark::State& state)
{
    CMachine m;
    LoadBatchProgram(m);
    m.Debug.SetTracing(true);
    CHistory history(m);
    if (state.range(0) == 1) history.Start();
    for (auto _ : state) m.RunBatch(20000);
    state.counters["bus_cycles/s"] = benchmark::Counter(double(state.iterations()) * 20000, benchmark::Counter::kIsRate);
}
BENCHMARK(DebuggerShownLoop)->Arg(0)->Arg(1);

// The commands at a full history (its points all taken, 100 M cycles and
// more): one cycle back (0), one instruction back (1), back to the last
// write of an address the loop writes (2). Each iteration steps on back from where the last one left.
void StepBackAtFullHistory(benchmark::State& state)
{
    static CMachine m;
    static CHistory history(m);
    if (!history.On()) {
        LoadBatchProgram(m);
        m.Debug.SetTracing(true);
        history.Start();
        while (history.PointCount() < history.Capacity() || history.Oldest() == 0) m.RunBatch(1 << 20);
        m.RunBatch(int(history.Spacing() - 1));   // the last stretch nearly whole: the longest replay
    }
    uint64_t misses = 0;
    for (auto _ : state) {
        std::optional<uint64_t> at;
        if (state.range(0) == 0) at = history.BackCycle();
        else if (state.range(0) == 1) at = history.BackInstruction();
        else at = history.BackToWrite(uint16_t((m.CPU.H << 8 | m.CPU.L) - 1));   // the loop wrote it last
        misses += !at;
    }
    if (misses) state.SkipWithError("a step back found no cycle");
    state.counters["history_cycles"] = double(history.Newest() - history.Oldest());
    state.counters["history_MB"] = double(history.Bytes()) / double(1 << 20);
}
BENCHMARK(StepBackAtFullHistory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void LoadTimerProgram(CMachine& m);

// A loop of memory work that the timer interrupts 100 times a second (slow
// clock, 10 counts, at 500 000 bus cycles a second): the handler loads the
// count again and lets the next interrupt in.
void TimerInterruptLoop(benchmark::State& state)
{
    CMachine m;
    LoadTimerProgram(m);
    m.Timer.SetRate(2.0);
    uint64_t cycles = 0;
    const uint16_t interrupts0 = uint16_t(m.Memory.Ram[0x2100] | m.Memory.Ram[0x2101] << 8);
    for (auto _ : state) cycles += m.RunBatch(20000);
    const uint16_t interrupts = uint16_t(m.Memory.Ram[0x2100] | m.Memory.Ram[0x2101] << 8);
    if (interrupts == interrupts0) state.SkipWithError("the timer never interrupted");
    state.counters["bus_cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
    state.counters["interrupts"] = double(uint16_t(interrupts - interrupts0));
}
BENCHMARK(TimerInterruptLoop);

void LoadTimerProgram(CMachine& m)
{
    static const uint8_t program[] = {
        0x31, 0x00, 0x30,   // LXI SP,3000h
        0x3E, 0x18, 0xD3, 0x03,   // level 8, overlay off
        0x3E, 0x00, 0xD3, 0x64,   // slow clock, interrupt enabled
        0xCD, 0x30, 0x11,   // CALL load
        0xFB,               // EI
        0x21, 0x00, 0x20,   // loop: LXI H,2000h
        0x7E,               // MOV A,M
        0x3C,               // INR A
        0x77,               // MOV M,A
        0x2C,               // INR L
        0xE5,               // PUSH H
        0xE1,               // POP H
        0xC3, 0x12, 0x11,   // JMP loop+3
    };
    static const uint8_t load[] = {
        0x3E, 0x30, 0xD3, 0x63,   // low byte then high byte
        0x3E, 0x0A, 0xD3, 0x60,   // 10 counts
        0xAF, 0xD3, 0x60,         // XRA A; high byte 0: counting
        0xC9,                     // RET
    };
    static const uint8_t handler[] = {
        0xF5, 0xE5,               // PUSH PSW; PUSH H
        0x2A, 0x00, 0x21, 0x23, 0x22, 0x00, 0x21,   // LHLD 2100h; INX H; SHLD 2100h: the count of interrupts
        0xCD, 0x30, 0x11,         // CALL load
        0x3E, 0x18, 0xD3, 0x03,   // level 8 again
        0xE1, 0xF1,               // POP H; POP PSW
        0xFB, 0xC9,               // EI; RET
    };
    std::copy(std::begin(program), std::end(program), m.Memory.Ram.begin() + 0x1100);
    std::copy(std::begin(load), std::end(load), m.Memory.Ram.begin() + 0x1130);
    std::copy(std::begin(handler), std::end(handler), m.Memory.Ram.begin() + 0x0008);
    m.CPU.PC = 0x1100;
}

void LoadBatchProgram(CMachine& m)
{
    static const uint8_t program[] = {
        0x31, 0x00, 0x30,   // LXI SP,3000h
        0x21, 0x00, 0x20,   // LXI H,2000h
        0x7E,               // loop: MOV A,M
        0x3C,               // INR A
        0x77,               // MOV M,A
        0x23,               // INX H
        0xE5,               // PUSH H
        0xE1,               // POP H
        0xC3, 0x06, 0x11,   // JMP loop
    };
    std::copy(std::begin(program), std::end(program), m.Memory.Ram.begin() + 0x1100);
    m.CPU.PC = 0x1100;
}

}  // namespace

BENCHMARK_MAIN();
