// The program window "Программа" over a live machine: typing, assembling and
// loading, the current line while stepping, margin breakpoints, files and
// the questions about unsaved changes.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <fstream>
#include <sstream>

#include "ui/source_editor.h"
#include "ui/source_form.h"
#include "ui/source_text.h"
#include "ui_fixture.h"

namespace {

// A countdown at 2000h: 3E 05 / 3D / C2 02 20 / 76.
const char* const Countdown = "; обратный счёт\n"
                              "        ORG 2000h\n"
                              "START:  MVI A,5\n"
                              "LOOP:   DCR A\n"
                              "        JNZ LOOP\n"
                              "        HLT\n";
constexpr uint8_t CountdownBytes[] = {0x3E, 0x05, 0x3D, 0xC2, 0x02, 0x20, 0x76};

class SourceTest : public UiTest {
protected:
    TSourceForm* S = nullptr;
    QTemporaryDir Dir;
    TModalWatch Watch;
    int Asked = 0;                      // questions about unsaved changes
    TSourceForm::EUnsaved Answer = TSourceForm::EUnsaved::Cancel;

    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        S = App->SourceForm;
        S->AskUnsaved = [this] {
            ++Asked;
            return Answer;
        };
        S->AskOpen = [] { return QString(); };
        S->AskSaveAs = [] { return QString(); };
    }

    void ShowWindow()
    {
        Main->ShowAction(TUiState::TWindow::Source)->trigger();
        ASSERT_TRUE(S->isVisible());
        Activate(S);
    }
    void TypeLines(const QString& text)
    {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            Type(lines[i]);
            if (i + 1 < lines.size()) QTest::keyClick(S->Editor, Qt::Key_Return);
        }
    }
    // Keys with their text; a letter beyond ASCII as a layout would give it.
    void Type(const QString& text)
    {
        for (QChar ch : text) {
            if (ch.unicode() < 128) {
                QTest::keyClicks(S->Editor, QString(ch));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(S->Editor, &press);
            QApplication::sendEvent(S->Editor, &release);
        }
    }
    // The whole text replaced as an edit would (setPlainText makes it unmodified).
    void Replace(const QString& text)
    {
        QTextCursor c(S->Editor->document());
        c.select(QTextCursor::Document);
        c.insertText(text);
    }
    void AssembleByKey() { QTest::keyClick(S->Editor, Qt::Key_B, Qt::ControlModifier); }
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    static std::string FileBytes(const QString& path)
    {
        std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const QString& path, const std::string& bytes)
    {
        std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
    }
    // The machine stopped at the start of the instruction at address.
    void StopAt(uint16_t address)
    {
        Main->PauseAction->trigger();
        M->CPU.PC = address;
        M->CPU.StepIndex = -1;
        App->RunLoop->Refresh();
    }
    // One instruction, as the debugger steps it, and the refresh after it.
    void StepInstruction()
    {
        M->Debug.StepInstruction();
        M->Run.Running = true;
        for (int i = 0; i < 200 && M->Run.Running; ++i) M->RunCycles(false);
        ASSERT_FALSE(M->Run.Running);
        App->RunLoop->Refresh();
    }
    void ClickMargin(int line)
    {
        const QRect r = S->Editor->MarginLineRect(line);
        ASSERT_FALSE(r.isEmpty()) << "line " << line;
        QTest::mouseClick(S->Editor->Margin, Qt::LeftButton, {}, QPoint(4, r.center().y()));
    }
    // The yellow ground of the current line: the extra selection over it.
    int MarkedLine() const
    {
        const QList<QTextEdit::ExtraSelection> marks = S->Editor->extraSelections();
        if (marks.isEmpty()) return -1;
        EXPECT_EQ(marks.size(), 1);
        return marks.front().cursor.blockNumber();
    }
};

// The whole way: a program typed into the window, Ctrl+B, and stepping with
// its line marked as the debugger steps it.
TEST_F(SourceTest, TypedProgramAssemblesLoadsAndStepsWithItsLineMarked)
{
    ShowWindow();
    TypeLines(QString::fromUtf8(Countdown));
    EXPECT_TRUE(S->Modified());
    EXPECT_TRUE(S->isWindowModified());
    AssembleByKey();
    for (size_t i = 0; i < sizeof CountdownBytes; ++i)
        EXPECT_EQ(M->Memory.Ram[0x2000 + i], CountdownBytes[i]) << i;
    EXPECT_EQ(S->ErrorList->count(), 0);
    EXPECT_EQ(S->Status->text(), QStringLiteral("Программа загружена в память: 7 байт, адреса 2000h-2006h."));
    ASSERT_TRUE(S->Loaded().has_value());

    // Running: nothing is marked.
    App->RunLoop->Refresh();
    EXPECT_EQ(S->CurrentLine(), -1);
    EXPECT_EQ(MarkedLine(), -1);

    StopAt(0x2000);
    EXPECT_EQ(S->CurrentLine(), 2);
    EXPECT_EQ(MarkedLine(), 2);
    const int expected[] = {3, 4, 3, 4};   // DCR, JNZ, DCR, JNZ
    for (int line : expected) {
        StepInstruction();
        EXPECT_EQ(S->CurrentLine(), line);
        EXPECT_EQ(MarkedLine(), line);
    }
    // Outside the program nothing is marked.
    StopAt(0x1000);
    EXPECT_EQ(MarkedLine(), -1);
    // Going on clears the mark.
    StopAt(0x2002);
    EXPECT_EQ(MarkedLine(), 3);
    Main->ContinueAction->trigger();
    App->RunLoop->Refresh();
    EXPECT_EQ(MarkedLine(), -1);
}

// Stepped by bus cycles, inside a CALL whose PC already points past it, the
// mark stays on the CALL: the line of the instruction's opcode fetch.
TEST_F(SourceTest, InsideAnInstructionTheMarkStaysOnItsLine)
{
    ShowWindow();
    S->Editor->setPlainText(QStringLiteral("        ORG 2000h\n"
                                           "START:  CALL DELAY\n"
                                           "        HLT\n"
                                           "DELAY:  RET\n"));
    S->AssembleButton->click();
    ASSERT_TRUE(S->Loaded().has_value());
    StopAt(0x2000);
    M->CPU.SP = 0x7000;
    EXPECT_EQ(MarkedLine(), 1);
    bool inside = false;
    for (int i = 0; i < 6 && !inside; ++i) {
        Main->StepAction->trigger();                // one bus cycle
        inside = M->CPU.StepIndex != -1 && M->CPU.PC == 0x2003;
    }
    ASSERT_TRUE(inside) << "PC " << std::hex << M->CPU.PC;
    EXPECT_EQ(S->CurrentLine(), 1);
    EXPECT_EQ(MarkedLine(), 1);
}

// A text with errors: the list names each with its line and column, memory
// is not touched, and a click on an error puts the cursor at its place.
TEST_F(SourceTest, ErrorsAreListedWithTheirPlacesAndWriteNothing)
{
    ShowWindow();
    S->Editor->setPlainText(QStringLiteral("        ORG 2000h\n"
                                           "        MVI A,5\n"
                                           "        MVX A,5\n"
                                           "        JMP NOWHERE\n"
                                           "        MVI B,300\n"));
    const std::vector<uint8_t> before(M->Memory.Ram.begin(), M->Memory.Ram.end());
    S->AssembleButton->click();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), M->Memory.Ram.begin()));
    EXPECT_FALSE(S->Loaded().has_value());
    ASSERT_EQ(S->ErrorList->count(), 3);
    const TAsmResult r = Assemble(S->Editor->toPlainText().toStdString());
    ASSERT_EQ(r.Errors.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const TAsmError& e = r.Errors[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(S->ErrorList->item(i)->text(),
                  QStringLiteral("строка %1, позиция %2: %3").arg(e.Line).arg(e.Column)
                      .arg(QString::fromUtf8(AsmErrorWords(e.Code).Russian)));
        QListWidgetItem* item = S->ErrorList->item(i);
        QTest::mouseClick(S->ErrorList->viewport(), Qt::LeftButton, {},
                          S->ErrorList->visualItemRect(item).center());
        const QTextCursor c = S->Editor->textCursor();
        EXPECT_EQ(c.blockNumber() + 1, e.Line);
        EXPECT_EQ(c.positionInBlock() + 1, e.Column);
    }
    EXPECT_EQ(r.Errors[0].Line, 3);
    EXPECT_EQ(r.Errors[1].Line, 4);
    EXPECT_EQ(r.Errors[2].Line, 5);
    EXPECT_TRUE(S->Status->text().contains(QStringLiteral("Память не изменена")));

    // Mended, it loads, and the list empties.
    S->Editor->setPlainText(QStringLiteral("        ORG 2000h\n        MVI A,5\n"));
    S->AssembleButton->click();
    EXPECT_EQ(S->ErrorList->count(), 0);
    EXPECT_EQ(M->Memory.Ram[0x2000], 0x3E);
    // A text without code or data writes nothing and says so.
    S->Editor->setPlainText(QStringLiteral("; nothing\nX EQU 5\n"));
    S->AssembleButton->click();
    EXPECT_TRUE(S->Status->text().contains(QStringLiteral("нет ни команд, ни данных")));
}

// The margin sets and clears the debugger's breakpoints on lines with code,
// shows those set elsewhere, and refuses lines without code, text not yet
// loaded, and text changed since.
TEST_F(SourceTest, MarginClicksSetAndClearBreakpointsOfLoadedLines)
{
    ShowWindow();
    S->Editor->setPlainText(QString::fromUtf8(Countdown));
    ClickMargin(3);
    EXPECT_EQ(M->Debug.BreakpointCount(), 0u);
    EXPECT_TRUE(S->Status->text().contains(QStringLiteral("ассемблируйте")));

    S->AssembleButton->click();
    ClickMargin(3);                                   // LOOP: DCR A
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x2002));
    EXPECT_EQ(M->Debug.BreakpointCount(), 1u);
    ClickMargin(0);                                   // the comment
    EXPECT_EQ(M->Debug.BreakpointCount(), 1u);
    EXPECT_TRUE(S->Status->text().contains(QStringLiteral("В строке 1 нет кода")));

    // The disc is painted in the margin beside line 4, and not beside line 5.
    auto red = [this](int line) {
        const QImage img = S->Editor->Margin->grab().toImage();
        const QRect r = S->Editor->MarginLineRect(line);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = 0; x < 14; ++x)
                if (QColor(img.pixel(x, y)).red() > 150 && QColor(img.pixel(x, y)).green() < 60) return true;
        return false;
    };
    EXPECT_TRUE(red(3));
    EXPECT_FALSE(red(4));

    // One set by the debugger shows here at the next refresh.
    M->Debug.SetBreakpoint(0x2003, true);            // JNZ LOOP
    App->RunLoop->Refresh();
    EXPECT_TRUE(red(4));

    // The machine stops at it as at any breakpoint.
    StopAt(0x2000);
    M->Run.Running = true;
    for (int i = 0; i < 200 && M->Run.Running; ++i) M->RunCycles(false);
    App->RunLoop->Refresh();
    EXPECT_EQ(M->CPU.PC, 0x2002);
    EXPECT_EQ(MarkedLine(), 3);

    // Edited, the lines no longer stand for the code: no mark, no margin; undone, they do again.
    QTextCursor c(S->Editor->document()->findBlockByNumber(0));
    c.insertText(QStringLiteral("X"));
    App->RunLoop->Refresh();
    EXPECT_EQ(MarkedLine(), -1);
    EXPECT_FALSE(red(3));
    ClickMargin(3);
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x2002));
    S->Editor->undo();
    App->RunLoop->Refresh();
    EXPECT_EQ(MarkedLine(), 3);
    ClickMargin(3);
    EXPECT_FALSE(M->Debug.IsBreakpoint(0x2002));

    // Another load, or memory cleared: the source no longer stands for memory.
    Main->ClearMemoryAction->trigger();
    EXPECT_FALSE(S->Loaded().has_value());
    App->RunLoop->Refresh();
    EXPECT_EQ(MarkedLine(), -1);
}

// Files: a new text saved under a name the dialog gives, opened back; a
// file's CR LF line ends and byte order mark survive an edit and a save;
// what cannot be read leaves the text as it was, and a failed save the old
// file whole.
TEST_F(SourceTest, FilesSaveOpenAndKeepTheirLineEnds)
{
    ShowWindow();
    TypeLines(QStringLiteral("  ORG 2000h\n  NOP"));
    const QString first = Path("first.asm");
    S->AskSaveAs = [first] { return first; };
    ASSERT_TRUE(S->SaveClick());                     // no name yet: asks for one
    EXPECT_EQ(FileBytes(first), "  ORG 2000h\n  NOP");
    EXPECT_FALSE(S->Modified());
    EXPECT_EQ(S->FilePath(), first);
    EXPECT_EQ(S->windowTitle(), QStringLiteral("Программа — first.asm[*]"));
    S->AskSaveAs = [] { return QString(); };
    QTest::keyClick(S->Editor, Qt::Key_End, Qt::ControlModifier);
    Type(QStringLiteral(" ; ок"));
    ASSERT_TRUE(S->SaveClick());                     // its own name: asks nothing
    EXPECT_EQ(FileBytes(first), "  ORG 2000h\n  NOP ; \xD0\xBE\xD0\xBA");

    const QString dos = Path("dos.asm");
    WriteFile(dos, "\xEF\xBB\xBF  ORG 2000h\r\n  NOP\r\n");
    S->AskOpen = [dos] { return dos; };
    S->OpenButton->click();
    EXPECT_EQ(S->Editor->toPlainText(), QStringLiteral("  ORG 2000h\n  NOP\n"));
    EXPECT_EQ(S->FilePath(), dos);
    QTextCursor end(S->Editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("  HLT\n"));
    ASSERT_TRUE(S->SaveClick());
    EXPECT_EQ(FileBytes(dos), "\xEF\xBB\xBF  ORG 2000h\r\n  NOP\r\n  HLT\r\n");

    // Unreadable: a box with the reason, the text and the name as they were.
    const QString text = S->Editor->toPlainText();
    struct TBad { const char* Name; std::string Bytes; const char* Words; };
    const TBad bad[] = {
        {"latin1.asm", "  DB '\xE9'\n", "UTF-8"},
        {"nul.asm", std::string("  NOP\0\n", 7), "нулевые байты"},
    };
    for (const TBad& b : bad) {
        const QString path = Path(b.Name);
        WriteFile(path, b.Bytes);
        S->AskOpen = [path] { return path; };
        Watch.Boxes.clear();
        Watch.Run([this] { S->OpenButton->click(); });
        ASSERT_EQ(Watch.Boxes.size(), 1u) << b.Name;
        EXPECT_EQ(Watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_TRUE(Watch.Boxes[0].Text.contains(QString::fromUtf8(b.Words))) << Watch.Boxes[0].Text.toStdString();
        EXPECT_EQ(S->Editor->toPlainText(), text);
        EXPECT_EQ(S->FilePath(), dos);
    }
    S->AskOpen = [this] { return Dir.path(); };       // a folder
    Watch.Boxes.clear();
    Watch.Run([this] { S->OpenButton->click(); });
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_TRUE(Watch.Boxes[0].Text.contains(QStringLiteral("это папка")));

    // A save that fails: the box, the text still unsaved, the old file whole.
    Type(QStringLiteral("X"));
    S->AskSaveAs = [this] { return Path("no/such/folder/x.asm"); };
    Watch.Boxes.clear();
    bool saved = true;
    Watch.Run([this, &saved] { saved = S->SaveAsClick(); });
    EXPECT_FALSE(saved);
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_TRUE(Watch.Boxes[0].Text.contains(QStringLiteral("Текст остался в окне")));
    EXPECT_TRUE(S->Modified());
    EXPECT_EQ(S->FilePath(), dos);
    EXPECT_EQ(FileBytes(dos), "\xEF\xBB\xBF  ORG 2000h\r\n  NOP\r\n  HLT\r\n");
}

// Unsaved changes are asked about before they could go: closing the window
// (cancel keeps it, "don't save" takes the changes back, "save" writes them),
// a new or another text, and the end of the program, also with the window hidden.
TEST_F(SourceTest, UnsavedChangesAreAskedAboutBeforeTheyGo)
{
    using E = TSourceForm::EUnsaved;
    ShowWindow();
    const QString file = Path("keep.asm");
    WriteFile(file, "  NOP\n");
    ASSERT_TRUE(S->OpenFile(file));

    // Unmodified: closing asks nothing.
    S->close();
    EXPECT_EQ(Asked, 0);
    EXPECT_FALSE(S->isVisible());
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Source)->isChecked());
    ShowWindow();

    TypeLines(QStringLiteral("  HLT\n"));
    Answer = E::Cancel;
    S->close();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(S->isVisible());
    EXPECT_TRUE(Main->ShowAction(TUiState::TWindow::Source)->isChecked());
    S->NewButton->click();
    S->AskOpen = [file] { return file; };
    S->OpenButton->click();
    EXPECT_EQ(Asked, 3);
    EXPECT_TRUE(S->Editor->toPlainText().contains(QStringLiteral("HLT")));

    Answer = E::Discard;
    S->close();
    EXPECT_FALSE(S->isVisible());
    EXPECT_FALSE(S->Modified());
    EXPECT_EQ(S->Editor->toPlainText(), QStringLiteral("  NOP\n"));
    EXPECT_EQ(FileBytes(file), "  NOP\n");

    ShowWindow();
    TypeLines(QStringLiteral("  HLT\n"));
    Answer = E::Save;
    S->close();
    EXPECT_FALSE(S->isVisible());
    EXPECT_EQ(FileBytes(file), "  HLT\n  NOP\n");

    // The end of the program, the window hidden: asked; cancelled, the program goes on.
    Replace(QStringLiteral("  RET\n"));
    ASSERT_TRUE(S->Modified());
    Asked = 0;
    Answer = E::Cancel;
    EXPECT_FALSE(Main->close());
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Main->isVisible());
    Answer = E::Discard;
    EXPECT_TRUE(Main->close());
    EXPECT_EQ(Asked, 2);
    // The close asked the event loop to end; none runs here, and a later
    // modal loop would end at once: a loop of the application's own takes it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(FileBytes(file), "  HLT\n  NOP\n");
}

// The real question box: its three answers, "Не сохранять" taken here.
TEST_F(SourceTest, TheQuestionBoxOffersSaveDiscardAndCancel)
{
    ShowWindow();
    S->AskUnsaved = [this] { return S->RunUnsavedBox(); };
    Replace(QStringLiteral("  NOP\n"));
    QStringList buttons;
    Watch.Answer = [&buttons](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) buttons << box->buttonText(box->standardButton(b));
        box->button(QMessageBox::Discard)->click();
    };
    Watch.Run([this] { S->close(); });
    ASSERT_EQ(Watch.Boxes.size(), 1u);
    EXPECT_EQ(Watch.Boxes[0].Title, QStringLiteral("Программа"));
    EXPECT_EQ(Watch.Boxes[0].Text, QStringLiteral("Текст новой программы изменён.\nСохранить изменения?"));
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_FALSE(S->isVisible());
    EXPECT_EQ(S->Editor->toPlainText(), QString());
}

// Hidden, the window changes nothing: the machine runs as before and its
// refresh does no work; the menu item shows and hides it by Ctrl+F2.
TEST_F(SourceTest, HiddenItChangesNothingAndCtrlF2ShowsIt)
{
    EXPECT_FALSE(S->isVisible());
    EXPECT_EQ(M->Debug.Armed, 0);
    QTest::keyClick(Main, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(S->isVisible());
    EXPECT_TRUE(Main->ShowAction(TUiState::TWindow::Source)->isChecked());
    EXPECT_EQ(M->Debug.Armed, 0);
    QTest::keyClick(Main, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_FALSE(S->isVisible());
    // Ctrl+B belongs to the window alone: typed elsewhere it assembles nothing.
    S->Editor->setPlainText(QStringLiteral("  ORG 2000h\n  HLT\n"));
    QTest::keyClick(Main, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(S->Loaded().has_value());
}

// The help page's fourth way: its source, typed into the window, assembles
// to the page's ten bytes.
TEST_F(SourceTest, TheFirstProgramPagesSourceAssemblesToItsBytes)
{
    QFile page(QStringLiteral(ZORVAN_SOURCE_DIR "/help/FirstProgram.txt"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    QString source;
    bool inWay = false;
    for (const QString& l : lines) {
        if (l.startsWith(QStringLiteral("4. "))) inWay = true;
        else if (inWay && !l.isEmpty() && l == l.toUpper() && !l.startsWith(u'\t')) break;   // the next heading
        if (inWay && l.startsWith(u'\t')) source += l.mid(1) + u'\n';
    }
    ASSERT_FALSE(source.isEmpty());
    ShowWindow();
    S->Editor->setPlainText(source);
    AssembleByKey();
    EXPECT_EQ(S->ErrorList->count(), 0);
    const uint8_t bytes[] = {0x3E, 0x05, 0xC6, 0x03, 0x32, 0x00, 0x21, 0xC3, 0x40, 0x00};
    for (size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(M->Memory.Ram[0x2000 + i], bytes[i]) << i;
    EXPECT_TRUE(S->Status->text().contains(QStringLiteral("10 байт, адреса 2000h-2009h")));
}

// The text of a file and back: line ends and the byte order mark as the file
// had them; what is no UTF-8 text is refused with its reason.
TEST(SourceText, DecodesAndEncodesAsTheFileWas)
{
    struct TCase { std::string Bytes; const char* Text; bool Crlf, Bom; };
    const TCase cases[] = {
        {"A\nB\n", "A\nB\n", false, false},
        {"A\r\nB\r\n", "A\nB\n", true, false},
        {"A\r\nB\r\nC\n", "A\nB\nC\n", true, false},      // mostly CR LF: saved so
        {"A\nB\nC\r\n", "A\nB\nC\n", false, false},
        {"\xEF\xBB\xBF" "A", "A", false, true},
        {"", "", false, false},
        {"; \xD0\x96\n", "; Ж\n", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        QString reason;
        const auto s = DecodeSource(std::span(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()), &reason);
        ASSERT_TRUE(s.has_value()) << reason.toStdString();
        EXPECT_EQ(s->Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(s->Crlf, c.Crlf);
        EXPECT_EQ(s->Bom, c.Bom);
        const QByteArray back = EncodeSource(*s);
        if (c.Bytes.find("C\n") == std::string::npos && c.Bytes.find("C\r\n") == std::string::npos)
            EXPECT_EQ(back.toStdString(), c.Bytes);   // a file of one line end comes back byte for byte
    }
    for (const std::string& bad : {std::string("\xC3("), std::string("A\0B", 3), std::string("\xED\xA0\x80")}) {
        QString reason;
        EXPECT_FALSE(DecodeSource(std::span(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
    // Columns count characters: one beyond the BMP takes two UTF-16 units.
    const QString line = QString::fromUtf8("\tDB '\xF0\x9F\x98\x80', 300");
    EXPECT_EQ(ColumnPosition(line, 1), 0);
    EXPECT_EQ(ColumnPosition(line, 6), 5);               // the character itself
    EXPECT_EQ(ColumnPosition(line, 7), 7);               // the closing quote, after its two units
    EXPECT_EQ(ColumnPosition(line, 8), 8);
    EXPECT_EQ(ColumnPosition(line, 100), int(line.size()));
}

}  // namespace
