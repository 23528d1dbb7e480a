// Every input from outside goes through the machine's one entry: a log of
// them, applied to a fresh machine at their cycles, gives the same machine.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "input_replay.h"

namespace {

std::string RomPath() { return std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom"; }

struct TRecorded {
    CMachine M{RomPath()};
    std::vector<TInput> Log;
    TRecorded()
    {
        M.Debug.SetTracing(true);   // the debugger counts every cycle
        M.InputTaken.Add([this](const TInput& in) { Log.push_back(in); });
    }
    void Run(uint64_t cycles) { RunTo(M, M.Debug.Cycles() + cycles); }
    void Send(TInputKind k, uint32_t v = 0) { M.Input(TInput::Of(k, v)); }
};

TEST(InputEntry, ARecordedRunReplaysToTheSameMachine)
{
    using K = TInputKind;
    TRecorded a;
    a.Run(30000);
    a.Send(K::HostKeyDown, 'H');            // the monitor reads a key
    a.Run(5000);
    a.Send(K::HostKeyUp, 'H');
    a.Send(K::KeyCode, 0x0D);
    a.Run(40000);
    a.Send(K::PanelToggle, CPanel::DataSwitch(3));
    a.Send(K::PanelToggle, CPanel::StopSwitch);   // WAIT
    a.Run(777);
    a.Send(K::PanelPress, CPanel::StartSwitch);   // one step pulse
    a.Run(50);
    a.Send(K::PanelRelease, CPanel::StartSwitch);
    a.Send(K::PanelToggle, CPanel::StopSwitch);
    a.M.Input(TInput::OfRate(0.5));
    TInput write = TInput::Of(K::WriteMemory, 0x2000);
    write.Bytes = {0x3E, 0x41, 0xD3, 0x01, 0xC3, 0x00, 0x20};   // MVI A,41h; OUT 1; JMP 2000h
    a.M.Input(write);
    a.Run(3001);
    a.Send(K::FixedFormat, 1);
    a.Send(K::ProcessorReset);
    a.Run(20000);
    a.Send(K::Stop);
    const uint64_t end = a.M.Debug.Cycles() + 12345;
    a.Run(12345);

    ASSERT_EQ(a.Log.size(), 12u);   // the key-up of a key the model no longer shows held is none
    EXPECT_EQ(a.Log[0].Cycle, 30000u);

    CMachine b{RomPath()};
    b.Debug.SetTracing(true);
    Replay(b, a.Log, end);
    EXPECT_EQ(b.Debug.Cycles(), a.M.Debug.Cycles());
    EXPECT_TRUE(TShownMachine::Of(a.M) == TShownMachine::Of(b));
    EXPECT_EQ(b.Terminal.FixedFormat, true);
    EXPECT_EQ(b.Run.Running, false);

    // The same log queued as the machine's recorded future: the batches apply
    // each input as its cycle comes, however they are cut.
    CMachine f{RomPath()};
    f.Debug.SetTracing(true);
    f.Future = a.Log;
    while (f.Debug.Cycles() < end) f.RunBatch(int(std::min<uint64_t>(end - f.Debug.Cycles(), 1999)));
    EXPECT_FALSE(f.FuturePending());
    EXPECT_TRUE(TShownMachine::Of(a.M) == TShownMachine::Of(f));

    // The replay is of the inputs, not of chance: one input left out parts the runs.
    std::vector<TInput> less(a.Log.begin() + 1, a.Log.end());
    CMachine c{RomPath()};
    c.Debug.SetTracing(true);
    Replay(c, less, end);
    EXPECT_FALSE(TShownMachine::Of(a.M) == TShownMachine::Of(c));
}

TEST(InputEntry, ARefusedEditIsNotRecorded)
{
    TRecorded a;
    a.Run(3);   // inside the monitor's first instruction
    ASSERT_NE(a.M.CPU.StepIndex, -1);
    TInput pc = TInput::Of(TInputKind::SetRegister, unsigned(TInputRegister::PC));
    pc.Word = 0x1234;
    EXPECT_FALSE(a.M.Input(pc));
    TInput sp = TInput::Of(TInputKind::SetRegister, unsigned(TInputRegister::SP));
    sp.Word = 0x1234;
    EXPECT_TRUE(a.M.Input(sp));
    EXPECT_EQ(a.M.CPU.SP, 0x1234);
    ASSERT_EQ(a.Log.size(), 1u);
    EXPECT_EQ(a.Log[0].Value, unsigned(TInputRegister::SP));
    EXPECT_EQ(a.Log[0].Cycle, 3u);
}

// "Перезапуск" reads the ROM file once, live: the bytes read are the input,
// and a replay puts them back even when the file has changed since.
TEST(InputEntry, ARestartCarriesTheRomItRead)
{
    const std::string path = testing::TempDir() + "input_test_rom.bin";
    const auto write = [&](uint8_t first) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        const char image[4] = {char(first), 0x00, 0x00, 0x76};
        f.write(image, sizeof image);
    };
    write(0x00);
    CMachine a{path};
    a.Debug.SetTracing(true);
    std::vector<TInput> log;
    a.InputTaken.Add([&](const TInput& in) { log.push_back(in); });
    write(0x3C);   // INR A: the image the restart reads
    a.Restart();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Bytes.size(), 4u);
    RunTo(a, 40);

    write(0x00);
    CMachine b{path};
    b.Debug.SetTracing(true);
    Replay(b, log, 40);
    EXPECT_EQ(b.ShadowMemory.Peek(0), 0x3C);
    EXPECT_TRUE(TShownMachine::Of(a) == TShownMachine::Of(b));

    // A file that cannot be read restarts with a zero ROM, on replay too.
    std::remove(path.c_str());
    a.Restart();
    EXPECT_EQ(log.back().Value, 0u);
    EXPECT_EQ(a.ShadowMemory.Peek(0), 0x00);
}

}  // namespace
