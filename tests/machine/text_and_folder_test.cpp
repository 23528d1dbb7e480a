// Windows-1251 <-> UTF-8, and finding the data folder whatever its letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine/data_folder.h"
#include "core/text.h"

namespace fs = std::filesystem;

TEST(Text, Cp1251AndUtf8)
{
    // Both sides are std::string, so each conversion is compared by length as well as content. A
    // Cyrillic letter is one byte in Windows-1251 and two in UTF-8: C0 becomes D0 90.
    struct TCase { std::string cp1251, utf8; };
    const TCase cases[] = {
        {"ABC 123", "ABC 123"},
        {"\xC0\xC1\xDF\xE0\xFF", "АБЯая"},
        {"\xA8\xB8\xB9\xAB\xBB\x97", "Ёё№«»—"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
    }
}

TEST(Text, EveryDefinedByteGoesThereAndBack)
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;     // no character has this code
        // Built by length, so byte 0 makes a string of one character, not an empty one.
        const std::string one(1, char(b));
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), one) << "byte " << b;
    }
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8("\x98")), "?");
}

TEST(Text, WhatWindows1251LacksBecomesAQuestionMark)
{
    // The euro sign has a code, 88h, and is kept. The literal is split because the b would
    // otherwise be read as a third hex digit.
    EXPECT_EQ(Utf8ToCp1251("a€b"), "a\x88" "b");
    // These take two, three and four bytes in UTF-8, yet each gives a single question mark: one
    // for a character, not one for a byte.
    EXPECT_EQ(Utf8ToCp1251("ä中😀"), "???");
    EXPECT_EQ(Utf8ToCp1251("x\xFFy"), "x?y");          // not UTF-8 at all
    EXPECT_EQ(Utf8ToCp1251("x\xD0"), "x?");            // cut short
    EXPECT_EQ(Utf8ToCp1251("\xD0Z"), "?Z");            // a lead byte without its follower
}

class DataFolder : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of this fixture running at the same time do
    // not share a folder.
    fs::path Dir = fs::temp_directory_path() /
                   ("zorvan-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override { fs::remove_all(Dir); fs::create_directories(Dir); }
    void TearDown() override { fs::remove_all(Dir); }
    void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
};

TEST_F(DataFolder, FoundWhateverTheCase)
{
    EXPECT_EQ(FindDataFolder(Dir.string()), "");
    Touch(Dir / "bin");                                  // a file of that name is no folder
    EXPECT_EQ(FindDataFolder(Dir.string()), "");
    // Removed first because on a file system that ignores case, "bin" and "Bin" are the same name
    // and the folder could not be created.
    fs::remove(Dir / "bin");
    fs::create_directory(Dir / "Bin");
    EXPECT_EQ(FindDataFolder(Dir.string()), (Dir / "Bin").string());
}

TEST_F(DataFolder, FilesFoundWhateverTheCase)
{
    fs::create_directory(Dir / "BIN");
    const std::string folder = FindDataFolder(Dir.string());
    ASSERT_EQ(folder, (Dir / "BIN").string());
    EXPECT_EQ(FindDataFile(folder, "ZORVAN.rom"), "");
    Touch(Dir / "BIN" / "zorvan.ROM");
    EXPECT_EQ(FindDataFile(folder, "ZORVAN.rom"), (Dir / "BIN" / "zorvan.ROM").string());
    // An empty folder name is what FindDataFolder gives when it finds nothing, so its result can
    // be passed on without a check.
    EXPECT_EQ(FindDataFile("", "ZORVAN.rom"), "");
    fs::create_directory(Dir / "BIN" / "About.zvh");     // a folder is not a page
    EXPECT_EQ(FindDataFile(folder, "about.zvh"), "");
}
