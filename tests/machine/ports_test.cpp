// The port map: each port's device, the ports without one, only I/O cycles.
#include <initializer_list>
#include <string>

#include "machine_fixture.h"

using namespace zt;

namespace {

// --- Ports -----------------------------------------------------------------

class Ports : public ::testing::Test {
protected:
    CMachine m;
    int messages = 0;
    void SetUp() override { m.Message.Changed.Add([this] { ++messages; }); }
    // One I/O cycle as the ports' stage sees it; the address carries the port in both bytes.
    uint8_t In(uint8_t port, uint16_t address = 0)
    {
        m.Bus = BusRecord{address ? address : uint16_t(port * 0x0101), 0x5A, 0, 0, bus::Read, bus::IO};
        m.Ports.BusCycle();
        return m.Bus.Data;
    }
    void Out(uint8_t port, uint8_t v, uint16_t address = 0)
    {
        m.Bus = BusRecord{address ? address : uint16_t(port * 0x0101), v, 0, 0, bus::Write, bus::IO};
        m.Ports.BusCycle();
    }
};

TEST_F(Ports, ControlPort)
{
    Out(0x03, 0x95);
    EXPECT_EQ(m.CPU.GrantInhibit, 1);
    EXPECT_EQ(m.ShadowMemory.PortOff, 1);
    EXPECT_EQ(m.IntController.Level, 5);
    Out(0x03, 0x0F);
    EXPECT_EQ(m.IntController.Level, 8);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    Out(0x03, 0x60);                      // bits 6 and 5 do nothing
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    Out(0x03, 0xFF);
    EXPECT_EQ(In(0x03), 0x00);
    EXPECT_EQ(messages, 0);
}

TEST_F(Ports, PortNumberIsTheLowAddressByte)
{
    Out(0x03, 0x92, 0xAB03);
    EXPECT_EQ(m.IntController.Level, 2);
    EXPECT_EQ(m.ShadowMemory.PortOff, 1);
}

struct Unknown {
    uint8_t Port;
    bool Write;
    const char* Message;   // empty: no message
};

TEST_F(Ports, PortsWithoutADevice)
{
    const Unknown cases[] = {
        {0x02, false, "Выполнено чтение из несуществующего порта: 02h"},
        {0xFF, true, "Выполнена запись в несуществующий порт: FFh"},
        {0x01, true, ""},
        {0xD4, true, ""},
        {0xD4, false, "Выполнено чтение из несуществующего порта: D4h"},
        {0x63, false, "Выполнено чтение из несуществующего порта: 63h"},
        {0x0A, true, "Выполнена запись в несуществующий порт: 0Ah"},
    };
    for (const Unknown& c : cases) {
        m.Message.Set("before");
        messages = 0;
        const uint8_t level = m.IntController.Level, rw = m.Timer.RwMode;
        if (c.Write) Out(c.Port, 0x37);
        else EXPECT_EQ(In(c.Port), 0xFF) << HexByte(c.Port);
        EXPECT_EQ(m.Message.Text(), *c.Message ? c.Message : "before") << HexByte(c.Port);
        EXPECT_EQ(messages, *c.Message ? 1 : 0) << HexByte(c.Port);
        EXPECT_EQ(m.IntController.Level, level);
        EXPECT_EQ(m.Timer.RwMode, rw);
    }
}

TEST_F(Ports, OnlyIoCyclesReachThePorts)
{
    // A memory write at 0003h, and an I/O cycle without a direction.
    m.Bus = BusRecord{0x0003, 0x95, 0, 0, bus::Write, bus::Memory};
    m.Ports.BusCycle();
    m.Bus = BusRecord{0x0303, 0x95, 0, 0, bus::None, bus::IO};
    m.Ports.BusCycle();
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
    EXPECT_EQ(m.ShadowMemory.PortOff, 0);
    EXPECT_EQ(messages, 0);
    // The same through the processor: STA 0003h with the overlay off.
    m.ShadowMemory.PortOff = 1;
    LoadProgram(m, {0x32, 0x03, 0x00});
    m.CPU.A = 0x95;
    RunInstruction(m);
    EXPECT_EQ(m.Memory.Ram[0x0003], 0x95);
    EXPECT_EQ(m.IntController.Level, 0);
    EXPECT_EQ(m.CPU.GrantInhibit, 0);
}

TEST_F(Ports, TerminalKeyboardAndTimer)
{
    std::vector<uint8_t> taken;
    m.Terminal.Events.ByteTaken.Add([&](uint8_t b) { taken.push_back(b); });
    Out(0x00, 'Z');
    EXPECT_EQ(taken, std::vector<uint8_t>{'Z'});
    EXPECT_EQ(In(0x01) & 1, 0);
    m.Keyboard.PutKey('Q');
    EXPECT_EQ(In(0x01) & 1, 1);
    EXPECT_EQ(In(0x00), 'Q');
    EXPECT_EQ(In(0x01) & 1, 0);

    Out(0x63, 0x30);
    EXPECT_EQ(m.Timer.RwMode, 0x30);
    Out(0x60, 0x34);
    Out(0x60, 0x12);
    EXPECT_EQ(m.Timer.Counter, 0x1234);
    Out(0x64, 0x10);
    EXPECT_EQ(In(0x64), 0x10);            // counting, interrupt disabled
    Out(0x63, 0x00);
    Out(0x63, 0x10);
    EXPECT_EQ(In(0x60), 0x34);
    EXPECT_EQ(messages, 0);
}

// Bit 7 of an OUT to the control port keeps the bus from a request.
TEST(ControlPort, GrantInhibitKeepsTheBus)
{
    CMachine m;
    LoadProgram(m, {0xD3, 0x03, 0x3C, 0x3C});   // OUT 03h with bit 7; INR A; INR A
    m.CPU.SP = 0x2000;
    m.CPU.A = 0x80;
    RunInstruction(m);
    EXPECT_EQ(m.CPU.GrantInhibit, 1);
    m.CPU.BUSRQ = 1;
    RunInstruction(m);
    RunInstruction(m);
    EXPECT_EQ(m.CPU.BUSAK, 0);
    EXPECT_EQ(m.CPU.A, 0x82);
}

}  // namespace
