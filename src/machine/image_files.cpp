/*
 * Moves memory dumps and the ROM image between files and the machine, capping each read at the
 * size of its target and reporting the outcome as a value.
 */
#include "machine/image_files.h"

TImageLoad LoadDump(CMemory& memory, const std::string& path)
{
    const TFileRead file = ReadRegularFile(path, memory.Ram.size());
    TImageLoad r{file.Status, file.Bytes.size(), file.Longer};
    if (!r.Status.Ok()) return r;
    if (file.Bytes.empty()) {
        // The read itself succeeded, so the fault is set here for callers to see a failure.
        r.Status.Fault = EFileFault::Empty;
        return r;
    }
    memory.LoadDumpBytes(file.Bytes);
    return r;
}

TFileStatus SaveDump(const CMemory& memory, const std::string& path)
{
    return WriteFileSafely(path, memory.DumpBytes());
}

CRomFile::CRomFile(CShadowMemory& shadowMemory, std::string path)
    : ShadowMemory(shadowMemory), RomPath(std::move(path))
{
    LoadRom();
}

TImageLoad CRomFile::LoadRom()
{
    PutRom(ReadRom());
    return Last;
}

CRomFile::TRomRead CRomFile::ReadRom()
{
    // Cleared first, so an empty path reports no trace of an earlier read.
    Last = {};
    if (RomPath.empty()) return {};
    TFileRead file = ReadRegularFile(RomPath, CShadowMemory::RomSize);
    // The size is taken before the bytes are moved out below.
    Last = {file.Status, file.Bytes.size(), file.Longer};
    if (!file.Status.Ok()) return {};
    return {true, std::move(file.Bytes)};
}

void CRomFile::PutRom(const TRomRead& image)
{
    if (!image.Ok) ShadowMemory.ZeroRom();
    else ShadowMemory.LoadRomBytes(image.Bytes);   // a short file replaces only what it holds
}
