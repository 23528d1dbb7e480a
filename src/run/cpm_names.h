#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// CP/M file names: the 11 name bytes of a file control block (8 + 3, upper
// case, padded with spaces), host file names shown as them, and the default
// control blocks the command processor fills from a command tail.

using TCpmName = std::array<char, 11>;

// The name in an FCB's 11 name bytes, attribute bits (bit 7) taken off and
// lower case raised. Refused holds why when the bytes are no CP/M name.
struct TFcbName {
    TCpmName Name{};
    bool Wild = false;            // holds '?'
    std::string Refused;
};
TFcbName ReadFcbName(const uint8_t* bytes);

// The CP/M name a host file shows as: one to eight characters, an optional
// dot and one to three more, each one CP/M allows in a name; any letter case.
std::optional<TCpmName> CpmNameOfHost(std::string_view host);
// "NAME.EXT" ("NAME" without an extension).
std::string CpmNameText(const TCpmName& name);
// '?' in the pattern matches any character.
bool CpmNameMatches(const TCpmName& pattern, const TCpmName& name);

// One word of a command line ("B:NAME.EXT", '*' for the rest of a part) into
// the 16 bytes of a default FCB: drive, name, EX, S1, S2, RC.
void FillFcb(std::string_view word, uint8_t* fcb);
// The command tail at 0080h and the FCBs at 005Ch and 006Ch, as the command
// processor leaves them for "PROGRAM tail". The tail is upper-cased; empty on
// success, else why it cannot be.
std::string FillCommandTail(std::string_view tail, uint8_t* pageZero);
