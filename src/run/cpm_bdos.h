#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/cpm_console.h"
#include "run/cpm_disk.h"
#include "run/cpm_names.h"

// The BDOS of CP/M 2.2, functions 0 to 40, on the machine's memory: the
// console through CCpmInput and an output function, drive A: through
// CCpmDisk. A file's records live in memory from its open and go to the
// host file, whole, when the program closes it.
class CCpmBdos {
public:
    using TMemory = std::array<uint8_t, 65536>;
    using TOutput = std::function<void(char)>;
    using TNote = std::function<void(const std::string&)>;

    // Where the host keeps the disk's tables in memory.
    static constexpr uint16_t DefaultDma = 0x0080;
    CCpmBdos(TMemory& memory, CCpmInput& input, CCpmDisk& disk, uint16_t dpb, uint16_t alv)
        : Ram(memory), Input(input), Disk(disk), DpbAddress(dpb), AlvAddress(alv) {}

    TOutput Out = [](char) {};
    TNote Note = [](const std::string&) {};

    enum class EAction : uint8_t { Return, End, Fault };
    struct TOutcome {
        EAction Action = EAction::Return;
        uint16_t Result = 0;        // HL; A = L and B = H
        std::string Message;        // why the run stops, for a fault
    };
    TOutcome Call(uint8_t function, uint16_t de);

    // The BIOS console entries.
    TOutcome ConsoleStatus();
    TOutcome ConsoleInput();
    void ConsoleOutput(uint8_t c);

    // Writes every file with records not yet on the host, a note each.
    void WriteOpenFiles();
    // The disk parameter block the host puts at its address.
    void WriteDiskParameters();

    uint16_t Dma = DefaultDma;
    uint8_t User = 0;
    bool DiskReadOnly = false;

    // Polls of an empty console in a row that end a run: the program waits for a key that cannot come.
    static constexpr uint32_t MaxEmptyPolls = 1'000'000;

private:
    TMemory& Ram;
    CCpmInput& Input;
    CCpmDisk& Disk;
    uint16_t DpbAddress, AlvAddress;
    uint32_t EmptyPolls = 0;

    struct TFile {
        std::string Target;
        std::vector<uint8_t> Data;
        bool Dirty = false;
        bool ReadOnly = false;
    };
    std::map<TCpmName, TFile> Files;
    std::set<TCpmName> System;                  // the SYS attribute, kept for the run
    std::vector<std::array<uint8_t, 32>> Found;  // directory entries of the last search
    size_t FoundNext = 0;

    uint8_t At(uint16_t a) const { return Ram[a]; }
    void Put(uint16_t a, uint8_t v) { Ram[a] = v; }
    void Print(uint8_t c);
    TOutcome Poll(bool ready);
    TOutcome EndOfInput(const char* what) const;
    TOutcome ReadLine(uint16_t buffer);

    // A file call's FCB: its drive must be A:, its name a CP/M name.
    bool CheckFcb(uint16_t fcb, TOutcome& o, TFcbName& name, bool wildOk, uint16_t nameAt = 1);
    std::string Shown(uint16_t nameAt) const;
    TFcbName NameAt(uint16_t at) const;
    TOutcome Refuse(const std::string& what, const std::string& why);
    TOutcome Fatal(const std::string& what) const;

    TOutcome Open(uint16_t fcb);
    TOutcome Close(uint16_t fcb);
    TOutcome Search(uint16_t fcb);
    TOutcome SearchNext();
    TOutcome Delete(uint16_t fcb);
    TOutcome ReadSequential(uint16_t fcb);
    TOutcome WriteSequential(uint16_t fcb);
    TOutcome Make(uint16_t fcb);
    TOutcome Rename(uint16_t fcb);
    TOutcome AllocationVector();
    TOutcome SetAttributes(uint16_t fcb);
    TOutcome ReadRandom(uint16_t fcb);
    TOutcome WriteRandom(uint16_t fcb);
    TOutcome FileSize(uint16_t fcb);
    TOutcome SetRandomRecord(uint16_t fcb);

    // The open file an FCB names, opened now if the program did not; null when there is none.
    TFile* FileOf(uint16_t fcb, TOutcome& o);
    // Room for one more file in memory; false when every one holds unwritten records.
    bool MakeRoom();
    TOutcome ReadRecord(uint16_t fcb, TFile& f, uint32_t record);
    TOutcome WriteRecord(uint16_t fcb, TFile& f, uint32_t record);
    uint32_t SequentialRecord(uint16_t fcb) const;
    void SetSequentialRecord(uint16_t fcb, uint32_t record, uint32_t records);
};
