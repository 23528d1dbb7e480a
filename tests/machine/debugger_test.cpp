// Breakpoints, watchpoints, stepping and the bus-cycle trace on a running machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/debugger.h"

namespace {

// 1000 MVI A,05h / INR A / STA 2001h / LXI SP,3000h / CALL 1010h / IN 01h / HLT
// 1010 OUT 00h / LDA 2001h / RET
const std::vector<uint8_t> kProgram = {
    0x3E, 0x05, 0x3C, 0x32, 0x01, 0x20, 0x31, 0x00, 0x30, 0xCD, 0x10, 0x10, 0xDB, 0x01, 0x76, 0x00,
    0xD3, 0x00, 0x3A, 0x01, 0x20, 0xC9,
};

// Runs one small program, placed at 1000h, under the debugger and checks where each kind of stop
// leaves the machine, in cycles counted and registers reached. A test arms the debugger through d,
// calls Run, which hands a cycle budget to RunBatch and returns the bus cycles actually run, then
// reads LastStop and the CPU. Each test gets a new machine from the fixture, but within a test its
// state carries over, so the order of the Run calls matters. Tests that need a second machine
// build it themselves and load the same program.
class DebuggerTest : public ::testing::Test {
protected:
    // Owner must stay declared before m and d: members are initialised in declaration order, and
    // both references reach into the machine it holds.
    std::unique_ptr<CMachine> Owner = std::make_unique<CMachine>();
    CMachine& m = *Owner;
    CDebugger& d = m.Debug;

    DebuggerTest()
    {
        // Zeroes 1000h to 10FFh before the program goes in, so whatever follows its last byte
        // reads as NOP.
        std::fill_n(m.Memory.Ram.begin() + 0x1000, 0x100, 0);
        std::copy(kProgram.begin(), kProgram.end(), m.Memory.Ram.begin() + 0x1000);
        m.CPU.PC = 0x1000;
    }
    // A result below n means that a stop cut the run short; a result equal to n means the budget
    // ran out, which may be in the middle of an instruction.
    uint64_t Run(int n = 1000) { return m.RunBatch(n); }
};

TEST_F(DebuggerTest, BreakpointStopsBeforeTheOpcodeFetch)
{
    EXPECT_TRUE(m.Quiet());
    d.SetBreakpoint(0x1003, true);
    EXPECT_FALSE(m.Quiet());
    EXPECT_EQ(Run(), 3u);                       // MVI (two cycles) and INR, then nothing of STA
    EXPECT_EQ(m.CPU.PC, 0x1003);
    // StepIndex is -1 between instructions, so this shows that no cycle of STA has begun.
    EXPECT_EQ(m.CPU.StepIndex, -1);
    EXPECT_EQ(m.CPU.A, 0x06);
    EXPECT_EQ(m.Memory.Ram[0x2001], 0x00);
    EXPECT_EQ(StopReasonText(d.LastStop), "breakpoint at 1003h");
    // Taking a stop also clears it, so the second call finds nothing.
    EXPECT_TRUE(d.TakeStop());
    EXPECT_FALSE(d.TakeStop());

    // PC still stands on the armed breakpoint. Having stopped there once, the next run has to pass
    // it, or the program could not be continued.
    EXPECT_EQ(Run(1), 1u);                      // the next cycle is the fetch of STA
    EXPECT_EQ(m.CPU.M1, 1);
    EXPECT_EQ(m.Bus.Address, 0x1003);
    EXPECT_EQ(m.CPU.CR, 0x32);
    Run(100000);                                // on to the halt: the breakpoint is not met again
    EXPECT_EQ(m.CPU.HALT, 1);
    EXPECT_FALSE(d.StopPending);
    EXPECT_EQ(m.Memory.Ram[0x2001], 0x06);

    d.SetBreakpoint(0x1003, false);
    EXPECT_EQ(d.BreakpointCount(), 0u);
    // Armed falls back to 0 once no breakpoint, watchpoint, step or trace needs the debugger in
    // the cycle loop.
    EXPECT_EQ(d.Armed, 0);
}

// Drives the machine through the Run flags and RunCycles instead of RunBatch. A debugger stop has
// to clear Running, just as a stop command would.
TEST_F(DebuggerTest, StoppedAsByTheStopCommand)
{
    d.SetBreakpoint(0x1002, true);
    m.Run.Running = true;
    m.RunCycles(false);
    EXPECT_FALSE(m.Run.Running);
    EXPECT_EQ(m.CPU.PC, 0x1002);
    m.Run.StepRequest = true;                   // one bus cycle: the fetch of INR A
    m.RunCycles(false);
    EXPECT_EQ(m.CPU.M1, 1);
    EXPECT_EQ(m.CPU.CR, 0x3C);
    EXPECT_FALSE(m.Run.Running);
    m.Run.Running = true;                       // continue: runs on, the stop is not met again
    m.RunCycles(false);
    EXPECT_TRUE(m.Run.Running) << StopReasonText(d.LastStop) << " PC " << m.CPU.PC;
    // The halt is reached with Running still set: HLT is a state of the CPU, not a debugger stop.
    EXPECT_EQ(m.CPU.HALT, 1);
    EXPECT_FALSE(d.StopPending);
}

// The first breakpoint lies on the starting PC, where no stop has been reported yet, so it holds
// the machine with 0 cycles run. The second Run leaves it behind and goes on into the routine.
TEST_F(DebuggerTest, BreakpointInsideACalledRoutineAndAtTheStart)
{
    d.SetBreakpoint(0x1000, true);
    d.SetBreakpoint(0x1012, true);
    EXPECT_EQ(Run(), 0u);                       // PC is on a breakpoint already: stopped before anything
    EXPECT_EQ(StopReasonText(d.LastStop), "breakpoint at 1000h");
    Run();
    EXPECT_EQ(m.CPU.PC, 0x1012);
    // LXI set SP to 3000h and CALL pushed two bytes, which leaves 2FFEh.
    EXPECT_EQ(m.CPU.SP, 0x2FFE);
    EXPECT_EQ(StopReasonText(d.LastStop), "breakpoint at 1012h");
}

// A breakpoint stops ahead of a fetch, but a watchpoint can judge a cycle only once its address
// and data are known. The stop therefore comes after the cycle, with the bus still showing it.
TEST_F(DebuggerTest, WatchpointsStopAfterTheCycleThatHitThem)
{
    // The read watch on 2001h must let the earlier STA to that address pass and wait for LDA. The
    // one on 1011h is met by OUT fetching its port number, so operand reads count as memory reads.
    // For ports the watch compares the 8-bit number, while the 8080 repeats it on both halves of
    // the address bus: port 01h appears as 0101h.
    const struct {
        TWatchpoint Watch;
        const char* Reason;
        uint16_t Address;    // on the bus in the cycle that hit
    } cases[] = {
        {{TWatchKind::MemoryWrite, 0x2000, 0x2001}, "write of 06h to 2001h", 0x2001},
        {{TWatchKind::MemoryRead, 0x2001, 0x2001}, "read of 06h from 2001h", 0x2001},
        {{TWatchKind::MemoryRead, 0x1011, 0x1011}, "read of 00h from 1011h", 0x1011},
        {{TWatchKind::PortOut, 0x00, 0x00}, "output of 06h to port 00h", 0x0000},
        {{TWatchKind::PortIn, 0x01, 0x03}, "input of 0Ah from port 01h", 0x0101},
    };
    for (const auto& c : cases) {
        // A new machine for each case, since every case has to start from the first instruction
        // with no earlier stop behind it.
        CMachine fresh;
        std::copy(kProgram.begin(), kProgram.end(), fresh.Memory.Ram.begin() + 0x1000);
        fresh.CPU.PC = 0x1000;
        // CALL writes to 2FFFh and 2FFEh, just under this range. It shows that a second watchpoint
        // which does not match leaves the reported reason alone.
        fresh.Debug.AddWatchpoint({TWatchKind::MemoryWrite, 0x3000, 0x3FFF});   // not met: the stack is below
        fresh.Debug.AddWatchpoint(c.Watch);
        fresh.RunBatch(1000);
        EXPECT_TRUE(fresh.Debug.StopPending) << c.Reason;
        EXPECT_EQ(StopReasonText(fresh.Debug.LastStop), c.Reason);
        EXPECT_EQ(fresh.Bus.Address, c.Address) << c.Reason;
        fresh.Debug.ClearWatchpoints();
        EXPECT_EQ(fresh.Debug.Armed, 0);
    }
}

// The rows form one continuous walk, each step starting where the last one stopped. STA, for
// example, takes 4 cycles: opcode, two address bytes and the write. CALL takes 5 and ends at
// 1010h, so a plain step enters the routine.
TEST_F(DebuggerTest, InstructionStepRunsToTheNextOpcodeFetch)
{
    const struct {
        uint64_t Cycles;
        uint16_t PC;
    } steps[] = {{2, 0x1002}, {1, 0x1003}, {4, 0x1006}, {3, 0x1009}, {5, 0x1010}, {3, 0x1012}};
    for (const auto& s : steps) {
        d.StepInstruction();
        EXPECT_EQ(Run(), s.Cycles);
        EXPECT_EQ(m.CPU.PC, s.PC);
        EXPECT_EQ(StopReasonText(d.LastStop), "instruction step");
    }
    EXPECT_EQ(d.Armed, 0);                      // a step is over when it stops
}

// Stepping over a CALL ends at the instruction behind it, and the cycles of the routine count
// towards the run.
TEST_F(DebuggerTest, StepOverRunsTheCalledRoutineWhole)
{
    d.SetBreakpoint(0x1009, true);
    Run();
    // The caller passes the opcode at PC, and that decides between running to the return address
    // and an ordinary single step.
    d.StepOver(m.CPU, m.Memory.Ram[m.CPU.PC]);  // CALL 1010h
    // CALL 5, OUT 3, LDA 4 and RET 3 make 15 cycles, ending at 1009h + 3 = 100Ch.
    EXPECT_EQ(Run(), 5u + 3 + 4 + 3);
    EXPECT_EQ(m.CPU.PC, 0x100C);
    EXPECT_EQ(StopReasonText(d.LastStop), "step over");
    d.StepOver(m.CPU, m.Memory.Ram[m.CPU.PC]);  // IN is no call: one instruction
    EXPECT_EQ(Run(), 3u);
    EXPECT_EQ(StopReasonText(d.LastStop), "instruction step");

    CMachine again;                             // a breakpoint inside the routine stops the step over
    std::copy(kProgram.begin(), kProgram.end(), again.Memory.Ram.begin() + 0x1000);
    again.CPU.PC = 0x1009;
    // This run starts at the CALL and so skips LXI SP; the stack pointer has to be set by hand.
    again.CPU.SP = 0x3000;
    again.Debug.SetBreakpoint(0x1012, true);
    again.Debug.StepOver(again.CPU, 0xCD);
    again.RunBatch(1000);
    EXPECT_EQ(StopReasonText(again.Debug.LastStop), "breakpoint at 1012h");
}

// The target is reached only after the routine at 1010h has returned, and IN at 100Ch is not yet
// fetched. The request is used up by its stop, hence Armed is 0 without any clearing.
TEST_F(DebuggerTest, RunToAnAddress)
{
    d.RunTo(0x100C);
    Run();
    EXPECT_EQ(m.CPU.PC, 0x100C);
    EXPECT_EQ(m.CPU.StepIndex, -1);
    EXPECT_EQ(StopReasonText(d.LastStop), "run to 100Ch");
    EXPECT_EQ(d.Armed, 0);
}

TEST_F(DebuggerTest, TraceTellsWhatEachCycleIsFor)
{
    d.SetTracing(true);
    // Ends the trace right after RET: 2+1+4+3+5+3+4+3 = 25 records, one for each row below.
    d.SetBreakpoint(0x100C, true);
    Run();
    // Status is the 8080 status byte. A fetch is A2h = MEMR 80h + M1 20h + WO 02h; a stack read is
    // 86h = MEMR 80h + STACK 04h + WO 02h. WO is active low, so writes and outputs lack the 02h.
    const struct {
        uint16_t Address;
        uint8_t Data;
        uint8_t Status;
        const char* Purpose;
    } expected[] = {
        {0x1000, 0x3E, 0xA2, "M1: opcode fetch 3Eh (MVI A,05h)"},
        {0x1001, 0x05, 0x82, "M2: read of the immediate byte 05h"},
        {0x1002, 0x3C, 0xA2, "M1: opcode fetch 3Ch (INR A)"},
        {0x1003, 0x32, 0xA2, "M1: opcode fetch 32h (STA 2001h)"},
        {0x1004, 0x01, 0x82, "M2: read of the low address byte 01h"},
        {0x1005, 0x20, 0x82, "M3: read of the high address byte 20h"},
        {0x2001, 0x06, 0x00, "M4: memory write at the address"},
        {0x1006, 0x31, 0xA2, "M1: opcode fetch 31h (LXI SP,3000h)"},
        {0x1007, 0x00, 0x82, "M2: read of the low data byte 00h"},
        {0x1008, 0x30, 0x82, "M3: read of the high data byte 30h"},
        {0x1009, 0xCD, 0xA2, "M1: opcode fetch CDh (CALL 1010h)"},
        {0x100A, 0x10, 0x82, "M2: read of the low address byte 10h"},
        {0x100B, 0x10, 0x82, "M3: read of the high address byte 10h"},
        {0x2FFF, 0x10, 0x04, "M4: stack write of the high PC byte"},
        {0x2FFE, 0x0C, 0x04, "M5: stack write of the low PC byte"},
        {0x1010, 0xD3, 0xA2, "M1: opcode fetch D3h (OUT 00h)"},
        {0x1011, 0x00, 0x82, "M2: read of the port number 00h"},
        {0x0000, 0x06, 0x10, "M3: output to port 00h"},
        {0x1012, 0x3A, 0xA2, "M1: opcode fetch 3Ah (LDA 2001h)"},
        {0x1013, 0x01, 0x82, "M2: read of the low address byte 01h"},
        {0x1014, 0x20, 0x82, "M3: read of the high address byte 20h"},
        {0x2001, 0x06, 0x82, "M4: memory read at the address"},
        {0x1015, 0xC9, 0xA2, "M1: opcode fetch C9h (RET)"},
        {0x2FFE, 0x0C, 0x86, "M2: stack read of the low return address byte"},
        {0x2FFF, 0x10, 0x86, "M3: stack read of the high return address byte"},
    };
    // Has to be an ASSERT: with a longer trace the loop would index past the end of expected.
    ASSERT_EQ(d.TraceSize(), std::size(expected));
    for (size_t i = 0; i < d.TraceSize(); ++i) {
        const TTraceRecord& r = d.TraceAt(i);
        // Cycles are numbered from 1, record indexes from 0.
        EXPECT_EQ(r.Cycle, i + 1);
        EXPECT_EQ(r.Address, expected[i].Address) << i;
        EXPECT_EQ(r.Data, expected[i].Data) << i;
        EXPECT_EQ(r.Status, expected[i].Status) << i;
        EXPECT_EQ(CyclePurpose(r), expected[i].Purpose) << i;
    }
    EXPECT_EQ(FormatTraceRecord(d.TraceAt(13)),
              "        14  2FFF  10  W MEM  04 STACK          M4: stack write of the high PC byte");
    EXPECT_EQ(FormatTraceRecord(d.TraceAt(0)),
              "         1  1000  3E  R MEM  A2 MEMR M1 WO     M1: opcode fetch 3Eh (MVI A,05h)");
}

// The trace is a window on the latest cycles: index 0 is the oldest record kept, and older ones
// drop out as new ones arrive.
TEST_F(DebuggerTest, TraceKeepsTheLast256CyclesNewestLast)
{
    d.SetTracing(true);
    m.CPU.PC = 0x1100;                          // NOPs
    EXPECT_EQ(Run(300), 300u);
    ASSERT_EQ(d.TraceSize(), CDebugger::TraceCapacity);
    // After 300 cycles with room for 256, the oldest one left is 300 - 256 + 1 = 45.
    EXPECT_EQ(d.TraceAt(0).Cycle, 45u);
    EXPECT_EQ(d.TraceAt(255).Cycle, 300u);
    // A NOP is a single fetch, so cycle 300 reads the 300th address, 1100h + 299 = 122Bh.
    EXPECT_EQ(d.TraceAt(255).Address, uint16_t(0x1100 + 299));
    d.SetTracing(false);
    EXPECT_EQ(d.Armed, 0);
    Run(10);
    EXPECT_EQ(d.TraceAt(255).Cycle, 300u);      // nothing is recorded while off
}

TEST_F(DebuggerTest, InterruptAcknowledgedOnTheWayOfAStep)
{
    // EI, then a request of the timer at level 8: the step from 1101h ends
    // at the first instruction of the handler, RST 7's 0038h.
    m.Memory.Ram[0x1100] = 0xFB;
    // EI gets a step of its own, so that the request below arrives with PC at 1101h, between two
    // instructions.
    m.CPU.PC = 0x1100;
    m.CPU.SP = 0x3000;
    d.StepInstruction();
    Run();
    ASSERT_EQ(m.CPU.PC, 0x1101);
    // The request is set up by hand in the CPU, the interrupt controller and the timer, instead of
    // waiting for the timer to run out.
    m.CPU.INTRQ = 1;
    m.IntController.RstNumber = 7;
    m.IntController.Level = 8;
    m.Timer.Out = 1;
    // Tracing starts after EI, so the acknowledge cycle is record 0.
    d.SetTracing(true);
    d.StepInstruction();
    // One acknowledge cycle, RST taken from the bus and two stack writes. The instruction at 1101h
    // is not run; the RST takes its place as the instruction stepped.
    EXPECT_EQ(Run(), 4u);
    EXPECT_EQ(StopReasonText(d.LastStop), "instruction step");
    EXPECT_EQ(m.CPU.PC, 0x0038);
    EXPECT_EQ(m.CPU.StepIndex, -1);
    // Taking the interrupt turns further ones off, so the handler starts with them disabled.
    EXPECT_EQ(m.CPU.IFF, 0);
    EXPECT_EQ(m.Memory.Ram[0x2FFF], 0x11);      // the return address 1101h on the stack
    EXPECT_EQ(m.Memory.Ram[0x2FFE], 0x01);
    const struct {
        uint8_t Status;
        const char* Purpose;
    } expected[] = {
        {0x23, "interrupt acknowledge: RST 7 on the bus"},
        {0x02, "M1: RST 7 taken from the bus"},
        {0x04, "M2: stack write of the high PC byte"},
        {0x04, "M3: stack write of the low PC byte"},
    };
    ASSERT_EQ(d.TraceSize(), std::size(expected));
    for (size_t i = 0; i < d.TraceSize(); ++i) {
        EXPECT_EQ(d.TraceAt(i).Status, expected[i].Status) << i;
        EXPECT_EQ(CyclePurpose(d.TraceAt(i)), expected[i].Purpose) << i;
    }
}

// Guards the rule that the debugger observes without side effects. Both machines advance one cycle
// at a time and are compared after each, so a difference is reported at the cycle where it first
// shows.
TEST_F(DebuggerTest, WatchingChangesNothingTheMachineDoes)
{
    // The same program traced and watched (never hit), and plain: the same state cycle for cycle.
    CMachine plain;
    // Repeats the fixture's preparation exactly, because the whole RAM of both machines is
    // compared at the end.
    std::fill_n(plain.Memory.Ram.begin() + 0x1000, 0x100, 0);
    std::copy(kProgram.begin(), kProgram.end(), plain.Memory.Ram.begin() + 0x1000);
    plain.CPU.PC = 0x1000;
    d.SetTracing(true);
    d.SetBreakpoint(0xF000, true);
    d.AddWatchpoint({TWatchKind::MemoryWrite, 0xF000, 0xFFFF});
    for (int i = 0; i < 60; ++i) {
        // 60 cycles reach well past the HLT, and a halted machine still counts its cycles, so each
        // call must return 1.
        ASSERT_EQ(Run(1), 1u);
        plain.RunBatch(1);
        ASSERT_EQ(m.Bus.Address, plain.Bus.Address) << i;
        ASSERT_EQ(m.Bus.Data, plain.Bus.Data) << i;
        ASSERT_EQ(m.CPU.PC, plain.CPU.PC) << i;
        ASSERT_EQ(m.CPU.StepIndex, plain.CPU.StepIndex) << i;
        ASSERT_EQ(m.CPU.A, plain.CPU.A) << i;
        ASSERT_EQ(m.CPU.SP, plain.CPU.SP) << i;
        ASSERT_EQ(m.Terminal.BusyCount, plain.Terminal.BusyCount) << i;
    }
    EXPECT_EQ(m.CPU.HALT, 1);
    EXPECT_TRUE(m.Memory.Ram == plain.Memory.Ram);
    EXPECT_FALSE(d.StopPending);
}

// Stopped inside an instruction: where it began, how far it got, and what a
// PC edit may do there; finishing it runs the cycles to the next fetch.
TEST_F(DebuggerTest, InsideAnInstructionAndHalted)
{
    Run(3);                                     // MVI, INR
    EXPECT_FALSE(CurrentInstruction(m.CPU).Inside);
    // The budget ends this run, not a stop, which is how the machine comes to rest inside STA.
    Run(2);                                     // STA's fetch and its low address byte
    TInstructionState s = CurrentInstruction(m.CPU);
    EXPECT_TRUE(s.Inside);
    EXPECT_FALSE(s.Halted);
    EXPECT_EQ(s.Start, 0x1003);
    EXPECT_EQ(s.Opcode, 0x32);
    EXPECT_EQ(s.Done, 2);
    EXPECT_EQ(s.Total, 4);
    // PC has moved past the two bytes already read, so it no longer tells where the instruction
    // began; Start does.
    EXPECT_EQ(m.CPU.PC, 0x1005);
    // Refused, with PC unchanged: STA still has to fetch its high address byte through PC.
    EXPECT_FALSE(EditProgramCounter(m.CPU, 0x2000));
    EXPECT_EQ(m.CPU.PC, 0x1005);

    d.FinishInstruction();
    // Total 4 less Done 2 leaves 2 cycles.
    EXPECT_EQ(Run(), 2u);                       // the high byte and the write
    EXPECT_EQ(StopReasonText(d.LastStop), "end of the instruction");
    EXPECT_EQ(m.Memory.Ram[0x2001], 0x06);
    EXPECT_FALSE(CurrentInstruction(m.CPU).Inside);
    EXPECT_FALSE(d.StepPending());

    // On to the HLT at 100Eh: halted, a PC edit ends the halt and runs from there.
    d.SetBreakpoint(0x100E, true);
    Run(100000);
    d.SetBreakpoint(0x100E, false);
    // Lets HLT itself execute; the breakpoint had stopped the machine ahead of its fetch.
    Run(5);
    s = CurrentInstruction(m.CPU);
    ASSERT_TRUE(s.Halted);
    EXPECT_FALSE(s.Inside);
    EXPECT_EQ(s.Start, 0x100E);
    m.Memory.Ram[0x1100] = 0x3C;                // INR A
    EXPECT_TRUE(EditProgramCounter(m.CPU, 0x1100));
    // Kept before the run because A now holds what IN read, not a value fixed by the program.
    const uint8_t a = m.CPU.A;
    Run(1);
    EXPECT_EQ(m.CPU.HALT, 0);
    EXPECT_EQ(m.CPU.A, uint8_t(a + 1));
    EXPECT_EQ(m.CPU.FetchAddress, 0x1100);
}

// A step that never ends (a halt with interrupts off) does not outlive a reset or a restart.
TEST_F(DebuggerTest, ResetAndRestartCancelAPendingStep)
{
    for (bool restart : {false, true}) {
        d.RunTo(0x1FFF);
        // In the first round the program halts at 100Eh, so 1FFFh is not reached and the request
        // stays pending.
        Run(100);
        EXPECT_TRUE(d.StepPending());
        if (restart) m.RestartUnits();
        else m.ProcessorReset();
        EXPECT_FALSE(d.StepPending()) << restart;
        // No breakpoint, watchpoint or trace is set here, so anything but 0 would come from a
        // leftover step.
        EXPECT_EQ(d.Armed, 0) << restart;
    }
}

// Set out of order, listed in ascending order, with both ends of the address space, 0000h and
// FFFFh, included.
TEST_F(DebuggerTest, BreakpointAddressesInOrder)
{
    for (uint16_t a : {0xFFFF, 0x1003, 0x0000, 0x2000}) d.SetBreakpoint(a, true);
    EXPECT_EQ(d.BreakpointAddresses(), (std::vector<uint16_t>{0x0000, 0x1003, 0x2000, 0xFFFF}));
    d.ClearBreakpoints();
    EXPECT_TRUE(d.BreakpointAddresses().empty());
}

// Checks the wording without a machine. Memory addresses print as four hex digits and ports as
// two, and a default stop gives an empty text.
TEST(StopReasonTest, Texts)
{
    EXPECT_EQ(StopReasonText({TStopKind::Breakpoint, 0x1234}), "breakpoint at 1234h");
    EXPECT_EQ(StopReasonText({TStopKind::Watchpoint, 0x2001, 0x5A, TWatchKind::MemoryWrite}), "write of 5Ah to 2001h");
    EXPECT_EQ(StopReasonText({TStopKind::Watchpoint, 0x03, 0x80, TWatchKind::PortIn}), "input of 80h from port 03h");
    EXPECT_EQ(StopReasonText({TStopKind::InstructionStep, 0x1000}), "instruction step");
    EXPECT_EQ(StopReasonText({}), "");
}

}  // namespace
