/*
 * Collects the debugging options while the command line is read, then applies them to a machine
 * and writes what they ask for. Take only parses and stores, because a label has no address until
 * its source is assembled. Prepare assembles, resolves the names and gives the symbols to the
 * machine, so it has to run before Listing, which looks up its range in those symbols. Finish
 * reads the machine after the run and changes nothing in it. Failures on the way are thrown as
 * TError with the text for the user.
 */
#include "run/debug_options.h"

#include <algorithm>

#include "machine/file_io.h"
#include "core/hex.h"
#include "core/hex_parse.h"
#include "machine/machine.h"
#include "asm/assembler.h"
#include "asm/disasm.h"
#include "asm/lexer.h"
#include "asm/listing.h"
#include "machine/peek.h"
#include "machine/program_file.h"

namespace {

using TError = TDebugOptions::TError;

uint16_t Address(const std::string& text, const std::string& what)
{
    const auto a = ParseHexAddress(text);
    if (!a) throw TError(what + ": not a hexadecimal address 0000 to FFFF: " + text);
    return *a;
}

std::pair<uint16_t, uint16_t> Range(const std::string& text, const std::string& what)
{
    const auto r = ParseHexRange(text);
    if (!r) throw TError(what + " wants START,END, two hexadecimal addresses, the start no greater than the end: " + text);
    return *r;
}

// A decimal count from 1 to 256, leading zeros allowed.
int TraceCount(const std::string& text)
{
    int n = 0;
    for (char c : text) {
        // A character that is no digit leaves zero, which the range test below refuses.
        if (c < '0' || c > '9') { n = 0; break; }
        // Capping at 1000 keeps a long row of digits from overflowing the int while staying above
        // 256, so it is still refused; "0012" gives 12.
        n = std::min(n * 10 + (c - '0'), 1000);
    }
    if (text.empty() || n < 1 || n > 256) throw TError("--trace wants a number of bus cycles from 1 to 256: " + text);
    return n;
}

bool IsHexName(const std::string& file)
{
    // No content is passed, so the name alone decides and the file need not be opened yet.
    return DetectProgramFormat(file, {}) == TProgramFormat::IntelHex;
}

bool IsSourceName(const std::string& file)
{
    return DetectProgramFormat(file, {}) == TProgramFormat::Assembly;
}

// A HEX file or a source as text: a regular file, at most the text limit.
std::string ReadText(const std::string& path, const char* kind = "a HEX file")
{
    const TFileRead r = ReadRegularFile(path, TextFileLimit);
    if (!r.Status.Ok()) throw TError("cannot read " + path + ": " + FileStatusText(r.Status));
    if (r.Longer) throw TError(path + ": longer than " + std::to_string(TextFileLimit) + " bytes, too long for " + kind);
    return std::string(r.Bytes.begin(), r.Bytes.end());
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    // The test for a blank text is needed because substr throws when its start is npos.
    return first == std::string::npos ? std::string() : text.substr(first, last + 1 - first);
}

// A --break that starts like a name: a label when one is known, else a hex address.
bool LooksLikeName(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first != std::string::npos && CLexer::IsNameStart(text[first]);
}

// Through a temporary file beside the target, then a rename: a failed save leaves the old file.
void SaveFile(const std::string& path, const std::string& bytes)
{
    const TFileStatus st = WriteFileSafely(path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!st.Ok()) throw TError("cannot write " + path + ": " + FileStatusText(st));
}

}  // namespace

bool TDebugOptions::Take(int argc, char** argv, int& i)
{
    const std::string a = argv[i];
    // Steps i onto the value, so the caller's loop goes on after it.
    auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw TError(a + " needs a value");
        return argv[++i];
    };
    if (a == "--load") {
        // Returning false with i unmoved leaves the option to the caller, which has its own form
        // of --load for binary files.
        if (i + 1 >= argc) return false;
        const std::string v = argv[i + 1];
        const auto at = v.rfind('@');
        const std::string file = at == std::string::npos ? v : v.substr(0, at);
        // The whole value is tried before the part ahead of '@', so a source may have '@' in its
        // name.
        if (IsSourceName(v)) {
            ++i;
            HexLoads.push_back({v, 0, true});
            return true;
        }
        if (IsSourceName(file)) throw TError("--load " + v + ": a source is placed by its own ORG, not at an address");
        if (!IsHexName(file)) return false;     // a binary file at an address
        ++i;
        HexLoads.push_back({file, at == std::string::npos ? uint16_t(0) : Address(v.substr(at + 1), "--load offset")});
    } else if (a == "--break") {
        const std::string v = value();
        if (LooksLikeName(v)) BreakNames.push_back(Trimmed(v));
        else Breaks.push_back(Address(v, "--break"));
    } else if (a == "--listing") {
        ListingFile = value();
        if (ListingFile.empty()) throw TError("--listing needs a file name, not an empty one");
    } else if (a == "--regs") {
        Regs = true;
    } else if (a == "--trace") {
        Trace = TraceCount(value());
    } else if (a == "--disasm") {
        const std::string v = value();
        // A label at either end is read once the sources are loaded.
        const auto ends = SplitHexRange(v);
        const std::string first = ends ? Trimmed(std::string(ends->first)) : "";
        const std::string last = ends ? Trimmed(std::string(ends->second)) : "";
        // One name is enough to put off both ends: "0100,DONE" is kept as text until Prepare. A
        // missing or blank end goes to Range instead, which reports the form wanted.
        if (!first.empty() && !last.empty() && (LooksLikeName(first) || LooksLikeName(last))) DisasmNames = {first, last};
        else Disasm = Range(v, "--disasm");
    } else if (a == "--save") {
        const std::string v = value();
        const auto at = v.rfind('@');
        // An '@' in first place would leave no file name.
        if (at == std::string::npos || at == 0) throw TError("--save wants FILE@START,END: " + v);
        const auto [first, last] = Range(v.substr(at + 1), "--save");
        Saves.push_back({v.substr(0, at), first, last});
    } else {
        return false;
    }
    return true;
}

// Works in two stages: everything is read, parsed and resolved into locals first, and only then
// does memory change. A new check that can throw belongs before the copy into Ram, or a refused
// option would leave a half-loaded machine.
void TDebugOptions::Prepare(CMachine& m, std::FILE* errors) const
{
    std::vector<std::vector<TProgramSegment>> files;
    std::vector<TAsmResult> sources;
    std::string listing;
    int failed = 0;
    for (const THexLoad& l : HexLoads) {
        if (!l.Source) {
            THexResult r = ParseIntelHex(ReadText(l.File), l.Offset);
            if (!r.Ok()) throw TError(l.File + ": " + HexErrorText(r));
            files.push_back(std::move(r.Segments));
            continue;
        }
        TAsmResult r = Assemble(ReadText(l.File, "a source"));
        // The loop goes on after errors, so one run reports those of all the sources.
        for (const TAsmError& e : r.Errors) std::fprintf(errors, "%s\n", AsmErrorText(l.File, e).c_str());
        failed += int(r.Errors.size());
        listing += FormatAsmListing(r) + "\n" + FormatSymbolTable(r.Symbols);
        // The segments are copied, not moved, since r is kept whole for its symbols; the copy has
        // to come before r is moved away.
        files.push_back(r.Segments);
        sources.push_back(std::move(r));
    }
    // The listing is saved before the error count is looked at, so a source that failed to
    // assemble still gets one.
    if (!ListingFile.empty()) {
        if (std::none_of(HexLoads.begin(), HexLoads.end(), [](const THexLoad& l) { return l.Source; }))
            throw TError("--listing needs a source to list: --load FILE.asm");
        SaveFile(ListingFile, listing);
    }
    if (failed > 0)
        throw TError(std::to_string(failed) + (failed == 1 ? " error" : " errors") + " in the source: nothing loaded");
    CProgramSymbols symbols;
    for (const TAsmResult& r : sources) symbols.Add(r);
    // A copy, because this method is const and the resolved labels must not join the options.
    std::vector<uint16_t> breaks = Breaks;
    for (const std::string& name : BreakNames) {
        const auto a = symbols.Address(name);
        if (!a) throw TError("--break: neither a hexadecimal address 0000 to FFFF nor a label of the source: " + name);
        breaks.push_back(*a);
    }
    // The symbols have to be in the machine before the next call, which looks up the --disasm
    // names there.
    m.Symbols = std::move(symbols);
    (void)DisasmRange(m);       // an unknown name is refused before anything runs
    // Files go in by their order on the command line, so where two overlap the later one stays.
    for (const auto& segments : files)
        for (const TProgramSegment& s : segments)
            std::copy(s.Bytes.begin(), s.Bytes.end(), m.Memory.Ram.begin() + s.Address);
    for (uint16_t b : breaks) m.Debug.SetBreakpoint(b, true);
    if (Trace > 0) m.Debug.SetTracing(true);
}

std::string RegistersText(const CMachine& m)
{
    const CCPU& c = m.CPU;
    // Cutting to two digits here, and to four for PC and SP, leaves the bare digits without
    // anything that follows them.
    auto h2 = [](uint8_t v) { return HexByte(v).substr(0, 2); };
    std::string s = "PC=" + HexWord(c.PC).substr(0, 4) + " SP=" + HexWord(c.SP).substr(0, 4);
    const std::pair<const char*, uint8_t> regs[] = {{"A", c.A}, {"B", c.B}, {"C", c.C}, {"D", c.D},
                                                    {"E", c.E}, {"H", c.H}, {"L", c.L}, {"F", c.F}};
    for (const auto& [name, v] : regs) s += std::string(" ") + name + "=" + h2(v);
    s += " S=" + std::to_string(c.FlagS) + " Z=" + std::to_string(c.FlagZ) + " AC=" + std::to_string(c.FlagAC) +
         " P=" + std::to_string(c.FlagP) + " CY=" + std::to_string(c.FlagCY);
    return s;
}

std::string TDebugOptions::Listing(const CMachine& m) const
{
    std::string out;
    const auto range = DisasmRange(m);
    if (!range) return out;
    const TDisasmStyle style = m.Symbols.Style();
    // Reads through PeekAsProcessor and not from Ram, so an active ROM overlay is listed in place
    // of the memory under it.
    for (const TListingLine& l :
         ListRange(range->first, range->second, [&](uint16_t a) { return PeekAsProcessor(m, a); }, style)) {
        if (const TSymbol* label = style.Symbols ? style.Symbols->At(l.Address) : nullptr) out += label->Name + ":\n";
        out += FormatListingLine(l) + '\n';
    }
    return out;
}

std::optional<std::pair<uint16_t, uint16_t>> TDebugOptions::DisasmRange(const CMachine& m) const
{
    // With no --disasm at all this returns an empty optional, which Listing turns into an empty
    // text.
    if (Disasm || !DisasmNames) return Disasm;
    const auto end = [&](const std::string& text) {
        const auto a = m.Symbols.Address(text);
        if (!a) throw TError("--disasm: neither a hexadecimal address 0000 to FFFF nor a label of the source: " + text);
        return *a;
    };
    const uint16_t first = end(DisasmNames->first), last = end(DisasmNames->second);
    // The order of the ends can be judged only now that both labels have addresses.
    if (first > last)
        throw TError("--disasm wants START,END, the start no greater than the end: " + DisasmNames->first + "," +
                     DisasmNames->second);
    return std::make_pair(first, last);
}

void TDebugOptions::Finish(const CMachine& m, std::FILE* out) const
{
    if (Regs) std::fprintf(out, "%s\n", RegistersText(m).c_str());
    if (Trace > 0) {
        // Fewer cycles may be held than were asked for. With 100 asked and 256 held, records 156
        // to 255 are printed; with 5 held, all five.
        const size_t n = std::min<size_t>(size_t(Trace), m.Debug.TraceSize());
        for (size_t i = m.Debug.TraceSize() - n; i < m.Debug.TraceSize(); ++i)
            std::fprintf(out, "%s\n", FormatTraceRecord(m.Debug.TraceAt(i), &m.Symbols).c_str());
    }
    for (const TSave& s : Saves) {
        // What memory holds, as a dump saves it: not the ROM the processor sees over it.
        const auto& ram = m.Memory.Ram;
        // Last is part of the range, so 0100h to 01FFh gives 256 bytes. The 1 is added to the
        // iterator and not to the 16-bit value, so FFFFh does not wrap to zero.
        const std::vector<uint8_t> bytes(ram.begin() + s.First, ram.begin() + s.Last + 1);
        // HEX records carry the address, so First goes with them; a binary file holds the bytes
        // alone and has to be given its address again when loaded.
        if (IsHexName(s.File)) SaveFile(s.File, WriteIntelHex(bytes, s.First));
        else SaveFile(s.File, std::string(bytes.begin(), bytes.end()));
    }
}
