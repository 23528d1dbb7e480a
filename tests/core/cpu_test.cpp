// The processor: flags of every arithmetic and logic step, the register
// edge cases, power-on and reset, the input lines and interrupts.
#include <string>

#include "cpu_fixture.h"
#include "flag_cases.h"

using namespace zt;

namespace {

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, ResultAndFlags)
{
    CheckFlagCase<CpuRig>(GetParam(), [](CpuRig& m) { ASSERT_EQ(RunInstruction(m), 1); }, "processor");
}

INSTANTIATE_TEST_SUITE_P(Cases, Flags, ::testing::ValuesIn(FlagCases()),
    [](const auto& info) { return std::string(info.param.Name); });

class Cpu : public ::testing::Test {
protected:
    CpuRig m;
    CCPU& c = m.CPU;
    void Program(std::initializer_list<uint8_t> bytes)
    {
        LoadProgram(m, bytes);
        c.SP = 0x2000;
    }
    int Step() { return RunInstruction(m); }
    uint16_t HL() const { return uint16_t(c.H << 8 | c.L); }
    // The timer's output up with its interrupt enabled; at level 8 it asks for RST 1.
    void TimerOut()
    {
        m.Timer.IntEnable = 1;
        m.Timer.Out = 1;
    }
    void TimerRequest()
    {
        m.IntController.SetLevel(8);
        TimerOut();
    }
};

TEST_F(Cpu, DecimalAdjustAfterAddingBcdDigits)
{
    Program({0x3E, 0x99, 0x06, 0x99, 0x80, 0x27});    // MVI A,99h; MVI B,99h; ADD B; DAA
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(c.A, 0x98);
    EXPECT_EQ(c.FlagCY, 1);
}

TEST_F(Cpu, DadChangesOnlyCarry)
{
    Program({0x29});                     // DAD H
    SetPair(c.H, c.L, 0x8000);
    SetFlags(c, 0xD6);
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(HL(), 0x0000);
    EXPECT_EQ(c.F, 0xD7);

    Program({0x09});                     // DAD B: the high bytes carry out of bit 3, AC stays
    SetPair(c.H, c.L, 0x0800);
    SetPair(c.B, c.C, 0x08FF);
    SetFlags(c, Bit1);
    Step();
    EXPECT_EQ(HL(), 0x10FF);
    EXPECT_EQ(c.F, Bit1);

    Program({0x39});                     // DAD SP: the low byte's carry reaches the high byte
    SetPair(c.H, c.L, 0x00FF);
    c.SP = 0x0001;
    SetFlags(c, Bit1);
    Step();
    EXPECT_EQ(HL(), 0x0100);
    EXPECT_EQ(c.FlagCY, 0);
}

TEST_F(Cpu, FlagBitsFiveThreeOneAreFixed)
{
    Program({0xF1, 0xF5});               // POP PSW; PUSH PSW
    Load(m, 0x2000, {0xFF, 0x12});
    Step();
    EXPECT_EQ(c.F, 0xD7);
    EXPECT_EQ(c.A, 0x12);
    EXPECT_EQ(c.Flag5, 0);
    EXPECT_EQ(c.Flag3, 0);
    EXPECT_EQ(c.Flag1, 1);
    EXPECT_EQ(c.FlagS + c.FlagZ + c.FlagAC + c.FlagP + c.FlagCY, 5);

    Load(m, 0x2000, {0x28, 0x00});       // only bits 5 and 3
    c.SP = 0x2000;
    c.PC = kOrg;
    Step();
    EXPECT_EQ(c.F, 0x02);
    EXPECT_EQ(c.Flag1, 1);
    Step();                              // PUSH PSW pushes the fixed form
    EXPECT_EQ(m.Memory.Ram[0x2000], 0x02);
    EXPECT_EQ(m.Memory.Ram[0x2001], 0x00);

    // A pack ignores whatever the three flag bytes hold.
    c.Flag5 = 1; c.Flag3 = 1; c.Flag1 = 0;
    c.FlagS = 1; c.FlagZ = 0; c.FlagAC = 1; c.FlagP = 0; c.FlagCY = 1;
    c.PackFlags();
    EXPECT_EQ(c.F, 0x93);
}

TEST_F(Cpu, CarryThroughPushAndPop)
{
    Program({0x37, 0xF5, 0xC1});         // STC; PUSH PSW; POP B
    SetFlags(c, Bit1);
    Step();
    Step();
    EXPECT_EQ(m.Memory.Ram[0x1FFE] & 1, 1);
    Step();
    EXPECT_EQ(c.C & 1, 1);
    EXPECT_EQ(c.FlagCY, 1);
    EXPECT_EQ(c.F, Bit1 | CY);
}

TEST_F(Cpu, PairIncrementAndDecrementWrap)
{
    Program({0x33});                     // INX SP
    c.SP = 0xFFFF;
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(c.SP, 0x0000);

    Program({0x0B});                     // DCX B
    SetPair(c.B, c.C, 0x0000);
    Step();
    EXPECT_EQ(c.B << 8 | c.C, 0xFFFF);

    Program({0x03});                     // INX B: the low byte carries
    SetPair(c.B, c.C, 0x12FF);
    Step();
    EXPECT_EQ(c.B << 8 | c.C, 0x1300);

    Program({0x1B});                     // DCX D: the low byte borrows
    SetPair(c.D, c.E, 0x1200);
    SetFlags(c, 0xD7);
    Step();
    EXPECT_EQ(c.D << 8 | c.E, 0x11FF);
    EXPECT_EQ(c.F, 0xD7) << "INX and DCX change no flag";
}

TEST_F(Cpu, ExchangesAndStackPointerMoves)
{
    Program({0xE3});                     // XTHL
    Load(m, 0x2000, {0x34, 0x12});
    SetPair(c.H, c.L, 0xABCD);
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(HL(), 0x1234);
    EXPECT_EQ(m.Memory.Ram[0x2000], 0xCD);
    EXPECT_EQ(m.Memory.Ram[0x2001], 0xAB);
    EXPECT_EQ(c.SP, 0x2000);

    Program({0xEB});                     // XCHG
    SetPair(c.D, c.E, 0x1122);
    SetPair(c.H, c.L, 0x3344);
    Step();
    EXPECT_EQ(c.D << 8 | c.E, 0x3344);
    EXPECT_EQ(HL(), 0x1122);

    Program({0xF9});                     // SPHL
    Step();
    EXPECT_EQ(c.SP, 0x1122);
}

TEST_F(Cpu, MemoryOperandInstructions)
{
    Program({0x34, 0x35, 0x35, 0x86, 0x77});   // INR M; DCR M; DCR M; ADD M; MOV M,A
    SetPair(c.H, c.L, 0x3000);
    m.Memory.Ram[0x3000] = 0x0F;
    SetFlags(c, Bit1 | CY);
    Step();
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x10);
    EXPECT_EQ(c.F, Bit1 | AC | CY);
    Step();
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x0F);
    EXPECT_EQ(c.F, Bit1 | P | CY);
    Step();
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x0E);
    c.A = 0x02;
    Step();
    EXPECT_EQ(c.A, 0x10);
    Step();
    EXPECT_EQ(m.Memory.Ram[0x3000], 0x10);
}

TEST_F(Cpu, RestartPushesTheNextAddress)
{
    m.ShadowMemory.PortOff = 1;          // run from main memory at 0100h
    m.Memory.Ram[0x0100] = 0xFF;         // RST 7
    c.PC = 0x0100;
    c.SP = 0x2000;
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(c.PC, 0x0038);
    EXPECT_EQ(m.Memory.Ram[0x1FFF], 0x01);
    EXPECT_EQ(m.Memory.Ram[0x1FFE], 0x01);
    EXPECT_EQ(c.SP, 0x1FFE);
}

TEST_F(Cpu, OpcodeWithoutInstructionIsReported)
{
    m.Memory.Ram[0x1234] = 0xCB;
    c.PC = 0x1234;
    const CpuState before = StateOf(m);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(m.Message.Text(), "Выполнена несуществующая команда CBh по адресу 1234h");
    EXPECT_EQ(c.PC, 0x1235);
    EXPECT_EQ(c.A, before.A);
    EXPECT_EQ(c.F, before.F);
    EXPECT_EQ(c.SP, before.SP);
}

TEST_F(Cpu, ConditionalsNotTaken)
{
    Program({0xC2, 0x34, 0x12});         // JNZ with Z = 1
    SetFlags(c, Bit1 | Zf);
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(c.PC, 0x1003);

    Program({0xC4, 0x34, 0x12});         // CNZ
    m.Memory.Ram[0x1FFF] = m.Memory.Ram[0x1FFE] = 0xAA;
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(c.PC, 0x1003);
    EXPECT_EQ(c.SP, 0x2000);
    EXPECT_EQ(m.Memory.Ram[0x1FFF], 0xAA);
    EXPECT_EQ(m.Memory.Ram[0x1FFE], 0xAA);

    Program({0xC0});                     // RNZ
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(c.PC, 0x1001);
    EXPECT_EQ(c.SP, 0x2000);
}

// Each condition code tested against its flag, taken and not taken.
TEST_F(Cpu, EveryConditionCode)
{
    struct { uint8_t Flag; bool WhenSet; } cond[8] = {
        {Zf, false}, {Zf, true}, {CY, false}, {CY, true}, {P, false}, {P, true}, {S, false}, {S, true}};
    for (int cc = 0; cc < 8; ++cc) {
        for (bool set : {false, true}) {
            const bool taken = set == cond[cc].WhenSet;
            // The other flags at the opposite value, so a wrong flag shows.
            const uint8_t others = uint8_t((S | Zf | P | CY) & ~cond[cc].Flag);
            const uint8_t f = uint8_t(Bit1 | (set ? cond[cc].Flag : 0) | (set ? 0 : others));
            Program({uint8_t(0xC2 + 8 * cc), 0x34, 0x12});
            SetFlags(c, f);
            Step();
            EXPECT_EQ(c.PC, taken ? 0x1234 : 0x1003) << "Jcc " << cc << " flag " << set;
        }
    }
}

TEST_F(Cpu, PowerOnValues)
{
    CpuRig fresh;
    const CCPU& p = fresh.CPU;
    for (uint8_t r : {p.A, p.B, p.C, p.D, p.E, p.H, p.L}) EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(p.F, 0xD7);
    EXPECT_EQ(p.FlagS, 1);
    EXPECT_EQ(p.FlagZ, 1);
    EXPECT_EQ(p.Flag5, 0);
    EXPECT_EQ(p.FlagAC, 1);
    EXPECT_EQ(p.Flag3, 0);
    EXPECT_EQ(p.FlagP, 1);
    EXPECT_EQ(p.Flag1, 1);
    EXPECT_EQ(p.FlagCY, 1);
    EXPECT_EQ(p.SP, 0);
    EXPECT_EQ(p.PC, 0);
    EXPECT_EQ(p.StepIndex, -1);
    for (uint8_t line : {p.RESET, p.INTRQ, p.BUSRQ, p.WAIT, p.M1, p.IFF, p.STACK, p.HALT, p.BUSAK, p.INTE,
                         p.GrantInhibit, p.CycleDone, p.StepPulse})
        EXPECT_EQ(line, 0);
    EXPECT_EQ(p.BusDir, 0xFF);
    EXPECT_EQ(p.BusSpace, 0xFF);
    EXPECT_EQ(fresh.Bus.Address, 0xFFFF);
    EXPECT_EQ(fresh.Bus.Data, 0xFF);
    fresh.ShadowMemory.Cells[0] = 0x3E;
    EXPECT_EQ(StagedCycle(fresh), Fetch(0x0000, 0x3E));
}

TEST_F(Cpu, ResetSetsItsListAndKeepsTheRest)
{
    Program({0x00});
    c.A = 0x11; c.B = 0x22; c.C = 0x33; c.D = 0x44; c.E = 0x55; c.H = 0x66; c.L = 0x77;
    SetFlags(c, 0x93);
    c.PC = 0x4321; c.SP = 0x8765; c.CR = 0x3E; c.StepIndex = 1;
    c.STACK = c.BUSAK = c.INTE = c.INTRQ = c.M1 = c.IFF = c.HALT = 1;
    c.DataBuf = c.Z = c.W = c.TmpCarry = 9;
    c.GrantInhibit = c.StepPulse = 1;
    c.BusDir = c.BusSpace = 0;
    c.RESET = 1; c.BUSRQ = 1; c.WAIT = 1; c.CycleDone = 1;
    m.Bus.Address = 0x1234; m.Bus.Data = 0x56;
    c.Reset();
    EXPECT_EQ(c.PC, 0);
    EXPECT_EQ(c.CR, 0);
    EXPECT_EQ(c.StepIndex, -1);
    for (uint8_t v : {c.STACK, c.BUSAK, c.INTE, c.INTRQ, c.M1, c.IFF, c.HALT, c.DataBuf, c.Z, c.W, c.TmpCarry,
                      c.GrantInhibit, c.StepPulse})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(c.BusDir, 0xFF);
    EXPECT_EQ(c.BusSpace, 0xFF);
    EXPECT_EQ(m.Bus.Address, 0xFFFF);
    EXPECT_EQ(m.Bus.Data, 0xFF);
    // Unchanged.
    EXPECT_EQ(c.A, 0x11); EXPECT_EQ(c.B, 0x22); EXPECT_EQ(c.C, 0x33); EXPECT_EQ(c.D, 0x44);
    EXPECT_EQ(c.E, 0x55); EXPECT_EQ(c.H, 0x66); EXPECT_EQ(c.L, 0x77);
    EXPECT_EQ(c.F, 0x93);
    EXPECT_EQ(c.FlagS, 1); EXPECT_EQ(c.FlagAC, 1); EXPECT_EQ(c.FlagCY, 1); EXPECT_EQ(c.FlagZ, 0);
    EXPECT_EQ(c.SP, 0x8765);
    EXPECT_EQ(c.RESET, 1); EXPECT_EQ(c.BUSRQ, 1); EXPECT_EQ(c.WAIT, 1); EXPECT_EQ(c.CycleDone, 1);
}

TEST_F(Cpu, ResetHeld)
{
    Program({0x3C, 0x3C});
    c.A = 0x40;
    SetFlags(c, Bit1);
    c.SP = 0x1234;
    Step();                              // INR A
    c.RESET = 1;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StagedCycle(m), Idle()) << "cycle " << i + 1;
        EXPECT_EQ(c.PC, 0);
        EXPECT_EQ(m.Bus.Address, 0xFFFF);
        EXPECT_EQ(m.Bus.Data, 0xFF);
    }
    for (int i = 0; i < 4; ++i) m.RunBatch(1);
    EXPECT_EQ(c.PC, 0);
    EXPECT_EQ(m.Bus.Address, 0xFFFF);
    EXPECT_EQ(m.Bus.Data, 0xFF);
    EXPECT_EQ(c.A, 0x41);
    EXPECT_EQ(c.SP, 0x1234);
    EXPECT_EQ(m.Memory.Ram[0x1000], 0x3C);
    c.RESET = 0;
    EXPECT_EQ(StagedCycle(m), Fetch(0x0000, 0x00));
}

TEST_F(Cpu, WaitLetsOneMachineCyclePerPulse)
{
    Program({0x3E, 0x42});               // MVI A,42h
    c.A = 0;
    c.WAIT = 1;
    for (int i = 0; i < 3; ++i) {
        m.RunBatch(1);
        EXPECT_EQ(c.CycleDone, 0);
        EXPECT_EQ(c.PC, 0x1000);
        EXPECT_EQ(c.StepIndex, -1);
    }
    c.StepPulse = 1;
    m.RunBatch(1);                        // the fetch
    EXPECT_EQ(c.CycleDone, 1);
    EXPECT_EQ(c.StepPulse, 0);
    EXPECT_EQ(c.PC, 0x1001);
    EXPECT_EQ(c.CR, 0x3E);
    EXPECT_EQ(c.A, 0);
    m.RunBatch(1);
    EXPECT_EQ(c.CycleDone, 0);
    EXPECT_EQ(c.PC, 0x1001);
    c.StepPulse = 1;
    m.RunBatch(1);                        // the operand read loads A
    EXPECT_EQ(c.A, 0x42);
    EXPECT_EQ(c.PC, 0x1002);
    EXPECT_EQ(c.StepIndex, -1);
}

TEST_F(Cpu, BusRequestHoldsTheProcessorMidInstruction)
{
    Program({0x3E, 0x42, 0x3C});         // MVI A,42h; INR A
    m.RunBatch(1);                        // fetch of MVI
    c.BUSRQ = 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(StagedCycle(m), Idle());
        EXPECT_EQ(c.BUSAK, 1);
        EXPECT_EQ(c.CycleDone, 1);
        EXPECT_EQ(c.PC, 0x1001);
    }
    c.BUSRQ = 0;
    EXPECT_EQ(StagedCycle(m), Rd(0x1001, 0x42));
    EXPECT_EQ(c.BUSAK, 0);
    EXPECT_EQ(c.A, 0x42);
}

TEST_F(Cpu, InterruptNotAcceptedWhileDisabled)
{
    Program({0x00, 0x00, 0x00, 0x00});
    TimerRequest();
    for (int i = 0; i < 4; ++i) m.RunBatch(1);
    EXPECT_EQ(c.INTRQ, 1);
    EXPECT_EQ(c.INTE, 0);
    EXPECT_EQ(c.PC, 0x1004);
    EXPECT_EQ(m.IntController.Level, 8);
}

TEST_F(Cpu, HaltWithInterruptsEnabledEndsOnARequest)
{
    Program({0xFB, 0x76});               // EI; HLT
    m.IntController.SetLevel(8);
    Step();
    m.RunBatch(1);                        // the fetch of HLT
    for (int i = 0; i < 10; ++i) {
        m.RunBatch(1);
        EXPECT_EQ(c.HALT, 1);
        EXPECT_EQ(c.PC, 0x1002);
        EXPECT_EQ(m.CycleCount, 3 + i);
    }
    TimerOut();                          // the controller raises INTRQ in this cycle
    m.RunBatch(1);
    EXPECT_EQ(c.INTRQ, 1);
    m.RunBatch(1);                        // the HLT step sees the request and ends
    EXPECT_EQ(c.StepIndex, -1);
    m.RunBatch(1);                        // accepted
    EXPECT_EQ(c.INTE, 1);
    ExpectAcknowledge(m, 0xCF, 0x1002);
    EXPECT_EQ(c.HALT, 0);
    ExpectRestartPushes(m, 0xCF, 0x1002);
}

TEST_F(Cpu, HaltWithInterruptsDisabledStaysHalted)
{
    Program({0x76});
    TimerRequest();
    for (int i = 0; i < 50; ++i) m.RunBatch(1);
    EXPECT_EQ(c.HALT, 1);
    EXPECT_EQ(c.INTRQ, 1);
    EXPECT_EQ(c.PC, 0x1001);
    EXPECT_EQ(c.StepIndex, 0);
    // Abandoning the instruction, as the panel does, lets the processor go on.
    c.StepIndex = -1;
    m.RunBatch(1);
    EXPECT_EQ(c.HALT, 0);
    EXPECT_EQ(c.PC, 0x1002);
}

// The timer runs out with level 8 and interrupts enabled: the request, the
// acceptance with RST 1 on the bus and level 0, the acknowledge, the restart.
TEST_F(Cpu, TimerInterruptEndToEnd)
{
    Program({0xFB, 0x00, 0x00, 0x00, 0x00, 0x00});
    m.IntController.SetLevel(8);
    m.Timer.SetRate(2.0);
    m.Timer.WriteMode(0x01);             // fast clock, interrupt enabled
    m.Timer.WriteControl(0x10);
    m.Timer.WriteCounter(0x05);          // 5 counts, 3 per tick: runs out in the 2nd tick
    Step();                              // EI (tick 1)
    m.RunBatch(1);                        // tick 2: Out rises, INTRQ follows in the same cycle
    EXPECT_EQ(m.Timer.Out, 1);
    EXPECT_EQ(c.INTRQ, 1);
    EXPECT_EQ(c.PC, 0x1002);
    StagedCycle(m);                      // accepted at the boundary
    EXPECT_EQ(c.INTE, 1);
    EXPECT_EQ(m.Bus.Data, 0xCF);
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(c.INTRQ, 0);
    ExpectAcknowledge(m, 0xCF, 0x1002);
    ExpectRestartPushes(m, 0xCF, 0x1002);
    EXPECT_EQ(m.Timer.Out, 1) << "the controller does not clear the timer's output";
}

// The acknowledge cycle runs while waiting; the RST's steps wait for a pulse.
TEST_F(Cpu, AcknowledgeWhileWaiting)
{
    Program({0x00});
    c.IFF = 1;
    TimerRequest();
    m.RunBatch(1);                        // NOP; INTRQ rises
    m.RunBatch(1);                        // accepted
    ASSERT_EQ(c.INTE, 1);
    c.WAIT = 1;
    ExpectAcknowledge(m, 0xCF, 0x1001);
    EXPECT_EQ(c.CycleDone, 0);
    m.RunBatch(1);
    EXPECT_EQ(c.SP, 0x2000);
    c.StepPulse = 1;
    m.RunBatch(1);
    EXPECT_EQ(c.SP, 0x1FFF);
    EXPECT_EQ(m.Memory.Ram[0x1FFF], 0x10);
}

// The acknowledge cycle takes whatever opcode lies on the data bus.
TEST_F(Cpu, AcknowledgeLoadsTheDataBus)
{
    Program({0x00});
    c.IFF = 1;
    c.INTE = 1;
    m.Bus.Data = 0xD7;                   // RST 2
    ExpectAcknowledge(m, 0xD7, 0x1000);
    EXPECT_EQ(c.BusDir, 0xFF);
    EXPECT_EQ(m.Bus.Address, 0xFFFF);
    ExpectRestartPushes(m, 0xD7, 0x1000);
}

TEST_F(Cpu, OperandAndAddressCodes)
{
    SetPair(c.B, c.C, 0x1234);
    SetPair(c.D, c.E, 0x5678);
    SetPair(c.H, c.L, 0x9ABC);
    c.W = 0xFF; c.Z = 0xFF;
    c.PC = 0x1111; c.SP = 0x2222;
    EXPECT_EQ(c.CycleAddress(200), 0x1111);
    EXPECT_EQ(c.CycleAddress(201), 0x2222);
    EXPECT_EQ(c.CycleAddress(202), 0x1234);
    EXPECT_EQ(c.CycleAddress(203), 0x5678);
    EXPECT_EQ(c.CycleAddress(204), 0x9ABC);
    EXPECT_EQ(c.CycleAddress(205), 0xFFFF);
    EXPECT_EQ(c.CycleAddress(206), 0x0000);
    EXPECT_EQ(c.CycleAddress(199), 0x0000);
    EXPECT_EQ(c.OperandRef(100), &c.A);
    EXPECT_EQ(c.OperandRef(101), &c.F);
    EXPECT_EQ(c.OperandRef(107), &c.L);
    EXPECT_EQ(*c.OperandRef(108), 0x22);
    EXPECT_EQ(*c.OperandRef(110), 0x11);
    *c.OperandRef(109) = 0x33;
    *c.OperandRef(110) = 0x44;
    EXPECT_EQ(c.SP, 0x2233);
    EXPECT_EQ(c.PC, 0x4411);
    EXPECT_EQ(c.OperandRef(250), &c.CR);
    EXPECT_EQ(c.OperandRef(251), &c.DataBuf);
    EXPECT_EQ(c.OperandRef(252), &c.Z);
    EXPECT_EQ(c.OperandRef(253), &c.W);
    EXPECT_EQ(c.OperandRef(254), &m.Bus.Data);
    EXPECT_EQ(c.OperandRef(120), &c.DataBuf);
}

TEST_F(Cpu, UnknownStepTypeShowsTheBox)
{
    std::string text, caption;
    m.CPU.Events.Warning.Add([&](const std::string& t, const std::string& cap) { text = t; caption = cap; });
    c.StepIndex = 2;
    c.StepType = 1;
    c.SrcRef = c.DstRef = &c.DataBuf;
    const uint8_t a = c.A, f = c.F;
    c.DoStep();
    EXPECT_EQ(text, "  Unreleased Step found  ");
    EXPECT_EQ(caption, "CCPU::DoStep");
    EXPECT_EQ(c.StepIndex, 3);
    EXPECT_EQ(c.A, a);
    EXPECT_EQ(c.F, f);
}

// The processor takes the request line as it stands at the boundary, before
// the controller updates it in the same cycle.
TEST_F(Cpu, RequestLineSeenAtTheBoundary)
{
    Program({0x00});
    c.IFF = 1;
    c.INTRQ = 1;                         // left by the previous cycle
    m.RunBatch(1);
    EXPECT_EQ(c.INTE, 1);
    EXPECT_EQ(c.PC, 0x1000);
    EXPECT_EQ(c.INTRQ, 0) << "the timer's output is low";
}

// Between bus cycles: a pop shows STACK after its cycle, a push during it;
// DAD's low byte sets CY one cycle before F takes it.
TEST_F(Cpu, StateBetweenCycles)
{
    Program({0xD1, 0xD5, 0x29});         // POP D; PUSH D; DAD H
    Load(m, 0x2000, {0x34, 0x12});
    m.RunBatch(1);
    EXPECT_EQ(c.STACK, 0);
    m.RunBatch(1);
    EXPECT_EQ(c.STACK, 1);
    EXPECT_EQ(c.E, 0x34);
    EXPECT_EQ(c.SP, 0x2001);
    m.RunBatch(1);
    EXPECT_EQ(c.STACK, 1);
    EXPECT_EQ(c.D, 0x12);
    m.RunBatch(1);                   // fetch of PUSH
    EXPECT_EQ(c.STACK, 0);
    EXPECT_EQ(StagedCycle(m), PushWr(0x2001, 0x12));
    EXPECT_EQ(c.STACK, 1);
    m.RunBatch(1);

    SetPair(c.H, c.L, 0x00FF);
    SetFlags(c, Bit1);
    m.RunBatch(1);                   // fetch of DAD
    m.RunBatch(1);                   // low byte: FFh + FFh
    EXPECT_EQ(c.FlagCY, 1);
    EXPECT_EQ(c.F, Bit1) << "not packed yet";
    EXPECT_EQ(c.L, 0xFE);
    m.RunBatch(1);
    EXPECT_EQ(c.H, 0x01);
    EXPECT_EQ(c.FlagCY, 0);
    EXPECT_EQ(c.F, Bit1);
}

// A request that rises inside an instruction waits for its end.
TEST_F(Cpu, InterruptOnlyAtTheBoundary)
{
    Program({0x21, 0x34, 0x12});         // LXI H,1234h
    c.IFF = 1;
    m.RunBatch(1);
    TimerRequest();
    m.RunBatch(1);
    EXPECT_EQ(c.INTRQ, 1);
    m.RunBatch(1);
    EXPECT_EQ(c.INTE, 0);
    EXPECT_EQ(HL(), 0x1234);
    m.RunBatch(1);
    EXPECT_EQ(c.INTE, 1);
    ExpectAcknowledge(m, 0xCF, 0x1003);
    ExpectRestartPushes(m, 0xCF, 0x1003);
}

}  // namespace
