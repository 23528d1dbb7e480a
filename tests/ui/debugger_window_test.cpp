// The debugger window over a live machine: clicks and keys, checked on the machine.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <QTextEdit>

#include "ui/debugger_form.h"
#include "machine/program_file.h"
#include "ui/help_form.h"
#include "ui/terminal_form.h"
#include "ui_fixture.h"

namespace {

class DebuggerTest : public UiTest {
protected:
    TDebuggerForm* D = nullptr;

    void SetUp() override
    {
        UiTest::SetUp();
        D = App->DebuggerForm;
    }

    // A program at 2000h: MVI A,5Ah; CALL 2010h; STA 3000h; JMP 2000h; at 2010h: INR A; RET.
    void LoadProgram()
    {
        const uint8_t main[] = {0x3E, 0x5A, 0xCD, 0x10, 0x20, 0x32, 0x00, 0x30, 0xC3, 0x00, 0x20};
        for (size_t i = 0; i < sizeof main; ++i) M->Memory.Ram[0x2000 + i] = main[i];
        M->Memory.Ram[0x2010] = 0x3C;
        M->Memory.Ram[0x2011] = 0xC9;
    }
    // The machine stopped at the start of the instruction at 2000h, the window shown.
    void StopAt2000()
    {
        LoadProgram();
        StartLoop();   // the fixture's loop, then ours over it
        LoadProgram();
        Main->PauseAction->trigger();
        M->CPU.PC = 0x2000;
        M->CPU.StepIndex = -1;
        M->CPU.SP = 0x7000;
        Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
        ASSERT_TRUE(D->isVisible());
        D->ShowAddress(0x2000);
    }
    int LineOf(uint16_t address) const
    {
        for (size_t i = 0; i < D->Listing().size(); ++i)
            if (D->Listing()[i].Address == address) return int(i);
        return -1;
    }
    void ClickLine(uint16_t address, bool margin)
    {
        const int line = LineOf(address);
        ASSERT_GE(line, 0) << std::hex << address << " is not listed";
        const QRect r = D->ListingView->LineRect(line);
        QTest::mouseClick(D->ListingView, Qt::LeftButton, {}, QPoint(margin ? 4 : 60, r.center().y()));
    }
    QString Status() const { return App->TerminalForm->StatusText->text(); }
    // Lets the loop run as the idle timer would until the machine stops.
    void RunUntilStopped()
    {
        for (int i = 0; i < 200 && M->Run.Running; ++i) {
            M->RunCycles(false);
        }
        ASSERT_FALSE(M->Run.Running);
    }
};

TEST_F(DebuggerTest, HiddenWithNoBreakpointTheDebuggerIsNotArmed)
{
    EXPECT_FALSE(D->isVisible());
    EXPECT_EQ(M->Debug.Armed, 0);
    Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
    EXPECT_TRUE(D->isVisible());
    EXPECT_TRUE(M->Debug.Tracing());
    Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
    EXPECT_FALSE(D->isVisible());
    EXPECT_FALSE(M->Debug.Tracing());
    EXPECT_EQ(M->Debug.Armed, 0);
}

TEST_F(DebuggerTest, MarginClickSetsABreakpointThatStopsBeforeTheFetch)
{
    StopAt2000();
    ClickLine(0x2005, true);
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x2005));
    EXPECT_TRUE(D->ListingView->Lines()[size_t(LineOf(0x2005))].Mark);
    Main->ContinueAction->trigger();
    RunUntilStopped();
    EXPECT_EQ(M->CPU.PC, 0x2005);
    EXPECT_EQ(M->CPU.StepIndex, -1);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5A);   // the fixture's loop wrote it; STA has not run again
    EXPECT_TRUE(Status().contains(QStringLiteral("точка останова 2005h"))) << Status().toStdString();
    // The next bus cycle is the fetch of STA at 2005h.
    Main->StepAction->trigger();
    EXPECT_EQ(M->Bus.Address, 0x2005);
    EXPECT_EQ(M->Bus.Data, 0x32);
    // A second click takes it away.
    D->ShowAddress(0x2000);
    ClickLine(0x2005, true);
    EXPECT_FALSE(M->Debug.IsBreakpoint(0x2005));
}

TEST_F(DebuggerTest, StepsByInstructionOverACallAndToTheMarkedLine)
{
    StopAt2000();
    QTest::mouseClick(D->StepButton, Qt::LeftButton);
    EXPECT_EQ(M->CPU.PC, 0x2002);
    EXPECT_EQ(M->CPU.A, 0x5A);
    EXPECT_TRUE(Status().contains(QStringLiteral("шаг по командам"))) << Status().toStdString();
    EXPECT_TRUE(D->ListingView->Lines()[size_t(LineOf(0x2002))].Current);

    // Step over: the call runs whole, A incremented in the subroutine.
    Activate(D);
    QTest::keyClick(D, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(M->CPU.PC, 0x2005);
    EXPECT_EQ(M->CPU.A, 0x5B);
    EXPECT_EQ(M->CPU.SP, 0x7000);

    // One step into it from the same place goes in.
    M->CPU.PC = 0x2002;
    QTest::mouseClick(D->StepButton, Qt::LeftButton);
    EXPECT_EQ(M->CPU.PC, 0x2010);
    EXPECT_EQ(M->CPU.SP, 0x6FFE);

    // Run to the marked line: the jump back to 2000h.
    M->CPU.PC = 0x2000;
    M->CPU.SP = 0x7000;
    D->Refresh();
    ClickLine(0x2008, false);
    EXPECT_EQ(D->MarkedAddress(), 0x2008);
    QTest::mouseClick(D->RunToButton, Qt::LeftButton);
    RunUntilStopped();
    EXPECT_EQ(M->CPU.PC, 0x2008);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5B);
}

TEST_F(DebuggerTest, RegisterAndFlagEditsTakeEffectBeforeTheNextCycle)
{
    StopAt2000();
    struct TCase { TDebuggerForm::TReg Reg; const char* Text; };
    const TCase cases[] = {{TDebuggerForm::RB, "12"}, {TDebuggerForm::RH, "0ABh"}, {TDebuggerForm::RSP, "6000"}};
    for (const TCase& c : cases) {
        QLineEdit* e = D->RegEdits[c.Reg];
        EXPECT_FALSE(e->isReadOnly());
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(c.Text));
        QTest::keyClick(e, Qt::Key_Return);
    }
    EXPECT_EQ(M->CPU.B, 0x12);
    EXPECT_EQ(M->CPU.H, 0xAB);
    EXPECT_EQ(M->CPU.SP, 0x6000);

    // F through its field, then a flag through its box: the flags follow F.
    QLineEdit* f = D->RegEdits[TDebuggerForm::RF];
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, QStringLiteral("41"));
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(M->CPU.FlagZ, 1);
    EXPECT_EQ(M->CPU.FlagCY, 1);
    EXPECT_EQ(M->CPU.FlagS, 0);
    QTest::mouseClick(D->FlagChecks[4], Qt::LeftButton, {}, QPoint(6, D->FlagChecks[4]->height() / 2));
    EXPECT_EQ(M->CPU.FlagCY, 0);

    // A new PC: the next bus cycle fetches from it.
    QLineEdit* pc = D->RegEdits[TDebuggerForm::RPC];
    pc->setFocus();
    pc->selectAll();
    QTest::keyClicks(pc, QStringLiteral("2010"));
    QTest::keyClick(pc, Qt::Key_Return);
    Main->StepAction->trigger();
    EXPECT_EQ(M->Bus.Address, 0x2010);
    EXPECT_EQ(M->Bus.Data, 0x3C);

    // A bad value changes nothing and says why.
    QLineEdit* a = D->RegEdits[TDebuggerForm::RA];
    const uint8_t before = M->CPU.A;
    a->setFocus();
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("1G"));
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(M->CPU.A, before);
    EXPECT_FALSE(D->Message->text().isEmpty());

    // Running, the fields are read only.
    Main->ContinueAction->trigger();
    D->Refresh();
    EXPECT_TRUE(D->RegEdits[TDebuggerForm::RA]->isReadOnly());
}

TEST_F(DebuggerTest, WatchpointStopsAfterTheCycleAndNamesIt)
{
    StopAt2000();
    D->WatchKindBox->setCurrentIndex(int(TWatchKind::MemoryWrite));
    D->WatchFirst->setText(QStringLiteral("3000"));
    D->WatchLast->setText(QStringLiteral("30FF"));
    QTest::mouseClick(D->AddWatchButton, Qt::LeftButton);
    ASSERT_EQ(M->Debug.Watchpoints().size(), 1u);
    EXPECT_EQ(D->WatchList->count(), 1);
    Main->ContinueAction->trigger();
    RunUntilStopped();
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5B);
    EXPECT_TRUE(Status().contains(QStringLiteral("запись 5Bh в 3000h"))) << Status().toStdString();

    // Bad ranges change nothing.
    for (const auto& [first, last] : {std::pair{"10000", ""}, std::pair{"20", "10"}, std::pair{"", "5"}}) {
        D->WatchFirst->setText(QString::fromLatin1(first));
        D->WatchLast->setText(QString::fromLatin1(last));
        D->Message->clear();
        QTest::mouseClick(D->AddWatchButton, Qt::LeftButton);
        EXPECT_EQ(M->Debug.Watchpoints().size(), 1u) << first << "," << last;
        EXPECT_FALSE(D->Message->text().isEmpty()) << first << "," << last;
    }
    D->WatchList->setCurrentRow(0);
    QTest::mouseClick(D->RemoveWatchButton, Qt::LeftButton);
    EXPECT_TRUE(M->Debug.Watchpoints().empty());
}

TEST_F(DebuggerTest, TraceIsRecordedAndShownOnlyWhileTheWindowIsShown)
{
    StartLoop();
    Run(100);
    EXPECT_EQ(M->Debug.TraceSize(), 0u);
    Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
    Run(300);
    EXPECT_EQ(M->Debug.TraceSize(), 256u);
    const auto& lines = D->TraceView->Lines();
    ASSERT_FALSE(lines.empty());
    // Newest last: the view ends with the last cycle recorded.
    EXPECT_EQ(lines.back().Text, QString::fromStdString(FormatTraceRecord(M->Debug.TraceAt(255))));
    EXPECT_EQ(int(lines.size()), std::min(256, D->TraceView->VisibleLines()));
    // Closed, the window records nothing more and its tick goes.
    D->close();
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Debugger)->isChecked());
    EXPECT_FALSE(M->Debug.Tracing());
    const uint64_t cycles = M->Debug.Cycles();
    Run(100);
    EXPECT_EQ(M->Debug.Cycles(), cycles);
}

TEST_F(DebuggerTest, GoToAddressMovesTheListingAndRefusesBadAddresses)
{
    Main->PauseAction->trigger();
    Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
    D->GoEdit->setText(QStringLiteral("0F800h"));
    QTest::mouseClick(D->GoButton, Qt::LeftButton);
    EXPECT_TRUE(D->Message->text().isEmpty());
    D->GoEdit->setText(QStringLiteral("1234"));
    QTest::mouseClick(D->GoButton, Qt::LeftButton);
    EXPECT_EQ(D->ListingTop(), 0x1234);
    EXPECT_EQ(D->Listing().front().Address, 0x1234);
    D->GoEdit->setText(QStringLiteral("XYZ"));
    QTest::mouseClick(D->GoButton, Qt::LeftButton);
    EXPECT_EQ(D->ListingTop(), 0x1234);
    EXPECT_FALSE(D->Message->text().isEmpty());
}

}  // namespace

namespace {

// The help pages as the build makes them.
class BuiltHelpTest : public UiTest {
protected:
    BuiltHelpTest() { DataFolder = std::string(ZORVAN_BINARY_DIR) + "/bin"; }
};

TEST_F(BuiltHelpTest, TheHelpWindowOffersTheFirstProgramPage)
{
    THelpForm* h = App->HelpForm;
    QLabel* last = h->PageLabels.back();
    EXPECT_EQ(last->text(), QStringLiteral("Первая программа"));
    QTest::mouseClick(last, Qt::LeftButton);
    const QString text = h->PageText->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ПЕРВАЯ ПРОГРАММА"))) << text.left(40).toStdString();
    // The page's HEX file is good and its program leaves 5 + 3 at 2100h, then jumps to the monitor.
    std::string hex;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1Char(':'))) hex += line.trimmed().toStdString() + "\n";
    const THexResult r = ParseIntelHex(hex);
    ASSERT_TRUE(r.Ok()) << HexErrorText(r);
    ASSERT_EQ(r.Segments.size(), 1u);
    EXPECT_EQ(r.Segments[0].Address, 0x2000);
    EXPECT_EQ(r.Segments[0].Bytes, (std::vector<uint8_t>{0x3E, 0x05, 0xC6, 0x03, 0x32, 0x00, 0x21, 0xC3, 0x40, 0x00}));
    for (size_t i = 0; i < r.Segments[0].Bytes.size(); ++i) M->Memory.Ram[0x2000 + i] = r.Segments[0].Bytes[i];
    Run(20000);   // the monitor waits for a key
    M->CPU.PC = 0x2000;
    M->CPU.StepIndex = -1;
    M->Debug.RunTo(0x0040);
    Run(1000);
    EXPECT_EQ(M->Debug.LastStop.Kind, TStopKind::RunTo);
    EXPECT_EQ(M->CPU.PC, 0x0040);
    EXPECT_EQ(M->Memory.Peek(0x2100), 0x08);
}

}  // namespace
