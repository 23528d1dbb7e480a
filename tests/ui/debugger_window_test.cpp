// The debugger window over a live machine: clicks and keys, checked on the machine.
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <QTextEdit>

#include "ui/debugger_form.h"
#include "machine/program_file.h"
#include "ui/help_form.h"
#include "ui/terminal_form.h"
#include "ui/trace_text.h"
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
    EXPECT_EQ(lines.back().Text, TraceLineText(M->Debug.TraceAt(255)));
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


// A loop with a conditional jump: 2000 MVI A,5Ah; 2002 ORA A; 2003 JZ 2000h
// (not taken); 2006 STA 3000h; 2009 JMP 2000h.
class InsideInstructionTest : public DebuggerTest {
protected:
    void LoadJumpLoop()
    {
        const uint8_t code[] = {0x3E, 0x5A, 0xB7, 0xCA, 0x00, 0x20, 0x32, 0x00, 0x30, 0xC3, 0x00, 0x20};
        for (size_t i = 0; i < sizeof code; ++i) M->Memory.Ram[0x2000 + i] = code[i];
    }
    // Stopped with F10 after the fetch and the low address byte of JZ at 2003h.
    void StopInsideJZ()
    {
        StopAt2000();
        LoadJumpLoop();
        M->Debug.SetBreakpoint(0x2003, true);
        Main->ContinueAction->trigger();
        RunUntilStopped();
        M->Debug.SetBreakpoint(0x2003, false);
        Main->StepAction->trigger();        // F11: one bus cycle, the fetch
        Main->StepAction->trigger();        // and M2
        ASSERT_EQ(M->CPU.PC, 0x2005);
        D->Refresh();
    }
    QString Text(uint16_t address) const { return D->ListingView->Lines()[size_t(LineOf(address))].Text; }
    void EditPC(const QString& text)
    {
        QLineEdit* pc = D->RegEdits[TDebuggerForm::RPC];
        pc->setFocus();
        pc->selectAll();
        QTest::keyClicks(pc, text);
        QTest::keyClick(pc, Qt::Key_Return);
    }
};

// The learner stops inside JZ: the listing shows JZ whole and marks it, the
// note says how far it got, and the finish key runs the rest.
TEST_F(InsideInstructionTest, TheListingMarksTheInstructionBegunAndTheNoteSaysSo)
{
    StopInsideJZ();
    ASSERT_GE(LineOf(0x2003), 0);
    EXPECT_TRUE(Text(0x2003).contains(QStringLiteral("JZ 2000h"))) << Text(0x2003).toStdString();
    for (const auto& l : D->ListingView->Lines()) EXPECT_EQ(l.Current, l.Text.startsWith(QStringLiteral("2003")));
    EXPECT_EQ(LineOf(0x2005), -1);          // no line starts inside JZ
    EXPECT_EQ(D->InstructionNote->text(), QStringLiteral("команда JZ 2000h не завершена: выполнен цикл M2 из 3"));

    // The trace names the cycles in Russian, each with its byte.
    const auto& trace = D->TraceView->Lines();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_TRUE(trace[trace.size() - 2].Text.endsWith(QStringLiteral("M1: выборка кода CAh (JZ 2000h)")))
        << trace[trace.size() - 2].Text.toStdString();
    EXPECT_TRUE(trace.back().Text.endsWith(QStringLiteral("M2: чтение младшего байта адреса 00h")));

    // Shift+F11 from the terminal: the last cycle of JZ, then a stop before STA.
    Activate(App->TerminalForm);
    const uint8_t typed = M->Keyboard.WriteIndex;
    QTest::keyClick(App->TerminalForm, Qt::Key_F11, Qt::ShiftModifier);
    RunUntilStopped();
    EXPECT_EQ(M->Keyboard.WriteIndex, typed);   // nothing typed into the machine
    EXPECT_EQ(M->CPU.PC, 0x2006);
    EXPECT_EQ(M->CPU.StepIndex, -1);
    EXPECT_TRUE(Status().contains(QStringLiteral("команда завершена"))) << Status().toStdString();
    EXPECT_TRUE(D->InstructionNote->text().isEmpty());
    EXPECT_TRUE(D->ListingView->Lines()[size_t(LineOf(0x2006))].Current);
}

// A PC edit inside JZ is refused and says why; while halted it ends the halt.
TEST_F(InsideInstructionTest, PCEditsInsideAnInstructionAndWhileHalted)
{
    StopInsideJZ();
    EditPC(QStringLiteral("2100"));
    EXPECT_EQ(M->CPU.PC, 0x2005);
    EXPECT_EQ(D->RegEdits[TDebuggerForm::RPC]->text(), QStringLiteral("2005h"));
    EXPECT_TRUE(D->Message->text().contains(QStringLiteral("Shift+F11"))) << D->Message->text().toStdString();
    Main->StepAction->trigger();
    EXPECT_EQ(M->Bus.Address, 0x2005);      // JZ reads its own high byte

    // Halted at 2100h with interrupts off; a new PC runs from there.
    M->Memory.Ram[0x2100] = 0xF3;           // DI
    M->Memory.Ram[0x2101] = 0x76;           // HLT
    M->Memory.Ram[0x2200] = 0x3C;           // INR A
    M->Memory.Ram[0x2201] = 0x76;
    Main->PauseAction->trigger();
    M->CPU.StepIndex = -1;
    M->CPU.PC = 0x2100;
    Main->ContinueAction->trigger();
    for (int i = 0; i < 5; ++i) M->RunCycles(false);
    Main->PauseAction->trigger();
    ASSERT_EQ(M->CPU.HALT, 1);
    D->Refresh();
    EXPECT_TRUE(D->ListingView->Lines()[size_t(LineOf(0x2101))].Current);
    EXPECT_TRUE(D->InstructionNote->text().contains(QStringLiteral("HLT")));
    const uint8_t a = M->CPU.A;
    EditPC(QStringLiteral("2200"));
    EXPECT_TRUE(D->Message->text().isEmpty()) << D->Message->text().toStdString();
    EXPECT_TRUE(D->ListingView->Lines()[size_t(LineOf(0x2200))].Current);
    QTest::mouseClick(D->StepButton, Qt::LeftButton);
    EXPECT_EQ(M->CPU.A, uint8_t(a + 1));
    EXPECT_EQ(M->CPU.PC, 0x2201);
}

// A step that cannot end (HLT, interrupts off) is cancelled by F10, so a
// later F12 runs on; likewise a processor reset.
TEST_F(InsideInstructionTest, F10AndResetCancelAPendingStep)
{
    StopAt2000();
    M->Memory.Ram[0x2000] = 0xF3;           // DI; HLT
    M->Memory.Ram[0x2001] = 0x76;
    QTest::mouseClick(D->StepButton, Qt::LeftButton);   // DI
    QTest::mouseClick(D->StepButton, Qt::LeftButton);   // into the halt: never ends
    for (int i = 0; i < 5; ++i) M->RunCycles(false);
    EXPECT_TRUE(M->Debug.StepPending());
    QTest::keyClick(Main, Qt::Key_F10);
    EXPECT_FALSE(M->Debug.StepPending());
    M->Memory.Ram[0x2001] = 0x00;           // the loop again: a NOP in place of HLT
    M->CPU.StepIndex = -1;
    M->CPU.HALT = 0;
    M->CPU.PC = 0x2000;
    QTest::keyClick(Main, Qt::Key_F12);
    for (int i = 0; i < 20; ++i) M->RunCycles(false);
    EXPECT_TRUE(M->Run.Running);            // no stale step stopped it
    EXPECT_FALSE(M->Debug.StopPending);

    M->Debug.RunTo(0xFFFF);
    Main->ResetProcessorAction->trigger();
    EXPECT_FALSE(M->Debug.StepPending());
}

// While the machine runs, a click unticks "следить за PC" and the listing
// stays; a margin click sets the breakpoint on the clicked line.
TEST_F(InsideInstructionTest, WhileRunningTheListingHoldsWhereItIsPut)
{
    StopAt2000();
    LoadJumpLoop();
    D->FollowCheck->setChecked(true);
    Main->ContinueAction->trigger();
    for (int i = 0; i < 3; ++i) M->RunCycles(false);
    D->Refresh();
    EXPECT_TRUE(D->FollowCheck->isChecked());
    EXPECT_TRUE(D->RegEdits[TDebuggerForm::RA]->isReadOnly());
    EXPECT_EQ(D->RegEdits[TDebuggerForm::RA]->palette().color(QPalette::Base), D->palette().color(QPalette::Window));
    EXPECT_FALSE(D->FlagChecks[0]->isEnabled());

    D->GoEdit->setText(QStringLiteral("0x2006"));
    QTest::mouseClick(D->GoButton, Qt::LeftButton);
    EXPECT_FALSE(D->FollowCheck->isChecked());
    for (int i = 0; i < 3; ++i) M->RunCycles(false);
    D->Refresh();
    EXPECT_EQ(D->ListingTop(), 0x2006);
    ClickLine(0x2009, true);
    for (int i = 0; i < 3 && M->Run.Running; ++i) M->RunCycles(false);
    EXPECT_TRUE(M->Debug.IsBreakpoint(0x2009));
    EXPECT_EQ(M->Debug.BreakpointAddresses(), std::vector<uint16_t>{0x2009});
    RunUntilStopped();
    EXPECT_EQ(M->CPU.PC, 0x2009);
    EXPECT_TRUE(D->FollowCheck->isChecked());   // the stop shows where it stopped
    EXPECT_FALSE(D->RegEdits[TDebuggerForm::RA]->isReadOnly());
    ASSERT_EQ(D->BreakList->count(), 1);
    EXPECT_TRUE(D->BreakList->item(0)->text().startsWith(QStringLiteral("2009h  JMP 2000h")));
    QTest::mouseClick(D->RemoveAllBreaksButton, Qt::LeftButton);
    EXPECT_EQ(M->Debug.BreakpointCount(), 0u);
    EXPECT_EQ(D->BreakList->count(), 0);
}

// The trace goes to the clipboard and to a text file, line for line.
TEST_F(InsideInstructionTest, TheTraceIsCopiedAndSaved)
{
    StopInsideJZ();
    const QString text = D->TraceText();
    ASSERT_EQ(text.count(QLatin1Char('\n')), int(M->Debug.TraceSize()));
    EXPECT_TRUE(text.endsWith(TraceLineText(M->Debug.TraceAt(M->Debug.TraceSize() - 1)) + QLatin1Char('\n')));
    QTest::mouseClick(D->CopyTraceButton, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    const QString path = QString::fromStdString(testing::TempDir()) + QStringLiteral("zv_trace.txt");
    ASSERT_TRUE(D->SaveTrace(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
    EXPECT_FALSE(D->SaveTrace(QStringLiteral("/nonexistent-folder/trace.txt")));
    EXPECT_FALSE(D->Message->text().isEmpty());
}

// At its default size on a 1280x1024 screen the trace shows 8 lines or more,
// and the longest lines can be scrolled into view.
TEST_F(InsideInstructionTest, TheTraceShowsEightLinesAndScrollsSideways)
{
    StopInsideJZ();
    EXPECT_GE(D->TraceView->VisibleLines(), 8);
    D->TraceSideBar->setValue(D->TraceSideBar->maximum());
    EXPECT_EQ(D->TraceView->FirstColumn(), D->TraceSideBar->maximum());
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
