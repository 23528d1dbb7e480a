/*
 * Carries out one I/O bus cycle: the low address byte picks the port, a read leaves its byte in
 * Bus.Data, and a write hands Bus.Data to a device. A port outside the map only sets a message,
 * and a read from it gives FFh.
 */
#include "machine/ports.h"

#include "core/cpu.h"
#include "core/int_controller.h"
#include "core/shadow_memory.h"
#include "core/timer.h"
#include "devices/keyboard.h"
#include "devices/terminal.h"

void CPorts::WriteControl(uint8_t v)
{
    // One byte sets three units: 95h gives GrantInhibit 1, PortOff 1 and level 5.
    Dev.CPU.GrantInhibit = v >> 7;
    Dev.ShadowMemory.PortOff = (v >> 4) & 1;
    Dev.IntController.SetLevel(v & 0x0F);
}

void CPorts::Transfer()
{
    const uint8_t p = uint8_t(Bus.Address);
    if (Bus.Dir == bus::Read) {
        switch (p) {
        case 0x00: Bus.Data = Dev.Keyboard.ReadData(); break;
        case 0x01: Bus.Data = Dev.Keyboard.ReadStatus(); break;
        case 0x03: Bus.Data = 0x00; break;
        case 0x60: Bus.Data = Dev.Timer.ReadCounter(); break;
        case 0x64: Bus.Data = Dev.Timer.ReadTimerStatus(); break;
        default:
            Bus.Data = 0xFF;
            Dev.Message.Set("Выполнено чтение из несуществующего порта: " + HexByte(p));
            break;
        }
    } else if (Bus.Dir == bus::Write) {
        switch (p) {
        case 0x00: Dev.Terminal.PortOutput(Bus.Data); break;
        // Accepted without effect; the empty case keeps the write from raising the message below.
        case 0x01: break;
        case 0x03: WriteControl(Bus.Data); break;
        case 0x60: Dev.Timer.WriteCounter(Bus.Data); break;
        case 0x63: Dev.Timer.WriteControl(Bus.Data); break;
        case 0x64: Dev.Timer.WriteMode(Bus.Data); break;
        case 0xD4: break;
        default:
            Dev.Message.Set("Выполнена запись в несуществующий порт: " + HexByte(p));
            break;
        }
    }
}
