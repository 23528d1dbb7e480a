#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSymbolTable;

// The 8080 instruction set in Intel mnemonics, read from the opcode table.
// Two forms: the display form of the windows, operands in hex ("MVI A,3Eh",
// "JMP A5CBh"), and the source form, which the assembler reads back: a 0
// before a number that starts with a letter ("MVI A,0FFh") and labels where
// they are known ("JNZ LOOP").

enum class EDisasmForm : uint8_t { Display, Source };

struct TDisasmStyle {
    EDisasmForm Form = EDisasmForm::Display;
    // Names for word operands: a jump or call target by any symbol of its
    // value, other addresses by a label only.
    const CSymbolTable* Symbols = nullptr;
    // A jump or call target that is no symbol's value: a name for a place
    // inside a label's code ("LOOP+2"), or empty for none.
    std::function<std::string(uint16_t)> Inside;
};

// Bytes an instruction takes, opcode included (1 for the codes without an instruction).
int InstructionLength(uint8_t opcode);
// False for the twelve codes that are no instruction on this processor.
bool IsInstruction(uint8_t opcode);
// The mnemonic and its register operands, without the immediate or address
// bytes: "MOV A,M", "MVI A", "LXI H", "JNZ", "RST 7"; "DB 08h" for no instruction.
std::string OpcodeName(uint8_t opcode);
// The whole instruction; b1 and b2 are the bytes after the opcode (read as
// InstructionLength says). "DB 08h" for a code without an instruction.
std::string Disassemble(uint8_t opcode, uint8_t b1 = 0, uint8_t b2 = 0);
std::string Disassemble(uint8_t opcode, uint8_t b1, uint8_t b2, const TDisasmStyle& style);
// A number in the source form: "0FFh", "1000h", "0C3A5h".
std::string SourceHex(unsigned value, int digits);

struct TListingLine {
    uint16_t Address = 0;
    int Length = 1;
    uint8_t Bytes[3] = {0, 0, 0};
    std::string Text;           // the instruction
};

// The instruction at address; read(addr) gives a byte of memory (addresses wrap at FFFFh).
template <class TRead>
TListingLine DisassembleAt(uint16_t address, TRead read, const TDisasmStyle& style = {})
{
    TListingLine l;
    l.Address = address;
    l.Bytes[0] = read(address);
    l.Length = InstructionLength(l.Bytes[0]);
    for (int i = 1; i < l.Length; ++i) l.Bytes[i] = read(uint16_t(address + i));
    l.Text = Disassemble(l.Bytes[0], l.Bytes[1], l.Bytes[2], style);
    return l;
}

// "1000  3E 05     MVI A,05h": address, bytes, instruction.
std::string FormatListingLine(const TListingLine& line);

// The instructions that start from first up to and including last.
template <class TRead>
std::vector<TListingLine> ListRange(uint16_t first, uint16_t last, TRead read, const TDisasmStyle& style = {})
{
    std::vector<TListingLine> lines;
    uint32_t a = first;
    while (a <= last) {
        lines.push_back(DisassembleAt(uint16_t(a), read, style));
        a += uint32_t(lines.back().Length);
    }
    return lines;
}

// An address from which `lines` instructions or fewer (as many as can be)
// run straight into `address`, found by walking from each start up to 3*lines
// bytes before it; address itself if none does. read(addr) gives a byte.
template <class TRead>
uint16_t StartBefore(uint16_t address, int lines, TRead read)
{
    uint16_t best = address;
    int bestCount = 0;
    for (int back = 3 * lines; back > 0; --back) {
        if (address < back) continue;
        uint32_t a = uint32_t(address - back);
        int count = 0;
        while (a < address) {
            a += uint32_t(InstructionLength(read(uint16_t(a))));
            ++count;
        }
        if (a != address) continue;
        if (count <= lines && count > bestCount) {
            best = uint16_t(address - back);
            bestCount = count;
        }
    }
    return best;
}
