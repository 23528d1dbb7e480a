#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/file_io.h"
#include "machine/machine_state.h"

// The machine's state file (.zvs): a magic number and a format version, one
// section per unit (a tag and a length), every field little-endian at a fixed
// width, memory whole, and a CRC-32 over all that comes before it. The layout
// is in docs/file-formats.md.

namespace state_file {
constexpr uint16_t Version = 1;
constexpr size_t SizeLimit = size_t(1) << 20;   // far above any file this version writes
}

// What a state file's check found wrong.
enum class EStateFault : uint8_t {
    None,
    File,           // the file could not be read: see Status
    NotStateFile,   // too short for a header, or the magic number is not ours
    NewerVersion,   // written by a newer program: Version says which
    BadVersion,     // a version number no program writes (0)
    TooLong,        // more bytes than any state file holds
    Checksum,       // the CRC-32 does not match: the file is damaged
    Structure,      // a section missing, twice, unknown, of the wrong length, or bytes left over: Detail names it
    Value,          // a value the machine can never hold: Detail names the field
};

// What is wrong with the sections.
enum class ESectionFault : uint8_t {
    None,
    EndsEarly,      // the file ends inside the section list or a section
    Unknown,        // a tag this version does not know
    Twice,
    Length,         // Length bytes where this version has Expected
    Missing,
    Trailing,       // bytes between the last section and the checksum
};

struct TStateCheck {
    EStateFault Fault = EStateFault::None;
    TFileStatus Status;     // File: why the system refused
    uint16_t Version = 0;   // NewerVersion: the file's
    // Structure: what, in which section (its four-letter tag), at what length.
    ESectionFault Section = ESectionFault::None;
    std::string Tag;
    uint32_t Length = 0, Expected = 0;
    // Value: the field, e.g. "CPU.StepIndex"; a flag neither 0 nor 1 names its section's tag.
    std::string Field;
    bool Ok() const { return Fault == EStateFault::None; }
};

// The file's bytes for a state.
std::vector<uint8_t> EncodeState(const TMachineState& state);
// Checks the bytes whole; only when all is well is out filled.
TStateCheck DecodeState(std::span<const uint8_t> bytes, TMachineState& out);
// The name of the first field of a state the machine can never hold, or
// nullptr when none is: what a state must pass before it is loaded.
const char* ImpossibleStateField(const TMachineState& state);

// Writes the state through the safe write: a failure leaves the old file whole.
TFileStatus SaveStateFile(const TMachineState& state, const std::string& path);
// Reads and checks a state file; the state is set only when all is well.
TStateCheck ReadStateFile(const std::string& path, TMachineState& out);

// The machine operation of "Загрузить состояние..." and --load-state: reads and
// checks the file, then loads it; on any fault the machine stays exactly as it
// was. A pending debugger step ends with the load.
class CMachine;
TStateCheck LoadStateFile(CMachine& machine, const std::string& path);

// What went wrong, in English (the runner's messages), e.g.
// "the checksum does not match: the file is damaged".
std::string StateCheckText(const TStateCheck& check);
