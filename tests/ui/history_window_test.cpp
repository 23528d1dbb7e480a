// The debugger's way back: its keys from any window, the windows following,
// the extent shown, and what it says where it cannot go back.
#include <QLineEdit>

#include "ui/debugger_form.h"
#include "ui/history_bar.h"
#include "ui/terminal_form.h"
#include "ui_fixture.h"

namespace {

class HistoryWindowTest : public UiTest {
protected:
    // Null until SetUp has run. It points at the bar that App holds, so it must not be used once
    // App is gone.
    THistoryBar* Bar = nullptr;
    void SetUp() override
    {
        UiTest::SetUp();
        Bar = App->HistoryBar;
    }
    // The show action toggles: a second call would hide the debugger again and fail the assertion.
    // A failed ASSERT here leaves only this helper, not the test that called it. Main is activated
    // last so that keys sent to it afterwards meet an active window.
    void ShowDebugger()
    {
        Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
        ASSERT_TRUE(App->DebuggerForm->isVisible());
        Activate(Main);
    }
    uint16_t Word(uint16_t a) const { return uint16_t(M->Memory.Peek(a) | M->Memory.Peek(uint16_t(a + 1)) << 8); }
};

TEST_F(HistoryWindowTest, KeptOnlyWhileTheDebuggerIsShown)
{
    EXPECT_FALSE(App->History->On());
    ShowDebugger();
    EXPECT_TRUE(App->History->On());
    Main->ShowAction(TUiState::TWindow::Debugger)->trigger();
    EXPECT_FALSE(App->History->On());
    // Closing the debugger must also leave nothing armed in the machine's debug part.
    EXPECT_EQ(M->Debug.Armed, 0);
}

TEST_F(HistoryWindowTest, ACycleBackFromTheMainWindowAndEveryWindowFollows)
{
    StartLoop();
    ShowDebugger();
    Main->PauseAction->trigger();
    // Taken while paused and before the first step. The end of the test compares the oldest
    // reachable cycle with this state, so no cycle may run between opening the debugger and this
    // line.
    const TMachineState start = M->Save();
    Main->StepAction->trigger();    // the monitor's batch of one cycle
    Run(5000);
    ASSERT_FALSE(M->Save() == start);
    const uint64_t now = M->Debug.Cycles();
    QTest::keyClick(Main, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(M->Debug.Cycles(), now - 1);
    EXPECT_FALSE(M->Run.Running);
    // The registers shown are the machine's at that cycle.
    const QString pc = App->DebuggerForm->RegEdits[TDebuggerForm::RPC]->text();
    EXPECT_TRUE(pc.contains(QString::fromStdString(HexWord(M->CPU.PC)), Qt::CaseInsensitive)) << pc.toStdString();
    // The key's release (the machine holds no such key) changed nothing: the recorded future stays.
    EXPECT_EQ(App->History->Newest(), now);
    // Back by instructions to where the history began: then it says why not further.
    for (int i = 0; i < 3000 && Bar->Message->text().isEmpty(); ++i) Bar->BackInstructionAction->trigger();
    // Steps by instruction can stop a few cycles short of the oldest one, so up to ten single
    // cycles cover the rest. The limits on both loops turn a history that never ends into a failed
    // check instead of a hang.
    for (int i = 0; i < 10 && M->Debug.Cycles() > App->History->Oldest(); ++i) Bar->BackCycleAction->trigger();
    EXPECT_EQ(M->Debug.Cycles(), App->History->Oldest());
    EXPECT_TRUE(M->Save() == start);
    Bar->BackCycleAction->trigger();
    EXPECT_TRUE(Bar->Message->text().contains(QStringLiteral("Дальше назад истории нет"))) << Bar->Message->text().toStdString();
    EXPECT_TRUE(Bar->Message->text().contains(QStringLiteral("открытия отладчика")));
}

TEST_F(HistoryWindowTest, BackToAWriteAsksForTheAddressOrRegister)
{
    StartLoop();
    ShowDebugger();
    Run(3000);
    Main->PauseAction->trigger();
    // Replacing AskTarget answers the bar's question without a person. The digits are read as
    // hexadecimal, so "3000" means 3000h.
    Bar->AskTarget = [] { return QStringLiteral("3000"); };
    Bar->BackToWriteAction->trigger();
    // Having gone back, the machine stands right after the write, so the newest trace record is
    // that write itself. The size is checked first because TraceSize() - 1 would wrap round on an
    // empty trace.
    ASSERT_GT(M->Debug.TraceSize(), 0u);
    const TTraceRecord& last = M->Debug.TraceAt(M->Debug.TraceSize() - 1);
    EXPECT_EQ(last.Address, 0x3000);
    EXPECT_EQ(last.Dir, bus::Write);
    EXPECT_TRUE(Bar->Message->text().isEmpty());

    // Two different refusals: "1G" cannot be read as a target at all, while "7777" is a good
    // address that has no write in the history.
    Bar->AskTarget = [] { return QStringLiteral("1G"); };
    Bar->BackToWriteAction->trigger();
    EXPECT_TRUE(Bar->Message->text().contains(QStringLiteral("Не понято «1G»")));
    Bar->AskTarget = [] { return QStringLiteral("7777"); };
    Bar->BackToWriteAction->trigger();
    EXPECT_TRUE(Bar->Message->text().contains(QStringLiteral("нет записи в 7777h")));
}

TEST(HistoryBarText, TheExtentAndTheTargetsRead)
{
    // Seconds keep one decimal after a comma, so 8.24 reads 8,2. Large counts are scaled,
    // 84,200,000 to 84 М, and small ones are written out with the Russian plural: 1 цикл, 3 цикла,
    // but 12 циклов although it ends in 2.
    EXPECT_EQ(THistoryBar::ExtentText(8.24, 84'200'000), QStringLiteral("история: 8,2 с, 84 М циклов"));
    EXPECT_EQ(THistoryBar::ExtentText(0.01, 25'000), QStringLiteral("история: 0,0 с, 25 К циклов"));
    EXPECT_EQ(THistoryBar::ExtentText(0, 1), QStringLiteral("история: 0,0 с, 1 цикл"));
    EXPECT_EQ(THistoryBar::ExtentText(0, 3), QStringLiteral("история: 0,0 с, 3 цикла"));
    EXPECT_EQ(THistoryBar::ExtentText(0, 12), QStringLiteral("история: 0,0 с, 12 циклов"));
    const auto label = [](const QString& t) -> std::optional<uint16_t> {
        if (t == QStringLiteral("COUNT")) return 0x2100;
        return std::nullopt;
    };
    // In the expected numbers -1 means that this half of the target is absent, and -2 in Address
    // means that the whole text must be refused.
    struct TCase { const char* Text; int Address; int Register; };
    // "a" is the register although it is also a hex digit; "0Ah" is how to ask for address 0Ah.
    // Case and outer spaces do not matter. "10000" needs more than 16 bits, and "X1" is no
    // register, number or known label.
    const TCase cases[] = {
        {"a", -1, int(TInputRegister::A)}, {" sp ", -1, int(TInputRegister::SP)}, {"PC", -1, int(TInputRegister::PC)},
        {"0Ah", 0x0A, -1}, {"2000", 0x2000, -1}, {"COUNT", 0x2100, -1}, {"10000", -2, -1}, {"X1", -2, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto t = THistoryBar::ParseTarget(QString::fromLatin1(c.Text), label);
        if (c.Address == -2) {
            EXPECT_FALSE(t);
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Address ? int(*t->Address) : -1, c.Address);
        EXPECT_EQ(t->Register ? int(*t->Register) : -1, c.Register);
    }
}

}  // namespace
