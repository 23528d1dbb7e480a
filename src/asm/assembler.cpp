/*
 * Turns assembly source into bytes, symbols and errors by going over the same lines twice. The
 * first pass fills the symbol table, so that the second can use names defined further down. In
 * both, DoLine splits off a label, handles conditionals and passes the rest to the directive, data
 * or instruction code. The location counter moves in both passes, but bytes and errors are kept
 * only in the second, so a line must take the same length each time. Assembling a single line
 * presets the symbols and address and works as a second pass at once.
 */
#include "asm/assembler.h"

#include <algorithm>
#include <map>

#include "asm/expression.h"
#include "asm/lexer.h"
#include "asm/opcodes.h"

namespace {

constexpr std::string_view kDirectives[] = {"ORG", "EQU", "SET", "DB", "DW", "DS", "END", "IF", "ELSE", "ENDIF"};

bool IsDirective(std::string_view upper)
{
    return std::find(std::begin(kDirectives), std::end(kDirectives), upper) != std::end(kDirectives);
}

// Expects an upper-case word, so callers pass the text through Upper first.
bool IsReserved(std::string_view upper)
{
    return IsMnemonic(upper) || IsDirective(upper) || IsRegisterName(upper) || IsOperatorWord(upper);
}

// The 1-based column of a byte offset: UTF-8 continuation bytes do not count.
int Column(std::string_view line, int pos)
{
    // With one two-byte Cyrillic letter before it, offset 2 gives column 2, not 3. An offset past
    // the end stops at the line's end.
    int col = 1;
    for (int i = 0; i < pos && i < int(line.size()); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// The pieces are views into the text, which must outlive them. Blank lines are kept so that line
// numbers stay right, but a final newline adds no line: "A\r\nB\n" gives "A" and "B".
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view l = text.substr(pos, eol - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        pos = eol + 1;
    }
    return lines;
}

// Where a name was defined in this pass and whether its value was known there.
struct TNameState {
    // For labels and EQU names this is settled in the first pass and kept in the second, so a
    // strict expression is judged alike in both.
    bool Firm = false;
    int SeenInPass = 0;
};

// One open IF. Inside a skipped block Parent is false, and then neither branch can become active.
struct TCondition {
    bool Active = true;     // lines assembled now
    bool Parent = true;     // the enclosing block is assembled
    bool Taken = false;     // the IF's branch was chosen
    bool ElseSeen = false;
    int Line = 0, Column = 0;
};

class CAssembler {
public:
    TAsmResult R;
    bool LineMode = false;      // the debugger's one line: no definitions but labels, no ORG

    // Location and conditions start afresh in each pass, while symbols and name states carry over,
    // as the second pass depends on them.
    void Run(const std::vector<std::string_view>& lines)
    {
        R.Lines.resize(lines.size());
        for (Pass = 1; Pass <= 2; ++Pass) {
            Loc = 0;
            Ended = false;
            Conditions.clear();
            for (size_t i = 0; i < lines.size() && !Stopped; ++i) {
                TAsmLine& ln = R.Lines[i];
                // The record is rebuilt in each pass, so nothing from the first remains. Lines
                // after END still get their number and source text.
                ln = TAsmLine{};
                ln.Line = int(i) + 1;
                ln.Source = std::string(lines[i]);
                if (!Ended) DoLine(ln, lines[i]);
            }
            // Each IF still open is reported at its own position, also when END came before its
            // ENDIF.
            if (Pass == 2)
                for (const TCondition& c : Conditions) Report(EAsmError::MissingEndif, c.Line, c.Column);
        }
    }

    // Must come before OneLine. Each name is marked as firm and seen in pass 2, otherwise Lookup
    // would refuse SET names and strict expressions would take the others for forward references.
    // Pass 2 also makes errors and bytes count.
    void Preset(const CSymbolTable& symbols, uint16_t origin)
    {
        R.Symbols = symbols;
        for (const TSymbol* s : symbols.ByName()) States[CSymbolTable::Key(s->Name)] = {true, 2};
        Pass = 2;
        Loc = origin;
    }

    void OneLine(std::string_view text)
    {
        R.Lines.resize(1);
        R.Lines[0].Line = 1;
        R.Lines[0].Source = std::string(text);
        DoLine(R.Lines[0], text);
    }

private:
    int Pass = 1;
    // Wider than 16 bits because it can reach 10000h, the place just after a byte at FFFFh.
    uint32_t Loc = 0;
    bool Ended = false;
    bool Stopped = false;
    std::vector<TCondition> Conditions;
    std::map<std::string, TNameState> States;
    // One flag for each address that has received a byte. Space left by DS is not marked, so code
    // may later be placed there.
    std::vector<bool> Used = std::vector<bool>(0x10000, false);

    // The line in work.
    TAsmLine* Ln = nullptr;
    std::string_view Text;
    bool LineFailed = false;

    // The first error beyond the limit is replaced by TooManyErrors at its position, so the list
    // holds at most one entry more than the limit. Stopped then ends the loop over the lines.
    void Report(EAsmError code, int line, int column)
    {
        if (Stopped) return;
        if (int(R.Errors.size()) >= kAsmErrorLimit) {
            R.Errors.push_back({EAsmError::TooManyErrors, line, column});
            Stopped = true;
            return;
        }
        R.Errors.push_back({code, line, column});
    }
    // The first error of a line; reported in the second pass only.
    void Error(EAsmError code, int pos)
    {
        // The flag is set in the first pass too, though nothing is reported there. It also tells
        // Emit to keep the line's bytes out of the result.
        if (LineFailed) return;
        LineFailed = true;
        if (Pass == 2) Report(code, Ln->Line, Column(Text, pos));
    }
    void Error(const TExprError& e) { Error(e.Code, e.Pos); }

    // Finds a name's value regardless of case. In the first pass an undefined name is merely
    // unknown, as it may be defined further down; in the second it is an error.
    TValue Lookup(const TToken& name, TExprError* e, bool* failed)
    {
        const std::string key = Upper(name.Text);
        if (IsRegisterName(key) || IsMnemonic(key) || IsDirective(key)) {
            *e = {EAsmError::BadOperand, name.Pos, true};
            *failed = true;
            return {};
        }
        const TSymbol* s = R.Symbols.Find(key);
        const TNameState st = States.count(key) ? States[key] : TNameState{};
        // A SET name still holds its last value from the first pass, so it counts as undefined
        // until a SET line of the second pass has been reached.
        if (Pass == 2 && (!s || !s->Known || (s->Kind == ESymbolKind::Set && st.SeenInPass != 2))) {
            *e = {EAsmError::UndefinedSymbol, name.Pos, false};
            *failed = true;
            return {};
        }
        if (!s) return {0, false, false};
        // In the second pass a name defined further down has its value already, but was last seen
        // in pass 1, so it is not firm.
        return {s->Value, s->Known, st.Firm && st.SeenInPass == Pass};
    }

    // An expression; strict ones (ORG, DS, IF) need every name defined with its value on an earlier line.
    bool Expression(CLexer& lx, TValue& v, bool strict = false)
    {
        const int start = lx.Pos();
        TExprError e;
        const TNameLookup lookup = [this](const TToken& n, TExprError* err, bool* f) { return Lookup(n, err, f); };
        if (!ParseExpression(lx, Loc, lookup, v, e)) {
            Error(e);
            return false;
        }
        if (strict && !(v.Known && v.Firm)) {
            Error(EAsmError::ForwardReference, start);
            return false;
        }
        return true;
    }
    // An expression that must fit in [min, max] once known.
    bool Ranged(CLexer& lx, int64_t min, int64_t max, int64_t& value, bool* syntax = nullptr)
    {
        const int start = lx.Pos();
        TValue v;
        TExprError e;
        const TNameLookup lookup = [this](const TToken& n, TExprError* err, bool* f) { return Lookup(n, err, f); };
        if (!ParseExpression(lx, Loc, lookup, v, e)) {
            Error(e);
            if (syntax) *syntax = e.Syntax;
            return false;
        }
        // A value not yet known passes unchecked, since the first pass needs only the length. On
        // any failure the caller's value stays as it was.
        if (v.Known && (v.Value < min || v.Value > max)) {
            Error(EAsmError::OutOfRange, start);
            return false;
        }
        value = v.Value;
        return true;
    }

    // A stray closing parenthesis and a token the lexer could not read get their own errors;
    // anything else left over is a bad operand.
    bool ExpectEnd(CLexer& lx)
    {
        if (lx.Peek().Is(ETokenKind::End)) return true;
        Error(lx.Peek().Is(ETokenKind::Close) ? EAsmError::Parenthesis
              : lx.Peek().Is(ETokenKind::Bad) ? lx.Peek().Error : EAsmError::BadOperand,
              lx.Pos());
        return false;
    }

    // Adds or updates a symbol under its upper-case key but keeps the first spelling. For a single
    // line a label is only checked for a reserved name and not stored.
    void Define(const TToken& name, ESymbolKind kind, const TValue& v)
    {
        const std::string key = Upper(name.Text);
        if (IsReserved(key)) return Error(EAsmError::ReservedName, name.Pos);
        if (LineMode) return;
        TSymbol* old = R.Symbols.Find(key);
        const bool reset = old && old->Kind == ESymbolKind::Set && kind == ESymbolKind::Set;
        if (old && !reset && (Pass == 1 || old->Line != Ln->Line)) return Error(EAsmError::DefinedTwice, name.Pos);
        TSymbol s;
        s.Name = old ? old->Name : std::string(name.Text);
        s.Kind = kind;
        s.Line = Ln->Line;
        s.Value = v.Value;
        s.Known = v.Known;
        if (Pass == 2 && old && !v.Known) s = *old;     // keep the first pass's value
        R.Symbols.Define(s);
        TNameState& st = States[key];
        if (Pass == 1 || kind == ESymbolKind::Set) st.Firm = v.Known && v.Firm;
        st.SeenInPass = Pass;
    }
    // The label takes the current location, so this must run before the line's bytes move it.
    void DefineLabel(const TToken& name)
    {
        Ln->HasAddress = true;
        Define(name, ESymbolKind::Label, {int64_t(Loc), true, true});
    }

    void Emit(const std::vector<uint8_t>& bytes, int pos)
    {
        Ln->HasAddress = true;
        const uint32_t n = uint32_t(bytes.size());
        // The end may be exactly 10000h: two bytes fit at FFFEh, three do not. The location then
        // stays at 10000h, so later bytes are refused too instead of wrapping to 0.
        if (Loc + n > 0x10000) {
            Error(EAsmError::PastEnd, pos);
            Loc = 0x10000;
            return;
        }
        if (Pass == 2 && !LineFailed && !LineMode)
            for (uint32_t i = 0; i < n; ++i)
                if (Used[Loc + i]) {
                    Error(EAsmError::Overlap, pos);
                    break;
                }
        // A failed line stores nothing but still advances the location below, so later labels keep
        // their first-pass addresses.
        if (Pass == 2 && !LineFailed && n > 0) {
            Ln->Bytes = bytes;
            for (uint32_t i = 0; i < n; ++i) Used[Loc + i] = true;
            auto& segs = R.Segments;
            // Bytes that follow on directly join the last segment: one at 0100h with 3 bytes is
            // continued at 0103h. A gap from ORG, DS or a failed line starts a new segment.
            if (!segs.empty() && segs.back().Address + segs.back().Bytes.size() == Loc)
                segs.back().Bytes.insert(segs.back().Bytes.end(), bytes.begin(), bytes.end());
            else
                segs.push_back({uint16_t(Loc), bytes});
        }
        Loc += n;
    }

    // IF, ELSE and ENDIF; true when the word was one of them.
    bool Conditional(const TToken& word, CLexer& lx)
    {
        const bool active = Conditions.empty() || Conditions.back().Active;
        if (word.IsWord("IF")) {
            TCondition c;
            c.Line = Ln->Line;
            c.Column = Column(Text, word.Pos);
            c.Parent = active;
            // In a skipped block the expression is not even parsed, so undefined names there cause
            // no error. When it fails in an assembled block, Taken stays false and the ELSE branch
            // is the one assembled.
            if (active) {
                TValue v;
                if (Expression(lx, v, true) && ExpectEnd(lx)) c.Taken = v.Value != 0;
            }
            c.Active = c.Parent && c.Taken;
            Conditions.push_back(c);
            return true;
        }
        if (word.IsWord("ELSE")) {
            // A second ELSE changes nothing in the block, and is reported only if the enclosing
            // block is assembled.
            if (Conditions.empty() || Conditions.back().ElseSeen) {
                if (Conditions.empty() || Conditions.back().Parent) Error(EAsmError::MisplacedConditional, word.Pos);
                return true;
            }
            TCondition& c = Conditions.back();
            c.ElseSeen = true;
            c.Active = c.Parent && !c.Taken;
            if (c.Parent) ExpectEnd(lx);
            return true;
        }
        if (word.IsWord("ENDIF")) {
            if (Conditions.empty()) {
                Error(EAsmError::MisplacedConditional, word.Pos);
                return true;
            }
            // Read before the pop, which destroys the entry.
            const bool parent = Conditions.back().Parent;
            Conditions.pop_back();
            if (parent) ExpectEnd(lx);
            return true;
        }
        return false;
    }

    void DoLine(TAsmLine& ln, std::string_view text)
    {
        Ln = &ln;
        Text = text;
        LineFailed = false;
        ln.Address = uint16_t(Loc);
        CLexer lx(text);
        // Taken before Conditional changes the stack, so an IF, ELSE or ENDIF line is marked by
        // the state that held ahead of it.
        const bool active = Conditions.empty() || Conditions.back().Active;

        // A label, a defined name, or the statement's word.
        std::optional<TToken> name;
        std::optional<TToken> word;
        if (lx.Peek().Is(ETokenKind::Name)) {
            // A colon makes the word a name at any position. A reserved word is otherwise the
            // statement, except at the line's start before EQU, SET or =, where Define can refuse
            // it as a name. Other words are names at the line's start or before EQU, SET, =, a
            // mnemonic or a directive. An indented "FOO 5" thus makes FOO an unknown mnemonic.
            TToken first = lx.Next();
            const std::string up = Upper(first.Text);
            const TToken& next = lx.Peek();
            if (next.Is(ETokenKind::Colon)) {
                lx.Next();
                name = first;
            } else if (IsReserved(up) && !(first.Pos == 0 && (next.IsWord("EQU") || next.IsWord("SET") || next.IsOperator('=')))) {
                word = first;
            } else if (next.IsWord("EQU") || next.IsWord("SET") || next.IsOperator('=') || first.Pos == 0 ||
                       (next.Is(ETokenKind::Name) && (IsMnemonic(Upper(next.Text)) || IsDirective(Upper(next.Text))))) {
                name = first;
            } else {
                word = first;
            }
        }
        if (!word) {
            if (lx.Peek().Is(ETokenKind::Name) || lx.Peek().IsOperator('=')) word = lx.Next();
        }
        if (LineMode && word && (word->IsWord("IF") || word->IsWord("ELSE") || word->IsWord("ENDIF")))
            return Error(EAsmError::NotInLine, word->Pos);
        // Must run before the return for skipped lines, or the ELSE or ENDIF that ends the
        // skipping would be missed.
        if (word && Conditional(*word, lx)) {
            ln.Assembled = active;
            if (active && name) Error(EAsmError::BadOperand, name->Pos);
            return;
        }
        ln.Assembled = active;
        if (!active) return;

        if (!word) {
            if (name) DefineLabel(*name);
            if (!lx.Peek().Is(ETokenKind::End)) Error(lx.Peek().Is(ETokenKind::Bad) ? lx.Peek().Error
                                                      : EAsmError::UnknownMnemonic, lx.Pos());
            return;
        }
        const std::string w = Upper(word->Text);
        if (w == "EQU" || w == "SET" || w == "=") {
            if (!name) return Error(EAsmError::NameMissing, word->Pos);
            if (LineMode) return Error(EAsmError::NotInLine, word->Pos);
            TValue v;
            // A bad expression still defines the name, without a known value, so that a second
            // definition is noticed.
            if (!Expression(lx, v)) v.Known = false;
            else if (!ExpectEnd(lx)) v.Known = false;
            Define(*name, w == "EQU" ? ESymbolKind::Equ : ESymbolKind::Set, v);
            if (v.Known) {
                ln.HasValue = true;
                // Only the low 16 bits are shown, so -1 appears as FFFFh.
                ln.Value = uint16_t(v.Value);
            }
            return;
        }
        if (w == "ORG") {
            if (LineMode) return Error(EAsmError::NotInLine, word->Pos);
            int64_t v = 0;
            TValue tv;
            const int start = lx.Pos();
            // A bad or out-of-range address leaves the location alone. A label on this line is
            // defined after the move and so gets the new address.
            if (Expression(lx, tv, true) && ExpectEnd(lx)) {
                v = tv.Value;
                if (v < 0 || v > 0xFFFF) Error(EAsmError::OutOfRange, start);
                else Loc = uint32_t(v);
            }
            ln.Address = uint16_t(Loc);
            if (name) DefineLabel(*name);
            ln.HasAddress = true;
            return;
        }
        if (name) DefineLabel(*name);
        if (w == "END") {
            if (LineMode) return Error(EAsmError::NotInLine, word->Pos);
            if (!lx.Peek().Is(ETokenKind::End)) {
                int64_t start = 0;
                if (Ranged(lx, 0, 0xFFFF, start) && ExpectEnd(lx) && Pass == 2) R.Start = uint16_t(start);
            }
            // Assembly ends here even when the start address was wrong.
            Ended = true;
            return;
        }
        if (w == "DS") {
            if (LineMode) return Error(EAsmError::NotInLine, word->Pos);
            TValue v;
            const int start = lx.Pos();
            // The size must be known at this line, as it sets every later address and both passes
            // have to agree on it.
            if (!Expression(lx, v, true) || !ExpectEnd(lx)) return;
            if (v.Value < 0) return Error(EAsmError::OutOfRange, start);
            ln.HasAddress = true;
            if (Loc + v.Value > 0x10000) {
                Error(EAsmError::PastEnd, start);
                Loc = 0x10000;
                return;
            }
            ln.Reserved = uint32_t(v.Value);
            Loc += uint32_t(v.Value);
            return;
        }
        if (w == "DB" || w == "DW") return Data(lx, *word, w == "DW");
        const TOpcodeInfo* info = nullptr;
        if (!IsMnemonic(w, &info)) return Error(EAsmError::UnknownMnemonic, word->Pos);
        Instruction(lx, *word, w, *info);
    }

    void Data(CLexer& lx, const TToken& word, bool words)
    {
        std::vector<uint8_t> bytes;
        bool syntax = false;
        if (lx.Peek().Is(ETokenKind::End)) Error(EAsmError::BadOperand, lx.Pos());
        else
            do {
                // A string standing alone gives one byte for each of its characters, while 'A'+1
                // has to be read as an expression. A copy of the lexer looks past the string, and
                // the real one moves only if a comma or the end follows.
                if (!words && lx.Peek().Is(ETokenKind::String)) {
                    CLexer ahead = lx;
                    const TToken s = ahead.Next();
                    if (ahead.Peek().Is(ETokenKind::Comma) || ahead.Peek().Is(ETokenKind::End)) {
                        bytes.insert(bytes.end(), s.Chars.begin(), s.Chars.end());
                        lx = ahead;
                        continue;
                    }
                }
                int64_t v = 0;
                if (words) {
                    // The result is ignored on purpose: a value that is out of range or undefined
                    // counts as 0 and keeps its place, so the length does not change. Words go low
                    // byte first, 1234h as 34h 12h.
                    Ranged(lx, -0x8000, 0xFFFF, v, &syntax);
                    bytes.push_back(uint8_t(v));
                    bytes.push_back(uint8_t(v >> 8));
                } else {
                    Ranged(lx, -0x80, 0xFF, v, &syntax);
                    bytes.push_back(uint8_t(v));
                }
                // After a syntax error the lexer's place in the line is uncertain, so the
                // remaining items and the check for the line's end are skipped.
                if (syntax) break;
            } while (lx.Peek().Is(ETokenKind::Comma) && (lx.Next(), true));
        if (!syntax) ExpectEnd(lx);
        Emit(bytes, word.Pos);
    }

    void Instruction(CLexer& lx, const TToken& word, const std::string& mnemonic, const TOpcodeInfo& info)
    {
        std::string regs[2];
        int64_t imm = 0;
        int firstOperand = lx.Pos();
        bool ok = true;
        for (int i = 0; ok && i < info.RegisterCount; ++i) {
            if (i > 0) {
                if (!lx.Peek().Is(ETokenKind::Comma)) {
                    Error(EAsmError::BadOperand, lx.Pos());
                    ok = false;
                    break;
                }
                lx.Next();
            }
            // The number of RST goes to the opcode search as a one-digit text, in the place of a
            // register.
            if (mnemonic == "RST") {
                int64_t n = 0;
                ok = Ranged(lx, 0, 7, n);
                regs[i] = std::string(1, char('0' + n));
                continue;
            }
            const TToken& t = lx.Peek();
            const std::string r = Upper(t.Text);
            if (!t.Is(ETokenKind::Name) || !IsRegisterName(r)) {
                Error(t.Is(ETokenKind::Bad) ? t.Error : EAsmError::BadOperand, t.Pos);
                ok = false;
                break;
            }
            regs[i] = r;
            lx.Next();
        }
        if (ok && info.Immediate != EImmediate::None) {
            // A comma is expected only when a register operand came before the immediate value.
            if (info.RegisterCount > 0) {
                if (!lx.Peek().Is(ETokenKind::Comma)) {
                    Error(EAsmError::BadOperand, lx.Pos());
                    ok = false;
                } else {
                    lx.Next();
                }
            }
            if (ok) {
                if (lx.Peek().Is(ETokenKind::End)) {
                    Error(EAsmError::BadOperand, lx.Pos());
                    ok = false;
                } else if (info.Immediate == EImmediate::Byte) {
                    ok = Ranged(lx, -0x80, 0xFF, imm);
                } else {
                    ok = Ranged(lx, -0x8000, 0xFFFF, imm);
                }
            }
        }
        if (ok) ok = ExpectEnd(lx);
        int opcode = -1;
        if (ok) {
            // Operands not used stay empty strings. A combination the instruction does not have
            // gives a negative result and is reported at the first operand.
            opcode = FindOpcode(mnemonic, regs[0], regs[1]);
            if (opcode < 0) Error(EAsmError::BadOperand, firstOperand);
        }
        // The length depends on the mnemonic alone, so a line with bad operands still takes its
        // full space. An immediate value of 1234h puts 34h in the second byte and 12h in the
        // third.
        std::vector<uint8_t> bytes(size_t(info.Length()), 0);
        if (opcode >= 0) bytes[0] = uint8_t(opcode);
        if (info.Length() >= 2) bytes[1] = uint8_t(imm);
        if (info.Length() == 3) bytes[2] = uint8_t(imm >> 8);
        Emit(bytes, word.Pos);
    }
};

}  // namespace

// Searches line by line and passes over those without bytes, such as bare labels and DS. The end
// is computed wider than 16 bits, so a line reaching FFFFh is found too. The pointer is into Lines
// and null when nothing matches.
const TAsmLine* TAsmResult::LineAt(uint16_t address) const
{
    for (const TAsmLine& l : Lines)
        if (!l.Bytes.empty() && address >= l.Address && address < l.Address + l.Bytes.size()) return &l;
    return nullptr;
}

// Gaps between segments, such as DS space, are not counted.
size_t TAsmResult::ByteCount() const
{
    size_t n = 0;
    for (const TProgramSegment& s : Segments) n += s.Bytes.size();
    return n;
}

TAsmResult Assemble(std::string_view source)
{
    CAssembler a;
    a.Run(SplitLines(source));
    return std::move(a.R);
}

// Text from the first CR or LF on is ignored. The result carries either the first error or the
// bytes, and the caller's symbols are not changed.
TLineAssembly AssembleLine(std::string_view line, uint16_t address, const CSymbolTable& symbols)
{
    CAssembler a;
    a.LineMode = true;
    a.Preset(symbols, address);
    const size_t eol = line.find_first_of("\r\n");
    a.OneLine(line.substr(0, eol));
    TLineAssembly r;
    if (!a.R.Errors.empty()) r.Error = a.R.Errors.front();
    else r.Bytes = a.R.Lines[0].Bytes;
    return r;
}

// Gives the form "file:line:column: words", for example "a.asm:3:5: bad operand".
std::string AsmErrorText(const std::string& file, const TAsmError& error)
{
    return file + ":" + std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " +
           AsmErrorWords(error.Code).English;
}
