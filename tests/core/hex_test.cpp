// The hex texts of bytes and words.
#include <gtest/gtest.h>

#include "core/hex.h"

namespace {

TEST(Hex, Texts)
{
    EXPECT_EQ(HexByte(0x0A), "0Ah");
    EXPECT_EQ(HexByte(0xCB), "CBh");
    EXPECT_EQ(HexByte(0x00), "00h");
    EXPECT_EQ(HexWord(0x1000), "1000h");
    EXPECT_EQ(HexWord(0xABCF), "ABCFh");
    EXPECT_EQ(HexWord(0x000F), "000Fh");
}

}  // namespace
