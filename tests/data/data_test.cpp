// The data folder the programs run from: the ROM image, the switch and
// shadow-memory pictures and the help pages, as the build lays them out.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The committed files and the copies the build made of them. Both root folders are macros the
// build supplies as string literals.
const fs::path SourceData = fs::path(ZORVAN_SOURCE_DIR) / "bin";
const fs::path BuiltData = fs::path(ZORVAN_BINARY_DIR) / "bin";

// Binary mode keeps CR LF and every other byte as stored. A file that cannot be opened gives an
// empty string and no error, so tests that compare two files first make sure that one has content.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces old content. The stream closes on return, so the bytes are in the file before another
// program opens it.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// ---------------------------------------------------------------- pictures

constexpr int SwitchWidth = 20;
constexpr int SwitchHeight = 32;
// The order is that of the pictures from left to right in the strip; cell() multiplies it by the
// width, so Pressed starts at x = 40. CellName follows the same order.
enum Cell { Up, Disabled, Pressed, Down };
const char* const CellName[] = {"up", "disabled", "pressed", "down"};

enum class Colour { Green, Yellow, Red, White };

struct SwitchFile {
    const char* name;
    Colour colour;
};

// The test library finds this by its parameter type and then prints the file name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SwitchFile& f, std::ostream* os) { *os << f.name; }

// Each entry runs all SwitchPicture tests. The part before the dot becomes the test's name, so it
// must be unique and made of letters and digits.
const SwitchFile SwitchFiles[] = {
    {"SwitchG.zvb", Colour::Green}, {"SwitchY.zvb", Colour::Yellow}, {"SwitchR.zvb", Colour::Red},
    {"SwitchW.zvb", Colour::White}, {"NumberG.zvb", Colour::Green},  {"NumberY.zvb", Colour::Yellow},
    {"ArrowY.zvb", Colour::Yellow},
};

// A Windows bitmap: "BM" and a BITMAPINFOHEADER (40 bytes) or a later one.
void expectWindowsBitmap(const fs::path& path) {
    const std::string b = readBytes(path);
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40. The check
    // also keeps the reads below inside the string. A failure here leaves only this helper; the
    // calling test goes on.
    ASSERT_GE(b.size(), 54u) << path;
    EXPECT_EQ(b.substr(0, 2), "BM") << path;
    // Puts together a little-endian number. The cast to uint8_t comes first because char may be
    // signed, and a byte from 80h up would otherwise spread ones over the higher bits.
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    EXPECT_EQ(u32(2), b.size()) << path << ": file size in the header";
    EXPECT_GE(u32(14), 40u) << path << ": info header size";
}

// The format is named because Qt does not know the .zvb ending. A failed load gives a null image,
// which the callers see by isNull() or by its size.
QImage loadBitmap(const fs::path& path) {
    QImage img;
    img.load(QString::fromStdString(path.string()), "BMP");
    return img;
}

QImage cell(const QImage& strip, Cell c) {
    return strip.copy(int(c) * SwitchWidth, 0, SwitchWidth, SwitchHeight);
}

// The switch cap: the coloured (or, for white switches, the bright
// colourless) part that shows where the lever is.
bool isCap(QRgb px, Colour colour) {
    // Judged by saturation and brightness: white caps need little colour and much light, coloured
    // ones strong colour and some light. Greys and dark edges fall out either way.
    const QColor c = QColor::fromRgb(px);
    if (colour == Colour::White)
        return c.hsvSaturationF() < 0.12 && c.valueF() > 0.9;
    return c.hsvSaturationF() > 0.5 && c.valueF() > 0.35;
}

bool hueFits(QRgb px, Colour colour) {
    const int hue = QColor::fromRgb(px).hsvHue();
    switch (colour) {
    case Colour::Green: return hue >= 90 && hue <= 150;
    case Colour::Yellow: return hue >= 38 && hue <= 65;
    // Red lies on both sides of 0 on the colour circle, so 350 and 10 both fit. The test for 0 or
    // more keeps out -1, which Qt returns for a colourless pixel.
    case Colour::Red: return hue >= 345 || (hue >= 0 && hue <= 15);
    case Colour::White: return true;
    }
    return false;
}

// The centre stays 0 when no cap pixel was found, which looks like a cap at the very top; check
// pixels before using it.
struct CapStats {
    int pixels = 0;
    int hueMatches = 0;
    double centreY = 0;
};

// Collects the cap pixels, how many of them have the right hue, and their mean row, which tells
// where the lever stands.
CapStats capStats(const QImage& img, Colour colour) {
    CapStats s;
    double sumY = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            if (!isCap(px, colour))
                continue;
            ++s.pixels;
            sumY += y;
            if (hueFits(px, colour))
                ++s.hueMatches;
        }
    if (s.pixels)
        s.centreY = sumY / s.pixels;
    return s;
}

// Counts exact differences of the whole pixel value. The size of the first image sets the range,
// so the second must be at least as large.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The mean grey value, from 0 for black to 255 for white. The image must have pixels, since the
// sum is divided by their number.
double meanLuminance(const QImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
}

class SwitchPicture : public testing::TestWithParam<SwitchFile> {};

TEST_P(SwitchPicture, IsAWindowsBitmapOfFourSwitchButtons) {
    const fs::path path = BuiltData / GetParam().name;
    ASSERT_TRUE(fs::exists(path)) << path;
    expectWindowsBitmap(path);
    const QImage img = loadBitmap(path);
    ASSERT_FALSE(img.isNull()) << path;
    EXPECT_EQ(img.width(), 4 * SwitchWidth);
    EXPECT_EQ(img.height(), SwitchHeight);
}

TEST_P(SwitchPicture, CapShowsTheLeverPositionInTheNamedColour) {
    const QImage img = loadBitmap(BuiltData / GetParam().name);
    // Needed before cell() is used: copying beyond the edge of an image gives zero pixels and no
    // error, so a strip that is too narrow would look like one with missing caps.
    ASSERT_EQ(img.size(), QSize(4 * SwitchWidth, SwitchHeight));
    const Colour colour = GetParam().colour;
    const double middle = SwitchHeight / 2.0;

    // Disabled is left out because it has no cap; StatesLookDifferent checks that.
    for (Cell c : {Up, Pressed, Down}) {
        SCOPED_TRACE(CellName[c]);
        const CapStats s = capStats(cell(img, c), colour);
        // At least 20 of the 640 pixels, so that the centre below rests on more than a few stray
        // ones.
        ASSERT_GE(s.pixels, 20) << "no cap to be seen";
        // Nine tenths leave room for blended edge pixels. With 25 cap pixels integer division asks
        // for 22. White caps pass in any case, since hueFits() accepts every hue for them.
        EXPECT_GE(s.hueMatches, s.pixels * 9 / 10) << "cap is not in the colour of the file name";
        // The middle is row 16, so an up cap must centre above row 12 and a down or pressed cap
        // below row 20.
        if (c == Up)
            EXPECT_LT(s.centreY, middle - 4) << "an up switch has its cap in the upper half";
        else
            EXPECT_GT(s.centreY, middle + 4) << "a down switch has its cap in the lower half";
    }
}

TEST_P(SwitchPicture, StatesLookDifferent) {
    const QImage img = loadBitmap(BuiltData / GetParam().name);
    ASSERT_EQ(img.size(), QSize(4 * SwitchWidth, SwitchHeight));
    const QImage up = cell(img, Up), disabled = cell(img, Disabled), pressed = cell(img, Pressed),
                 down = cell(img, Down);
    // An eighth of the 640 pixels is 80, so the states must differ by more than a few dots.
    const int area = SwitchWidth * SwitchHeight;
    EXPECT_GT(differingPixels(up, down), area / 8);
    EXPECT_GT(differingPixels(up, pressed), area / 8);
    // Pressed and down both show the lever down, so a single differing pixel is enough here.
    EXPECT_GT(differingPixels(pressed, down), 0);
    EXPECT_GT(differingPixels(up, disabled), area / 8);

    // Disabled: colourless and dim, no cap stands out.
    EXPECT_EQ(capStats(disabled, GetParam().colour).pixels, 0);
    for (int y = 0; y < SwitchHeight; ++y)
        for (int x = 0; x < SwitchWidth; ++x)
            ASSERT_LT(QColor::fromRgb(disabled.pixel(x, y)).valueF(), 0.6) << x << "," << y;
}

TEST_P(SwitchPicture, BuiltCopyEqualsTheCommittedFile) {
    const std::string committed = readBytes(SourceData / GetParam().name);
    // Two missing files would both read as empty and compare equal, so the committed one must have
    // content.
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(readBytes(BuiltData / GetParam().name), committed);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, SwitchPicture, testing::ValuesIn(SwitchFiles),
                         [](const testing::TestParamInfo<SwitchFile>& info) {
                             // Cuts the name at the dot, SwitchG.zvb to SwitchG, because a test
                             // name may not contain one.
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

TEST(DataFolderPictures, DigitSetDiffersFromPlainSet) {
    const std::pair<const char*, const char*> pairs[] = {
        {"SwitchG.zvb", "NumberG.zvb"}, {"SwitchY.zvb", "NumberY.zvb"}, {"SwitchY.zvb", "ArrowY.zvb"},
        {"NumberY.zvb", "ArrowY.zvb"}};
    for (const auto& [plain, digit] : pairs) {
        const QImage a = loadBitmap(BuiltData / plain), b = loadBitmap(BuiltData / digit);
        // differingPixels() needs equal sizes. Two images that both failed to load pass this line
        // but then differ in 0 pixels and fail below.
        ASSERT_EQ(a.size(), b.size()) << plain << " " << digit;
        for (Cell c : {Up, Down})
            EXPECT_GT(differingPixels(cell(a, c), cell(b, c)), 8) << plain << " " << digit << " " << CellName[c];
    }
}

TEST(DataFolderPictures, ShadowMemoryButtonFacesDifferClearly) {
    const fs::path on = BuiltData / "ShadowMemoryOn.zvb", off = BuiltData / "ShadowMemoryOff.zvb";
    for (const fs::path& p : {on, off}) {
        ASSERT_TRUE(fs::exists(p)) << p;
        expectWindowsBitmap(p);
        const QImage img = loadBitmap(p);
        ASSERT_FALSE(img.isNull()) << p;
        EXPECT_EQ(img.size(), QSize(81, 10)) << p;
        // p is the built file; its bare name leads to the committed one.
        EXPECT_EQ(readBytes(p), readBytes(SourceData / p.filename())) << "built copy of " << p;
    }
    const QImage a = loadBitmap(on), b = loadBitmap(off);
    ASSERT_EQ(a.size(), b.size());
    // More than 405 of the 810 pixels must differ, and the mean grey by more than 60 of 255, so
    // the two faces can be told apart at a glance.
    EXPECT_GT(differingPixels(a, b), 81 * 10 / 2);
    EXPECT_GT(std::abs(meanLuminance(a) - meanLuminance(b)), 60.0);
}

TEST(DataFolderRom, BuiltCopyEqualsTheCommittedImage) {
    const std::string committed = readBytes(SourceData / "ZORVAN.rom");
    // The fixed size also catches a missing file, which would read as 0 bytes.
    ASSERT_EQ(committed.size(), 2048u) << "bin/ZORVAN.rom";
    EXPECT_EQ(readBytes(BuiltData / "ZORVAN.rom"), committed);
}

// -------------------------------------------------------------- help pages

// Windows-1251 to Unicode for 80h..BFh (98h is unassigned); C0h..FFh are
// А..я in order.
const char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Writes one, two or three bytes. Four-byte characters are not handled; the largest value the
// table yields is 2122h. 0410h becomes D0h 90h.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes Windows-1251 text to UTF-8; nullopt at the first byte that has
// no character (98h) or is a control code other than CR and LF.
std::optional<std::string> decodeCp1251(const std::string& bytes, size_t* bad = nullptr) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Made unsigned first, because a negative char would pass the test below for a plain ASCII
        // byte.
        const auto b = uint8_t(bytes[i]);
        char32_t cp;
        if (b < 0x80)
            cp = b;
        else if (b >= 0xC0)
            cp = 0x0410 + (b - 0xC0);
        else
            cp = Cp1251High[b - 0x80];
        // Zero stands both for the unassigned 98h and for a real zero byte, so both are refused. A
        // tab is refused too, as a control code other than CR and LF.
        if (cp == 0 || (cp < 0x20 && cp != '\r' && cp != '\n') || cp == 0x7F) {
            if (bad)
                *bad = i;
            return std::nullopt;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// Lines of a page: every line ends with CR LF; false on a lone CR or LF.
bool splitCrLf(const std::string& bytes, std::vector<std::string>& lines) {
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                return false;
            lines.push_back(bytes.substr(start, i - start));
            // Steps over the LF and sets the start of the next line behind it. In "a", CR, LF, "b"
            // the CR is at 1, so i becomes 2 and the next line starts at 3.
            start = ++i + 1;
        } else if (bytes[i] == '\n') {
            return false;
        }
    }
    // Text after the last CR LF makes this false, so a page without a final line end is refused.
    // An empty page passes and has no lines.
    return start == bytes.size();
}

// Counts the bytes that start a character and skips the continuation bytes, 80h to BFh. A Cyrillic
// letter has two bytes and counts once.
size_t utf8Length(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// The name without its ending serves for the built page, its source text and the test's name. The
// mentions are words the page must contain.
struct HelpPage {
    const char* name;
    std::vector<const char*> mentions;
};

void PrintTo(const HelpPage& p, std::ostream* os) { *os << p.name; }

const HelpPage HelpPages[] = {
    {"About", {"Зорван", "КР580ВМ80А", "3.02"}},
    {"Description",
     {"004Ch", "0061h", "0040h", "0000h-07FFh", "0800h-0BFFh", "1000h", "00h", "01h", "03h", "60h", "63h",
      "64h", "RST 7"}},
    {"Controls", {"вп", "зх", "стоп", "пуск", "ком с пульта", "F10", "Caps Lock", "2000h", "C3h", "Ctrl+Shift+F12",
                  "Ctrl+Shift+F1", "Ctrl+Shift+F4"}},
    {"Requirements", {"Linux", "X11", "Qt 6", "ZORVAN.rom"}},
    {"Version", {"3.02"}},
    {"Assembler", {"ORG", "EQU", "SET", "DB", "DW", "DS", "END", "IF", "ELSE", "ENDIF", "0FFh", "HIGH", "LOW",
                   "MOD", "SHL", "lsb", "asm80", "имя определено дважды", "нет ENDIF", "значение вне допустимых пределов"}},
};

class HelpPageFile : public testing::TestWithParam<HelpPage> {};

TEST_P(HelpPageFile, IsWindows1251WithCrLfLineEnds) {
    const fs::path path = BuiltData / (std::string(GetParam().name) + ".zvh");
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string bytes = readBytes(path);
    std::vector<std::string> lines;
    ASSERT_TRUE(splitCrLf(bytes, lines)) << path << ": a line does not end with CR LF";
    size_t bad = 0;
    // Decodes the page as a whole to get the offset of the first bad byte for the message. Later
    // each line by itself is sure to decode.
    const auto text = decodeCp1251(bytes, &bad);
    ASSERT_TRUE(text) << path << ": byte " << bad << " is no Windows-1251 text character";
    EXPECT_TRUE(std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == '\t'; }));

    // The page says what its UTF-8 source says.
    std::string source = readBytes(fs::path(ZORVAN_SOURCE_DIR) / "help" / (std::string(GetParam().name) + ".txt"));
    std::string expected;
    // Puts the page together again with plain LF ends, so the source must itself use LF, end with
    // one, and carry no trailing blanks for the two to match.
    for (const std::string& line : lines) {
        expected += *decodeCp1251(line);
        expected += '\n';
    }
    EXPECT_EQ(expected, source) << "decoded page differs from help/" << GetParam().name << ".txt";
}

TEST_P(HelpPageFile, HasRealContentThatFitsTheHelpWindow) {
    const std::string bytes = readBytes(BuiltData / (std::string(GetParam().name) + ".zvh"));
    std::vector<std::string> lines;
    ASSERT_TRUE(splitCrLf(bytes, lines));
    EXPECT_GE(lines.size(), 25u);

    // A page that cannot be decoded becomes an empty text here and fails through the missing words
    // below.
    const std::string text = decodeCp1251(bytes).value_or("");
    int cyrillic = 0;
    for (const std::string& line : lines) {
        const std::string decoded = decodeCp1251(line).value_or("");
        // Counts characters, not bytes: a line of 64 Cyrillic letters is 128 bytes long in UTF-8
        // and still fits.
        EXPECT_LE(utf8Length(decoded), 64u) << "too long for the help window: " << decoded;
        EXPECT_TRUE(decoded.empty() || decoded.back() != ' ') << "trailing blank: " << decoded;
        // Works on the raw line, where each letter is one byte from C0h up. Ё and ё lie below that
        // and are not counted, which does not matter for a rough minimum.
        cyrillic += std::count_if(line.begin(), line.end(), [](char c) { return uint8_t(c) >= 0xC0; });
    }
    EXPECT_GT(cyrillic, 300) << "a Russian page";
    // The text still has its line ends, so a phrase that is broken over two lines is not found.
    for (const char* word : GetParam().mentions)
        EXPECT_NE(text.find(word), std::string::npos) << "the page does not mention " << word;
}

INSTANTIATE_TEST_SUITE_P(DataFolder, HelpPageFile, testing::ValuesIn(HelpPages),
                         [](const testing::TestParamInfo<HelpPage>& info) { return std::string(info.param.name); });

// ----------------------------------------------------- page conversion step

class HelpPageConversion : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder of its own name, so tests that run at the same time do not touch
        // each other's files.
        dir = fs::path(ZORVAN_BINARY_DIR) / "tests" / "data" /
              ("conversion-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what a run that broke off may have left behind; TearDown() would not have been
        // reached then.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the build's conversion script; returns its exit status.
    int convert(const std::string& input) {
        writeBytes(dir / "in.txt", input);
        // The paths are in quotes because they may contain blanks, and the -D settings stand
        // before -P, as CMake requires. Output and errors go to log.txt, which the tests read for
        // messages.
        const std::string cmd = "\"" ZORVAN_CMAKE_COMMAND "\" -DIN=\"" + (dir / "in.txt").string() + "\" -DOUT=\"" +
                                (dir / "out.zvh").string() + "\" -P \"" ZORVAN_SOURCE_DIR "/cmake/HelpPage.cmake\"" +
                                " >\"" + (dir / "log.txt").string() + "\" 2>&1";
        // The result is the raw value from system(), which need not equal the script's exit code;
        // the tests only ask whether it is 0.
        return std::system(cmd.c_str());
    }

    fs::path dir;
};

TEST_F(HelpPageConversion, LineEndsAndCharacters) {
    // The input is UTF-8 and the expected output Windows-1251, with the high bytes written as
    // escapes. In the CR CR LF case the first CR ends line a, and the CR LF after it ends an empty
    // line.
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"LF lines, no end on the last", "a\nb", "a\r\nb\r\n"},
        {"CR LF kept", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"lone CR ends a line", "a\rb\r", "a\r\nb\r\n"},
        {"CR CR LF is an empty line", "a\r\r\nb\n", "a\r\n\r\nb\r\n"},
        {"empty lines kept", "\n\nx\n\n", "\r\n\r\nx\r\n\r\n"},
        {"trailing blanks dropped", "a  \nb\t\nc \r\n", "a\r\nb\r\nc\r\n"},
        {"leading blanks kept", "  a\n", "  a\r\n"},
        {"empty file", "", ""},
        {"Cyrillic letters", "АЯаяЁё\n", "\xC0\xDF\xE0\xFF\xA8\xB8\r\n"},
        {"typography", "«№» — …\n", "\xAB\xB9\xBB\x20\x97\x20\x85\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the result of the case before, so a run that wrote nothing cannot pass with
        // an old file.
        fs::remove(dir / "out.zvh");
        ASSERT_EQ(convert(c.in), 0) << readBytes(dir / "log.txt");
        EXPECT_EQ(readBytes(dir / "out.zvh"), c.out);
    }
}

TEST_F(HelpPageConversion, CharacterOutsideWindows1251StopsTheBuildAndWritesNothing) {
    // Two different reasons to refuse: the first input is valid UTF-8 but its check mark has no
    // Windows-1251 code, and in the second the byte FFh cannot occur in UTF-8 at all.
    for (const std::string& in : {std::string("ok\n\u2713\n"), std::string("bad \xFF byte\n")}) {
        fs::remove(dir / "out.zvh");
        EXPECT_NE(convert(in), 0) << in;
        // A page left half written would look finished to the next build, so a refused source must
        // leave no output.
        EXPECT_FALSE(fs::exists(dir / "out.zvh")) << in;
        EXPECT_NE(readBytes(dir / "log.txt").find("in.txt"), std::string::npos) << "message names the source";
    }
}

} // namespace
