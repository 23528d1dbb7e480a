// zorvan-run's command line: the input, split at NUL bytes, is the argument
// list. It is either refused with a one-line message or parsed to options
// that an equivalent plain command line parses to again.
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "check.h"
#include "core/hex.h"
#include "machine/program_file.h"
#include "run/options.h"

namespace {

// Turns both of the parser's refusal exceptions into false plus a message. Any other exception
// passes through and ends the run as a finding. out is assigned only once parsing has succeeded,
// so a refusal leaves it as it was.
bool TryParse(std::vector<std::string> args, TOptions& out, std::string& error)
{
    // The program name goes in before any pointer is taken, because inserting moves the strings
    // and would leave earlier pointers dangling.
    args.insert(args.begin(), "zorvan-run");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // As in main, a null pointer follows the last argument and is not counted in the size passed
    // on.
    argv.push_back(nullptr);
    try {
        out = ParseArguments(int(args.size()), argv.data());
        return true;
    } catch (const TUsageError& e) {
        error = e.what();
        return false;
    } catch (const TDebugOptions::TError& e) {
        error = e.what();
        return false;
    }
}

// The same options written the plainest way: every key as \xhh, addresses as 1000h or 0x1000.
std::vector<std::string> Plain(const TOptions& o)
{
    std::vector<std::string> a;
    auto add = [&](const char* name, const std::string& value) { a.push_back(name); a.push_back(value); };
    if (o.Rom) add("--rom", *o.Rom);
    if (!o.Dump.empty()) add("--dump", o.Dump);
    for (const auto& [file, addr] : o.Loads) add("--load", file + "@" + HexWord(addr));
    // substr keeps the four digits and drops the trailing h, so both spellings of an address get
    // parsed again.
    if (o.Start) add("--start", "0x" + HexWord(*o.Start).substr(0, 4));
    if (!o.Keys.empty() || !o.KeyWaits.empty()) {
        std::string keys;
        size_t wait = 0;
        // Runs one step past the last key so that a wait standing after all keys is written too.
        // Keys AB with a wait X at 1 become \x41\w{X}\x42. The wait index only moves forward, so
        // the waits must be in order of At.
        for (size_t i = 0; i <= o.Keys.size(); ++i) {
            for (; wait < o.KeyWaits.size() && o.KeyWaits[wait].At == i; ++wait) keys += "\\w{" + o.KeyWaits[wait].Text + "}";
            if (i == o.Keys.size()) break;
            char code[5];
            // The cast keeps a code above 7Fh to two digits; a negative char would widen to eight
            // and be cut off by the buffer.
            std::snprintf(code, sizeof code, "\\x%02x", uint8_t(o.Keys[i]));
            keys += code;
        }
        add("--keys", keys);
    }
    if (o.Cycles) add("--cycles", std::to_string(*o.Cycles));
    if (o.Until) add("--until", *o.Until);
    if (o.UntilHalt) a.push_back("--until-halt");
    if (o.Screen) a.push_back("--screen");
    if (o.Transcript) a.push_back("--transcript");
    if (o.Stats) a.push_back("--stats");
    // Written as a whole number, which loses nothing because the caller has already checked that
    // the rate has no fraction.
    if (o.Rate) add("--rate", std::to_string(uint64_t(*o.Rate)));
    if (!o.LoadState.empty()) add("--load-state", o.LoadState);
    if (!o.SaveState.empty()) add("--save-state", o.SaveState);
    if (!o.Cpm.empty()) add("--cpm", o.Cpm);
    if (!o.CpmDir.empty()) add("--cpm-dir", o.CpmDir);
    if (!o.CpmArgs.empty()) add("--cpm-args", o.CpmArgs);
    const TDebugOptions& d = o.Debug;
    // A source load is written without an address, so its Offset has to come back from the
    // parser's own default. These loads follow the binary ones whatever the first order was, which
    // is harmless as the two lists are compared separately.
    for (const auto& l : d.HexLoads) add("--load", l.Source ? l.File : l.File + "@" + HexWord(l.Offset));
    for (uint16_t b : d.Breaks) add("--break", "0x" + HexWord(b).substr(0, 4));
    if (d.Regs) a.push_back("--regs");
    if (d.Trace) add("--trace", std::to_string(d.Trace));
    if (d.Disasm) add("--disasm", HexWord(d.Disasm->first) + "," + HexWord(d.Disasm->second));
    if (d.DisasmNames) add("--disasm", d.DisasmNames->first + "," + d.DisasmNames->second);
    for (const auto& s : d.Saves) add("--save", s.File + "@" + HexWord(s.First) + "," + HexWord(s.Last));
    return a;
}

// Lists must match in order as well as content; loads and saves are compared field by field as
// tuples.
bool Same(const TDebugOptions& x, const TDebugOptions& y)
{
    auto loads = [](const TDebugOptions& d) {
        std::vector<std::tuple<std::string, uint16_t, bool>> v;
        for (const auto& l : d.HexLoads) v.emplace_back(l.File, l.Offset, l.Source);
        return v;
    };
    auto saves = [](const TDebugOptions& d) {
        std::vector<std::tuple<std::string, uint16_t, uint16_t>> v;
        for (const auto& s : d.Saves) v.emplace_back(s.File, s.First, s.Last);
        return v;
    };
    return loads(x) == loads(y) && x.Breaks == y.Breaks && x.Regs == y.Regs && x.Trace == y.Trace &&
           x.Disasm == y.Disasm && x.DisasmNames == y.DisasmNames && saves(x) == saves(y);
}

bool Same(const TOptions& x, const TOptions& y)
{
    return x.Rom == y.Rom && x.Dump == y.Dump && x.Loads == y.Loads && x.Start == y.Start && x.Keys == y.Keys &&
           x.KeyWaits == y.KeyWaits &&
           x.Cycles == y.Cycles && x.Until == y.Until && x.UntilHalt == y.UntilHalt && x.Screen == y.Screen &&
           x.Transcript == y.Transcript && x.Stats == y.Stats && x.Rate == y.Rate && x.LoadState == y.LoadState &&
           x.SaveState == y.SaveState && x.Cpm == y.Cpm &&
           x.CpmDir == y.CpmDir && x.CpmArgs == y.CpmArgs &&
           x.Help == y.Help && Same(x.Debug, y.Debug);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts with one empty argument, so empty input still passes one, and a NUL at the end adds
    // an empty last argument.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += char(data[i]);
    }
    if (args.size() > 64) return 0;

    TOptions o;
    std::string error;
    if (!TryParse(args, o, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal without a message");
        return 0;
    }
    // Plain writes no help option, so these options could not survive the round trip.
    if (o.Help) return 0;
    if (o.Rate) {
        const double rate = *o.Rate;
        // The range is tested first, so NaN or a huge value fails before the cast to an integer,
        // where it would be undefined.
        FUZZ_CHECK(rate >= 1 && rate <= 1e9 && rate == double(uint64_t(rate)), "rate %f", rate);
    }
    FUZZ_CHECK(o.Cpm.empty() || o.LoadState.empty(), "a state loaded beside a CP/M program");
    for (const auto& l : o.Loads) FUZZ_CHECK(!l.first.empty(), "a load without a file name");
    const TDebugOptions& d = o.Debug;
    // With no contents given, the name alone decides the format. That is what lets Plain write
    // every kind of load as --load and have each return to its own list.
    for (const auto& l : d.HexLoads)
        FUZZ_CHECK(DetectProgramFormat(l.File, {}) == (l.Source ? TProgramFormat::Assembly : TProgramFormat::IntelHex),
                   "a %s load of %s", l.Source ? "source" : "HEX", l.File.c_str());
    for (const auto& l : o.Loads)
        FUZZ_CHECK(DetectProgramFormat(l.first, {}) == TProgramFormat::Binary, "a binary load of a HEX name %s",
                   l.first.c_str());
    FUZZ_CHECK(o.Cpm.empty() ? o.CpmDir.empty() && o.CpmArgs.empty() : true, "a CP/M option without --cpm");
    FUZZ_CHECK(o.CpmArgs.size() <= 126, "a command tail of %zu characters", o.CpmArgs.size());
    for (char c : o.CpmArgs) FUZZ_CHECK(uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F, "a tail character %02X", uint8_t(c));
    // At counts the codes before the wait, so it may equal the number of keys. Plain relies on the
    // rising order checked here; equal positions are allowed.
    for (size_t i = 0; i < o.KeyWaits.size(); ++i)
        FUZZ_CHECK(!o.KeyWaits[i].Text.empty() && o.KeyWaits[i].At <= o.Keys.size() &&
                       (i == 0 || o.KeyWaits[i - 1].At <= o.KeyWaits[i].At),
                   "a wait at %zu of %zu codes", o.KeyWaits[i].At, o.Keys.size());
    FUZZ_CHECK(d.Trace >= 0 && d.Trace <= 256, "trace %d", d.Trace);
    FUZZ_CHECK(!d.Disasm || d.Disasm->first <= d.Disasm->second, "a listing that ends before it starts");
    for (const auto& s : d.Saves)
        FUZZ_CHECK(!s.File.empty() && s.First <= s.Last, "a save of %s from %04X to %04X", s.File.c_str(), s.First,
                   s.Last);

    // Parsed into fresh options, so anything Plain failed to write shows up as a difference from
    // the first parse.
    TOptions again;
    const bool ok = TryParse(Plain(o), again, error);
    FUZZ_CHECK(ok, "the plain form is refused: %s", error.c_str());
    FUZZ_CHECK(Same(o, again), "the plain form parses to other options");
    return 0;
}
