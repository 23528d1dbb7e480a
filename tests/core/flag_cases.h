#pragma once
// Results and flags of the arithmetic and logic steps: one instruction with
// the operand in B, the state before and after.
#include <cstdint>
#include <ostream>
#include <vector>

#include "cpu_fixture.h"

namespace zt {

// F: S Z 0 AC 0 P 1 CY.
constexpr uint8_t S = 0x80, Zf = 0x40, AC = 0x10, P = 0x04, CY = 0x01, Bit1 = 0x02;

struct FlagCase {
    const char* Name;
    uint8_t Opcode;     // operand in B where there is one
    uint8_t A, B, FIn;
    uint8_t AOut, FOut;
};

inline void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.Name; }

// Loads the case's instruction into m, runs it with run(m) and checks A, F,
// the flag bytes and B; where names the path in the messages.
template <class TM, class TRun> void CheckFlagCase(const FlagCase& c, TRun run, const char* where)
{
    TM m;
    LoadProgram(m, {c.Opcode});
    m.CPU.A = c.A;
    m.CPU.B = c.B;
    SetFlags(m.CPU, c.FIn);
    run(m);
    EXPECT_EQ(m.CPU.A, c.AOut) << where;
    EXPECT_EQ(m.CPU.F, c.FOut) << where;
    // The flag bytes are the live copy of F.
    EXPECT_EQ(m.CPU.FlagS, (c.FOut >> 7) & 1) << where;
    EXPECT_EQ(m.CPU.FlagZ, (c.FOut >> 6) & 1) << where;
    EXPECT_EQ(m.CPU.FlagAC, (c.FOut >> 4) & 1) << where;
    EXPECT_EQ(m.CPU.FlagP, (c.FOut >> 2) & 1) << where;
    EXPECT_EQ(m.CPU.FlagCY, c.FOut & 1) << where;
    EXPECT_EQ(m.CPU.B, c.B) << where;
}

inline const std::vector<FlagCase>& FlagCases()
{
    static const std::vector<FlagCase> cases = {
    // INR: AC when the low digit wraps to 0; CY untouched.
    FlagCase{"INR_0F", 0x3C, 0x0F, 0, Bit1, 0x10, Bit1 | AC},
    FlagCase{"INR_FF", 0x3C, 0xFF, 0, Bit1, 0x00, Bit1 | Zf | AC | P},
    FlagCase{"INR_10_keeps_CY", 0x3C, 0x10, 0, 0xD7, 0x11, Bit1 | P | CY},
    // DCR: AC = 1 unless the new low digit is 1111.
    FlagCase{"DCR_10", 0x3D, 0x10, 0, Bit1, 0x0F, Bit1 | P},
    FlagCase{"DCR_01", 0x3D, 0x01, 0, Bit1, 0x00, Bit1 | Zf | AC | P},
    FlagCase{"DCR_00", 0x3D, 0x00, 0, Bit1, 0xFF, Bit1 | S | P},
    FlagCase{"ADD_3A_C6", 0x80, 0x3A, 0xC6, Bit1, 0x00, 0x57},
    FlagCase{"ADD_99_99", 0x80, 0x99, 0x99, Bit1, 0x32, Bit1 | AC | CY},
    FlagCase{"ADD_no_carry", 0x80, 0x12, 0x34, 0xD7, 0x46, Bit1},
    FlagCase{"ADC_0F_carry_in", 0x88, 0x0F, 0x00, Bit1 | CY, 0x10, Bit1 | AC},
    FlagCase{"ADC_FF_carry_in", 0x88, 0xFF, 0x00, Bit1 | CY, 0x00, Bit1 | Zf | AC | P | CY},
    // SUB and CMP: AC is the carry out of bit 3 of d + NOT s + 1.
    FlagCase{"SUB_A", 0x97, 0x00, 0, Bit1, 0x00, Bit1 | Zf | AC | P},
    FlagCase{"SUB_01_02", 0x90, 0x01, 0x02, Bit1, 0xFF, Bit1 | S | P | CY},
    FlagCase{"SUB_10_01", 0x90, 0x10, 0x01, Bit1, 0x0F, Bit1 | P},
    FlagCase{"SUB_1F_01", 0x90, 0x1F, 0x01, Bit1, 0x1E, Bit1 | AC | P},
    // SBB: AC when (d & 0Fh) - (s & 0Fh) - CY >= 0.
    FlagCase{"SBB_00_FF_carry", 0x98, 0x00, 0xFF, Bit1 | CY, 0x00, Bit1 | Zf | P | CY},
    FlagCase{"SBB_05_04_carry", 0x98, 0x05, 0x04, Bit1 | CY, 0x00, Bit1 | Zf | AC | P},
    FlagCase{"SBB_05_05_carry", 0x98, 0x05, 0x05, Bit1 | CY, 0xFF, Bit1 | S | P | CY},
    FlagCase{"SBB_no_carry_in", 0x98, 0x05, 0x05, Bit1, 0x00, Bit1 | Zf | AC | P},
    // ANA: AC is bit 3 of d OR s, before the AND; CY cleared.
    FlagCase{"ANA_08_01", 0xA0, 0x08, 0x01, 0xD7, 0x00, Bit1 | Zf | AC | P},
    FlagCase{"ANA_F0_07", 0xA0, 0xF0, 0x07, Bit1 | AC | CY, 0x00, Bit1 | Zf | P},
    FlagCase{"ANA_result", 0xA0, 0xF3, 0x3C, Bit1, 0x30, Bit1 | AC | P},
    FlagCase{"ORA", 0xB0, 0x0F, 0xF0, 0xD7, 0xFF, Bit1 | S | P},
    FlagCase{"XRA", 0xA8, 0x5A, 0x5A, 0xD7, 0x00, Bit1 | Zf | P},
    // CMP: A unchanged; Z, S and P from d - s.
    FlagCase{"CMP_equal", 0xB8, 0x05, 0x05, Bit1, 0x05, Bit1 | Zf | AC | P},
    FlagCase{"CMP_even_difference", 0xB8, 0x05, 0x02, Bit1, 0x05, Bit1 | AC | P},
    FlagCase{"CMP_odd_difference", 0xB8, 0x07, 0x00, 0xD7, 0x07, Bit1 | AC},
    FlagCase{"CMP_below", 0xB8, 0x01, 0x02, Bit1, 0x01, Bit1 | S | P | CY},
    // Rotates change CY only.
    FlagCase{"RLC_80", 0x07, 0x80, 0, Bit1 | AC, 0x01, Bit1 | AC | CY},
    FlagCase{"RRC_01", 0x0F, 0x01, 0, 0xD6, 0x80, 0xD7},
    FlagCase{"RAL_80", 0x17, 0x80, 0, Bit1, 0x00, Bit1 | CY},
    FlagCase{"RAL_carry_in", 0x17, 0x01, 0, Bit1 | CY, 0x03, Bit1},
    FlagCase{"RAR_01", 0x1F, 0x01, 0, Bit1 | AC, 0x00, Bit1 | AC | CY},
    FlagCase{"RAR_carry_in", 0x1F, 0x02, 0, Bit1 | CY, 0x81, Bit1},
    FlagCase{"CMA_no_flags", 0x2F, 0x5A, 0, Bit1, 0xA5, Bit1},
    FlagCase{"CMA_no_flags_set", 0x2F, 0x5A, 0, 0xD7, 0xA5, 0xD7},
    FlagCase{"STC_keeps_AC", 0x37, 0x00, 0, Bit1 | AC, 0x00, Bit1 | AC | CY},
    FlagCase{"CMC_set", 0x3F, 0x00, 0, Bit1 | CY, 0x00, Bit1},
    FlagCase{"CMC_clear", 0x3F, 0x00, 0, 0xD6, 0x00, 0xD7},
    // DAA from the value on entry.
    FlagCase{"DAA_9A", 0x27, 0x9A, 0, Bit1, 0x00, Bit1 | Zf | AC | P | CY},
    FlagCase{"DAA_15_AC", 0x27, 0x15, 0, Bit1 | AC, 0x1B, Bit1 | P},
    FlagCase{"DAA_20_CY", 0x27, 0x20, 0, Bit1 | CY, 0x80, Bit1 | S | CY},
    FlagCase{"DAA_9B", 0x27, 0x9B, 0, Bit1, 0x01, Bit1 | AC | CY},
    FlagCase{"DAA_A0", 0x27, 0xA0, 0, Bit1, 0x00, Bit1 | Zf | P | CY},
    FlagCase{"DAA_88_none", 0x27, 0x88, 0, Bit1, 0x88, Bit1 | S | P},
    FlagCase{"DAA_32_AC_CY", 0x27, 0x32, 0, Bit1 | AC | CY, 0x98, Bit1 | S | CY}
    };
    return cases;
}

}  // namespace zt
