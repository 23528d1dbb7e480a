/*
 * Checks that the processor state window shows what the machine holds: register texts, flag digits
 * and signal check boxes. A test changes the machine either through the panel, with Run doing the
 * cycles and the refresh, or by writing processor and bus fields directly and calling ShowState.
 * It then reads the labels and boxes back as text and ticks. The fixture opens the window first,
 * because a hidden one is not filled. The number formats are tested apart, with no machine or
 * window.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "ui_fixture.h"

namespace {

class StateWindowTest : public UiTest {
protected:
    // Borrowed from App, which TearDown resets, so it must not be used after that.
    TCPUStateForm* W = nullptr;
    void SetUp() override
    {
        // The base SetUp goes first, since it creates App and the machine that the next lines use.
        UiTest::SetUp();
        W = App->CPUStateForm;
        // ShowClick toggles the window, so it has to be hidden here for the call below to open it.
        ASSERT_FALSE(W->isVisible());                // hidden at start
        App->MainForm->ShowClick(TUiState::TWindow::State);                  // "Состояние микропроцессора"
        ASSERT_TRUE(W->isVisible());
    }
    // Joins the eight flag labels from bit 7 down to bit 0, so the string reads as F in binary:
    // D7h gives "11010111".
    std::string Flags() const
    {
        std::string s;
        for (QLabel* b : {W->StaticSf, W->StaticZf, W->Static5f, W->StaticACf, W->Static3f, W->StaticPf, W->Static1f,
                          W->StaticCYf})
            s += b->text().toStdString();
        return s;
    }
    static std::string T(const QLabel* e) { return e->text().toStdString(); }
};

TEST(StateTextTest, ByteAndWordForms)
{
    const std::pair<uint8_t, const char*> bytes[] = {{0x00, "00h 0"}, {0x0A, "0Ah 10"}, {0xC3, "C3h 195"}, {0xFF, "FFh 255"}};
    for (const auto& [v, text] : bytes) EXPECT_EQ(TCPUStateForm::ByteText(v).toStdString(), text);
    // Values from 8000h up must come out unsigned: 8000h is 32768, not -32768.
    const std::pair<uint16_t, const char*> words[] = {
        {0x0000, "0000h 0"}, {0x1000, "1000h 4096"}, {0x7FFF, "7FFFh 32767"}, {0x8000, "8000h 32768"},
        {0xF800, "F800h 63488"}, {0xFFFF, "FFFFh 65535"}};
    for (const auto& [v, text] : words) EXPECT_EQ(TCPUStateForm::WordText(v).toStdString(), text);
}

TEST_F(StateWindowTest, AfterProcessorReset)
{
    App->MainForm->ResetProcessorClick();                       // "Сброс микропроцессора"
    for (QLabel* e : {W->EditA, W->EditB, W->EditC, W->EditD, W->EditE, W->EditH, W->EditL})
        EXPECT_EQ(T(e), "FFh 255");
    // D7h is 1101 0111: every flag is set, while bits 5 and 3 stay 0 even though the other
    // registers hold FFh.
    EXPECT_EQ(T(W->EditF), "D7h 215");
    EXPECT_EQ(T(W->EditCR), "00h 0");
    EXPECT_EQ(T(W->EditPC), "0000h 0");
    EXPECT_EQ(T(W->EditSP), "0000h 0");
    for (QLabel* e : {W->EditBC, W->EditDE, W->EditHL}) EXPECT_EQ(T(e), "FFFFh 65535");
    EXPECT_EQ(T(W->EditABus), "FFFFh 65535");
    EXPECT_EQ(T(W->EditDBus), "FFh 255");
    EXPECT_EQ(Flags(), "11010111");
    for (QCheckBox* c : W->SignalsBox->findChildren<QCheckBox*>()) EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
}

TEST_F(StateWindowTest, FollowsInstructionsFedFromThePanel)
{
    // With the processor held in WAIT, it takes its instruction bytes from the panel switches, one
    // per push.
    Click(CPanel::StopSwitch);
    Run(5);
    EXPECT_TRUE(W->CheckWAIT->isChecked());
    // Feeds three bytes: op from the data switches, then the low and the high byte of operand from
    // the address switches. For LXI SP,F800h they are 31h, 00h, F8h. A shorter instruction must be
    // filled up with 00h, which runs as NOP; that is why CR reads 00h after MVI A.
    auto feed = [&](uint8_t op, uint16_t operand) {
        SetData(op);
        SetAddress(operand);
        Push(CPanel::PanelCommandSwitch);            // "пульта": the first byte goes with its own pulse
        Run(5);
        for (int i = 0; i < 2; ++i) {
            Push(CPanel::StartSwitch);               // each further byte needs a "пуск"
            Run(5);
        }
    };
    feed(0x31, 0xF800);                              // LXI SP,F800h
    EXPECT_EQ(T(W->EditSP), "F800h 63488");
    EXPECT_EQ(T(W->EditPC), TCPUStateForm::WordText(M->CPU.PC).toStdString());
    feed(0x3E, 0x00C3);                              // MVI A,C3h, then NOP
    EXPECT_EQ(T(W->EditA), "C3h 195");
    EXPECT_EQ(T(W->EditCR), "00h 0");
    feed(0x21, 0x8001);                              // LXI H,8001h
    EXPECT_EQ(T(W->EditHL), "8001h 32769");
    EXPECT_EQ(T(W->EditH), "80h 128");
    EXPECT_EQ(T(W->EditL), "01h 1");
    EXPECT_EQ(W->HL, 0x8001);

    SetData(0xAF);                                   // XRA A, then two NOPs
    SetAddress(0);
    Push(CPanel::PanelCommandSwitch);
    // One cycle only: CR still holds AFh and the bus lines still show the opcode read. Feeding the
    // NOPs as well would replace both.
    Run(1);                                          // the lines of the fetch cycle itself
    EXPECT_EQ(T(W->EditA), "00h 0");
    EXPECT_EQ(T(W->EditCR), "AFh 175");
    EXPECT_EQ(Flags(), "01000110");                  // Z and P; bit 1 is always 1
    EXPECT_EQ(T(W->EditF), "46h 70");
    EXPECT_TRUE(W->CheckM1->isChecked());
    EXPECT_TRUE(W->CheckRD->isChecked());
    EXPECT_TRUE(W->CheckMEMRQ->isChecked());
    EXPECT_FALSE(W->CheckWR->isChecked());
    EXPECT_FALSE(W->CheckIORQ->isChecked());
}

TEST_F(StateWindowTest, DirectAccessShowsBusRequestAndGrant)
{
    Click(CPanel::StopSwitch);
    Click(CPanel::CaptureSwitch);
    // The switch is held down while the cycle runs. Push would release it before the machine could
    // see the request.
    Press(CPanel::AccessSwitch);
    Run(1);
    EXPECT_TRUE(W->CheckBUSRQ->isChecked());
    EXPECT_TRUE(W->CheckBUSAK->isChecked());
    Release(CPanel::AccessSwitch);
    Run(2);
    EXPECT_FALSE(W->CheckBUSRQ->isChecked());
    EXPECT_FALSE(W->CheckBUSAK->isChecked());
}

TEST_F(StateWindowTest, TransferChecksFollowDirectionAndSpace)
{
    struct TCase { uint8_t dir, space; bool rd, wr, mem, io; };
    // A direction of 0 is a read and 1 a write; a space of 0 is memory and 1 is input/output. FFh
    // in both means no transfer, so none of the four boxes may be ticked.
    const TCase cases[] = {
        {0xFF, 0xFF, false, false, false, false},    // between transfers
        {0, 0, true, false, true, false},
        {1, 0, false, true, true, false},
        {0, 1, true, false, false, true},
        {1, 1, false, true, false, true},
    };
    for (const TCase& c : cases) {
        M->CPU.BusDir = c.dir;
        M->CPU.BusSpace = c.space;
        // ShowState is called without running a cycle, so the values written by hand are still
        // there when the window reads them.
        W->ShowState();
        EXPECT_EQ(W->CheckRD->isChecked(), c.rd) << int(c.dir) << "/" << int(c.space);
        EXPECT_EQ(W->CheckWR->isChecked(), c.wr) << int(c.dir) << "/" << int(c.space);
        EXPECT_EQ(W->CheckMEMRQ->isChecked(), c.mem) << int(c.dir) << "/" << int(c.space);
        EXPECT_EQ(W->CheckIORQ->isChecked(), c.io) << int(c.dir) << "/" << int(c.space);
    }
    // Pairs a processor line with its check box through member pointers, so one loop can test them
    // all.
    struct TLine { uint8_t CCPU::*line; QCheckBox* TCPUStateForm::*box; };
    const TLine lines[] = {
        {&CCPU::RESET, &TCPUStateForm::CheckRESET}, {&CCPU::INTRQ, &TCPUStateForm::CheckINTRQ},
        {&CCPU::BUSRQ, &TCPUStateForm::CheckBUSRQ}, {&CCPU::WAIT, &TCPUStateForm::CheckWAIT},
        {&CCPU::STACK, &TCPUStateForm::CheckSTACK}, {&CCPU::BUSAK, &TCPUStateForm::CheckBUSAK},
        {&CCPU::INTE, &TCPUStateForm::CheckINTE}, {&CCPU::M1, &TCPUStateForm::CheckM1},
        {&CCPU::IFF, &TCPUStateForm::CheckIFF}, {&CCPU::HALT, &TCPUStateForm::CheckHALT},
    };
    for (const TLine& l : lines) {
        M->CPU.*l.line = 1;
        W->ShowState();
        // Every box is checked for each raised line, which also catches two boxes wired to each
        // other's lines. This needs all the lines to be 0 beforehand, hence the clearing at the
        // end of each pass.
        for (const TLine& other : lines)
            EXPECT_EQ((W->*other.box)->isChecked(), &other == &l) << (W->*l.box)->text().toStdString();
        M->CPU.*l.line = 0;
    }
}

TEST_F(StateWindowTest, HiddenWindowIsNotFilledAndFieldsAreWrittenOnlyOnChange)
{
    // Brings the labels up to date, so that the text kept in before is what the window last
    // showed.
    W->ShowState();
    const std::string before = T(W->EditA);
    App->MainForm->ShowClick(TUiState::TWindow::State);                      // hide
    ASSERT_FALSE(W->isVisible());
    M->CPU.A = 0x12;
    M->CPU.PC = 0xFFFF;
    // The window is hidden, so this call must leave the old text although A is now 12h. Once shown
    // again, the window has to catch up with A and PC.
    W->ShowState();
    EXPECT_EQ(T(W->EditA), before);
    App->MainForm->ShowClick(TUiState::TWindow::State);
    W->ShowState();
    EXPECT_EQ(T(W->EditA), "12h 18");
    EXPECT_EQ(T(W->EditPC), "FFFFh 65535");

    W->EditB->setText(QStringLiteral("untouched"));  // B has not changed: its field is left alone
    W->ShowState();
    EXPECT_EQ(T(W->EditB), "untouched");
    // Changing B rewrites both its own field and the BC pair, where B is the high byte: 01h gives
    // 0100h plus C.
    M->CPU.B = 0x01;
    W->ShowState();
    EXPECT_EQ(T(W->EditB), "01h 1");
    EXPECT_EQ(T(W->EditBC), TCPUStateForm::WordText(uint16_t(0x0100 | M->CPU.C)).toStdString());
}

TEST_F(StateWindowTest, ReadOnlyLayoutCaptionsAndColours)
{
    EXPECT_EQ(W->windowTitle(), QStringLiteral("Состояние микропроцессора"));
    EXPECT_EQ(W->size(), QSize(302, 172));
    EXPECT_EQ(W->RegistersBox->title(), QStringLiteral(" Регистры "));
    EXPECT_EQ(W->SignalsBox->title(), QStringLiteral(" Сигналы "));
    // The group boxes are disabled, and Qt passes that on to their children. The boxes are
    // therefore drawn with the Disabled palette group, which is the one the colour checks below
    // read.
    EXPECT_FALSE(W->RegistersBox->isEnabled());
    EXPECT_FALSE(W->SignalsBox->isEnabled());
    const std::pair<QCheckBox*, const char*> captions[] = {
        {W->CheckRESET, "(вх) RESET"}, {W->CheckINTRQ, "(вх) INTRQ"}, {W->CheckBUSRQ, "(вх) BUSRQ"},
        {W->CheckWAIT, "(вх) WAIT"}, {W->CheckSTACK, "STACK"}, {W->CheckBUSAK, "BUSAK"}, {W->CheckINTE, "INTE"},
        {W->CheckRD, "RD"}, {W->CheckWR, "WR"}, {W->CheckMEMRQ, "MEMRQ"}, {W->CheckIORQ, "IORQ"},
        {W->CheckM1, "M1"}, {W->CheckIFF, "IFF"}, {W->CheckHALT, "HALT"}};
    for (const auto& [box, text] : captions) {
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_GE(box->width(), box->sizeHint().width()) << text;      // the caption is not cut
        // A child's geometry is relative to its parent, so it is compared with rect(), which
        // starts at 0,0, and not with the group's own geometry.
        EXPECT_TRUE(W->SignalsBox->rect().contains(box->geometry())) << text;
    }
    for (QLabel* l : W->findChildren<QLabel*>()) EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    for (QCheckBox* c : {W->CheckRESET, W->CheckINTRQ, W->CheckBUSRQ, W->CheckWAIT})
        EXPECT_EQ(c->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(128, 0, 0));
    for (QCheckBox* c : {W->CheckRD, W->CheckWR, W->CheckMEMRQ, W->CheckIORQ, W->CheckM1, W->CheckIFF, W->CheckHALT})
        EXPECT_EQ(c->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 128));
    // The widest texts (the layout test judges that they are painted whole).
    M->CPU.SP = 0xFFFF;
    M->Bus.Address = 0xFFFF;
    W->ShowState();
    M->CPU.A = M->CPU.B = M->CPU.C = M->CPU.D = M->CPU.E = M->CPU.H = M->CPU.L = M->CPU.F = M->CPU.CR = 0xFF;
    M->Bus.Data = 0xFF;
    M->CPU.PC = 0xFFFF;
    W->ShowState();
    for (QLabel* e : {W->EditPC, W->EditSP, W->EditABus}) EXPECT_EQ(T(e), "FFFFh 65535");
    for (QLabel* e : {W->EditA, W->EditL, W->EditF, W->EditCR, W->EditDBus}) EXPECT_EQ(T(e), "FFh 255");

    // Clicking changes nothing.
    QTest::mouseClick(W->CheckRESET, Qt::LeftButton);
    // A disabled check box ignores the mouse, so neither the tick nor the processor's line may
    // change.
    EXPECT_FALSE(W->CheckRESET->isChecked());
    EXPECT_EQ(M->CPU.RESET, 0);

    // Closing the window directly, without ShowClick, must untick its menu item too, or the menu
    // would show a closed window as open.
    W->close();
    EXPECT_FALSE(W->isVisible());
    EXPECT_FALSE(App->MainForm->ShowAction(TUiState::TWindow::State)->isChecked());
}

}  // namespace
