#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The 8080 instruction set as one table: for each of the 256 opcodes its
// mnemonic, its register operands (as written in source: "A", "M", "SP",
// "PSW", the restart number "0" to "7") and the immediate it takes. The
// assembler and the disassembler both read it.

enum class EImmediate : uint8_t { None, Byte, Word };

struct TOpcodeInfo {
    std::string_view Mnemonic;          // empty for the twelve codes without an instruction
    std::string_view Registers[2];      // register operands, RegisterCount of them
    uint8_t RegisterCount = 0;
    EImmediate Immediate = EImmediate::None;

    constexpr bool Valid() const { return !Mnemonic.empty(); }
    // Bytes of the instruction, opcode included (1 for no instruction).
    constexpr int Length() const { return Immediate == EImmediate::Word ? 3 : Immediate == EImmediate::Byte ? 2 : 1; }
    // A jump, call or conditional jump or call: the word is a code address.
    bool TakesCodeAddress() const;
};

const std::array<TOpcodeInfo, 256>& OpcodeTable();
inline const TOpcodeInfo& Opcode(uint8_t code) { return OpcodeTable()[code]; }

// The opcode of a mnemonic with these register operands (upper case), or -1.
// For an instruction with an immediate the immediate is not among them:
// ("MVI", {"A"}) or ("JMP", {}).
int FindOpcode(std::string_view mnemonic, std::string_view reg1 = {}, std::string_view reg2 = {});
// Whether the upper-case word is a mnemonic of the instruction set; its
// register operand count and immediate (the same for all its opcodes) in *info.
bool IsMnemonic(std::string_view upper, const TOpcodeInfo** info = nullptr);
// A register or register-pair name: A B C D E H L M SP PSW.
bool IsRegisterName(std::string_view upper);
