// The debugger with the names of a program assembled into memory: labels in
// the listing and the trace, label fields, and the line assembler.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "asm/assembler.h"
#include "ui/debugger_form.h"
#include "ui/line_assembler.h"
#include "ui/keyboard_form.h"
#include "ui/program_files.h"
#include "ui/source_form.h"
#include "ui/terminal_form.h"
#include "ui_fixture.h"
#include "../machine/loop_source.h"

namespace {

class DebuggerLabelsTest : public UiTest {
protected:
    TDebuggerForm* D = nullptr;
    TLineAssembler* L = nullptr;

    void SetUp() override
    {
        UiTest::SetUp();
        D = App->DebuggerForm;
        L = D->LineAssembler;
    }
    // The source assembled and loaded as the program window does it, the
    // machine stopped before its first instruction, the debugger shown there.
    void LoadAndStop()
    {
        StartLoop();
        Main->PauseAction->trigger();
        const TAsmResult program = Assemble(kLoopSource);
        ASSERT_TRUE(program.Ok());
        App->ProgramFiles->LoadAssembled(program);
        M->CPU.PC = 0x2000;
        M->CPU.StepIndex = -1;
        App->UiState->SetShown(TUiState::TWindow::Debugger, true);
        ASSERT_TRUE(D->isVisible());
        D->ShowAddress(0x2000);
    }
    QString Row(int row) const { return D->ListingView->Lines().at(size_t(row)).Text; }
    QString RowOf(uint16_t address) const
    {
        const int row = D->ListingRow(address);
        return row < 0 ? QString() : Row(row);
    }
    bool AnyLabelRow() const
    {
        for (const TLineView::TLine& l : D->ListingView->Lines())
            if (l.Text.endsWith(QLatin1Char(':'))) return true;
        return false;
    }
    void ClickRow(int row, bool margin, bool twice = false)
    {
        const QRect r = D->ListingView->LineRect(row);
        const QPoint at(margin ? 4 : 60, r.center().y());
        if (twice) QTest::mouseDClick(D->ListingView, Qt::LeftButton, {}, at);
        else QTest::mouseClick(D->ListingView, Qt::LeftButton, {}, at);
    }
    void RunUntilStopped()
    {
        for (int i = 0; i < 200 && M->Run.Running; ++i) M->RunCycles(false);
        ASSERT_FALSE(M->Run.Running);
    }
    void Type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(DebuggerLabelsTest, TheListingShowsLabelsOnTheirRowsAndTargetsByNameAndTheTraceNamesPlaces)
{
    LoadAndStop();
    EXPECT_EQ(Row(0), QStringLiteral("START:"));
    EXPECT_EQ(D->ListingRow(0x2000), 1);
    const int loop = D->ListingRow(0x2005);
    ASSERT_GT(loop, 0);
    EXPECT_EQ(Row(loop - 1), QStringLiteral("LOOP:"));
    EXPECT_TRUE(RowOf(0x2005).endsWith(QStringLiteral("CALL PUTS"))) << RowOf(0x2005).toStdString();
    EXPECT_TRUE(RowOf(0x2009).endsWith(QStringLiteral("JNZ LOOP"))) << RowOf(0x2009).toStdString();
    EXPECT_TRUE(D->ListingView->Lines().at(size_t(D->ListingRow(0x2000))).Current);
    D->ShowAddress(0x200D);
    EXPECT_EQ(Row(0), QStringLiteral("PUTS:"));
    EXPECT_TRUE(RowOf(0x200F).endsWith(QStringLiteral("STA BUF"))) << RowOf(0x200F).toStdString();
    D->ShowAddress(0x2000);

    // A click on a label's row acts on its instruction: the margin sets a breakpoint there.
    ClickRow(loop - 1, true);
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x2005));
    ASSERT_EQ(D->BreakList->count(), 1);
    EXPECT_EQ(D->BreakList->item(0)->text(), QStringLiteral("2005h  LOOP: CALL PUTS"));

    // Stepped into the loop: the trace names the places and the targets.
    for (int i = 0; i < 5; ++i) {
        Main->ContinueAction->trigger();
        D->StepAction->trigger();
        RunUntilStopped();
    }
    bool call = false, inside = false;
    for (const QString& l : D->TraceText().split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("(CALL PUTS)"))) call = l.contains(QStringLiteral("  2005  LOOP "));
        if (l.contains(QStringLiteral("  2007  LOOP+2 "))) inside = true;
    }
    EXPECT_TRUE(call && inside) << D->TraceText().toStdString();
    // The view shows the trace's last lines as the text has them.
    ASSERT_FALSE(D->TraceView->Lines().empty());
    EXPECT_TRUE(D->TraceText().endsWith(D->TraceView->Lines().back().Text + QLatin1Char('\n')));
}

TEST_F(DebuggerLabelsTest, AddressFieldsTakeALabelOrHexAndAnUnknownLabelChangesNothing)
{
    LoadAndStop();
    const struct {
        const char* Text;
        int Top;        // -1: refused, the listing stays
    } goes[] = {{"loop", 0x2005}, {"2100", 0x2100}, {" PUTS ", 0x200D}, {"NOWHERE", -1}, {"12345", -1}};
    for (const auto& g : goes) {
        const uint16_t before = D->ListingTop();
        D->Message->clear();
        Type(D->GoEdit, QString::fromLatin1(g.Text));
        if (g.Top < 0) {
            EXPECT_EQ(D->ListingTop(), before) << g.Text;
            EXPECT_TRUE(D->Message->text().contains(QString::fromLatin1(g.Text))) << D->Message->text().toStdString();
        } else {
            EXPECT_EQ(D->ListingTop(), g.Top) << g.Text;
            EXPECT_TRUE(D->Message->text().isEmpty()) << g.Text;
        }
    }
    // The fields hold a long label whole.
    EXPECT_GE(D->GoEdit->maxLength(), 32);
    EXPECT_GE(D->WatchFirst->maxLength(), 32);
    EXPECT_GE(D->BreakEdit->maxLength(), 32);

    // A breakpoint by label: refused for an unknown one, then it stops there.
    Type(D->BreakEdit, QStringLiteral("NOPE"));
    EXPECT_EQ(M->Debug.BreakpointCount(), 0u);
    EXPECT_TRUE(D->Message->text().contains(QStringLiteral("NOPE")));
    D->BreakEdit->setText(QStringLiteral("puts"));
    QTest::mouseClick(D->AddBreakButton, Qt::LeftButton);
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x200D));
    EXPECT_EQ(M->Debug.BreakpointCount(), 1u);
    EXPECT_TRUE(D->BreakEdit->text().isEmpty());
    Type(D->BreakEdit, QStringLiteral("200C"));
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x200C));
    Main->ContinueAction->trigger();
    RunUntilStopped();
    EXPECT_EQ(M->CPU.PC, 0x200D);
    EXPECT_EQ(M->CPU.B, 3);

    // A watchpoint on a label: the store into BUF stops the run.
    D->WatchKindBox->setCurrentIndex(int(TWatchKind::MemoryWrite));
    D->WatchFirst->setText(QStringLiteral("BUF"));
    D->WatchLast->setText(QStringLiteral("NOWHERE"));
    QTest::mouseClick(D->AddWatchButton, Qt::LeftButton);
    EXPECT_TRUE(M->Debug.Watchpoints().empty());
    D->WatchLast->setText(QStringLiteral("2016"));
    QTest::mouseClick(D->AddWatchButton, Qt::LeftButton);
    ASSERT_EQ(M->Debug.Watchpoints().size(), 1u);
    EXPECT_EQ(M->Debug.Watchpoints()[0].First, 0x2013);
    EXPECT_EQ(M->Debug.Watchpoints()[0].Last, 0x2016);
    M->Debug.SetBreakpoint(0x200D, false);
    Main->ContinueAction->trigger();
    RunUntilStopped();
    EXPECT_EQ(M->Memory.Ram[0x2013], '*');
    EXPECT_EQ(M->CPU.PC, 0x2012);
    // A port watch takes a name whose value is a port only.
    D->WatchKindBox->setCurrentIndex(int(TWatchKind::PortOut));
    D->WatchFirst->setText(QStringLiteral("STACK"));
    D->WatchLast->clear();
    QTest::mouseClick(D->AddWatchButton, Qt::LeftButton);
    EXPECT_EQ(M->Debug.Watchpoints().size(), 1u);
    EXPECT_TRUE(D->Message->text().contains(QStringLiteral("FF")));
}

TEST_F(DebuggerLabelsTest, TheLineAssemblerWritesTheBytesAndALineInErrorWritesNothing)
{
    LoadAndStop();
    // A double click fills the fields with the line as source.
    const int jnz = D->ListingRow(0x2009);
    ASSERT_GE(jnz, 0);
    ClickRow(jnz, false, true);
    EXPECT_EQ(L->AddressEdit->text(), QStringLiteral("2009"));
    EXPECT_EQ(L->TextEdit->text(), QStringLiteral("JNZ LOOP"));

    // At a label, with a name of the program: written, listed at once, the address moves on.
    L->AddressEdit->setText(QStringLiteral("PUTS"));
    Type(L->TextEdit, QStringLiteral("JMP loop"));
    EXPECT_EQ(M->Memory.Ram[0x200D], 0xC3);
    EXPECT_EQ(M->Memory.Ram[0x200E], 0x05);
    EXPECT_EQ(M->Memory.Ram[0x200F], 0x20);
    EXPECT_EQ(L->AddressEdit->text(), QStringLiteral("2010"));
    D->ShowAddress(0x200D);
    EXPECT_TRUE(RowOf(0x200D).endsWith(QStringLiteral("JMP LOOP"))) << RowOf(0x200D).toStdString();
    EXPECT_TRUE(L->TextEdit->text().isEmpty());
    EXPECT_FALSE(L->Error->isVisible());

    // Lines in error: the reason under the fields in Russian, and memory as it was.
    const auto memory = M->Memory.Ram;
    const auto shadow = M->ShadowMemory.Cells;
    const struct {
        const char* Address;
        const char* Text;
        const char* Says;
    } bad[] = {
        {"2010", "MVI A,NOWHERE", "позиция 7"},     // an unknown name
        {"2010", "MVI A,300", "позиция 7"},         // out of range
        {"2010", "MOV A", "позиция"},               // an operand missing
        {"2010", "", "нечего"},
        {"NOWHERE", "NOP", "NOWHERE"},              // no such address
        {"0100", "NOP", "ПЗУ"},                     // under the ROM
        {"0BFF", "NOP", "ПЗУ"},                     // and the shadow RAM
    };
    for (const auto& b : bad) {
        L->AddressEdit->setText(QString::fromUtf8(b.Address));
        L->TextEdit->setText(QString::fromUtf8(b.Text));
        QTest::mouseClick(L->WriteButton, Qt::LeftButton);
        EXPECT_TRUE(L->Error->isVisible()) << b.Text;
        EXPECT_TRUE(L->Error->text().contains(QString::fromUtf8(b.Says))) << L->Error->text().toStdString();
        EXPECT_TRUE(M->Memory.Ram == memory && M->ShadowMemory.Cells == shadow) << b.Text;
        EXPECT_EQ(L->TextEdit->text(), QString::fromUtf8(b.Text));
    }

    // While the machine runs: read-only, and a write is refused with its reason.
    Main->ContinueAction->trigger();
    D->Refresh();
    EXPECT_FALSE(L->WriteButton->isEnabled());
    EXPECT_TRUE(L->TextEdit->isReadOnly());
    L->AddressEdit->setText(QStringLiteral("2010"));
    L->TextEdit->setText(QStringLiteral("NOP"));
    EXPECT_FALSE(L->Write());
    EXPECT_TRUE(L->Error->text().contains(QStringLiteral("работает")));
    EXPECT_TRUE(M->Memory.Ram == memory);
    Main->PauseAction->trigger();
    D->Refresh();
    EXPECT_TRUE(L->WriteButton->isEnabled());
    EXPECT_TRUE(L->Write());
    EXPECT_EQ(M->Memory.Ram[0x2010], 0x00);
}

TEST_F(DebuggerLabelsTest, TheNamesGoWithTheRestartAndTheNextLoad)
{
    LoadAndStop();
    ASSERT_TRUE(AnyLabelRow());
    TModalWatch watch;
    watch.Run([&] { Main->RestartClick(); });
    App->UiState->SetShown(TUiState::TWindow::Debugger, true);   // the restart may have hidden it
    D->Refresh();
    EXPECT_TRUE(M->Symbols.Empty());
    EXPECT_FALSE(AnyLabelRow());

    // A dump loaded after the source.
    LoadAndStop();
    ASSERT_FALSE(M->Symbols.Empty());
    const QString path = QString::fromStdString(testing::TempDir()) + QStringLiteral("zv_labels.zvd");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(65536, '\0'));
    }
    App->DumpFiles->AskOpenDump = [&] { return path; };
    watch.Run([&] { Main->OpenDumpAction->trigger(); });
    EXPECT_TRUE(M->Symbols.Empty());
    D->GoEdit->setText(QStringLiteral("LOOP"));
    QTest::mouseClick(D->GoButton, Qt::LeftButton);
    EXPECT_FALSE(D->Message->text().isEmpty());
    EXPECT_FALSE(AnyLabelRow());

    // Any other program loaded after the source.
    LoadAndStop();
    ASSERT_FALSE(M->Symbols.Empty());
    App->ProgramFiles->WriteSegments({{0x3000, {0x00}}});
    EXPECT_TRUE(M->Symbols.Empty());
}

}  // namespace

namespace {

// On a screen of 1280 by 1024 the debugger and the program window come up
// beside each other, clear of the windows shown at start.
TEST_F(UiTest, TheDebuggerAndTheProgramWindowComeUpSideBySide)
{
    const QRect screen(0, 0, 1280, 1024);
    const std::vector<QRect> shown{Main->frameGeometry(), App->TerminalForm->frameGeometry(), P->frameGeometry(),
                                   App->KeyboardForm->frameGeometry()};
    std::vector<QRect> taken = shown;
    taken.push_back(App->CPUStateForm->frameGeometry());
    const std::vector<QWidget*> windows{App->DebuggerForm, App->SourceForm};
    std::vector<TWindowArrangement::TWindowSize> sizes;
    for (QWidget* w : windows) sizes.push_back({w->sizeHint().expandedTo(w->minimumSizeHint()), w->minimumSizeHint()});
    const std::vector<QRect> places = TWindowArrangement::PlaceInTurn(screen, sizes, taken);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_FALSE(places[0].intersects(places[1])) << places[0].right() << " " << places[1].left();
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(screen.contains(places[i]));
        EXPECT_GE(places[i].width(), sizes[i].Minimum.width());
        EXPECT_GE(places[i].height(), sizes[i].Minimum.height());
        for (const QRect& r : shown) EXPECT_FALSE(places[i].intersects(r)) << i;
    }
}

}  // namespace
