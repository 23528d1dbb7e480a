// Program files and paste through the main menu, offscreen.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "ui/address_dialog.h"
#include "ui/paste.h"
#include "ui/program_files.h"
#include "ui/terminal_form.h"
#include "ui_fixture.h"

namespace {

class ProgramFilesTest : public UiTest {
protected:
    QTemporaryDir Dir;
    TProgramFiles* Files = nullptr;
    TModalWatch Watch;

    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Files = App->ProgramFiles.get();
        Files->AskHexOffset = [] { return std::optional<uint16_t>(0); };
    }

    QString Write(const char* name, const std::string& bytes)
    {
        const QString path = Dir.filePath(QString::fromUtf8(name));
        std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
        return path;
    }
    void Load(const QString& path)
    {
        Files->AskOpenProgram = [path] { return path; };
        Watch.Boxes.clear();
        Watch.Run([this] { Main->LoadProgramAction->trigger(); });
    }
    std::string Text() const { return Watch.Boxes.empty() ? "" : Watch.Boxes.back().Text.toStdString(); }
};

struct TBadFile {
    const char* Name;
    const char* Content;
    const char* Words;   // the box says this
};

// Each bad file: nothing is written, and the box names the fault and its line.
TEST_F(ProgramFilesTest, BadFilesChangeNothingAndSayWhatAndWhere)
{
    const TBadFile cases[] = {
        {"sum.hex", ":0220000011224B\n:00000001FF\n", "строка 1: неверная контрольная сумма"},
        {"len.hex", ":0120000011224B\n:00000001FF\n", "строка 1: неверная длина записи"},
        {"char.hex", ":02200000112G4B\n:00000001FF\n", "строка 1: знак, не являющийся шестнадцатеричной цифрой"},
        {"colon.hex", ":022000001122AB\n02200200334465\n:00000001FF\n", "строка 2: запись не начинается с двоеточия"},
        {"type.hex", ":022000061122A5\n", "строка 1: неизвестный тип записи"},
        {"past.hex", ":02FFFF001122CD\n:00000001FF\n", "строка 1: данные выходят за адрес FFFFh"},
        {"noend.hex", ":022000001122AB\n\n", "нет записи конца файла (тип 01) после строки 1"},
        {"empty.hex", "", "файл пуст"},
        {"empty.bin", "", "файл пуст"},
        {"missing.hex", nullptr, "нет такого файла"},
    };
    Files->AskBinaryAddress = [](uint16_t) { return std::optional<uint16_t>(0x2000); };
    const auto before = M->Memory.Ram;
    for (const TBadFile& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = c.Content ? Write(c.Name, c.Content) : Dir.filePath(QString::fromUtf8(c.Name));
        Load(path);
        ASSERT_EQ(Watch.Boxes.size(), 1u);
        EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_NE(Text().find(c.Words), std::string::npos) << Text();
        EXPECT_NE(Text().find(c.Name), std::string::npos) << Text();
        EXPECT_TRUE(M->Memory.Ram == before);
        if (std::string(c.Name) == "noend.hex") EXPECT_EQ(Text().find("строка 1:"), std::string::npos) << Text();
    }
}

// A binary file longer than memory is refused before its address is asked.
TEST_F(ProgramFilesTest, ABinaryFileLongerThanMemoryIsRefusedBeforeAnyQuestion)
{
    bool asked = false;
    Files->AskBinaryAddress = [&asked](uint16_t) {
        asked = true;
        return std::optional<uint16_t>(0x0000);
    };
    const auto before = M->Memory.Ram;
    for (const size_t size : {size_t(0x10001), size_t(2) << 20}) {
        SCOPED_TRACE(size);
        Load(Write("big.bin", std::string(size, '\x5A')));
        EXPECT_FALSE(asked);
        ASSERT_EQ(Watch.Boxes.size(), 1u);
        EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_NE(Text().find("не помещаются в память"), std::string::npos) << Text();
        EXPECT_TRUE(M->Memory.Ram == before);
    }
    Load(Write("whole.bin", std::string(0x10000, '\x5A')));   // all of memory from 0000h
    EXPECT_TRUE(asked);
    EXPECT_EQ(Watch.Boxes.back().Icon, QMessageBox::Information) << Text();
}

// The program dialogs open where the last program was chosen (the working
// directory before), and a save offers the last program loaded, with its
// kind's filter.
TEST_F(ProgramFilesTest, DialogsOpenWhereTheLastProgramCameFromAndOfferItsName)
{
    struct TSeen { QString Folder, Name, Filter; };
    const auto seen = [this](bool save) {
        TSeen s;
        TModalWatch watch;
        watch.Answer = [&s](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            s.Folder = QFileInfo(d->directory().absolutePath()).canonicalFilePath();
            if (!d->selectedFiles().isEmpty()) s.Name = QFileInfo(d->selectedFiles().first()).fileName();
            s.Filter = d->selectedNameFilter();
            d->reject();
        };
        watch.Run([&] {
            if (save) Files->RunSaveProgramDialog();
            else Files->RunOpenProgramDialog();
        });
        return s;
    };
    const QString here = QFileInfo(QDir::currentPath()).canonicalFilePath();
    const QString there = QFileInfo(Dir.path()).canonicalFilePath();
    EXPECT_EQ(seen(false).Folder, here);
    TSeen s = seen(true);
    EXPECT_EQ(s.Folder, here);
    EXPECT_EQ(s.Name, QStringLiteral("program.hex"));   // with the HEX filter's suffix

    Load(Write("first.hex", ":0A2000003E05C603320021C3400074\n:00000001FF\n"));
    ASSERT_EQ(Watch.Boxes.back().Icon, QMessageBox::Information) << Text();
    EXPECT_EQ(seen(false).Folder, there);
    s = seen(true);
    EXPECT_EQ(s.Folder, there);
    EXPECT_EQ(s.Name, QStringLiteral("first.hex"));
    EXPECT_TRUE(s.Filter.startsWith(QStringLiteral("Intel HEX"))) << s.Filter.toStdString();

    Files->AskBinaryAddress = [](uint16_t) { return std::optional<uint16_t>(0x2000); };
    Load(Write("two.bin", std::string("\x3E\x5A", 2)));
    s = seen(true);
    EXPECT_EQ(s.Name, QStringLiteral("two.bin"));
    EXPECT_TRUE(s.Filter.startsWith(QStringLiteral("Двоичные"))) << s.Filter.toStdString();

    // A save into another folder: the dialogs open there next.
    QTemporaryDir other;
    Files->AskRange = [] { return std::optional(std::pair<uint16_t, uint16_t>(0x2000, 0x2001)); };
    Files->AskSaveProgram = [&] { return TProgramFiles::TSaveChoice{other.filePath(QStringLiteral("out.hex")), true}; };
    Watch.Run([this] { Main->SaveProgramAction->trigger(); });
    EXPECT_EQ(seen(false).Folder, QFileInfo(other.path()).canonicalFilePath());
    EXPECT_EQ(seen(true).Name, QStringLiteral("two.bin"));   // still the last program loaded
}

TEST_F(ProgramFilesTest, HexWithOffsetAndBinaryAtAnAddress)
{
    // The first record is good; the second is moved by the offset too.
    Files->AskHexOffset = [] { return std::optional<uint16_t>(0x1000); };
    Load(Write("prog.hex", ":022000001122AB\n:01300000AA25\n:00000001FF\n"));
    EXPECT_EQ(M->Memory.Ram[0x3000], 0x11);
    EXPECT_EQ(M->Memory.Ram[0x3001], 0x22);
    EXPECT_EQ(M->Memory.Ram[0x4000], 0xAA);
    EXPECT_EQ(M->Memory.Ram[0x2000], 0x00);
    EXPECT_NE(Text().find("3 байт, адреса 3000h-4000h"), std::string::npos) << Text();

    // A file by its name: .bin is binary whatever it holds.
    uint16_t offered = 0;
    Files->AskBinaryAddress = [&offered](uint16_t initial) { offered = initial; return std::optional<uint16_t>(0xFFFE); };
    Load(Write("two.bin", std::string("\x3E\x5A", 2)));
    EXPECT_EQ(M->Memory.Ram[0xFFFE], 0x3E);
    EXPECT_EQ(M->Memory.Ram[0xFFFF], 0x5A);
    EXPECT_NE(Text().find("2 байт, адреса FFFEh-FFFFh"), std::string::npos) << Text();
    // One byte more runs past FFFFh: refused whole.
    Load(Write("three.bin", std::string("\x01\x02\x03", 3)));
    EXPECT_EQ(Watch.Boxes.back().Icon, QMessageBox::Critical);
    EXPECT_NE(Text().find("выходит за адрес FFFFh"), std::string::npos) << Text();
    EXPECT_EQ(M->Memory.Ram[0xFFFE], 0x3E);
    EXPECT_EQ(offered, 0xFFFE);   // the last address is offered again
    // A cancelled question loads nothing and says nothing.
    Files->AskBinaryAddress = [](uint16_t) { return std::optional<uint16_t>(); };
    Load(Write("one.bin", "\x77"));
    EXPECT_TRUE(Watch.Boxes.empty());
}

// Records that write the same addresses again: each address counts once, and
// the box says they overlap; the last record's bytes stay.
TEST_F(ProgramFilesTest, OverlappingHexRecordsCountEachAddressOnceAndSaySo)
{
    Files->AskHexOffset = [] { return std::optional<uint16_t>(0); };
    const std::string overlap = "\nЗаписи файла перекрываются: по общим адресам остались данные последней из них.";
    Load(Write("over.hex", ":022000001122AB\n:02200100334466\n:01200000558A\n:00000001FF\n"));
    EXPECT_EQ(Watch.Boxes.back().Icon, QMessageBox::Information);
    EXPECT_EQ(Text(), "Программа загружена в память Зорван:\n3 байт, адреса 2000h-2002h." + overlap);
    EXPECT_EQ(M->Memory.Ram[0x2000], 0x55);
    EXPECT_EQ(M->Memory.Ram[0x2001], 0x33);
    EXPECT_EQ(M->Memory.Ram[0x2002], 0x44);
    // The same record many times over: never more bytes than memory holds.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += ":10300000AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA20\n";
    Load(Write("many.hex", many + ":00000001FF\n"));
    EXPECT_EQ(Text(), "Программа загружена в память Зорван:\n16 байт, адреса 3000h-300Fh." + overlap);
    // Apart, even when they touch: no word of overlap.
    Load(Write("apart.hex", ":022000001122AB\n:012002007766\n:00000001FF\n"));
    EXPECT_EQ(Text(), "Программа загружена в память Зорван:\n3 байт, адреса 2000h-2002h.");
}

TEST_F(ProgramFilesTest, SavedHexAndBinaryLoadBackTheSameBytes)
{
    for (int a = 0x2000; a <= 0x2123; ++a) M->Memory.Ram[a] = uint8_t(a * 5 + 1);
    const auto saved = M->Memory.Ram;
    struct TCase { const char* Name; bool HexFilter; bool Hex; };
    const TCase cases[] = {{"out.hex", false, true}, {"out.bin", true, false}, {"out", true, true}, {"raw", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QString::fromUtf8(c.Name));
        Files->AskRange = [] { return std::optional(std::pair<uint16_t, uint16_t>(0x2000, 0x2123)); };
        Files->AskSaveProgram = [&] { return TProgramFiles::TSaveChoice{path, c.HexFilter}; };
        Watch.Boxes.clear();
        Watch.Run([this] { Main->SaveProgramAction->trigger(); });
        ASSERT_EQ(Watch.Boxes.size(), 1u);
        EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Information) << Text();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.startsWith(":10200000"), c.Hex);
        if (!c.Hex) EXPECT_EQ(bytes.size(), 0x124);
        for (int a = 0x2000; a <= 0x2123; ++a) M->Memory.Ram[a] = 0;
        Files->AskBinaryAddress = [](uint16_t) { return std::optional<uint16_t>(0x2000); };
        Load(path);
        EXPECT_TRUE(M->Memory.Ram == saved) << Text();
    }
}

// The example program, assembled by the project's assembler, loads and runs.
TEST_F(ProgramFilesTest, ExampleProgramLoadsAndRuns)
{
    Load(QStringLiteral(ZORVAN_SOURCE_DIR "/examples/hello.hex"));
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    ASSERT_EQ(Watch.Boxes[0].Icon, QMessageBox::Information) << Text();
    SetData(0xC3);   // JMP 2000h from the panel
    SetAddress(0x2000);
    Push(CPanel::PanelCommandSwitch);
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        Run(20000);
        for (int r = 0; r < CTerminal::RowCount; ++r)
            shown = shown || M->Terminal.Row(r).find("HELLO, ZORVAN! 0123456789") != std::string_view::npos;
    }
    EXPECT_TRUE(shown);
}

// A source is assembled first: only one without errors is written, and the
// box lists every error with its line in Russian.
TEST_F(ProgramFilesTest, SourceFilesAreAssembledAndOnlyAGoodOneIsWritten)
{
    const auto before = M->Memory.Ram;
    Load(Write("bad.asm", " ORG 2100h\n MVI A,1\n MVI A,300\n JMP NOWHERE\n"));
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_NE(Text().find("строка 3, позиция 8: значение вне допустимых пределов"), std::string::npos) << Text();
    EXPECT_NE(Text().find("строка 4, позиция 6: имя не определено"), std::string::npos) << Text();
    EXPECT_NE(Text().find("Память не изменена"), std::string::npos) << Text();
    EXPECT_TRUE(M->Memory.Ram == before);

    int loaded = 0;
    Files->SourceLoaded = [&loaded](const TAsmResult& r) { loaded += r.Symbols.Address("START") == 0x2000; };
    Load(QStringLiteral(ZORVAN_SOURCE_DIR "/examples/hello.asm"));
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Information) << Text();
    EXPECT_NE(Text().find("72 байт, адреса 2000h-2047h"), std::string::npos) << Text();
    EXPECT_EQ(M->Memory.Ram[0x2000], 0x31);
    EXPECT_EQ(M->Memory.Ram[0x2047], 0x00);
    EXPECT_EQ(loaded, 1);
    Files->SourceLoaded = nullptr;
}

// Typed as a user types: the hex grammar of every field (a comma, a dash or
// a blank between the ends of a range; 0x, h and leading zeros), and what is
// wrong said only once a key has been typed.
TEST_F(ProgramFilesTest, AddressDialogTakesOnlyGoodHex)
{
    using K = TAddressDialog::TKind;
    struct TCase { K Kind; const char* Typed; bool Good; int First, Last; };
    const TCase cases[] = {
        {K::Address, "2000", true, 0x2000, 0},  {K::Address, "ffff", true, 0xFFFF, 0},
        {K::Address, "0x2100", true, 0x2100, 0}, {K::Address, "2100h", true, 0x2100, 0},
        {K::Address, "002100", true, 0x2100, 0}, {K::Address, "10000", false, 0, 0},
        {K::Range, "2000,2047", true, 0x2000, 0x2047}, {K::Range, "2000 2047", true, 0x2000, 0x2047},
        {K::Range, "2000-2047", true, 0x2000, 0x2047}, {K::Range, " 0 , FFFF ", true, 0, 0xFFFF},
        {K::Range, "2000h,2047h", true, 0x2000, 0x2047},
        {K::Range, "20FF,2000", false, 0, 0}, {K::Range, "2000", false, 0, 0},
        {K::Range, "2000,", false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TAddressDialog d(c.Kind, QStringLiteral("t"), QStringLiteral("p"), QString());
        EXPECT_TRUE(d.Problem->text().isEmpty());   // nothing typed yet: nothing is wrong
        EXPECT_FALSE(d.OkButton->isEnabled());
        QTest::keyClicks(d.Edit, QString::fromUtf8(c.Typed));
        EXPECT_EQ(d.Edit->text(), QString::fromUtf8(c.Typed));
        EXPECT_EQ(d.OkButton->isEnabled(), c.Good);
        EXPECT_EQ(d.Problem->text().isEmpty(), c.Good);
        if (!c.Good) continue;
        if (c.Kind == K::Address) EXPECT_EQ(TAddressDialog::ParseAddress(d.Edit->text()), c.First);
        else EXPECT_EQ(TAddressDialog::ParseRange(d.Edit->text()), std::pair(uint16_t(c.First), uint16_t(c.Last)));
    }
    // An emptied field says what to type.
    TAddressDialog d(K::Range, QStringLiteral("t"), QStringLiteral("p"), QString());
    QTest::keyClicks(d.Edit, "2");
    QTest::keyClick(d.Edit, Qt::Key_Backspace);
    EXPECT_FALSE(d.Problem->text().isEmpty());
    // The validator keeps out what the grammar has no use for.
    TAddressDialog a(K::Address, QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("12"));
    a.Edit->end(false);   // the offered text is selected: type after it
    QTest::keyClicks(a.Edit, "G3z.45");
    EXPECT_EQ(a.Edit->text(), QStringLiteral("12345"));
    EXPECT_FALSE(a.OkButton->isEnabled());
}

// ---- Paste ----

std::vector<uint8_t> TakeKeys(CMachine& m, TRunLoop& loop, int batches)
{
    std::vector<uint8_t> got;
    for (int i = 0; i < batches; ++i) {
        loop.RunLoneBatch();
        loop.RunLoneBatch();   // a program that reads slowly: nothing is handed over twice
        while (!m.Keyboard.BufferEmpty()) got.push_back(m.Keyboard.GetKey());
    }
    return got;
}

TEST_F(ProgramFilesTest, PasteTypesCodesAtTheProgramsPaceAndNamesTheSkipped)
{
    Main->PauseAction->trigger();   // the test reads the keys in place of a program
    QGuiApplication::clipboard()->setText(QStringLiteral("ab\nЖ~ё\t"));
    const bool rus = M->Keyboard.RusMode;
    Watch.Run([&] {
        Main->PasteAction->trigger();
        EXPECT_EQ(TakeKeys(*M, *App->RunLoop, 8), (std::vector<uint8_t>{0x41, 0x42, 0x0D, 0x76, 0x65, 0x09}));
        QTest::qWait(50);
    });
    EXPECT_EQ(M->Keyboard.RusMode, rus);
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_NE(Watch.Boxes[0].Text.toStdString().find(": 1."), std::string::npos) << Watch.Boxes[0].Text.toStdString();
}

TEST_F(ProgramFilesTest, LongPasteShowsProgressAndEscCancelsIt)
{
    Main->PauseAction->trigger();
    QGuiApplication::clipboard()->setText(QString(100, u'A'));
    Main->PasteAction->trigger();
    TakeKeys(*M, *App->RunLoop, 10);
    QLabel* status = App->TerminalForm->StatusText;
    EXPECT_TRUE(App->UiState->StatusLines());
    EXPECT_EQ(status->text(), QStringLiteral(" Вставка текста: 10 из 100 (Esc - отмена)"));
    Activate(App->TerminalForm);
    QTest::keyClick(App->TerminalForm, Qt::Key_Escape);
    EXPECT_TRUE(M->Keyboard.BufferEmpty());   // Esc went no further
    EXPECT_TRUE(TakeKeys(*M, *App->RunLoop, 3).empty());
    EXPECT_EQ(status->text(), TUiState::RunStateText(App->UiState->RunState()));
    // The menu item starts a paste, and again cancels it.
    Main->PasteAction->trigger();
    EXPECT_TRUE(App->Paste->Pending());
    Main->PasteAction->trigger();
    EXPECT_FALSE(App->Paste->Pending());
}

// A paste while one is typed (a middle click again) is refused: the first
// goes on alone, and nothing is queued twice.
TEST_F(ProgramFilesTest, PasteWhilePastingIsRefused)
{
    Main->PauseAction->trigger();
    App->Paste->Paste(QString(70, u'A'));
    for (int i = 0; i < 55; ++i) App->Paste->Paste(QStringLiteral("BBBB"));
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QGuiApplication::clipboard()->setText(QStringLiteral("CCCC"), QClipboard::Selection);
        for (int i = 0; i < 5; ++i) QTest::mouseClick(App->TerminalForm, Qt::MiddleButton);
    }
    EXPECT_EQ(TakeKeys(*M, *App->RunLoop, 80), std::vector<uint8_t>(70, 'A'));
    EXPECT_FALSE(App->Paste->Pending());
    // Once it is done, the next paste is typed.
    App->Paste->Paste(QStringLiteral("b"));
    EXPECT_EQ(TakeKeys(*M, *App->RunLoop, 2), std::vector<uint8_t>{'B'});
}

// Ctrl+Shift+V pastes and types no 16h; Ctrl+V alone still sends 16h.
TEST_F(ProgramFilesTest, CtrlShiftVPastesAndCtrlVStillSends16h)
{
    Main->PauseAction->trigger();
    QGuiApplication::clipboard()->setText(QStringLiteral("q"));
    QWidget* term = App->TerminalForm;
    Activate(term);
    QTest::keyClick(term, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeKeys(*M, *App->RunLoop, 2), std::vector<uint8_t>{'Q'});
    QTest::keyClick(term, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TakeKeys(*M, *App->RunLoop, 1), std::vector<uint8_t>{0x16});
}

// A command pasted into the running monitor is read and answered.
TEST_F(ProgramFilesTest, PastedCommandRunsInTheMonitor)
{
    for (int i = 0; i < 40; ++i) Run(20000);   // the monitor's banner and prompt
    M->Memory.Ram[0x2000] = 0xA5;
    QGuiApplication::clipboard()->setText(QStringLiteral("d 2000\n"));
    Main->PasteAction->trigger();
    bool shown = false;
    for (int i = 0; i < 400 && !shown; ++i) {
        App->Paste->Feed();
        Run(5000);
        for (int r = 0; r < CTerminal::RowCount; ++r) {
            const std::string_view row = M->Terminal.Row(r);
            shown = shown || (row.find("2000") != std::string_view::npos && row.find("A5") != std::string_view::npos
                              && row.find("D 2000") == std::string_view::npos);
        }
    }
    EXPECT_FALSE(App->Paste->Pending());
    EXPECT_TRUE(shown);
}

}  // namespace
