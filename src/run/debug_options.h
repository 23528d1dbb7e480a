#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class CMachine;

// The runner's program-file and debugging options:
//   --load FILE.hex[@OFFSET]  an Intel HEX file at its own addresses, moved by OFFSET
//   --load FILE.asm           a source (.asm, .a80, .s) assembled and loaded at its addresses
//   --listing FILE            the listing and symbol table of the sources loaded
//   --break ADDR|LABEL        stop before the instruction at ADDR or at a label of
//                             the sources loaded (repeatable)
//   --regs                    the registers and flags at the end
//   --trace N                 the last N bus cycles (N <= 256) at the end
//   --disasm START,END        the listing after loading, of what the processor would
//                             fetch (the ROM where the overlay is on); nothing runs.
//                             Either end may be a label of the sources loaded
//   --save FILE@START,END     what memory holds (not the ROM over it) to FILE at the
//                             end: HEX for .hex, else binary
struct TDebugOptions {
    struct TError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct THexLoad {
        std::string File;
        uint16_t Offset = 0;
        bool Source = false;        // assembly source: no offset, its own ORG
    };
    struct TSave {
        std::string File;
        uint16_t First = 0, Last = 0;
    };
    std::vector<THexLoad> HexLoads;
    std::vector<uint16_t> Breaks;
    std::vector<std::string> BreakNames;    // starting with a letter: a label, else a hex address
    std::string ListingFile;
    bool Regs = false;
    int Trace = 0;
    std::optional<std::pair<uint16_t, uint16_t>> Disasm;
    // A --disasm range that names a label at either end: read once the sources are loaded.
    std::optional<std::pair<std::string, std::string>> DisasmNames;
    std::vector<TSave> Saves;

    // Takes argv[i] (and its value, moving i) when it is one of these options;
    // --load only for a HEX file name. Throws TError on a bad value.
    bool Take(int argc, char** argv, int& i);

    bool HasBreaks() const { return !Breaks.empty() || !BreakNames.empty(); }
    // --disasm was given: the listing is all that is done.
    bool Lists() const { return Disasm || DisasmNames; }
    // The range --disasm lists, its labels read in the machine's names (set
    // by Prepare). Throws TError for a name that is neither, or an end before the start.
    std::optional<std::pair<uint16_t, uint16_t>> DisasmRange(const CMachine& m) const;

    // Loads the HEX files and the sources (each whole file checked, each source
    // assembled without an error, before a byte is written), gives the
    // sources' symbols to the machine (for --break, --disasm and --trace) and
    // arms the breakpoints and the trace. A source's errors go to errors, one a line as
    // FILE:LINE:COLUMN: message. Throws TError.
    void Prepare(CMachine& m, std::FILE* errors = stderr) const;
    // The run's end: registers, trace, saved files. Throws TError for a file that cannot be written.
    void Finish(const CMachine& m, std::FILE* out) const;
    std::string Listing(const CMachine& m) const;
};

// "PC=1003 SP=3000 A=06 B=00 C=00 D=00 E=00 H=00 L=00 F=02 S=0 Z=0 AC=0 P=0 CY=0"
std::string RegistersText(const CMachine& m);
