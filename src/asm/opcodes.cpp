/*
 * Builds the 8080 instruction table at compile time by decoding the bit fields of each opcode,
 * then sorts the valid opcodes into an index for searching by name. Going from code to instruction
 * is a plain array access; going from mnemonic and registers to code is a binary search of the
 * index. Both directions read the same table, so they can't disagree. The data is constant, and
 * the names in it point to string literals.
 */
#include "asm/opcodes.h"

#include <algorithm>

namespace {

using std::string_view;

// Indexed by the three-bit register field of an opcode; 6 is M, the memory operand.
constexpr string_view kReg[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
constexpr string_view kPair[4] = {"B", "D", "H", "SP"};
// PUSH and POP take PSW where the other register-pair instructions take SP, at field value 3.
constexpr string_view kPairPush[4] = {"B", "D", "H", "PSW"};
// The restart number is held as text in the register operand, so RST 0 to RST 7 are found by the
// same search as register forms.
constexpr string_view kRestart[8] = {"0", "1", "2", "3", "4", "5", "6", "7"};
constexpr string_view kAlu[8] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
constexpr string_view kAluImm[8] = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};
constexpr string_view kRet[8] = {"RNZ", "RZ", "RNC", "RC", "RPO", "RPE", "RP", "RM"};
constexpr string_view kJump[8] = {"JNZ", "JZ", "JNC", "JC", "JPO", "JPE", "JP", "JM"};
constexpr string_view kCall[8] = {"CNZ", "CZ", "CNC", "CC", "CPO", "CPE", "CP", "CM"};

constexpr TOpcodeInfo Op(string_view m, EImmediate imm = EImmediate::None) { return {m, {}, 0, imm}; }
constexpr TOpcodeInfo Op(string_view m, string_view r, EImmediate imm = EImmediate::None) { return {m, {r, {}}, 1, imm}; }
constexpr TOpcodeInfo Op(string_view m, string_view r1, string_view r2) { return {m, {r1, r2}, 2, EImmediate::None}; }

// The instruction of one opcode, by the fields of its bits.
constexpr TOpcodeInfo Decode(uint8_t op)
{
    constexpr auto B = EImmediate::Byte, W = EImmediate::Word;
    // For 78h the fields are r1 = 7 and r2 = 0, which gives MOV A,B. The pair field rp overlaps
    // the upper two bits of r1, so each instruction group uses one or the other.
    const int r1 = (op >> 3) & 7, r2 = op & 7, rp = (op >> 4) & 3;
    // This must come before the MOV range: by its fields 76h would read as MOV M,M, which doesn't
    // exist.
    if (op == 0x76) return Op("HLT");
    if (op >= 0x40 && op < 0x80) return Op("MOV", kReg[r1], kReg[r2]);
    if (op >= 0x80 && op < 0xC0) return Op(kAlu[r1], kReg[r2]);
    if (op < 0x40) {
        // Bit 3 is part of the match here, as it tells LXI from DAD and INX from DCX. 31h has low
        // digit 1 and rp = 3, so it is LXI SP.
        switch (op & 0x0F) {
        case 0x1: return Op("LXI", kPair[rp], W);
        case 0x3: return Op("INX", kPair[rp]);
        case 0x9: return Op("DAD", kPair[rp]);
        case 0xB: return Op("DCX", kPair[rp]);
        default: break;
        }
        switch (op) {
        case 0x00: return Op("NOP");
        case 0x02: return Op("STAX", "B");
        case 0x12: return Op("STAX", "D");
        case 0x0A: return Op("LDAX", "B");
        case 0x1A: return Op("LDAX", "D");
        case 0x07: return Op("RLC");
        case 0x0F: return Op("RRC");
        case 0x17: return Op("RAL");
        case 0x1F: return Op("RAR");
        case 0x22: return Op("SHLD", W);
        case 0x2A: return Op("LHLD", W);
        case 0x27: return Op("DAA");
        case 0x2F: return Op("CMA");
        case 0x32: return Op("STA", W);
        case 0x3A: return Op("LDA", W);
        case 0x37: return Op("STC");
        case 0x3F: return Op("CMC");
        default: break;
        }
        // The remaining codes repeat every eight: 3Eh has r1 = 7 and low bits 6, so it is MVI A.
        // Codes such as 08h, with low bits 0, end here as empty entries.
        switch (op & 7) {
        case 4: return Op("INR", kReg[r1]);
        case 5: return Op("DCR", kReg[r1]);
        case 6: return Op("MVI", kReg[r1], B);
        default: return {};
        }
    }
    switch (op & 7) {
    case 0: return Op(kRet[r1]);
    case 2: return Op(kJump[r1], W);
    case 4: return Op(kCall[r1], W);
    case 6: return Op(kAluImm[r1], B);
    case 7: return Op("RST", kRestart[r1]);
    case 1:
        // Bit 3 clear means a pair instruction: F1h has rp = 3 and is POP PSW. With the bit set,
        // the codes are single instructions or empty, like D9h.
        if (!(op & 8)) return Op("POP", kPairPush[rp]);
        if (op == 0xC9) return Op("RET");
        if (op == 0xE9) return Op("PCHL");
        if (op == 0xF9) return Op("SPHL");
        return {};
    case 5:
        if (!(op & 8)) return Op("PUSH", kPairPush[rp]);
        if (op == 0xCD) return Op("CALL", W);
        return {};
    default: break;
    }
    switch (op) {
    case 0xC3: return Op("JMP", W);
    case 0xD3: return Op("OUT", B);
    case 0xDB: return Op("IN", B);
    case 0xE3: return Op("XTHL");
    case 0xEB: return Op("XCHG");
    case 0xF3: return Op("DI");
    case 0xFB: return Op("EI");
    default: return {};
    }
}

constexpr std::array<TOpcodeInfo, 256> BuildTable()
{
    std::array<TOpcodeInfo, 256> t{};
    for (int op = 0; op < 256; ++op) t[op] = Decode(uint8_t(op));
    return t;
}

constexpr std::array<TOpcodeInfo, 256> kTable = BuildTable();

// The opcodes ordered by mnemonic, then registers: the assembler's index.
struct TIndex {
    std::array<uint8_t, 256> Order{};
    // Entries of Order from Count on stay 0, which would read as NOP, so searches must stop at
    // Count.
    int Count = 0;
};

// Orders by plain text comparison, mnemonic first; an empty register sorts before a named one. The
// sort and FindOpcode must share this order, or the binary search would miss entries.
constexpr bool Before(const TOpcodeInfo& a, const TOpcodeInfo& b)
{
    if (a.Mnemonic != b.Mnemonic) return a.Mnemonic < b.Mnemonic;
    if (a.Registers[0] != b.Registers[0]) return a.Registers[0] < b.Registers[0];
    return a.Registers[1] < b.Registers[1];
}

constexpr TIndex BuildIndex()
{
    TIndex x;
    for (int op = 0; op < 256; ++op)
        if (kTable[op].Valid()) x.Order[x.Count++] = uint8_t(op);
    std::sort(x.Order.begin(), x.Order.begin() + x.Count,
              [](uint8_t a, uint8_t b) { return Before(kTable[a], kTable[b]); });
    return x;
}

constexpr TIndex kIndex = BuildIndex();

const uint8_t* IndexBegin() { return kIndex.Order.data(); }
const uint8_t* IndexEnd() { return kIndex.Order.data() + kIndex.Count; }

}  // namespace

bool TOpcodeInfo::TakesCodeAddress() const
{
    // LXI, SHLD, LHLD, STA and LDA take a word as well, but it is data or a data address, so the
    // mnemonic has to be checked too.
    if (Immediate != EImmediate::Word || Mnemonic.empty()) return false;
    return Mnemonic == "JMP" || Mnemonic == "CALL" || std::find(std::begin(kJump), std::end(kJump), Mnemonic) != std::end(kJump) ||
           std::find(std::begin(kCall), std::end(kCall), Mnemonic) != std::end(kCall);
}

const std::array<TOpcodeInfo, 256>& OpcodeTable() { return kTable; }

int FindOpcode(std::string_view mnemonic, std::string_view reg1, std::string_view reg2)
{
    // The key carries just the fields that Before compares; its register count and immediate play
    // no part.
    TOpcodeInfo key;
    key.Mnemonic = mnemonic;
    key.Registers[0] = reg1;
    key.Registers[1] = reg2;
    const uint8_t* it = std::lower_bound(IndexBegin(), IndexEnd(), key,
                                         [](uint8_t op, const TOpcodeInfo& k) { return Before(kTable[op], k); });
    if (it == IndexEnd()) return -1;
    const TOpcodeInfo& f = kTable[*it];
    // The search gives the first entry not below the key, which may be another instruction: MOV
    // M,M lands on MVI A and so returns -1.
    if (f.Mnemonic != mnemonic || f.Registers[0] != reg1 || f.Registers[1] != reg2) return -1;
    return *it;
}

bool IsMnemonic(std::string_view upper, const TOpcodeInfo** info)
{
    // Comparing mnemonics alone works because they are the first sort key. The hit is the first
    // form in the index: for MOV that is MOV A,A, good for the operand count and immediate but not
    // for its registers.
    const uint8_t* it = std::lower_bound(IndexBegin(), IndexEnd(), upper,
                                         [](uint8_t op, std::string_view m) { return kTable[op].Mnemonic < m; });
    if (it == IndexEnd() || kTable[*it].Mnemonic != upper) return false;
    if (info) *info = &kTable[*it];
    return true;
}

bool IsRegisterName(std::string_view upper)
{
    static constexpr string_view kNames[] = {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"};
    return std::find(std::begin(kNames), std::end(kNames), upper) != std::end(kNames);
}
