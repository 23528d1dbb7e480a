/*
 * Turns the argument vector into one options record, or throws TUsageError at the first argument
 * or combination it refuses. The loop in ParseArguments walks the arguments once, and the number,
 * address and key helpers convert the values. Options are checked against each other after the
 * loop, when their order no longer matters.
 */
#include "run/options.h"

#include "core/hex_parse.h"
#include "machine/key_text.h"

uint64_t ParseNumber(const std::string& text, const char* what, int base, uint64_t max)
{
    if (text.empty()) throw TUsageError(std::string("empty ") + what);
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw TUsageError(std::string("bad ") + what + ": " + text);
        // Tested before the multiplication, so v * base + d can neither wrap nor pass max. With
        // base 16 and max 0xFF, FF passes as 15 is not above (255 - 15) / 16 = 15; the last digit
        // of 100 finds v = 16 above 255 / 16 = 15 and throws. The subtraction is unsigned, so max
        // must not be below the largest digit.
        if (v > (max - d) / base) throw TUsageError(std::string(what) + " out of range: " + text);
        v = v * base + d;
    }
    return v;
}

uint16_t ParseAddress(const std::string& text, const std::string& what)
{
    const auto a = ParseHexAddress(text);
    if (!a) throw TUsageError(what + ": not a hexadecimal address 0000 to FFFF: " + text);
    return *a;
}

void ParseKeys(const std::string& text, std::string& out, std::vector<TKeyWait>& waits, size_t& skipped)
{
    std::string literal;
    auto flush = [&] {
        const TKeyCodes k = TextToKeyCodes(literal);
        out += k.Codes;
        skipped += k.Skipped;
        literal.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') { literal += text[i]; continue; }
        // The plain text so far must reach out before the escape does, or codes would change order
        // and a wait would record too small a position.
        flush();
        if (++i == text.size()) throw TUsageError("--keys: a lone backslash at the end");
        // Codes from escapes go into out as they are, without the conversion that literal text
        // gets.
        switch (text[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'e': out += '\x1B'; break;
        case '\\': out += '\\'; break;
        case 'x':
            // i stands on the x, so both digits must lie at i + 1 and i + 2; \x41 has i = 1 and
            // size 4, which just fits.
            if (i + 2 >= text.size()) throw TUsageError("--keys: \\x needs two hex digits");
            out += char(ParseNumber(text.substr(i + 1, 2), "--keys \\x code", 16, 0xFF));
            i += 2;
            break;
        case 'w': {
            const size_t close = text.find('}', i + 1);
            if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string::npos)
                throw TUsageError("--keys: \\w wants {TEXT}, the text to wait for");
            if (close == i + 2) throw TUsageError("--keys: \\w{} needs a text to wait for, not an empty one");
            // In \w{OK} i is 1 and close is 5, so the text starts at 3 and has 5 - 1 - 2 = 2
            // characters. The first closing brace ends it, so the text cannot hold one. The
            // position counts from the start of out, which keeps the codes of earlier calls.
            waits.push_back({out.size(), text.substr(i + 2, close - i - 2)});
            i = close;
            break;
        }
        default: throw TUsageError(std::string("--keys: unknown escape \\") + text[i]);
        }
    }
    flush();
}

TOptions ParseArguments(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw TUsageError(a + " needs a value");
            // Moving i past the value keeps the loop from reading it as an option, even when it
            // starts with dashes.
            return argv[++i];
        };
        auto named = [&]() -> std::string {
            std::string v = value();
            if (v.empty()) throw TUsageError(a + " needs a file name, not an empty one");
            return v;
        };
        if (o.Debug.Take(argc, argv, i)) continue;
        if (a == "--rom") o.Rom = value();
        else if (a == "--dump") o.Dump = named();
        else if (a == "--load") {
            const std::string v = value();
            // The last @ splits, so a file name may hold others: a@b@2000 gives a@b and 2000.
            const auto at = v.rfind('@');
            if (at == std::string::npos || at == 0) throw TUsageError("--load wants FILE@ADDR: " + v);
            o.Loads.emplace_back(v.substr(0, at), ParseAddress(v.substr(at + 1), "--load"));
        } else if (a == "--start") o.Start = ParseAddress(value(), "--start");
        else if (a == "--keys") ParseKeys(value(), o.Keys, o.KeyWaits, o.KeysSkipped);
        else if (a == "--cycles") o.Cycles = ParseNumber(value(), "--cycles");
        else if (a == "--until") {
            o.Until = value();
            if (o.Until->empty()) throw TUsageError("--until needs a text to wait for, not an empty one");
        }
        else if (a == "--until-halt") o.UntilHalt = true;
        else if (a == "--screen") o.Screen = true;
        else if (a == "--transcript") o.Transcript = true;
        else if (a == "--stats") o.Stats = true;
        else if (a == "--rate") {
            o.Rate = double(ParseNumber(value(), "--rate", 10, 1'000'000'000));
            if (*o.Rate < 1) throw TUsageError("--rate must be at least 1");
        } else if (a == "--load-state") o.LoadState = named();
        else if (a == "--save-state") o.SaveState = named();
        else if (a == "--cpm") o.Cpm = named();
        else if (a == "--cpm-dir") {
            o.CpmDir = value();
            if (o.CpmDir.empty()) throw TUsageError("--cpm-dir needs a folder name, not an empty one");
        } else if (a == "--cpm-args") {
            o.CpmArgs = value();
            if (o.CpmArgs.size() > 126) throw TUsageError("--cpm-args: longer than the 126 characters of a command tail");
            for (char c : o.CpmArgs)
                if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F)
                    throw TUsageError("--cpm-args: only printable ASCII characters go into a command tail");
        }
        else if (a == "--help" || a == "-h") {
            o.Help = true;
            // Later arguments are not read, and the checks after the loop are skipped.
            return o;
        }
        else throw TUsageError("unknown argument: " + a);
    }
    if (o.Debug.Lists()) {      // the listing is all that is done: nothing runs
        // The first match in this order is the one named: --trace beside --until reports --trace.
        const char* refused = o.Debug.Trace ? "--trace" : o.Debug.HasBreaks() ? "--break"
                            : !o.Keys.empty() || !o.KeyWaits.empty() ? "--keys" : o.Until ? "--until"
                            : o.UntilHalt ? "--until-halt" : nullptr;
        if (refused) throw TUsageError(std::string(refused) + " does not apply with --disasm: nothing runs");
    }
    if (!o.Cpm.empty()) {
        const char* refused = o.Start ? "--start" : o.Until ? "--until" : o.UntilHalt ? "--until-halt"
                            : !o.LoadState.empty() ? "--load-state" : nullptr;
        if (refused) throw TUsageError(std::string(refused) + " does not apply with --cpm");
    } else {
        if (!o.CpmDir.empty()) throw TUsageError("--cpm-dir applies only with --cpm");
        if (!o.CpmArgs.empty()) throw TUsageError("--cpm-args applies only with --cpm");
    }
    return o;
}

