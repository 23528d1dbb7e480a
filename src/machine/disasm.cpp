/*
 * Turns 8080 machine code into assembler text, one instruction at a time. The opcode alone settles
 * the mnemonic, the operand kind and whether the byte is an instruction at all; Form works that
 * out by a chain of range and bit-field tests, and the length, name and text functions all ask it,
 * so their answers agree. Nothing is kept between calls. A byte that is no instruction becomes a
 * one-byte DB line, and the listing formatter only lines up text that is ready.
 */
#include "machine/disasm.h"

#include "core/hex.h"

namespace {

// Indexed by the opcode's 3-bit register field; 6 is M, the memory byte HL points to.
constexpr const char* kReg[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
constexpr const char* kPair[4] = {"B", "D", "H", "SP"};
// PUSH and POP take pair 3 as PSW, where the other pair instructions take it as SP.
constexpr const char* kPairPush[4] = {"B", "D", "H", "PSW"};
constexpr const char* kCond[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr const char* kAlu[8] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
constexpr const char* kAluImm[8] = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};

enum TOperand : uint8_t { NoOperand, Byte, Word };

// Short returns such as {"HLT"} in Form rely on these defaults: no operand, valid.
struct TForm {
    std::string Name;
    TOperand Operand = NoOperand;
    bool Valid = true;
};

TForm Form(uint8_t op)
{
    // The fields overlap, and each branch uses those its group has: 0x3E gives r1 = 7 and r2 = 6,
    // hence MVI A.
    const int r1 = (op >> 3) & 7, r2 = op & 7, rp = (op >> 4) & 3;
    const std::string s1 = kReg[r1], s2 = kReg[r2];
    // Has to precede the MOV range, where 0x76 would read as MOV M,M.
    if (op == 0x76) return {"HLT"};
    if (op >= 0x40 && op < 0x80) return {"MOV " + s1 + "," + s2};
    if (op >= 0x80 && op < 0xC0) return {std::string(kAlu[r1]) + " " + s2};
    if (op < 0x40) {
        switch (op & 0x0F) {
        case 0x1: return {std::string("LXI ") + kPair[rp], Word};
        case 0x3: return {std::string("INX ") + kPair[rp]};
        case 0x9: return {std::string("DAD ") + kPair[rp]};
        case 0xB: return {std::string("DCX ") + kPair[rp]};
        default: break;
        }
        switch (op) {
        case 0x00: return {"NOP"};
        case 0x02: return {"STAX B"};
        case 0x12: return {"STAX D"};
        case 0x0A: return {"LDAX B"};
        case 0x1A: return {"LDAX D"};
        case 0x07: return {"RLC"};
        case 0x0F: return {"RRC"};
        case 0x17: return {"RAL"};
        case 0x1F: return {"RAR"};
        case 0x22: return {"SHLD", Word};
        case 0x2A: return {"LHLD", Word};
        case 0x27: return {"DAA"};
        case 0x2F: return {"CMA"};
        case 0x32: return {"STA", Word};
        case 0x3A: return {"LDA", Word};
        case 0x37: return {"STC"};
        case 0x3F: return {"CMC"};
        default: break;
        }
        // Reached only by what the two switches above left; 0x08 and 0x10 have low bits 0 and end
        // as invalid.
        switch (op & 7) {
        case 4: return {"INR " + s1};
        case 5: return {"DCR " + s1};
        case 6: return {"MVI " + s1, Byte};
        default: return {"", NoOperand, false};
        }
    }
    switch (op & 7) {
    case 0: return {std::string("R") + kCond[r1]};
    case 2: return {std::string("J") + kCond[r1], Word};
    case 4: return {std::string("C") + kCond[r1], Word};
    case 6: return {kAluImm[r1], Byte};
    case 7: return {"RST " + std::to_string(r1)};
    case 1:
        if (!(op & 8)) return {std::string("POP ") + kPairPush[rp]};
        if (op == 0xC9) return {"RET"};
        if (op == 0xE9) return {"PCHL"};
        if (op == 0xF9) return {"SPHL"};
        return {"", NoOperand, false};
    case 5:
        if (!(op & 8)) return {std::string("PUSH ") + kPairPush[rp]};
        if (op == 0xCD) return {"CALL", Word};
        return {"", NoOperand, false};
    default: break;
    }
    // Only opcodes with low bits 3 get here; they share no pattern, so each is matched whole.
    switch (op) {
    case 0xC3: return {"JMP", Word};
    case 0xD3: return {"OUT", Byte};
    case 0xDB: return {"IN", Byte};
    case 0xE3: return {"XTHL"};
    case 0xEB: return {"XCHG"};
    case 0xF3: return {"DI"};
    case 0xFB: return {"EI"};
    default: return {"", NoOperand, false};
    }
}

}  // namespace

// An invalid opcode has no operand and so counts as 1 byte, in step with its DB text.
int InstructionLength(uint8_t opcode)
{
    const TForm f = Form(opcode);
    return f.Operand == Word ? 3 : f.Operand == Byte ? 2 : 1;
}

bool IsInstruction(uint8_t opcode) { return Form(opcode).Valid; }

std::string OpcodeName(uint8_t opcode)
{
    const TForm f = Form(opcode);
    return f.Valid ? f.Name : "DB " + HexByte(opcode);
}

std::string Disassemble(uint8_t opcode, uint8_t b1, uint8_t b2)
{
    const TForm f = Form(opcode);
    if (!f.Valid) return "DB " + HexByte(opcode);
    if (f.Operand == NoOperand) return f.Name;
    // The low byte comes first: b1 = 0x34 and b2 = 0x12 give 0x1234. A byte operand leaves b2
    // unused.
    const std::string value = f.Operand == Byte ? HexByte(b1) : HexWord(uint16_t(b2 << 8 | b1));
    // A space means the name already holds a register: MVI A goes on with a comma, JMP with a
    // space.
    const bool hasRegister = f.Name.find(' ') != std::string::npos;
    return f.Name + (hasRegister ? "," : " ") + value;
}

std::string FormatListingLine(const TListingLine& line)
{
    std::string s = HexWord(line.Address).substr(0, 4) + "  ";
    std::string bytes;
    for (int i = 0; i < line.Length; ++i) {
        if (i) bytes += ' ';
        bytes += HexByte(line.Bytes[i]).substr(0, 2);
    }
    // Three bytes take 8 characters, so padding to 10 keeps two spaces before the text.
    bytes.resize(10, ' ');
    return s + bytes + line.Text;
}
