// The quiet bus cycle leaves out stages that cannot act; it must end every
// cycle in exactly the state the full nine stages give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine_state.h"
#include "run/cpm_host.h"

namespace {

std::string Shared()
{
    const char* env = std::getenv("ZORVAN_SHARED");
    return env && *env ? env : ZORVAN_SHARED_DEFAULT;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Two machines with the same start: one runs through the quiet path where it
// can, the other always through the full cycle. They must agree after every cycle.
class QuietPath : public ::testing::Test {
protected:
    CMachine Fast{RomPath()}, Full{RomPath()};

    static std::string RomPath() { return std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom"; }

    template <class F> void Both(F f) { f(Fast); f(Full); }

    // Returns how many of the cycles ran on the quiet path.
    uint64_t RunCompared(uint64_t cycles)
    {
        uint64_t quiet = 0;
        for (uint64_t i = 0; i < cycles; ++i) {
            quiet += Fast.Quiet();
            Fast.RunAskingEachCycle(1, [] { return false; });
            Full.BusCycle();
            if (!(TState::Of(Fast) == TState::Of(Full))) {
                ADD_FAILURE() << "machines part at cycle " << i << ", PC " << std::hex << Full.CPU.PC;
                return quiet;
            }
        }
        ExpectSameMemoryAndScreen();
        return quiet;
    }

    // The same with Fast running to instruction boundaries, one instruction a
    // call where it can; Full follows cycle by cycle. Returns the instructions
    // that ran whole (stop asked once, after more than one cycle).
    uint64_t RunComparedByInstruction(uint64_t cycles)
    {
        uint64_t whole = 0;
        for (uint64_t done = 0; done < cycles;) {
            int asked = 0;
            const uint64_t n = Fast.RunAskingAtBoundaries(cycles - done, [&] { ++asked; return true; });
            if (asked == 1 && n > 1) ++whole;
            for (uint64_t i = 0; i < n; ++i) Full.BusCycle();
            done += n;
            if (!(TState::Of(Fast) == TState::Of(Full))) {
                ADD_FAILURE() << "machines part at cycle " << done << ", PC " << std::hex << Full.CPU.PC;
                return whole;
            }
            EXPECT_EQ(Fast.Run.CycleCount, Full.Run.CycleCount);
            EXPECT_EQ(Fast.CPU.Instructions, Full.CPU.Instructions);
        }
        ExpectSameMemoryAndScreen();
        return whole;
    }

    // The same with Fast in batches of its own loop (no stop); Full follows
    // cycle by cycle and they are compared after each batch.
    void RunComparedInBatches(uint64_t cycles, int batch)
    {
        for (uint64_t done = 0; done < cycles;) {
            const uint64_t n = Fast.RunBatch(batch);
            for (uint64_t i = 0; i < n; ++i) Full.BusCycle();
            done += n;
            if (!(TState::Of(Fast) == TState::Of(Full))) {
                ADD_FAILURE() << "machines part after cycle " << done << ", PC " << std::hex << Full.CPU.PC;
                return;
            }
            EXPECT_EQ(Fast.Run.CycleCount, Full.Run.CycleCount);
            EXPECT_EQ(Fast.CPU.Instructions, Full.CPU.Instructions);
        }
        ExpectSameMemoryAndScreen();
    }

    void ExpectSameMemoryAndScreen()
    {
        EXPECT_EQ(Fast.Memory.Ram, Full.Memory.Ram);
        EXPECT_EQ(Fast.ShadowMemory.Cells, Full.ShadowMemory.Cells);
        EXPECT_EQ(Fast.Terminal.ScreenUtf8(), Full.Terminal.ScreenUtf8());
        EXPECT_EQ(Fast.Panel.Message.Text(), Full.Panel.Message.Text());
    }
};

TEST_F(QuietPath, ExerciserRunsAlikeAndMostlyQuiet)
{
    const auto program = ReadFile(Shared() + "/cpu-tests/TST8080.COM");
    if (program.empty()) GTEST_SKIP() << "the 8080 exercisers are not at " << Shared();
    Both([&](CMachine& m) { CCpmHost(m).Prepare(program); });
    const uint64_t quiet = RunCompared(1300);
    EXPECT_GT(quiet, 1000u);
}

// Whole instructions: every opcode of the exerciser, plain memory (CP/M) and
// then the monitor with its ROM and shadow memory at 0000h, typing a command.
TEST_F(QuietPath, WholeInstructionsEndAsTheirBusCyclesDo)
{
    const auto program = ReadFile(Shared() + "/cpu-tests/TST8080.COM");
    if (program.empty()) GTEST_SKIP() << "the 8080 exercisers are not at " << Shared();
    Both([&](CMachine& m) { CCpmHost(m).Prepare(program); });
    EXPECT_GT(RunComparedByInstruction(1352), 400u);

    if (ReadFile(RomPath()).size() != 2048) GTEST_SKIP() << "no monitor image";
    Both([](CMachine& m) {
        m.ShadowMemory.PortOff = 0;
        m.CPU.Reset();
        m.CPU.PC = 0x1000;
    });
    EXPECT_GT(RunComparedByInstruction(150000), 10000u);
    for (char c : std::string("D 1000\r")) {
        Both([&](CMachine& m) { m.Keyboard.PutKey(uint8_t(c)); });
        RunComparedByInstruction(20000);
    }
    EXPECT_TRUE(Full.Terminal.ScreenContains("1000"));
}

// Every opcode that runs whole, one instruction a call, ends as its bus
// cycles do: the last cycle's address and byte found again from the
// registers, or kept where they cannot be (MOV H,M, XTHL, CALL, RST). Its
// addresses in the ROM under the overlay (writes there change nothing), in
// plain memory, and on the instruction itself; each condition both ways.
TEST_F(QuietPath, EveryWholeOpcodeEndsAsItsBusCyclesDo)
{
    struct TCase { const char* Name; bool Overlay; uint16_t Target; };
    for (const TCase& t : {TCase{"in the ROM", true, 0x0100}, TCase{"in the shadow memory", true, 0x0A00},
                           TCase{"in memory", false, 0x3000}, TCase{"on itself", false, 0x2000}}) {
        for (int op = 0; op < 256; ++op) {
            if (!RunsWhole(uint8_t(op))) continue;
            for (uint8_t flags : {uint8_t(0x02), uint8_t(0xD7)}) {
                SCOPED_TRACE(testing::Message() << t.Name << ", opcode " << std::hex << op << ", F " << int(flags));
                CMachine fast, full;
                for (CMachine* m : {&fast, &full}) {
                    m->ShadowMemory.PortOff = t.Overlay ? 0 : 1;
                    for (int i = 0; i < 0x0C00; ++i) m->ShadowMemory.Cells[i] = uint8_t(i * 7 + 1);
                    for (int i = 0; i < 0x10000; ++i) m->Memory.Ram[i] = uint8_t(i * 13 + 5);
                    const uint8_t code[] = {uint8_t(op), uint8_t(t.Target), uint8_t(t.Target >> 8)};
                    std::memcpy(&m->Memory.Ram[0x2000], code, sizeof code);
                    CCPU& c = m->CPU;
                    c.PC = 0x2000;
                    c.SP = uint16_t(t.Target + 2);
                    c.B = c.D = c.H = uint8_t(t.Target >> 8);
                    c.C = c.E = c.L = uint8_t(t.Target);
                    c.A = 0x5A;
                    c.F = flags;
                    c.UnpackFlags();
                }
                ASSERT_TRUE(fast.Quiet());
                const uint64_t n = fast.RunAskingAtBoundaries(100, [] { return true; });
                for (uint64_t i = 0; i < n; ++i) full.BusCycle();
                ASSERT_EQ(full.CPU.StepIndex, -1);
                EXPECT_TRUE(TState::Of(fast) == TState::Of(full))
                    << "bus " << fast.Bus.Address << "/" << full.Bus.Address << " data " << int(fast.Bus.Data)
                    << "/" << int(full.Bus.Data) << " buffer " << int(fast.CPU.DataBuf) << "/"
                    << int(full.CPU.DataBuf);
                EXPECT_EQ(fast.Memory.Ram, full.Memory.Ram);
                EXPECT_EQ(fast.ShadowMemory.Cells, full.ShadowMemory.Cells);
            }
        }
    }
}

// A halted processor never completes its HLT, yet a stop that looks for the
// halt is asked, quiet or not.
TEST_F(QuietPath, BoundaryStopIsAskedWhileHalted)
{
    static const uint8_t program[] = {0x3E, 0x01, 0x76};   // MVI A,1; HLT
    for (bool quiet : {true, false}) {
        CMachine m;
        std::memcpy(&m.Memory.Ram[0x2000], program, sizeof program);
        m.CPU.PC = 0x2000;
        m.ShadowMemory.PortOff = 1;
        if (!quiet) m.Timer.Counting = 1;
        ASSERT_EQ(m.Quiet(), quiet);
        const uint64_t n = m.RunAskingAtBoundaries(1000, [&] { return m.CPU.HALT != 0; });
        EXPECT_EQ(n, 4u) << "quiet " << quiet;   // MVI, then the fetch of HLT and its first halted cycle
        EXPECT_EQ(m.CPU.A, 1);
    }
}

// Inside an instruction and after it, every path names the address of its
// opcode fetch: the full cycle, the quiet one and whole instructions.
TEST_F(QuietPath, FetchAddressIsTheOpcodeOfTheCurrentInstruction)
{
    static const uint8_t program[] = {
        0x3E, 0x05,             // 2000 MVI A,05h
        0xB7,                   // 2002 ORA A
        0xCA, 0x00, 0x20,       // 2003 JZ 2000h (not taken)
        0x32, 0x00, 0x30,       // 2006 STA 3000h
        0xC3, 0x00, 0x20,       // 2009 JMP 2000h
    };
    const auto start = [](CMachine& m) {
        std::memcpy(&m.Memory.Ram[0x2000], program, sizeof program);
        m.ShadowMemory.PortOff = 1;
        m.CPU.PC = 0x2000;
    };
    Both(start);
    // Cycle by cycle: the starts of MVI (2), ORA (1), JZ (3), STA (4) and JMP (3 cycles).
    const uint16_t expected[] = {0x2000, 0x2000, 0x2002, 0x2003, 0x2003, 0x2003, 0x2006,
                                 0x2006, 0x2006, 0x2006, 0x2009, 0x2009, 0x2009, 0x2000};
    for (uint16_t want : expected) {
        ASSERT_TRUE(Fast.Quiet());
        Fast.RunAskingEachCycle(1, [] { return false; });
        Full.BusCycle();
        EXPECT_EQ(Fast.CPU.FetchAddress, want);
        EXPECT_EQ(Full.CPU.FetchAddress, want);
    }
    // Whole instructions, stopped after STA and at the end of a long run.
    CMachine whole;
    start(whole);
    int seen = 0;
    uint64_t n = whole.RunAskingAtBoundaries(1000, [&] { return whole.CPU.PC == 0x2009 && ++seen == 3; });
    EXPECT_EQ(n, 2 * 13u + 10);   // two loops of 13 cycles, then MVI, ORA, JZ and STA
    EXPECT_EQ(whole.CPU.FetchAddress, 0x2006);
    n += whole.RunAskingAtBoundaries(1001, [] { return false; });
    CMachine ref;
    start(ref);
    for (uint64_t i = 0; i < n; ++i) ref.BusCycle();
    EXPECT_EQ(whole.CPU.StepIndex, ref.CPU.StepIndex);
    EXPECT_EQ(whole.CPU.FetchAddress, ref.CPU.FetchAddress);
    EXPECT_TRUE(TState::Of(whole) == TState::Of(ref));
}

// A counting timer no longer forces the full cycle: whole instructions run
// up to its next event and the timer is caught up in the same arithmetic.
// Both clocks, with and without the ROM overlay, interrupts enabled, the
// counter and the status read while it counts.
TEST_F(QuietPath, CountingTimerRunsAlikeInWholeInstructions)
{
    struct TCase { uint8_t Mode, Low, High; bool Overlay; };
    for (const TCase& t : {TCase{0x01, 0x00, 0x04, false}, TCase{0x00, 0x04, 0x00, false},
                           TCase{0x01, 0x00, 0x02, true}, TCase{0x00, 0x03, 0x00, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(t.Mode) << " overlay " << t.Overlay);
        const uint8_t port3 = t.Overlay ? 0x08 : 0x18;   // level 8, the overlay on or off
        const uint8_t program[] = {
            0x21, 0x00, 0x30, 0x22, 0x00, 0x08,     // LXI H,3000h; SHLD 0800h (the monitor's RST 1 vector)
            0x31, 0x00, 0x40,                       // LXI SP,4000h
            0x3E, port3, 0xD3, 0x03,                // level 8
            0x3E, t.Mode, 0xD3, 0x64,               // the clock, interrupt on
            0x3E, 0x30, 0xD3, 0x63,                 // low byte then high byte
            0x3E, t.Low, 0xD3, 0x60, 0x3E, t.High, 0xD3, 0x60,
            0xFB,                                   // EI
            0x21, 0x00, 0x50,                       // 201E: LXI H,5000h
            0x06, 0x28,                             // MVI B,40
            0x7E, 0x3C, 0x77, 0x23, 0x05,           // 2023: MOV A,M; INR A; MOV M,A; INX H; DCR B
            0xC2, 0x23, 0x20,                       // JNZ 2023h
            0xDB, 0x64, 0x32, 0x00, 0x51,           // IN 64h; STA 5100h: the status
            0x3E, 0x00, 0xD3, 0x63,                 // latch
            0x3E, 0x10, 0xD3, 0x63, 0xDB, 0x60,     // IN 60h: its low byte
            0x32, 0x01, 0x51,                       // STA 5101h
            0xC3, 0x1E, 0x20,                       // JMP 201Eh
        };
        const uint8_t handler[] = {
            0xF5, 0x3A, 0x02, 0x51, 0x3C, 0x32, 0x02, 0x51,   // PUSH PSW; count in 5102h
            0x3E, 0x30, 0xD3, 0x63,
            0x3E, t.Low, 0xD3, 0x60, 0x3E, t.High, 0xD3, 0x60, // the count again
            0x3E, port3, 0xD3, 0x03,                          // level 8 again
            0xF1, 0xFB, 0xC9,                                 // POP PSW; EI; RET
        };
        Both([&](CMachine& m) {
            m.RestartUnits();
            m.IntController.Reset();
            std::memcpy(&m.Memory.Ram[0x2000], program, sizeof program);
            std::memcpy(&m.Memory.Ram[0x3000], handler, sizeof handler);
            static const uint8_t jump[] = {0xC3, 0x00, 0x30};
            std::memcpy(&m.Memory.Ram[0x0008], jump, sizeof jump);
            m.ShadowMemory.PortOff = t.Overlay ? 0 : 1;
            m.CPU.PC = 0x2000;
            m.Timer.SetRate(2.0);
        });
        RunComparedByInstruction(3000);
        RunComparedInBatches(60000, 1999);
        RunComparedInBatches(40000, 20000);
        EXPECT_GE(Full.Memory.Ram[0x5102], 5) << "the timer's interrupts";
    }
}

TEST_F(QuietPath, MonitorWithKeysTimerAndPanelRunsAlike)
{
    if (ReadFile(RomPath()).size() != 2048) GTEST_SKIP() << "no monitor image";
    // The test program, the monitor's sign-on and a dump command typed in.
    Both([](CMachine& m) { m.CPU.PC = 0x1000; m.Timer.SetRate(2.0); });
    RunCompared(150000);
    for (char c : std::string("D 1000\r")) {
        Both([&](CMachine& m) { m.Keyboard.PutKey(uint8_t(c)); });
        RunCompared(20000);
    }
    EXPECT_TRUE(Full.Terminal.ScreenContains("1000"));

    // A program that starts the timer with interrupts and halts; the RST 1 handler counts.
    static const uint8_t program[] = {
        0x21, 0x00, 0x30, 0x22, 0x00, 0x08,   // LXI H,3000h; SHLD 0800h (RST 1 vector)
        0x3E, 0x30, 0xD3, 0x63,               // MVI A,30h; OUT 63h
        0x3E, 0x01, 0xD3, 0x64,               // MVI A,01h; OUT 64h  fast clock, interrupt on
        0x3E, 0x20, 0xD3, 0x60, 0xD3, 0x60,   // count 2020h
        0x3E, 0x08, 0xD3, 0x03,               // level 8
        0xFB, 0x76,                           // EI; HLT
        0xC3, 0x1A, 0x20,                     // JMP to the HLT
    };
    static const uint8_t handler[] = {0x3C, 0x32, 0x00, 0x31, 0xFB, 0xC9};   // INR A; STA 3100h; EI; RET
    Both([&](CMachine& m) {
        std::memcpy(&m.Memory.Ram[0x2000], program, sizeof program);
        std::memcpy(&m.Memory.Ram[0x3000], handler, sizeof handler);
        m.CPU.StepIndex = -1;
        m.CPU.PC = 0x2000;
        m.CPU.SP = 0x4000;
    });
    RunCompared(20000);
    EXPECT_NE(Full.Memory.Ram[0x3100], 0) << "the timer's interrupt never came";

    // The panel stops the processor at an address, steps it, then lets it go.
    Both([](CMachine& m) {
        m.CPU.PC = 0x0040;                    // warm start of the monitor
        m.CPU.StepIndex = -1;
        m.Panel.SetAddressSwitches(0x0043);
        m.Panel.Toggle(CPanel::StopAtAddressSwitch);
    });
    RunCompared(30000);
    for (int i = 0; i < 3; ++i) {
        Both([](CMachine& m) { m.Panel.Press(CPanel::StartSwitch); m.Panel.Release(CPanel::StartSwitch); });
        RunCompared(50);
    }
    Both([](CMachine& m) { m.Panel.Toggle(CPanel::StopAtAddressSwitch); m.Panel.Press(CPanel::StartSwitch); m.Panel.Release(CPanel::StartSwitch); });
    RunCompared(20000);
}

}  // namespace
