/*
 * Connects the shared bus record to the devices behind the I/O ports; it owns none of them, so
 * they must outlive it.
 */
#pragma once
#include <cstdint>

#include "core/bus.h"
#include "core/hex.h"

class CCPU;
class CShadowMemory;
class CTimer;
class CIntController;
class CMessageLine;
class CTerminal;
class CKeyboard;

// The I/O port map: terminal and keyboard (00h, 01h), control port (03h), timer (60h, 63h, 64h).
class CPorts {
public:
    struct TDevices {
        CCPU& CPU;
        CShadowMemory& ShadowMemory;
        CTimer& Timer;
        CIntController& IntController;
        CTerminal& Terminal;
        CKeyboard& Keyboard;
        CMessageLine& Message;
    };
    CPorts(BusRecord& bus, const TDevices& devices) : Bus(bus), Dev(devices) {}
    CPorts(const CPorts&) = delete;
    CPorts& operator=(const CPorts&) = delete;

    void BusCycle() { BusCycle(Bus); }
    // The argument hides the member Bus and decides only whether to act; Transfer works on the
    // member, so both must describe the same cycle.
    [[gnu::always_inline]] void BusCycle(const BusRecord& Bus)
    {
        if (Bus.Space == bus::IO) Transfer();
    }
    void WriteControl(uint8_t v);   // port 3

private:
    BusRecord& Bus;
    TDevices Dev;
    void Transfer();
};
