#pragma once
#include <string>

#include "core/memory.h"
#include "core/shadow_memory.h"
#include "machine/file_io.h"

// The machine's image files: memory dumps and the monitor ROM.

// A dump file: up to 65536 bytes from address 0, then the test program.
// A failed load, or an empty file, leaves memory untouched; a failed save
// leaves the old file whole.
TImageLoad LoadDump(CMemory& memory, const std::string& path);
TFileStatus SaveDump(const CMemory& memory, const std::string& path);

// The ROM image file of a shadow memory: its path, and what the last read gave.
class CRomFile {
public:
    // Reads the image at once, as the machine powers up (empty path: a zero ROM).
    CRomFile(CShadowMemory& shadowMemory, std::string path);
    CRomFile(const CRomFile&) = delete;
    CRomFile& operator=(const CRomFile&) = delete;

    // Reads up to 2048 bytes of the image; a file that cannot be read gives
    // a zero ROM, as does an empty path (then Loaded is 0 and all is well).
    // The overlay is switched on again either way.
    TImageLoad LoadRom();
    // Its two halves: the read (which sets LastLoad; Ok false: a zero ROM
    // goes in) and the image put in place.
    struct TRomRead {
        bool Ok = false;
        std::vector<uint8_t> Bytes;
    };
    TRomRead ReadRom();
    void PutRom(const TRomRead& image);
    const TImageLoad& LastLoad() const { return Last; }
    const std::string& Path() const { return RomPath; }
    void SetPath(std::string path) { RomPath = std::move(path); }

private:
    CShadowMemory& ShadowMemory;
    std::string RomPath;
    TImageLoad Last;
};
