/*
 * Drives the control panel window with mouse, key and menu events and checks the result twice: in
 * the emulated machine (CPU lines, memory, terminal rows) and in what the window shows. The tests
 * send input to the window P, let the machine M work through a counted number of bus cycles, then
 * read lamps, pictures and labels back. Toggle switches keep their position between clicks, so the
 * order of clicks matters and a second click on the same toggle undoes the first. Two fixtures
 * change DataFolder before the common SetUp builds the window, to cover an absent data folder and
 * damaged pictures.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <map>

#include "ui_fixture.h"
#include "ui/setup_form.h"
#include "ui/terminal_form.h"

namespace {

using S = CPanel::TSwitch;
using L = CPanel::TLamp;

// ---- Direct access, with the pictures and with no data folder at all ----

class DirectAccessTest : public UiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The folder has to be cleared before the base SetUp runs, because the window made there
        // loads its switch pictures from it; cleared later, the pictures would already be in
        // place.
        if (!GetParam()) DataFolder.clear();
        UiTest::SetUp();
    }
};

// Runs once with pictures and once without, so the bus results below are shown not to depend on
// the switches having anything to draw.
TEST_P(DirectAccessTest, DepositAndExamineSingle)
{
    // These four switches use the G, Y, R and W pictures of the plain set, so one switch stands
    // for each colour. Without a data folder each glyph must be null.
    for (S s : {CPanel::DataSwitch7, CPanel::AddressSwitch0, CPanel::AccessSwitch, CPanel::StartSwitch})
        EXPECT_EQ(P->Switch(s)->Glyph().isNull(), !GetParam());

    Click(CPanel::StopSwitch);
    EXPECT_EQ(M->CPU.WAIT, 1);
    Run(20);
    Click(CPanel::CaptureSwitch);
    Click(CPanel::WriteSwitch);
    // Single access stops the repeat timer, so the press below is the sole source of bus accesses
    // and the check at the next address means something.
    Click(CPanel::SingleAccessSwitch);
    EXPECT_FALSE(P->RepeatTimer->isActive());
    SetAddress(0x2345);
    SetData(0xA5);

    // The press alone raises BUSRQ, before any bus cycle has run. The access itself needs the Run
    // that follows.
    Press(CPanel::AccessSwitch);
    EXPECT_EQ(M->CPU.BUSRQ, 1);
    Run(1);
    EXPECT_EQ(M->Memory.Peek(0x2345), 0xA5);
    EXPECT_EQ(DataLamps(), 0xA5u);
    EXPECT_EQ(AddressLamps(), 0x2345u);
    EXPECT_TRUE(Lit(CPanel::LBusAk));
    EXPECT_EQ(M->CPU.BUSRQ, 0);              // single: the bus goes back at once
    // A few more cycles let the processor take the bus back. The stop switch is still down, so it
    // returns to waiting and the wait lamp comes on again.
    Run(3);
    EXPECT_FALSE(Lit(CPanel::LBusAk));
    EXPECT_TRUE(Lit(CPanel::LWait));
    Release(CPanel::AccessSwitch);
    Run(3);
    EXPECT_EQ(M->Memory.Peek(0x2346), 0x00);  // one byte only

    // Examine: read selected; the data lamps show the byte at the address.
    Click(CPanel::WriteSwitch);
    // The data switches are zeroed so that the lamps cannot merely echo them: the byte at 1000h is
    // 01h, and seeing it proves a read from memory.
    SetAddress(0x1000);
    SetData(0x00);
    Press(CPanel::AccessSwitch);
    Run(3);
    Release(CPanel::AccessSwitch);
    EXPECT_EQ(DataLamps(), M->Memory.Peek(0x1000));
    EXPECT_EQ(AddressLamps(), 0x1000u);
    EXPECT_EQ(M->Memory.Peek(0x1000), 0x01);  // the test program is untouched

    // With "зх" up, "вп" reaches nothing.
    Click(CPanel::CaptureSwitch);
    // Write was switched off for the examine step and goes on again here. If the access got
    // through, 2000h would become 77h, so the zero found there shows that capture alone gates it.
    Click(CPanel::WriteSwitch);
    SetAddress(0x2000);
    SetData(0x77);
    Press(CPanel::AccessSwitch);
    Run(5);
    Release(CPanel::AccessSwitch);
    EXPECT_EQ(M->Memory.Peek(0x2000), 0x00);
    EXPECT_EQ(M->CPU.BUSAK, 0);
}

// The name generator gives the two runs readable suffixes in place of the default indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Pictures, DirectAccessTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithPictures" : "WithoutDataFolder"; });

using PanelTest = UiTest;

// The single access switch is left alone here, so the panel is in automatic mode: the press does
// one access at once, and later ones need a tick.
TEST_F(PanelTest, AutomaticDepositRepeatsOnEveryTimerTick)
{
    EXPECT_TRUE(P->RepeatTimer->isActive());         // "авт" at start
    Click(CPanel::StopSwitch);
    Click(CPanel::CaptureSwitch);
    Click(CPanel::WriteSwitch);
    SetAddress(0x3000);
    SetData(0x11);
    Press(CPanel::AccessSwitch);
    Run(5);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x11);
    EXPECT_EQ(M->CPU.BUSRQ, 1);                      // held off the bus while "вп" is down
    EXPECT_TRUE(Lit(CPanel::LBusAk));
    // New data without a tick separates the two causes of a write: memory keeps 11h through five
    // cycles and takes 22h only after RepeatAccess.
    SetData(0x22);
    Run(5);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x11);         // no tick, no access
    // The tick is made by a direct call, so the test need not wait for real time to pass.
    P->RepeatAccess();
    Run(1);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x22);
    EXPECT_EQ(DataLamps(), 0x22u);
    EXPECT_EQ(AddressLamps(), 0x3000u);
    // In automatic mode the release itself drops BUSRQ, with no bus cycle in between. The
    // acknowledge lamp follows once cycles run.
    Release(CPanel::AccessSwitch);
    EXPECT_EQ(M->CPU.BUSRQ, 0);
    Run(2);
    EXPECT_FALSE(Lit(CPanel::LBusAk));

    // Switching to "одн" stops the timer; "Исходное состояние ПКУ" starts it again.
    Click(CPanel::SingleAccessSwitch);
    EXPECT_FALSE(P->RepeatTimer->isActive());
    // Stop, capture, write and single access are all down at this point, so the reset has real
    // work to do. The loop checks the machine's switch state and the drawn frame separately, since
    // either could be left behind.
    P->InitialStateAction->trigger();
    EXPECT_TRUE(P->RepeatTimer->isActive());
    for (int s = 0; s < CPanel::SwitchCount; ++s) {
        EXPECT_FALSE(M->Panel.IsDown(S(s)));
        EXPECT_EQ(P->Switch(S(s))->Frame(), 0);
    }
    EXPECT_EQ(M->CPU.WAIT, 0);
}

TEST_F(PanelTest, DirectAccessToThePorts)
{
    Click(CPanel::StopSwitch);
    Click(CPanel::CaptureSwitch);
    // With this switch down the address switches select a port and memory is left out of the
    // access.
    Click(CPanel::IoSwitch);
    Click(CPanel::WriteSwitch);
    Click(CPanel::SingleAccessSwitch);
    SetAddress(0x0000);                              // port 0: the terminal
    // 41h is the letter A. Written to port 0 it must appear on the terminal as a row holding just
    // that letter; every row is searched so the test does not rely on where the cursor stands.
    SetData(0x41);
    Press(CPanel::AccessSwitch);
    Run(2);
    Release(CPanel::AccessSwitch);
    bool shown = false;
    for (int r = 0; r < CTerminal::RowCount; ++r) shown = shown || M->Terminal.Row(r) == "A";
    EXPECT_TRUE(shown);

    // Automatic read of port 1, the keyboard's status: each tick reads it again.
    Click(CPanel::WriteSwitch);
    // This second click leaves single access mode, so the bus stays held while the access switch
    // is down and each tick can read the port anew.
    Click(CPanel::SingleAccessSwitch);
    SetAddress(0x0001);
    SetData(0x00);
    Press(CPanel::AccessSwitch);
    Run(2);
    // Bit 0 of the status is 0 while no key waits. The other bits are masked off because the test
    // makes no claim about them.
    EXPECT_EQ(DataLamps() & 1, 0u);
    EXPECT_EQ(AddressLamps(), 0x0001u);
    QTest::keyClick(P, Qt::Key_A);                   // a key waits
    Run(2);
    EXPECT_EQ(DataLamps() & 1, 0u);                  // not read again yet
    P->RepeatAccess();
    Run(2);
    EXPECT_EQ(DataLamps() & 1, 1u);
    Release(CPanel::AccessSwitch);
}

// Stops a running loop by address, then walks one instruction cycle by cycle and compares the
// lamps at each stop with the expected bus traffic.
TEST_F(PanelTest, StopAtAddressThenSingleCycleSteps)
{
    StartLoop();
    SetAddress(0x2002);
    Click(CPanel::StopAtAddressSwitch);
    Run(50);
    EXPECT_EQ(M->CPU.WAIT, 1);
    EXPECT_EQ(MessageText(), "Процессор остановлен по адресу: 2002h");
    EXPECT_TRUE(Lit(CPanel::LWait));
    EXPECT_TRUE(Lit(CPanel::LM1));
    EXPECT_TRUE(Lit(CPanel::LRd));
    EXPECT_EQ(AddressLamps(), 0x2002u);
    // PC is compared with its own earlier value, so the check holds whether or not the stalled
    // fetch has already advanced it.
    const uint16_t pc = M->CPU.PC;
    Run(50);
    EXPECT_EQ(M->CPU.PC, pc);                        // it stays stopped

    // "стоп" down: each "пуск" lets one machine cycle through (STA 3000h, then the jump's fetch).
    Click(CPanel::StopSwitch);
    struct TStep { unsigned address, data; bool m1, read, write; };
    // STA takes four cycles: the opcode fetch, the address bytes 00h and 30h (low byte first,
    // giving 3000h) and the write of 5Ah there. The fifth row is the fetch of the next opcode,
    // C3h, where M1 lights again.
    const TStep steps[] = {
        {0x2002, 0x32, true, true, false},           // the stalled fetch completes
        {0x2003, 0x00, false, true, false},
        {0x2004, 0x30, false, true, false},
        {0x3000, 0x5A, false, false, true},
        {0x2005, 0xC3, true, true, false},
    };
    for (const TStep& s : steps) {
        // The trace prints the address in decimal, so a failure at 2002h is reported as 8194.
        SCOPED_TRACE(s.address);
        Push(CPanel::StartSwitch);
        // The push clears the stop message at once, before the cycle has run.
        EXPECT_EQ(MessageText(), "");
        Run(5);
        EXPECT_EQ(AddressLamps(), s.address);
        EXPECT_EQ(DataLamps(), s.data);
        EXPECT_EQ(Lit(CPanel::LM1), s.m1);
        EXPECT_EQ(Lit(CPanel::LRd), s.read);
        EXPECT_EQ(Lit(CPanel::LWr), s.write);
        EXPECT_FALSE(Lit(CPanel::LIn));
        EXPECT_FALSE(Lit(CPanel::LOut));
        EXPECT_TRUE(Lit(CPanel::LWait));
    }

    // "стоп" up: it runs and stops at 2002h again; with "адр" up it runs on.
    Click(CPanel::StopSwitch);
    Run(50);
    EXPECT_EQ(M->CPU.WAIT, 1);
    EXPECT_EQ(AddressLamps(), 0x2002u);
    // Raising the address switch is followed by a push of start, as the processor is still waiting
    // at 2002h.
    Click(CPanel::StopAtAddressSwitch);
    Push(CPanel::StartSwitch);
    // The single steps already stored 5Ah here. Clearing the cell makes the final check prove that
    // the loop wrote it again.
    M->Memory.Ram[0x3000] = 0;
    Run(100);
    EXPECT_EQ(M->CPU.WAIT, 0);
    EXPECT_FALSE(Lit(CPanel::LWait));
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5A);
}

TEST_F(PanelTest, TestButtonRunsTheTestProgram)
{
    Run(1000);                                       // the monitor is under way
    Push(CPanel::TestSwitch);
    EXPECT_EQ(MessageText(), "Запуск тест-программы с адреса: 1000h");
    // The three bytes form a jump to 1000h, low address byte first, and each takes one bus cycle,
    // so PC is right after exactly three.
    Run(3);                                          // C3h 00h 10h from the panel
    EXPECT_EQ(M->CPU.PC, 0x1000);
    Run(400000);
    bool banner = false;
    for (int r = 0; r < CTerminal::RowCount; ++r)
        banner = banner || M->Terminal.Row(r).find("ZORVAN EMULATOR V3.02") != std::string_view::npos;
    EXPECT_TRUE(banner);
}

// The same three bytes as in the running case, but with the processor stopped: the first arrives
// with the button and each later one needs its own start pulse.
TEST_F(PanelTest, TestButtonWhileStoppedFeedsOneBytePerPulse)
{
    Click(CPanel::StopSwitch);
    Run(10);
    Push(CPanel::TestSwitch);
    Run(1);                                          // "тест" asks for no refresh: the batch's end paints
    EXPECT_EQ(M->CPU.CR, 0xC3);
    EXPECT_EQ(DataLamps(), 0xC3u);                   // the fed byte is shown
    // Ten further cycles must change nothing, since a byte may not be skipped while no pulse has
    // been given.
    Run(10);
    EXPECT_EQ(M->CPU.CR, 0xC3);
    Push(CPanel::StartSwitch);
    Run(10);
    EXPECT_EQ(DataLamps(), 0x00u);
    // Only the low half of the jump address has been read so far. PC becomes 1000h with the next
    // pulse, which brings the high byte 10h.
    EXPECT_NE(M->CPU.PC, 0x1000);
    Push(CPanel::StartSwitch);
    Run(10);
    EXPECT_EQ(DataLamps(), 0x10u);
    EXPECT_EQ(M->CPU.PC, 0x1000);
}

// The switch value travels through the whole interrupt sequence: 04h has bit 2 set, so the opcode
// is C7h + 2 * 8 = D7h, and RST 2 continues at 2 * 8 = 10h.
TEST_F(PanelTest, ForcedInterruptFromTheDataSwitches)
{
    StartLoop();
    SetAddress(0x2000);
    Click(CPanel::StopAtAddressSwitch);
    Run(50);                                         // stalled at the fetch of 2000h
    ASSERT_EQ(M->CPU.WAIT, 1);
    // With stop down the acknowledge, both stack writes and the next fetch can be looked at one
    // cycle at a time.
    Click(CPanel::StopSwitch);
    Click(CPanel::StopAtAddressSwitch);
    Click(CPanel::InterruptSwitch);
    SetData(0x04);                                   // line 2: RST 2
    Push(CPanel::StartSwitch);                       // posts the interrupt, no pulse
    Run(20);
    EXPECT_EQ(M->CPU.CR, 0xC3);                      // still stopped before the fetch
    EXPECT_EQ(M->CPU.WAIT, 1);
    // With the interrupt switch up, start gives a pulse again. The data switches are cleared as
    // well, which shows that the posted request is remembered and that D7h on the lamps does not
    // come from them.
    Click(CPanel::InterruptSwitch);
    SetData(0x00);
    // SP is taken before the pulse, so both stack addresses below can be worked out from it.
    const uint16_t sp = M->CPU.SP;

    Push(CPanel::StartSwitch);
    Run(5);
    EXPECT_EQ(M->CPU.CR, 0xD7);                      // RST 2 in place of the opcode, IFF 0 or not
    EXPECT_EQ(M->CPU.IFF, 0);
    EXPECT_TRUE(Lit(CPanel::LM1));
    EXPECT_EQ(DataLamps(), 0xD7u);
    EXPECT_EQ(AddressLamps(), 0x2000u);
    // The first write goes to SP-1 with the high byte of the return address, the second to SP-2
    // with the low byte. The casts keep the result within 16 bits, so an SP of 0 would give FFFFh.
    for (int push = 1; push <= 2; ++push) {
        SCOPED_TRACE(push);
        Push(CPanel::StartSwitch);
        Run(5);
        EXPECT_EQ(AddressLamps(), uint16_t(sp - push));
        EXPECT_EQ(DataLamps(), M->Memory.Peek(uint16_t(sp - push)));
        EXPECT_TRUE(Lit(CPanel::LStack));
        EXPECT_TRUE(Lit(CPanel::LWr));
    }
    Push(CPanel::StartSwitch);
    Run(5);
    EXPECT_EQ(AddressLamps(), 0x0010u);
    EXPECT_TRUE(Lit(CPanel::LM1));
    EXPECT_FALSE(Lit(CPanel::LStack));
    // Rebuilds the return address from the two pushed bytes. Both 2000h and 2001h are accepted, so
    // the test does not fix whether PC had passed the replaced opcode.
    const unsigned ret = M->Memory.Peek(uint16_t(sp - 2)) | M->Memory.Peek(uint16_t(sp - 1)) << 8;
    EXPECT_GE(ret, 0x2000u);
    EXPECT_LE(ret, 0x2001u);
}

TEST_F(PanelTest, ResetButtonHoldsTheProcessorUntilReleased)
{
    StartLoop();
    // The CPU state form is opened first, to see that its RESET box follows the panel button at
    // once, with no bus cycle run in between.
    App->CPUStateForm->show();
    Press(CPanel::ResetSwitch);
    EXPECT_TRUE(App->CPUStateForm->CheckRESET->isChecked());
    Run(30);
    EXPECT_EQ(M->CPU.PC, 0);
    EXPECT_EQ(AddressLamps(), 0xFFFFu);              // the reset bus
    EXPECT_EQ(DataLamps(), 0xFFu);
    EXPECT_EQ(P->Switch(CPanel::ResetSwitch)->Frame(), 2); // shown pressed while held
    // Cycles have seen the press by now, so the release ends RESET immediately, and the lamps go
    // from all ones to zero without another cycle.
    Release(CPanel::ResetSwitch);
    EXPECT_EQ(M->CPU.RESET, 0);
    EXPECT_EQ(AddressLamps(), 0u);
    EXPECT_EQ(DataLamps(), 0u);
    EXPECT_EQ(P->Switch(CPanel::ResetSwitch)->Frame(), 0);
    Run(1);
    EXPECT_EQ(M->CPU.PC, 1);                         // the first fetch from 0
}

// A hidden window gets no mouse release, so hiding has to let go of the button itself or the
// processor would stay in reset.
TEST_F(PanelTest, MomentaryButtonHeldWhenTheWindowHidesIsLetGo)
{
    Press(CPanel::ResetSwitch);
    EXPECT_EQ(M->CPU.RESET, 1);
    // One bus cycle sees the press here, which lets RESET end as soon as the window hides. The
    // second half leaves this step out.
    M->RunBatch(1);
    P->hide();
    EXPECT_EQ(M->CPU.RESET, 0);
    EXPECT_FALSE(M->Panel.IsDown(CPanel::ResetSwitch));

    // Hidden before any bus cycle saw the press: RESET lasts that one cycle.
    P->show();
    Press(CPanel::ResetSwitch);
    P->hide();
    EXPECT_FALSE(M->Panel.IsDown(CPanel::ResetSwitch));
    EXPECT_EQ(M->CPU.RESET, 1);
    M->RunBatch(1);
    EXPECT_EQ(M->CPU.RESET, 0);
}

// A click quicker than a batch of bus cycles: the press still acts.
TEST_F(PanelTest, QuickClickBetweenBatchesIsNotLost)
{
    // PC has to move away from 0 first, otherwise finding 0 after the reset click further down
    // would prove nothing.
    Run(50);
    Click(CPanel::StopSwitch);
    Click(CPanel::CaptureSwitch);
    Click(CPanel::WriteSwitch);
    SetAddress(0x3000);
    SetData(0x5E);
    Run(20);
    ASSERT_NE(M->CPU.PC, 0);
    // Press and release both happen before any cycle runs. The switch already reads as up, yet the
    // access is still carried out once and the bus given back, although the panel is in automatic
    // mode.
    Click(CPanel::AccessSwitch);
    EXPECT_FALSE(M->Panel.IsDown(CPanel::AccessSwitch));
    Run(20);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5E);
    EXPECT_EQ(AddressLamps(), 0x3000u);
    EXPECT_EQ(M->CPU.BUSRQ, 0);
    EXPECT_FALSE(Lit(CPanel::LBusAk));

    // The stop switch is still down, so after the short reset the processor makes no fetch and PC
    // remains 0 through all twenty cycles.
    Click(CPanel::ResetSwitch);
    Run(20);
    EXPECT_EQ(M->CPU.PC, 0);                         // reset, and still stopped
    EXPECT_EQ(M->CPU.RESET, 0);
}

TEST_F(PanelTest, TogglesKeepTheirPositionMomentaryOnesSpringBack)
{
    // Three frames show up in this test: 0 is up, 2 is pressed while still up, and 3 is down. A
    // toggle changes on the release, not on the press.
    TSwitchButton* stop = P->Switch(CPanel::StopSwitch);
    QTest::mousePress(stop, Qt::LeftButton);
    EXPECT_EQ(stop->Frame(), 2);                     // pressed, not yet switched
    EXPECT_EQ(M->CPU.WAIT, 0);
    QTest::mouseRelease(stop, Qt::LeftButton);
    EXPECT_EQ(stop->Frame(), 3);
    EXPECT_EQ(M->CPU.WAIT, 1);                       // the click handler saw the new position
    Click(CPanel::StopSwitch);
    EXPECT_EQ(stop->Frame(), 0);
    EXPECT_EQ(M->CPU.WAIT, 0);

    // A release away from the switch leaves a toggle as it was.
    QTest::mousePress(stop, Qt::LeftButton);
    // The point lies outside the button, which Qt treats as a cancelled click.
    QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_FALSE(M->Panel.IsDown(CPanel::StopSwitch));

    // The right button works no switch.
    QTest::mouseClick(P->Switch(CPanel::DataSwitch0), Qt::RightButton);
    // A momentary switch acts on the press, so the machine is checked while the right button is
    // still held.
    QTest::mousePress(P->Switch(CPanel::ResetSwitch), Qt::RightButton);
    EXPECT_EQ(M->Panel.DataSwitches(), 0);
    EXPECT_EQ(M->CPU.RESET, 0);
    QTest::mouseRelease(P->Switch(CPanel::ResetSwitch), Qt::RightButton);

    // Each data and address switch is its own bit.
    for (int i = 0; i < 8; ++i) {
        // Comparing with exactly one bit also shows that no other switch moved. The second click
        // in the loop raises the switch again, so values do not add up from one pass to the next.
        Click(CPanel::DataSwitch(i));
        EXPECT_EQ(M->Panel.DataSwitches(), 1u << i);
        Click(CPanel::DataSwitch(i));
    }
    for (int i = 0; i < 16; ++i) {
        Click(CPanel::AddressSwitch(i));
        EXPECT_EQ(M->Panel.AddressSwitches(), 1u << i);
        Click(CPanel::AddressSwitch(i));
    }
}

// ---- Lamps ----

TEST_F(PanelTest, LampsAreBlackUntilFirstPaintThenLitOrDark)
{
    // Compares screen colours with the lamp states before and after the first refresh; until then
    // a lamp has no state to show.
    for (L l : {CPanel::LM1, CPanel::LIntRq, CPanel::LD0, CPanel::LA15})
        EXPECT_EQ(Painted(l), QColor(Qt::black));
    const QRect r = TPKUFace::LampRect(CPanel::LM1);
    Run(2000);
    Push(CPanel::StartSwitch);                       // a refresh: every lamp is painted
    Run(1);
    for (int i = 0; i < CPanel::LampCount; ++i) {
        SCOPED_TRACE(i);
        // An unpainted lamp would otherwise be taken for a dark one by the comparison below.
        ASSERT_NE(M->Panel.Lamp[i], CPanel::Unpainted);
        EXPECT_EQ(Painted(L(i)), M->Panel.Lamp[i] == CPanel::Lit ? TPKUFace::LitColor : TPKUFace::DarkColor);
    }
    // The outline is grey, the corners are the black face.
    const QImage lamp = P->Face->grab(r).toImage();
    // The lamp is round within its 10 by 10 square, so the outline touches the middle of the top
    // and left edges and leaves the corner to the face.
    EXPECT_EQ(lamp.pixelColor(5, 0), QColor(128, 128, 128));
    EXPECT_EQ(lamp.pixelColor(0, 5), QColor(128, 128, 128));
    EXPECT_EQ(lamp.pixelColor(0, 0), QColor(Qt::black));
}

// Records the regions the face is asked to paint.
class TPaintSpy : public QObject {
public:
    // Adds up the regions of successive paint events in the watched widget's own coordinates, so
    // for the face they can be compared directly with LampRect.
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
        // Returning false passes the event on, so the widget still paints itself normally while
        // being watched.
        return false;
    }
};

TEST_F(PanelTest, OnlyChangedLampsAreRepainted)
{
    Click(CPanel::StopSwitch);
    Run(10);
    Push(CPanel::StartSwitch);
    Run(1);
    // Paints still queued from the steps above must be finished before the spy goes in, or it
    // would count them as its own.
    QApplication::processEvents();
    TPaintSpy spy;
    P->Face->installEventFilter(&spy);
    QApplication::processEvents();
    Run(10);                                         // nothing changes while stopped
    QApplication::processEvents();
    EXPECT_TRUE(spy.Painted.isEmpty()) << spy.Painted.boundingRect().x();

    // The line is set directly in the CPU, so no bus cycle runs and no other lamp has cause to
    // change.
    M->CPU.INTRQ = 1;                                // one status lamp changes
    P->UpdateLamps();
    P->UpdateLamps();                                // coalesced into one paint
    QApplication::processEvents();
    // A bounding rectangle equal to this one lamp shows that nothing outside it was painted.
    EXPECT_EQ(spy.Painted.boundingRect(), TPKUFace::LampRect(CPanel::LIntRq));
    EXPECT_EQ(P->Face->Drawn[CPanel::LIntRq], CPanel::Lit);
    P->Face->removeEventFilter(&spy);
}

// The reset comes from another window, so the panel's buttons get no click of their own and have
// to be redrawn by the refresh.
TEST_F(PanelTest, InitialStateFromTheMainMenuRedrawsTheSwitches)
{
    Click(CPanel::DataSwitch0);
    Click(CPanel::StopSwitch);
    QApplication::processEvents();
    TPaintSpy spy;
    TSwitchButton* b = P->Switch(CPanel::DataSwitch0);
    b->installEventFilter(&spy);
    App->MainForm->ResetPanelClick();                      // "Инициализация ПКУ"
    EXPECT_EQ(M->CPU.WAIT, 0);
    // Zero cycles: the refresh has to redraw the switches even when the machine does nothing.
    Run(0);                                          // the loop's refresh
    QApplication::processEvents();
    EXPECT_FALSE(spy.Painted.isEmpty());
    EXPECT_EQ(b->Frame(), 0);
    b->removeEventFilter(&spy);
}

TEST_F(PanelTest, HiddenPanelStillWorksTheBusButPaintsNothing)
{
    StartLoop();
    P->HidePanelAction->trigger();                                // "Скрыть ПКУ"
    EXPECT_FALSE(P->isVisible());
    EXPECT_FALSE(M->Panel.Visible);
    EXPECT_FALSE(App->MainForm->ShowAction(TUiState::TWindow::Panel)->isChecked());
    const auto lamps = M->Panel.Lamp;
    // The loop has already been writing 5Ah here. Zeroing the cell shows that it goes on doing so
    // while the panel is hidden, though the lamp states stay as they were.
    M->Memory.Ram[0x3000] = 0;
    Run(100);
    EXPECT_EQ(M->Memory.Peek(0x3000), 0x5A);         // the machine goes on
    EXPECT_EQ(M->Panel.Lamp, lamps);
    App->MainForm->ShowClick(TUiState::TWindow::Panel);
    EXPECT_TRUE(P->isVisible());
    EXPECT_TRUE(M->Panel.Visible);
    EXPECT_TRUE(App->MainForm->ShowAction(TUiState::TWindow::Panel)->isChecked());
}

// Closing the window must leave the same state as hiding it from the menu: the tick gone and the
// machine told that the panel is not visible.
TEST_F(PanelTest, ClosingRemovesTheMenuTick)
{
    ASSERT_TRUE(App->MainForm->ShowAction(TUiState::TWindow::Panel)->isChecked());
    P->close();
    EXPECT_FALSE(P->isVisible());
    EXPECT_FALSE(App->MainForm->ShowAction(TUiState::TWindow::Panel)->isChecked());
    EXPECT_FALSE(M->Panel.Visible);
}

// ---- Pictures ----

TEST_F(PanelTest, SwitchesShowTheirSlotPicturesInBothSets)
{
    struct TCase { S s; const char* plain; const char* digits; };
    // Address switches 15, 11, 7 and 0 come from the four groups of four bits, whose colours
    // alternate G, Y, G, Y. Rows naming the same file twice are switches whose picture stays the
    // same in both sets.
    const TCase cases[] = {
        {CPanel::DataSwitch7, "SwitchG.zvb", "NumberG.zvb"}, {CPanel::DataSwitch(3), "SwitchY.zvb", "NumberY.zvb"},
        {CPanel::AddressSwitch15, "SwitchG.zvb", "NumberG.zvb"}, {CPanel::AddressSwitch(11), "SwitchY.zvb", "NumberY.zvb"},
        {CPanel::AddressSwitch(7), "SwitchG.zvb", "NumberG.zvb"}, {CPanel::AddressSwitch0, "SwitchY.zvb", "NumberY.zvb"},
        {CPanel::StopSwitch, "SwitchY.zvb", "NumberY.zvb"}, {CPanel::InterruptSwitch, "SwitchY.zvb", "NumberY.zvb"},
        {CPanel::CaptureSwitch, "SwitchY.zvb", "NumberY.zvb"}, {CPanel::AccessSwitch, "SwitchR.zvb", "SwitchR.zvb"},
        {CPanel::ResetSwitch, "SwitchY.zvb", "SwitchY.zvb"}, {CPanel::StopAtAddressSwitch, "SwitchY.zvb", "SwitchY.zvb"},
        {CPanel::StartSwitch, "SwitchW.zvb", "SwitchW.zvb"}, {CPanel::IoSwitch, "SwitchY.zvb", "ArrowY.zvb"},
        {CPanel::SingleAccessSwitch, "SwitchY.zvb", "ArrowY.zvb"},
    };
    auto check = [&](bool digits) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(digits ? c.digits : c.plain) + " on switch " + std::to_string(int(c.s)));
            // The whole picture is compared with the file, so a glyph loaded into the wrong slot
            // is caught even if it has the right size.
            EXPECT_EQ(Rgb(P->Switch(c.s)->Glyph()), PictureFile(digits ? c.digits : c.plain));
        }
    };
    check(false);
    EXPECT_TRUE(P->PlainSwitches);
    P->DigitSwitchesAction->trigger();                                // "Циферные переключатели"
    EXPECT_TRUE(P->DigitSwitchesAction->isChecked());
    EXPECT_FALSE(P->PlainSwitches);
    check(true);
    P->DigitSwitchesAction->trigger();                                // twice: back to the plain set
    check(false);
    // The settings' apply step with nothing to change loads nothing.
    EXPECT_FALSE(P->GlyphsStale);
    App->SetupForm->ApplySettings();
    EXPECT_FALSE(P->GlyphsStale);
    check(false);
}

// Compares the drawn button with the file pixel by pixel, which checks both the choice of frame
// and where it is placed.
TEST_F(PanelTest, SwitchFrameIsTakenFromItsQuarterOfThePicture)
{
    Click(CPanel::AddressSwitch0);
    QApplication::processEvents();
    TSwitchButton* b = P->Switch(CPanel::AddressSwitch0);
    const QImage file = PictureFile("SwitchY.zvb");
    // Image comparison needs both sides in the same pixel format, hence the conversion of the
    // grab.
    const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The file holds four frames side by side. With a width of 64, say, each would be 16 wide and
    // the down frame, number 3, would start at 48.
    const int fw = file.width() / 4;
    // The frame is drawn against the button's right edge, so the strip compared starts one frame
    // width in from the right.
    EXPECT_EQ(shown.copy(b->width() - fw, 0, fw, file.height()), file.copy(3 * fw, 0, fw, file.height()));
    Click(CPanel::AddressSwitch0);
    const QImage up = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(up.copy(b->width() - fw, 0, fw, file.height()), file.copy(0, 0, fw, file.height()));
}

class MissingPictureTest : public UiTest {
protected:
    // Works on a temporary copy so that tests can delete or damage pictures without touching the
    // source data. The folder is removed together with the fixture.
    QTemporaryDir Dir;
    void SetUp() override
    {
        for (const char* f : {"SwitchG.zvb", "SwitchY.zvb", "SwitchR.zvb", "SwitchW.zvb", "NumberG.zvb", "NumberY.zvb",
                              "ArrowY.zvb"})
            ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceData() + "/" + f), Dir.filePath(QString::fromUtf8(f))));
        // Set before the base SetUp, so the window first loads a full, good plain set from the
        // copy.
        DataFolder = Dir.path().toStdString();
        UiTest::SetUp();
    }
};

TEST_F(MissingPictureTest, MissingOrBrokenFileLeavesTheSlotAsItWas)
{
    // Deleted only after the window has loaded it. The picture in memory is what the slot must
    // fall back on.
    ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("SwitchY.zvb"))));
    QFile broken(Dir.filePath(QStringLiteral("ArrowY.zvb")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    P->DigitSwitchesAction->trigger();                                // digit set: slots 4 and 6 cannot be loaded
    // One failed slot must not stop the others: these two take their digit pictures, while the
    // next two keep what they had.
    EXPECT_EQ(Rgb(P->Switch(CPanel::DataSwitch7)->Glyph()), PictureFile("NumberG.zvb"));
    EXPECT_EQ(Rgb(P->Switch(CPanel::AddressSwitch0)->Glyph()), PictureFile("NumberY.zvb"));
    EXPECT_EQ(Rgb(P->Switch(CPanel::ResetSwitch)->Glyph()), PictureFile("SwitchY.zvb")); // slot 4 as before
    EXPECT_EQ(Rgb(P->Switch(CPanel::IoSwitch)->Glyph()), PictureFile("SwitchY.zvb")); // slot 6 as before
    Click(CPanel::IoSwitch);                         // and the switch still works
    EXPECT_TRUE(M->Panel.IsDown(CPanel::IoSwitch));
}

// ---- Message line, menus, dragging, keys ----

TEST_F(PanelTest, MessageLineFollowsRunModeAndBlinksWithTheCursor)
{
    // The window's height depends on whether the message line is shown, and that setting is shared
    // with the terminal's status line.
    EXPECT_EQ(P->height(), TPKUForm::HeightWithoutMessage);
    App->MainForm->StatusLinesClick();                      // "Режим работы"
    ASSERT_TRUE(App->MainForm->StatusLinesAction->isChecked());
    EXPECT_EQ(P->height(), TPKUForm::HeightWithMessage);
    EXPECT_EQ(P->width(), TPKUForm::ClientWidth);

    M->Message.Set("Выполнена несуществующая команда 08h");
    EXPECT_EQ(MessageText(), "Выполнена несуществующая команда 08h");
    EXPECT_EQ(P->Message->alignment(), Qt::AlignCenter);

    // The signal is emitted by hand, so both blink phases can be checked without waiting for the
    // cursor timer.
    emit App->TerminalForm->CursorTick(true);
    EXPECT_EQ(P->Message->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(P->Message->palette().color(QPalette::Window), QColor(64, 64, 64));
    emit App->TerminalForm->CursorTick(false);
    EXPECT_EQ(P->Message->palette().color(QPalette::WindowText), QColor(255, 128, 128));
    P->hide();
    // The hidden panel ignores this tick: the text keeps the colour of the last phase, although
    // the tick asks for white.
    emit App->TerminalForm->CursorTick(true);
    EXPECT_EQ(P->Message->palette().color(QPalette::WindowText), QColor(255, 128, 128));
    P->show();

    P->HideMessageAction->trigger();                                // "Скрыть строку состояния"
    EXPECT_FALSE(App->MainForm->StatusLinesAction->isChecked());
    EXPECT_EQ(P->height(), TPKUForm::HeightWithoutMessage);
    // The panel's own menu item turns off the shared setting, so the terminal loses its status
    // line as well.
    EXPECT_EQ(App->TerminalForm->height(), TTerminalForm::HeightWithoutStatus);
}

TEST_F(PanelTest, PopupMenusHaveTheirItems)
{
    const QList<QAction*> items = P->FaceMenu->actions();
    // The separator counts as an action, so the size is 4 and the last item sits at index 3.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Исходное состояние ПКУ"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Скрыть ПКУ"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Циферные переключатели"));
    EXPECT_TRUE(items[3]->isCheckable());
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_FALSE(items[1]->icon().isNull());
    ASSERT_EQ(P->MessageMenu->actions().size(), 1);
    EXPECT_EQ(P->MessageMenu->actions()[0]->text(), QStringLiteral("Скрыть строку состояния"));

    // A right click on a switch opens the panel's menu; on the message line, the other one.
    QContextMenuEvent onSwitch(QContextMenuEvent::Mouse, QPoint(5, 5), P->Switch(CPanel::DataSwitch0)->mapToGlobal(QPoint(5, 5)));
    // The event is delivered synchronously, so the menu has to open without blocking. A modal
    // exec() would keep this call from returning until the menu closed.
    QApplication::sendEvent(P->Switch(CPanel::DataSwitch0), &onSwitch);
    EXPECT_TRUE(P->FaceMenu->isVisible());
    P->FaceMenu->hide();
    QContextMenuEvent onMessage(QContextMenuEvent::Mouse, QPoint(5, 5), P->Message->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(P->Message, &onMessage);
    EXPECT_TRUE(P->MessageMenu->isVisible());
    EXPECT_FALSE(P->FaceMenu->isVisible());
    P->MessageMenu->hide();
}

TEST_F(PanelTest, DraggingSnapsToTheTerminalsRightEdge)
{
    QWidget* term = App->TerminalForm;
    const QRect t = term->frameGeometry();
    // Left plus width is the first column beyond the terminal, whereas QRect::right() would be one
    // pixel less. For a left of 100 and a width of 500 the edge is 600, not 599.
    const QPoint edge(t.left() + t.width(), t.top());
    ASSERT_EQ(P->pos(), edge);
    QWidget* face = P->Face;
    const QPoint grip(120, 10);                      // a bare spot of the face
    auto moveBy = [&](int dx, int dy) {
        // Moves are counted from the drag's last cursor position in screen coordinates. The face
        // moves with the window, so its local coordinates must be worked out afresh each time.
        const QPoint global = P->Drag.Cursor + QPoint(dx, dy);
        QTest::mouseMove(face, face->mapFromGlobal(global));
    };
    QTest::mousePress(face, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(P->Drag.Dragging);
    moveBy(40, 30);
    EXPECT_EQ(P->pos(), edge + QPoint(40, 30));
    EXPECT_FALSE(App->MainForm->BindPanelAction->isChecked());
    // The drag keeps the free position apart from the snapped one: 40-27=13 and 30-17=13 snap,
    // 13-12=1 stays within reach, and 13+1=14 is too far. The window then jumps to (14, 1), where
    // the cursor has brought it, and not to (1, 0).
    moveBy(-27, -17);                                // 13 and 13 from the edge: snaps
    EXPECT_EQ(P->pos(), edge);
    EXPECT_TRUE(App->MainForm->BindPanelAction->isChecked());
    moveBy(0, -12);                                  // still 13 and 1 away: stays snapped
    EXPECT_EQ(P->pos(), edge);
    moveBy(1, 0);                                    // 14 away: free again
    EXPECT_EQ(P->pos(), edge + QPoint(14, 1));
    EXPECT_FALSE(App->MainForm->BindPanelAction->isChecked());
    QTest::mouseRelease(face, Qt::LeftButton, {}, face->mapFromGlobal(P->Drag.Cursor));
    EXPECT_FALSE(P->Drag.Dragging);
    moveBy(50, 50);                                  // no button: no drag
    EXPECT_EQ(P->pos(), edge + QPoint(14, 1));

    // Labels drag the window too, the address label and the switches do not.
    QLabel* data = nullptr;
    QLabel* address = nullptr;
    // The labels are found by their text, and the assertion below guards the pointers in case a
    // caption changes.
    for (QLabel* l : face->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("- Данные -")) data = l;
        if (l->text() == QStringLiteral("- Адрес -")) address = l;
    }
    ASSERT_TRUE(data && address);
    QTest::mousePress(data, Qt::LeftButton);
    EXPECT_TRUE(P->Drag.Dragging);
    QTest::mouseRelease(data, Qt::LeftButton);
    QTest::mousePress(address, Qt::LeftButton);
    EXPECT_FALSE(P->Drag.Dragging);
    QTest::mouseRelease(address, Qt::LeftButton);
    Press(CPanel::DataSwitch0);
    EXPECT_FALSE(P->Drag.Dragging);
    Release(CPanel::DataSwitch0);
    QTest::mousePress(P->Message, Qt::LeftButton);
    EXPECT_FALSE(P->Drag.Dragging);
    QTest::mouseRelease(P->Message, Qt::LeftButton);
}

TEST_F(PanelTest, KeysGoToTheMachinesKeyboard)
{
    // The buffer must start empty, otherwise the check after the key press would pass without the
    // key arriving.
    ASSERT_TRUE(M->Keyboard.BufferEmpty());
    QTest::keyClick(P, Qt::Key_A);
    EXPECT_FALSE(M->Keyboard.BufferEmpty());
}

TEST_F(PanelTest, FaceIsLaidOutAsThePanel)
{
    EXPECT_EQ(P->windowTitle(), QStringLiteral("Зорван - Пульт контроля и управления (ПКУ)"));
    EXPECT_TRUE(P->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(P->Face->geometry(), QRect(0, 0, 371, 394));
    struct TPlace { S s; QRect r; };
    const TPlace places[] = {
        {CPanel::DataSwitch7, {106, 127, 20, 32}}, {CPanel::DataSwitch0, {246, 127, 20, 32}},
        {CPanel::AddressSwitch15, {26, 215, 20, 32}}, {CPanel::AddressSwitch0, {326, 215, 20, 32}},
        {CPanel::ResetSwitch, {15, 328, 20, 32}}, {CPanel::StopAtAddressSwitch, {207, 328, 20, 32}},
        {CPanel::CaptureSwitch, {251, 328, 20, 32}}, {CPanel::AccessSwitch, {331, 328, 20, 32}},
    };
    // Only the ends of each row and a few others are listed, so a shifted row shows up without a
    // full table of coordinates.
    for (const TPlace& p : places) EXPECT_EQ(P->Switch(p.s)->geometry(), p.r) << int(p.s);
    // Each switch carries its grid code: a row letter and its place in the
    // row counted from the right, one code a switch.
    std::map<QString, int> rightmostX;   // row letter and place -> x
    for (int i = 0; i < CPanel::SwitchCount; ++i) {
        const TSwitchButton* b = P->Switch(S(i));
        const QString code = b->objectName();
        ASSERT_TRUE(code.size() >= 4 && code.startsWith(QStringLiteral("SB"))) << i;
        // emplace reports false for a key that already exists, so a code used by two switches
        // fails here.
        EXPECT_TRUE(rightmostX.emplace(code, b->x()).second) << code.toStdString();
    }
    for (const auto& [code, x] : rightmostX) {
        // Splits a code such as SBB4 into SBB and 4 and forms SBB5. That switch, if there is one,
        // must lie further left, since places count from the right.
        const QString next = code.left(3) + QString::number(code.mid(3).toInt() + 1);
        // Gaps in the numbering are allowed. Testing with count first also keeps the operator[]
        // below from inserting an entry during the loop.
        if (rightmostX.count(next)) {
            EXPECT_LT(rightmostX[next], x) << code.toStdString();
        }
    }
    // Ties two codes to particular switches; the checks above would also hold if the codes were
    // spread over the wrong ones.
    for (auto [code, s] : {std::pair{"SBB4", CPanel::StopSwitch}, std::pair{"SBC0", CPanel::AccessSwitch}}) {
        const TSwitchButton* b = P->findChild<TSwitchButton*>(QString::fromLatin1(code));
        ASSERT_NE(b, nullptr) << code;
        EXPECT_EQ(b->Id, s) << code;
    }
    struct TLampPlace { L l; QPoint at; };
    const TLampPlace lamps[] = {
        {CPanel::LM1, {26, 64}}, {CPanel::LOut, {194, 64}}, {CPanel::LWait, {260, 64}}, {CPanel::LIntRq, {332, 64}},
        {CPanel::LD7, {110, 116}}, {CPanel::LD0, {250, 116}}, {CPanel::LA15, {30, 204}}, {CPanel::LA0, {330, 204}},
    };
    for (const TLampPlace& l : lamps) EXPECT_EQ(TPKUFace::LampRect(l.l), QRect(l.at, QSize(10, 10))) << int(l.l);
    // Every label is white on the black face and lies wholly on it.
    int labels = 0;
    for (QLabel* l : P->Face->findChildren<QLabel*>()) {
        ++labels;
        EXPECT_TRUE(P->Face->rect().contains(l->geometry())) << l->text().toStdString();
        // A label narrower than its size hint would cut off its text.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    // The loop above passes when it finds no labels at all, so their number is checked too.
    EXPECT_GE(labels, 30);
    // Labels of one line do not run into one another.
    const QList<QLabel*> all = P->Face->findChildren<QLabel*>();
    // Only labels with exactly the same top are treated as one line. Each pair is met twice, which
    // costs little and does no harm.
    for (QLabel* a : all)
        for (QLabel* b : all)
            if (a != b && a->y() == b->y())
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->text().toStdString() << " / " << b->text().toStdString();
    EXPECT_EQ(P->Switch(CPanel::DataSwitch0)->cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
