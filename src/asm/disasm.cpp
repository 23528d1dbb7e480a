/*
 * Turns opcode bytes into Intel mnemonic text, taking the spelling, registers and operand kind
 * from the opcode table. Disassemble puts the operand after what Name returns, and its style
 * decides between display and source numbers and whether symbol names may replace an address. No
 * state is kept between calls.
 */
#include "asm/disasm.h"

#include "asm/opcodes.h"
#include "asm/symbols.h"
#include "core/hex.h"

namespace {

std::string Name(const TOpcodeInfo& f)
{
    std::string s(f.Mnemonic);
    for (int i = 0; i < f.RegisterCount; ++i) {
        s += i == 0 ? ' ' : ',';
        s += f.Registers[i];
    }
    return s;
}

std::string Number(unsigned value, int digits, EDisasmForm form)
{
    return form == EDisasmForm::Source ? SourceHex(value, digits) : HexDigits(value, digits);
}

}  // namespace

std::string SourceHex(unsigned value, int digits)
{
    // The lexer reads a word that starts with a letter as a name, so FFh would come back as a
    // symbol; 0FFh comes back as a number.
    const std::string s = HexDigits(value, digits);
    return s[0] > '9' ? "0" + s : s;
}

int InstructionLength(uint8_t opcode) { return Opcode(opcode).Length(); }

bool IsInstruction(uint8_t opcode) { return Opcode(opcode).Valid(); }

std::string OpcodeName(uint8_t opcode)
{
    const TOpcodeInfo& f = Opcode(opcode);
    return f.Valid() ? Name(f) : "DB " + HexByte(opcode);
}

std::string Disassemble(uint8_t opcode, uint8_t b1, uint8_t b2) { return Disassemble(opcode, b1, b2, {}); }

std::string Disassemble(uint8_t opcode, uint8_t b1, uint8_t b2, const TDisasmStyle& style)
{
    const TOpcodeInfo& f = Opcode(opcode);
    if (!f.Valid()) return "DB " + Number(opcode, 2, style.Form);
    std::string s = Name(f);
    if (f.Immediate == EImmediate::None) return s;
    std::string value;
    if (f.Immediate == EImmediate::Byte) {
        value = Number(b1, 2, style.Form);
    } else {
        // The low byte comes first: b1 = CBh and b2 = A5h give A5CBh. A symbol is preferred, then
        // an inside name, then the number.
        const uint16_t word = uint16_t(b2 << 8 | b1);
        const TSymbol* name = style.Symbols ? style.Symbols->At(word, f.TakesCodeAddress()) : nullptr;
        const std::string inside = !name && f.TakesCodeAddress() && style.Inside ? style.Inside(word) : std::string();
        value = name ? name->Name : !inside.empty() ? inside : Number(word, 4, style.Form);
    }
    return s + (f.RegisterCount > 0 ? "," : " ") + value;
}

std::string FormatListingLine(const TListingLine& line)
{
    std::string s = HexWord(line.Address).substr(0, 4) + "  ";
    std::string bytes;
    for (int i = 0; i < line.Length; ++i) {
        if (i) bytes += ' ';
        bytes += HexByte(line.Bytes[i]).substr(0, 2);
    }
    // Three bytes take 8 characters, so padding to 10 keeps the instruction text aligned.
    bytes.resize(10, ' ');
    return s + bytes + line.Text;
}
