/*
 * Drives the emulator's windows with synthetic keys and clicks, then checks both the widgets and
 * the machine behind them. Settings are held by the dialog until an apply copies them to the
 * machine, except brightness, which counts at once. The file tests work in a temporary folder and
 * either replace the dump dialogs by functions that return a path or operate the real dialogs
 * through TModalWatch. Actions that open a modal window run inside watch.Run, and the tests then
 * read the recorded boxes. The last tests check the terminal's screenshot, its cursor mark and
 * what it paints.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

#include "ui/cpu_state_form.h"
#include "ui/pku_form.h"
#include "ui/dump_form.h"
#include "ui/file_messages.h"
#include "ui/setup_form.h"
#include "ui_fixture.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

namespace {

// Runs the test body inside a fresh working directory.
class TWorkDir {
public:
    // Old is read before the body changes the folder, so it keeps the place to return to.
    TWorkDir() : Old(QDir::currentPath()) { QDir::setCurrent(Dir.path()); }
    // The process leaves the folder here, in the body, because the member Dir removes it from the
    // disk right afterwards.
    ~TWorkDir() { QDir::setCurrent(Old); }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
private:
    QString Old;
};

// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// size or the whole content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ---- Settings ----

class SettingsTest : public UiTest {
protected:
    // The form belongs to the application; this is a shortcut to it, valid once SetUp has run.
    TSetupForm* S = nullptr;
    // The base class goes first because App and Main are used straight after it. The dialog is
    // opened by its shortcut, Alt+F2, and a dialog that does not show ends the test here.
    void SetUp() override
    {
        UiTest::SetUp();
        S = App->SetupForm;
        QTest::keyClick(Main, Qt::Key_F2, Qt::AltModifier);
        ASSERT_TRUE(S->isVisible());
    }
    // The text goes in as single key presses, so the field's key filter sees each character.
    // setText would pass it by, which the test of pasted text relies on.
    void TypeCycles(const QString& text)
    {
        S->CyclesEdit->clear();
        QTest::keyClicks(S->CyclesEdit, text);
    }
};

TEST_F(SettingsTest, DefaultsAtStart)
{
    EXPECT_EQ(S->CyclesEdit->text(), QStringLiteral("2000"));
    EXPECT_FALSE(S->AutoCycles->isChecked());
    EXPECT_FALSE(S->CheckChSV->isChecked());
    EXPECT_FALSE(S->CheckFF->isChecked());
    // 256 is the full plain green checked at the end of this test. The 127 positions above it, up
    // to 383, mix in white.
    EXPECT_EQ(S->VTABrightBar->value(), 256);
    EXPECT_EQ(S->VTABrightBar->minimum(), 0);
    EXPECT_EQ(S->VTABrightBar->maximum(), 383);
    EXPECT_EQ(S->VTABrightBar->singleStep(), 8);
    EXPECT_EQ(S->VTABrightBar->pageStep(), 64);
    EXPECT_TRUE(S->ClearKeyboardBuffer->isChecked());
    EXPECT_FALSE(S->UpdateButton->isEnabled());
    EXPECT_EQ(App->TerminalForm->TextColor(), QColor(0, 255, 0));
}

TEST_F(SettingsTest, CyclesTextIsAppliedWithinItsBounds)
{
    struct TCase { const char* Typed; const char* Shown; int32_t Expected; };
    // The start value differs from the default 2000 and from every expected value, so the first
    // case cannot pass without an apply.
    M->Run.StandardCycles = M->Run.CyclesPerUpdate = 300;
    // The cases share one machine and their order counts: "0" and the empty text are expected to
    // leave the 9999 of the cases before them. "1a-2+" loses its letter and signs while it is
    // typed and becomes 12; "0042" keeps its zeros on the screen but is applied as 42.
    for (const TCase c : {TCase{"1", "1", 1}, TCase{"9999", "9999", 9999}, TCase{"12345", "12345", 9999},
                          TCase{"0", "0", 9999}, TCase{"", "", 9999}, TCase{"1a-2+", "12", 12},
                          TCase{"0042", "0042", 42}}) {
        TypeCycles(QString::fromUtf8(c.Typed));
        EXPECT_EQ(S->CyclesEdit->text(), QString::fromUtf8(c.Shown)) << c.Typed;
        // A disabled button ignores clicks. Enabling it by hand keeps the case about the value,
        // whether or not the typing has enabled the button.
        S->UpdateButton->setEnabled(true);
        QTest::mouseClick(S->UpdateButton, Qt::LeftButton);
        EXPECT_EQ(M->Run.StandardCycles, c.Expected) << c.Typed;
        EXPECT_EQ(M->Run.CyclesPerUpdate, c.Expected) << c.Typed;
        EXPECT_FALSE(S->UpdateButton->isEnabled());
    }
}

TEST_F(SettingsTest, KeyFilterEnablesApplyAndEnterApplies)
{
    S->CyclesEdit->setFocus();
    // The refused letter changes neither the text nor the button. Backspace is accepted and turns
    // 2000 into 200, which is what Enter then applies.
    QTest::keyClick(S->CyclesEdit, Qt::Key_A);
    EXPECT_FALSE(S->UpdateButton->isEnabled());
    QTest::keyClick(S->CyclesEdit, Qt::Key_Backspace);
    EXPECT_TRUE(S->UpdateButton->isEnabled());
    EXPECT_EQ(S->CyclesEdit->text(), QStringLiteral("200"));
    QTest::keyClick(S->CyclesEdit, Qt::Key_Return);
    EXPECT_EQ(M->Run.StandardCycles, 200);
    EXPECT_TRUE(S->UpdateButton->isEnabled());   // Enter leaves it as it was
    EXPECT_TRUE(S->isVisible());
}

TEST_F(SettingsTest, PastedTextThatIsNoNumberIsReportedAndStopsTheApply)
{
    S->CyclesEdit->setText(QStringLiteral("-5"));   // as pasted: the filter never saw it
    S->CheckFF->setChecked(true);
    // The error box is modal and would hold the test in its own event loop, so the click is made
    // inside the watch, which records the box.
    TModalWatch watch;
    watch.Run([&] { QTest::mouseClick(S->OKButton, Qt::LeftButton); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("-5")));
    // The default is still in force: the text is refused before anything is stored. The format box
    // ticked above shows that the apply ended there and did not just skip the number.
    EXPECT_EQ(M->Run.StandardCycles, 2000);
    EXPECT_FALSE(M->Terminal.FixedFormat);   // later steps did not run
    EXPECT_TRUE(S->isVisible());             // nor the hiding of "OK"
}

TEST_F(SettingsTest, OkAppliesEverySettingAndHides)
{
    QTest::mouseClick(S->CheckFF, Qt::LeftButton);
    QTest::mouseClick(S->CheckChSV, Qt::LeftButton);
    EXPECT_TRUE(S->UpdateButton->isEnabled());
    QTest::mouseClick(S->AutoCycles, Qt::LeftButton);
    // The automatic mode locks the cycles field as soon as its box is ticked, while the machine
    // learns of the mode at the apply.
    EXPECT_FALSE(S->CyclesEdit->isEnabled());   // at once
    EXPECT_FALSE(M->Run.AutoSpeed);             // on apply
    EXPECT_FALSE(M->Terminal.FixedFormat);
    QTest::mouseClick(S->OKButton, Qt::LeftButton);
    EXPECT_TRUE(M->Terminal.FixedFormat);
    // This box works the other way round from the one above: ticked, it switches FullScroll off.
    EXPECT_FALSE(M->Terminal.FullScroll);
    EXPECT_TRUE(M->Run.AutoSpeed);
    EXPECT_FALSE(S->UpdateButton->isEnabled());
    EXPECT_FALSE(S->isVisible());
}

TEST_F(SettingsTest, BrightnessCountsAtOnceAndCancelUndoesNothing)
{
    struct TCase { int Position; QColor Color; };
    // Up to 255 the position is the green level itself. From 256 on green stays at 255, and red
    // and blue take the position less 256: 300 gives 44 and 383 gives 127. Positions 255 and 256
    // therefore give the same colour.
    for (const TCase c : {TCase{0, QColor(0, 0, 0)}, TCase{100, QColor(0, 100, 0)}, TCase{255, QColor(0, 255, 0)},
                          TCase{256, QColor(0, 255, 0)}, TCase{300, QColor(44, 255, 44)},
                          TCase{383, QColor(127, 255, 127)}}) {
        S->VTABrightBar->setValue(c.Position);
        EXPECT_EQ(App->TerminalForm->TextColor(), c.Color) << c.Position;
    }
    // Page Up lowers the value by one page step, from 383 to 319. That is a change made by the
    // user, so the button is enabled too.
    QTest::keyClick(S->VTABrightBar, Qt::Key_PageUp);
    EXPECT_EQ(S->VTABrightBar->value(), 383 - 64);
    EXPECT_TRUE(S->UpdateButton->isEnabled());
    QTest::mouseClick(S->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(S->isVisible());
    // Cancel hides the dialog but does not bring back an earlier brightness: the colour is still
    // the one for 319.
    EXPECT_EQ(App->TerminalForm->TextColor(), TSetupForm::BrightColor(383 - 64));
}

TEST_F(SettingsTest, StandardSettingsThenCancel)
{
    M->Run.StandardCycles = M->Run.CyclesPerUpdate = 50;
    S->CyclesEdit->setText(QStringLiteral("50"));
    S->CheckFF->setChecked(true);
    S->CheckChSV->setChecked(true);
    S->AutoCycles->setChecked(true);
    S->ClearKeyboardBuffer->setChecked(false);
    // The settings away from their defaults have to reach the machine first. Otherwise the checks
    // after Cancel could not tell values that were kept from values that were never changed.
    ASSERT_TRUE(S->ApplySettings());
    S->VTABrightBar->setValue(10);
    // The button is switched off by hand so that the next check proves that the standard settings
    // enable it.
    S->UpdateButton->setEnabled(false);

    QTest::mouseClick(S->StandardButton, Qt::LeftButton);
    EXPECT_TRUE(S->UpdateButton->isEnabled());
    // The cycles field is free again because the standard settings untick the automatic mode.
    EXPECT_TRUE(S->CyclesEdit->isEnabled());
    QTest::mouseClick(S->CancelButton, Qt::LeftButton);
    // Terminal modes and cycles as they were; brightness and the buffer box at their defaults.
    EXPECT_TRUE(M->Terminal.FixedFormat);
    EXPECT_FALSE(M->Terminal.FullScroll);
    EXPECT_EQ(M->Run.StandardCycles, 50);
    EXPECT_TRUE(M->Run.AutoSpeed);
    EXPECT_EQ(App->TerminalForm->TextColor(), QColor(0, 255, 0));
    EXPECT_TRUE(S->ClearKeyboardBuffer->isChecked());
    // The next apply, from any caller, takes what the dialog holds.
    QTest::keyClick(Main, Qt::Key_F6);
    // Cancel has kept the standard values in the widgets without applying them. F6 applies the
    // settings as part of its own work, so the machine gets them now, although the dialog is
    // closed.
    EXPECT_FALSE(M->Terminal.FixedFormat);
    EXPECT_EQ(M->Run.StandardCycles, 2000);
}

TEST_F(SettingsTest, ResetLabelReversesTheBufferBox)
{
    // The label stands for the text of the box beside it, so a click on it has to act as a click
    // on the box, including the enabling of the button.
    QLabel* label = S->ResetLabel;
    EXPECT_EQ(label->text(), QStringLiteral("при нажатии Reset"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(S->ClearKeyboardBuffer->isChecked());
    EXPECT_TRUE(S->UpdateButton->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(S->ClearKeyboardBuffer->isChecked());
}

TEST_F(SettingsTest, TunedValueIsTakenByTheNextApply)
{
    S->AutoCycles->setChecked(true);
    S->ApplySettings();
    // Each reading of this clock is one second later than the last, so the measured time does not
    // depend on the speed of the computer.
    App->RunLoop->SetClock([t = int64_t(0)]() mutable { return t += 1'000'000'000; });   // a second a reading
    M->Run.CycleCount = 250000;
    App->RunLoop->SCTimerTimer();
    // The 250000 cycles counted come out as 2500 for one update, a hundredth. The field shows the
    // tuned value although it is locked for typing.
    EXPECT_EQ(S->CyclesEdit->text(), QStringLiteral("2500"));
    EXPECT_FALSE(S->CyclesEdit->isEnabled());
    // Tuning writes to the field alone. The machine's standard value stays at 2000 until the next
    // apply reads the field.
    EXPECT_EQ(M->Run.StandardCycles, 2000);
    S->ApplySettings();
    EXPECT_EQ(M->Run.StandardCycles, 2500);
}

// ---- Resets and restart ----

TEST_F(UiTest, ProcessorResetReadsTheBufferBoxAtOnce)
{
    // Both states of the box are tried. Program counter and interrupt level go back to 0 in either
    // case; the waiting key is dropped only when the box is ticked.
    for (const bool clear : {false, true}) {
        M->Keyboard.PutKey('A');
        App->SetupForm->ClearKeyboardBuffer->setChecked(clear);   // without "Применить"
        M->IntController.Level = 3;
        M->CPU.PC = 0x1234;
        QTest::keyClick(Main, Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(M->Keyboard.BufferEmpty(), clear);
        EXPECT_EQ(M->CPU.PC, 0);
        EXPECT_EQ(M->IntController.Level, 0);
        EXPECT_TRUE(M->Run.Running);
        // With the box unticked the key is still in the buffer; it must not be carried into the
        // next pass.
        M->Keyboard.ClearKeyBuffer();
    }
}

TEST_F(UiTest, SingleResetsTouchOneUnitEach)
{
    // One mark is left in each unit: memory, terminal and keyboard, with the run stopped as well.
    // After each reset the marks not yet cleared show that the other units were left alone.
    M->Memory.Ram[0x2000] = 0x55;
    M->Terminal.PutChar('X');
    M->Keyboard.ToggleRus();
    M->Run.Running = false;

    QTest::keyClick(Main, Qt::Key_F8, Qt::ControlModifier);   // terminal
    EXPECT_TRUE(M->Terminal.Row(0).empty());
    EXPECT_TRUE(M->Keyboard.RusMode);
    EXPECT_EQ(M->Memory.Peek(0x2000), 0x55);

    QTest::keyClick(Main, Qt::Key_F10, Qt::ControlModifier);  // keyboard
    EXPECT_FALSE(M->Keyboard.RusMode);
    EXPECT_EQ(M->Memory.Peek(0x2000), 0x55);

    QTest::keyClick(Main, Qt::Key_F11, Qt::ControlModifier);  // memory
    EXPECT_EQ(M->Memory.Peek(0x2000), 0);
    // Clearing the memory also writes the built-in program at 1000h again, so this address is not
    // 0 while 2000h is.
    EXPECT_NE(M->Memory.Peek(0x1000), 0);   // the test program is back
    EXPECT_FALSE(M->Run.Running);           // the run state stays

    M->Panel.SetSwitch(CPanel::AddressSwitch(3), true);
    QTest::keyClick(Main, Qt::Key_F9, Qt::ControlModifier);   // panel
    EXPECT_FALSE(M->Panel.IsDown(CPanel::AddressSwitch(3)));
}

TEST_F(UiTest, RestartPutsEverythingBack)
{
    // Everything a restart has to put back is first moved away from its start state: run state,
    // speed, windows, their binding, the position, memory and keyboard.
    QTest::keyClick(Main, Qt::Key_F10);   // stopped
    QTest::keyClick(Main, Qt::Key_F7);    // slow
    QTest::keyClick(Main, Qt::Key_F4);
    QTest::keyClick(Main, Qt::Key_F5);
    QTest::keyClick(Main, Qt::Key_F2);
    for (QAction* a : {Main->BindTerminalAction, Main->BindPanelAction, Main->BindKeyboardAction, Main->BindStateAction}) a->setChecked(false);
    Main->move(120, 80);
    M->Run.StandardCycles = 321;
    M->IntController.Level = 5;
    M->Memory.Ram[0x3000] = 0x77;
    M->Keyboard.PutKey('Q');
    App->SetupForm->ClearKeyboardBuffer->setChecked(false);
    // The status lines are not among the things a restart sets, so their state is noted and
    // compared instead of being expected on or off.
    const bool statusLines = Main->StatusLinesAction->isChecked();

    QTest::keyClick(Main, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    // The check that PC is 0 holds only as long as the restarted machine has executed nothing, so
    // the idle run is stopped first.
    StopIdle();

    for (QAction* a : {Main->ShowAction(TUiState::TWindow::Terminal), Main->ShowAction(TUiState::TWindow::Panel), Main->ShowAction(TUiState::TWindow::Keyboard), Main->BindTerminalAction, Main->BindPanelAction, Main->BindKeyboardAction, Main->BindStateAction, Main->MaximumAction})
        EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    for (QAction* a : {Main->ShowAction(TUiState::TWindow::State), Main->ShowAction(TUiState::TWindow::Dump), Main->SlowAction}) EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    EXPECT_FALSE(static_cast<QWidget*>(App->CPUStateForm)->isVisible());
    EXPECT_FALSE(static_cast<QWidget*>(App->DumpForm)->isVisible());
    EXPECT_TRUE(static_cast<QWidget*>(App->PKUForm)->isVisible());
    EXPECT_EQ(Main->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(M->Run.Running);
    // Back at full speed the machine takes its StandardCycles, and the restart keeps the 321 set
    // above instead of the default 2000.
    EXPECT_EQ(M->Run.CyclesPerUpdate, 321);
    EXPECT_EQ(App->TerminalForm->StatusText->text(),
              QStringLiteral("  Состояние эмулятора:  работает на максимальной скорости [F8]"));
    EXPECT_EQ(M->IntController.Level, 5);      // not reset by the restart
    EXPECT_EQ(M->Memory.Peek(0x3000), 0);
    EXPECT_TRUE(M->Keyboard.BufferEmpty());    // whatever the box says
    EXPECT_EQ(M->CPU.PC, 0);
    EXPECT_EQ(Main->StatusLinesAction->isChecked(), statusLines);
}

TEST_F(UiTest, RestartWithTheRomGoneRunsOnAZeroRom)
{
    TWorkDir dir;
    const QString copy = dir.Path(QStringLiteral("ZORVAN.rom"));
    // The test deletes its ROM, so it works on a copy, with a machine and forms of its own beside
    // those of the fixture.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceRom()), copy));
    CMachine m(copy.toStdString());
    auto forms = std::make_unique<TApp>(m, dir.Dir.path().toStdString());
    // These forms have their own run loop. With its timer stopped the machine does not run on
    // during the checks.
    forms->RunLoop->IdleTimer->stop();
    // The ROM must really have been loaded, or the zero expected after the restart would prove
    // nothing.
    ASSERT_NE(m.ShadowMemory.Peek(0), 0);
    QFile::remove(copy);
    TModalWatch watch;
    watch.Run([&] { forms->MainForm->RestartClick(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(copy)) << watch.Boxes[0].Text.toStdString();
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("нет такого файла или папки")));
    // The old image is not kept when the file is gone: the ROM reads as zeros, and the machine
    // runs all the same.
    EXPECT_EQ(m.ShadowMemory.Peek(0), 0);
    EXPECT_TRUE(m.Run.Running);

    // A ROM that is there but cannot be read: the box names the reason.
    m.RomFile.SetPath("/proc/self/mem");
    watch.Boxes.clear();
    watch.Run([&] { forms->MainForm->RestartClick(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("/proc/self/mem")));
    // On Linux this file can be opened, but a read from its start, where nothing is mapped, fails
    // with EIO. That reaches the branch for a failed read, not the one for a failed open.
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("ошибка ввода-вывода")));
    EXPECT_EQ(m.ShadowMemory.Peek(0), 0);
    // The forms work on m and have to go while it still exists.
    forms.reset();
}

// ---- Memory dumps ----

TEST_F(UiTest, DumpSavedAndLoadedBackExceptTheTestProgram)
{
    TWorkDir dir;
    const QString path = dir.Path(QStringLiteral("a.zvd"));
    // The marks are at both ends of the memory and, at 1005h, inside the range of the test
    // program, which a load treats differently.
    M->Memory.Ram[0x0000] = 0x11;
    M->Memory.Ram[0x1005] = 0x22;
    M->Memory.Ram[0xFFFF] = 0x33;
    // The function takes the place of the file dialog and returns its answer at once. It refers to
    // the local path, so it may be called only while this test runs.
    App->DumpFiles->AskSaveDump = [&] { return path; };
    TModalWatch watch;
    watch.Run([&] { QTest::keyClick(Main, Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Сохранение дампа памяти"));
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Дамп памяти Зорван сохранён в виде файла"));
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Information);
    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 65536);
    EXPECT_EQ(uint8_t(bytes[0xFFFF]), 0x33);

    // Without this the marks would still be in memory, and the load could do nothing and pass.
    M->Memory.Clear();
    App->DumpFiles->AskOpenDump = [&] { return path; };
    // Loading a dump fills memory alone; the processor has to go on from where it was.
    const uint16_t pc = M->CPU.PC;
    watch.Boxes.clear();
    watch.Run([&] { QTest::keyClick(Main, Qt::Key_O, Qt::ControlModifier); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Загрузка дампа памяти"));
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Дамп загружен в оперативную память Зорван"));
    EXPECT_EQ(M->Memory.Peek(0x0000), 0x11);
    EXPECT_EQ(M->Memory.Peek(0xFFFF), 0x33);
    EXPECT_NE(M->Memory.Peek(0x1005), 0x22);   // the test program's range is written again
    EXPECT_EQ(M->CPU.PC, pc);
}

// The common causes in Russian; any other keeps the system's text and number.
TEST(FileReason, CommonCausesInRussianOthersWithTheirNumber)
{
    // EACCES and EPERM share one text. EFBIG has no text of its own and shows the general form;
    // its expected value is built with strerror as well, since that wording depends on the system
    // and its locale.
    const std::pair<TFileStatus, QString> cases[] = {
        {TFileStatus::FromErrno(ENOENT), QStringLiteral("нет такого файла или папки")},
        {TFileStatus::FromErrno(EACCES), QStringLiteral("нет прав доступа")},
        {TFileStatus::FromErrno(EPERM), QStringLiteral("нет прав доступа")},
        {TFileStatus::FromErrno(EISDIR), QStringLiteral("это папка, а не файл")},
        {TFileStatus::FromErrno(ENOTDIR), QStringLiteral("часть пути не является папкой")},
        {TFileStatus::FromErrno(ENOSPC), QStringLiteral("на диске нет места")},
        {TFileStatus::FromErrno(EROFS), QStringLiteral("файловая система доступна только для чтения")},
        {TFileStatus::FromErrno(ENAMETOOLONG), QStringLiteral("слишком длинное имя файла")},
        {TFileStatus::FromErrno(EIO), QStringLiteral("ошибка ввода-вывода")},
        {TFileStatus{EFileFault::NotRegular, 0}, QStringLiteral("это не обычный файл (канал, устройство или сокет)")},
        {TFileStatus{EFileFault::Empty, 0}, QStringLiteral("файл пуст")},
        {TFileStatus::FromErrno(EFBIG),
         QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral(" (ошибка %1)").arg(EFBIG)},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(FileReasonText(status), text) << status.Errno;
}

// A short dump says how much it held, a longer one that only its first 64 KB went in.
TEST_F(UiTest, DumpOfAnotherSizeSaysWhatWasLoaded)
{
    TWorkDir dir;
    const QString base = QStringLiteral("Дамп загружен в оперативную память Зорван");
    // The sizes lie closely around the limit: 65535 is reported as short, 65536 adds no remark,
    // and 65537 is reported as too long although one byte alone is left out.
    const std::pair<int, QString> cases[] = {
        {16, base + QStringLiteral("\nЗагружено 16 байт из 65536.")},
        {65535, base + QStringLiteral("\nЗагружено 65535 байт из 65536.")},
        {65536, base},
        {65537, base + QStringLiteral("\nФайл длиннее 65536 байт: загружены только первые 65536 байт.")},
        {70000, base + QStringLiteral("\nФайл длиннее 65536 байт: загружены только первые 65536 байт.")},
    };
    TModalWatch watch;
    for (const auto& [size, text] : cases) {
        const QString path = dir.Path(QStringLiteral("d%1.zvd").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, '\x5A'));
        f.close();
        // The previous file has left 5Ah here, so the byte is cleared to show that this file was
        // loaded too.
        M->Memory.Ram[0] = 0;
        watch.Boxes.clear();
        App->DumpFiles->AskOpenDump = [&] { return path; };
        watch.Run([&] { Main->OpenDumpClick(); });
        ASSERT_EQ(watch.Boxes.size(), 1u);
        EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Information);
        EXPECT_EQ(watch.Boxes[0].Text, text) << size;
        EXPECT_EQ(M->Memory.Peek(0), 0x5A);
    }
}

TEST_F(UiTest, DumpFailuresAreReportedAndLoseNothing)
{
    TWorkDir dir;
    // This byte is the witness for the whole test: a load that fails must not touch memory, so it
    // has to read 99h after each attempt.
    M->Memory.Ram[0x4000] = 0x99;
    TModalWatch watch;

    // Loading a file that is not there.
    const QString missing = dir.Path(QStringLiteral("missing.zvd"));
    App->DumpFiles->AskOpenDump = [&] { return missing; };
    watch.Run([&] { Main->OpenDumpClick(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(missing));
    EXPECT_EQ(M->Memory.Peek(0x4000), 0x99);

    // Saving into a folder that does not exist, and over a folder.
    QDir(dir.Dir.path()).mkdir(QStringLiteral("taken.zvd"));
    // The first target fails because its folder does not exist, the second because a folder
    // already has that name. Each must give its own reason in the box.
    for (const QString& target : {dir.Path(QStringLiteral("no/such/dir/x.zvd")), dir.Path(QStringLiteral("taken.zvd"))}) {
        watch.Boxes.clear();
        App->DumpFiles->AskSaveDump = [&] { return target; };
        watch.Run([&] { Main->SaveDumpClick(); });
        ASSERT_EQ(watch.Boxes.size(), 1u) << target.toStdString();
        EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_TRUE(watch.Boxes[0].Text.contains(target));
        EXPECT_TRUE(watch.Boxes[0].Text.contains(target.contains(QStringLiteral("no/such")) ? QStringLiteral("нет такого файла или папки")
                                                                                   : QStringLiteral("это папка, а не файл")))
            << watch.Boxes[0].Text.toStdString();
    }
    // The failed save must not have removed the folder to make room for its file.
    EXPECT_TRUE(QFileInfo(dir.Path(QStringLiteral("taken.zvd"))).isDir());

    // Files that give nothing to load: the box names the file and the
    // reason in Russian, memory stays as it was, a FIFO never blocks.
    QFile(dir.Path(QStringLiteral("empty.zvd"))).open(QIODevice::WriteOnly);
    const QString fifo = dir.Path(QStringLiteral("fifo.zvd"));
    // Opening a FIFO for reading normally waits for a writer, and there is none here. A loader
    // that did not check the kind of file first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each entry fails for a different reason. /dev/zero would never come to an end if it were
    // read, and empty.zvd/x uses a plain file as a folder.
    const std::pair<QString, QString> refused[] = {
        {missing, QStringLiteral("нет такого файла или папки")},
        {dir.Path(QStringLiteral("empty.zvd")), QStringLiteral("файл пуст")},
        {dir.Path(QStringLiteral("taken.zvd")), QStringLiteral("это папка, а не файл")},
        {fifo, QStringLiteral("это не обычный файл")},
        {QStringLiteral("/dev/zero"), QStringLiteral("это не обычный файл")},
        {dir.Path(QStringLiteral("empty.zvd/x")), QStringLiteral("часть пути не является папкой")},
    };
    for (const auto& [file, reason] : refused) {
        watch.Boxes.clear();
        App->DumpFiles->AskOpenDump = [&] { return file; };
        watch.Run([&] { Main->OpenDumpClick(); });
        ASSERT_EQ(watch.Boxes.size(), 1u) << file.toStdString();
        EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_TRUE(watch.Boxes[0].Text.contains(file)) << watch.Boxes[0].Text.toStdString();
        EXPECT_TRUE(watch.Boxes[0].Text.contains(reason)) << watch.Boxes[0].Text.toStdString();
        EXPECT_EQ(M->Memory.Peek(0x4000), 0x99);
    }

    // Cancelling changes nothing and shows nothing.
    watch.Boxes.clear();
    // An empty path is how the dialog functions report that the user cancelled.
    App->DumpFiles->AskOpenDump = [] { return QString(); };
    App->DumpFiles->AskSaveDump = [] { return QString(); };
    watch.Run([&] {
        Main->OpenDumpClick();
        Main->SaveDumpClick();
    });
    EXPECT_TRUE(watch.Boxes.empty());
    EXPECT_EQ(M->Memory.Peek(0x4000), 0x99);
}

TEST_F(UiTest, RealSaveDialogAddsTheSuffixAndStartsInTheDumpFolder)
{
    TWorkDir dir;
    QDir(dir.Dir.path()).mkdir(QStringLiteral("Dump"));
    TModalWatch watch;
    QString title, folder, proposed;
    // The function is called for each modal window that opens: first the file dialog, then the box
    // that reports the result. It tells them apart by their type, as the box just needs its OK
    // pressed.
    watch.Answer = [&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        // fileNameEdit is the object name of the name field in Qt's own file dialog, so the test
        // needs that dialog and not the one of the desktop.
        proposed = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        EXPECT_EQ(d->defaultSuffix(), QStringLiteral("zvd"));
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Файлы дампа памяти Зорван (*.zvd)")});
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // The dialog is left to ask about overwriting by itself, which the next test depends on.
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        QLineEdit* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->clear();
        // The name is typed without a suffix; the file found below as first.zvd shows that the
        // default suffix was added.
        QTest::keyClicks(name, QStringLiteral("first"));
        QTest::keyClick(name, Qt::Key_Return);
    };
    watch.Run([&] { Main->SaveDumpClick(); });
    EXPECT_EQ(title, QStringLiteral("Сохранение дампа памяти Зорван"));
    EXPECT_EQ(folder, QDir(dir.Path(QStringLiteral("Dump"))).absolutePath());
    EXPECT_EQ(proposed, QStringLiteral("Новый дамп памяти"));
    EXPECT_EQ(ReadAll(dir.Path(QStringLiteral("Dump/first.zvd"))).size(), 65536);
    EXPECT_EQ(QDir::currentPath(), dir.Dir.path());   // the working directory stays
}

TEST_F(UiTest, RealSaveDialogAsksBeforeItOverwrites)
{
    TWorkDir dir;
    QDir(dir.Dir.path()).mkdir(QStringLiteral("Dump"));
    const QString old = dir.Path(QStringLiteral("Dump/old.zvd"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    TModalWatch watch;
    int dialogs = 0;
    QString question;
    watch.Answer = [&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // The overwrite question has a No button and the result box has none, so a null
            // pointer here means the result box.
            if (QAbstractButton* no = box->button(QMessageBox::No)) {   // the overwrite question
                question = box->text();
                no->click();
            } else {
                box->button(QMessageBox::Ok)->click();
            }
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        // The first time the dialog gets the name of the existing file. After No it is reported
        // again, and without the cancel in the other branch the same question would come round for
        // ever.
        if (++dialogs == 1) {
            QLineEdit* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->clear();
            QTest::keyClicks(name, QStringLiteral("old"));
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            d->reject();   // after "No" the dialog is still there: cancel it
        }
    };
    watch.Run([&] { Main->SaveDumpClick(); });
    EXPECT_TRUE(question.contains(QStringLiteral("old.zvd"))) << question.toStdString();
    EXPECT_EQ(dialogs, 2);
    // The question is the one box recorded. A second box would mean that the save had gone on
    // after No.
    EXPECT_TRUE(watch.Boxes.size() == 1 && watch.Boxes[0].Text == question);   // and no success box
    EXPECT_EQ(ReadAll(old), QByteArray("keep"));
}

TEST_F(UiTest, RealOpenDialogLoadsTheChosenFile)
{
    TWorkDir dir;
    QDir(dir.Dir.path()).mkdir(QStringLiteral("Dump"));
    {
        std::ofstream f(dir.Path(QStringLiteral("Dump/b.zvd")).toStdString(), std::ios::binary);
        // One byte is enough, as a dump may be shorter than the memory. It lands at address 0,
        // where it is checked below.
        f.put(char(0x5A));
    }
    TModalWatch watch;
    QString title;
    watch.Answer = [&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        QLineEdit* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(name, QStringLiteral("b"));   // the suffix comes from the dialog
        QTest::keyClick(name, Qt::Key_Return);
    };
    watch.Run([&] { Main->OpenDumpClick(); });
    EXPECT_EQ(title, QStringLiteral("Открытие дампа памяти Зорван"));
    EXPECT_EQ(M->Memory.Peek(0), 0x5A);
}

// A FIFO or a device chosen in the real open dialog: an error box, no
// freeze. The dialog takes the FIFO and our box refuses it; a device the
// dialog refuses with its own warning and stays open.
TEST_F(UiTest, RealOpenDialogRefusesWhatIsNotARegularFile)
{
    TWorkDir dir;
    QDir(dir.Dir.path()).mkdir(QStringLiteral("Dump"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path(QStringLiteral("Dump/pipe.zvd"))).constData(), 0600), 0);
    M->Memory.Ram[0] = 0x11;
    // Typed goes into the name field, and Named is what the box must mention. DialogKeepsIt tells
    // who refuses the file: true when the dialog stays open with its own warning, false when it
    // closes and the loader reports the error.
    struct TCase { QString Typed, Named; QMessageBox::Icon Icon; QString Reason; bool DialogKeepsIt; };
    const TCase cases[] = {
        {QStringLiteral("pipe.zvd"), QStringLiteral("/Dump/pipe.zvd"), QMessageBox::Critical,
         QStringLiteral("это не обычный файл"), false},
        {QStringLiteral("/dev/zero"), QStringLiteral("zero"), QMessageBox::Warning, QString(), true},
    };
    for (const TCase& c : cases) {
        bool kept = false;
        TModalWatch watch;
        watch.Answer = [&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            QLineEdit* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(name, c.Typed);
            QTest::keyClick(name, Qt::Key_Return);
            // The dialog gets 50 ms of event handling to close or to show its warning before its
            // visibility is read.
            QTest::qWait(50);
            kept = d->isVisible();
            // A dialog that is still open has to be cancelled, or the call that opened it would
            // never return.
            if (kept) d->reject();
        };
        watch.Run([&] { Main->OpenDumpClick(); });
        EXPECT_EQ(kept, c.DialogKeepsIt) << c.Typed.toStdString();
        ASSERT_EQ(watch.Boxes.size(), 1u) << c.Typed.toStdString();
        EXPECT_EQ(watch.Boxes[0].Icon, c.Icon);
        EXPECT_TRUE(watch.Boxes[0].Text.contains(c.Named)) << watch.Boxes[0].Text.toStdString();
        EXPECT_TRUE(watch.Boxes[0].Text.contains(c.Reason)) << watch.Boxes[0].Text.toStdString();
        EXPECT_EQ(M->Memory.Peek(0), 0x11);
    }
}

// Saving from the window through a link writes the link's target and keeps
// its mode.
TEST_F(UiTest, DumpSavedThroughALinkKeepsTheLinkAndTheMode)
{
    TWorkDir dir;
    const QString target = dir.Path(QStringLiteral("real.zvd"));
    const QString link = dir.Path(QStringLiteral("link.zvd"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The mode is set to 0600, which a newly created file would not usually have. A save that
    // replaced the file without copying the mode would show.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(target, link));
    M->Memory.Ram[0xFFFF] = 0x33;
    App->DumpFiles->AskSaveDump = [&] { return link; };
    TModalWatch watch;
    watch.Run([&] { Main->SaveDumpClick(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Information);
    // Renaming a new file onto the path given would have put a plain file in place of the link,
    // with the old content left in the target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QByteArray bytes = ReadAll(target);
    ASSERT_EQ(bytes.size(), 65536);
    EXPECT_EQ(uint8_t(bytes[0xFFFF]), 0x33);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the bits for the file type and leaves the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// ---- The terminal's screenshot ----

TEST_F(UiTest, ScreenshotOfABlankScreen)
{
    TWorkDir dir;
    // A visible mark would put an underscore on the first row, which is expected to be empty here.
    App->TerminalForm->CursorShown = false;
    TModalWatch watch;
    watch.Run([&] { App->TerminalForm->SaveScreenshot(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Эмулятор Зорван"));
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Копия экрана ВТА сохранена в файле TerminalDump.txt"));
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Information);
    // The heading takes four lines: an empty one, the title, the rule and another empty one. The
    // 24 rows follow, each cut after its last character, so a blank row is a line end alone.
    QByteArray expected = "\r\n  ZORVAN EMULATOR - VTA Screenshot\r\n-------------------------------------\r\n\r\n";
    for (int i = 0; i < 24; ++i) expected += "\r\n";
    EXPECT_EQ(ReadAll(dir.Path(QStringLiteral("TerminalDump.txt"))), expected);
}

TEST_F(UiTest, ScreenshotHoldsTheMarkAndCyrillicInWindows1251)
{
    TWorkDir dir;
    // The terminal takes Cyrillic as 7-bit codes: 60h is Ю and 61h is А. In the file they become
    // the Windows-1251 bytes DEh and C0h.
    for (uint8_t b : std::initializer_list<uint8_t>{'O', 'K', 0x0A, 0x60, 0x61}) M->Terminal.PutChar(b);   // "OK", new line, "ЮА"
    M->Terminal.PutChar(0x0A);
    M->Terminal.PutChar(0x0A);
    App->TerminalForm->CursorShown = true;   // the mark on an otherwise empty row
    TModalWatch watch;
    watch.Run([&] { App->TerminalForm->SaveScreenshot(); });
    const QList<QByteArray> lines = ReadAll(dir.Path(QStringLiteral("TerminalDump.txt"))).split('\n');
    // The split is made at the line feeds, so each piece keeps its carriage return. Row 0 is piece
    // 4, after the heading, and the cursor's row 3 is piece 7.
    ASSERT_GE(lines.size(), 4 + 24);
    EXPECT_EQ(lines[4], QByteArray("OK\r"));
    EXPECT_EQ(lines[5], QByteArray("\xDE\xC0\r"));
    EXPECT_EQ(lines[6], QByteArray("\r"));
    EXPECT_EQ(lines[7], QByteArray("_\r"));
}

TEST_F(UiTest, ScreenshotThatCannotBeWrittenGivesAnErrorBox)
{
    TWorkDir dir;
    QDir(dir.Dir.path()).mkdir(QStringLiteral("TerminalDump.txt"));   // a folder in the way
    TModalWatch watch;
    watch.Run([&] { App->TerminalForm->SaveScreenshot(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("TerminalDump.txt")));
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("это папка, а не файл"))) << watch.Boxes[0].Text.toStdString();
    EXPECT_TRUE(QFileInfo(dir.Path(QStringLiteral("TerminalDump.txt"))).isDir());
    // Hidden files are counted as well, since a temporary file may have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(dir.Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);   // no temporary left behind
}

TEST_F(UiTest, CursorMarkBlinksAndRestartsAfterEachByte)
{
    TTerminalForm* t = App->TerminalForm;
    M->Terminal.PutChar('A');
    // A byte hides the mark and sets a short wait of 50 ms, so the mark comes back soon after the
    // output stops. Once it is shown, the interval becomes 300 ms.
    EXPECT_FALSE(t->CursorShown);
    EXPECT_EQ(t->CursorTimer->interval(), 50);
    EXPECT_TRUE(t->CursorTimer->isActive());
    bool ticked = false;
    QObject::connect(t, &TTerminalForm::CursorTick, [&](bool shown) { ticked = shown; });
    // The timer's handler is called directly, so the test steps through the blinking without
    // waiting for real time.
    t->CursorTimerTimer();
    EXPECT_TRUE(t->CursorShown);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(t->CursorTimer->interval(), 300);
    // The mark is part of the displayed row while it is shown and adds nothing to it when hidden.
    EXPECT_EQ(t->DisplayedRow(0), "A_");
    t->CursorTimerTimer();
    EXPECT_EQ(t->DisplayedRow(0), "A");
}

// Collects the regions a widget is asked to paint.
class TPaintLog : public QObject {
public:
    // The regions of all paint events are joined, so several small repaints count as one area.
    QRegion Painted;
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            Painted += static_cast<QPaintEvent*>(e)->region();
            ++Count;
        }
        // False passes the event on, so the widget still paints itself while it is watched.
        return false;
    }
};

TEST_F(UiTest, OnlyTheRowsThatChangedAreRepainted)
{
    TTerminalForm* t = App->TerminalForm;
    QWidget* screen = nullptr;
    // The screen widget is found by its size: 24 rows of 16 pixels are 384, and a margin of 2
    // above and below gives 388.
    for (QWidget* w : t->findChildren<QWidget*>())
        if (w->size() == QSize(648, 388)) screen = w;
    ASSERT_NE(screen, nullptr);
    t->CursorTimer->stop();
    t->CursorShown = false;
    t->RefreshScreen();
    // Paint requests still waiting are carried out before the log is installed; otherwise they
    // would be counted as repaints of this test.
    QApplication::processEvents();

    TPaintLog log;
    screen->installEventFilter(&log);
    // The program writes on row 5; the cursor mark stays hidden.
    for (int i = 0; i < 5; ++i) M->Terminal.PutChar(0x0A);
    M->Terminal.PutChar('Z');
    // Each byte starts the cursor timer again, so it has to be stopped once more. A mark that
    // appeared now would repaint a row of its own accord.
    t->CursorTimer->stop();
    t->RefreshScreen();
    QApplication::processEvents();
    ASSERT_GT(log.Count, 0);
    const QRect painted = log.Painted.boundingRect();
    EXPECT_EQ(painted.height(), 16);                    // one row of 16 pixels
    // Row 5 starts below the margin of 2 and five rows of 16 pixels, at 82.
    EXPECT_EQ(painted.top(), (388 - 24 * 16) / 2 + 5 * 16);

    // Nothing changed: nothing is painted.
    log.Painted = QRegion();
    log.Count = 0;
    t->RefreshScreen();
    QApplication::processEvents();
    EXPECT_EQ(log.Count, 0);
    screen->removeEventFilter(&log);
}

TEST_F(UiTest, EightyColumnsOfCyrillicFitTheScreen)
{
    TTerminalForm* t = App->TerminalForm;
    for (int i = 0; i < 79; ++i) M->Terminal.PutChar(0x7E);   // Ч
    // The widest letter stands in the last column, where a row drawn too wide would be cut off
    // first.
    M->Terminal.PutChar(0x7D);                                 // Щ, the widest, in column 80
    t->CursorShown = false;
    t->RefreshScreen();
    const QImage img = t->grab().toImage();
    // Lit pixels of the first row: where the text starts and ends.
    int first = -1, last = -1;
    // The picture is searched by columns from left to right, within the height of the first row. A
    // pixel counts as text when it is strongly green with little red, which leaves out the white
    // and grey parts of the window.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 4; y < 20; ++y)
            if (qGreen(img.pixel(x, y)) > 128 && qRed(img.pixel(x, y)) < 100) {
                // x only grows, so first keeps the leftmost lit column and last ends as the
                // rightmost.
                if (first < 0) first = x;
                last = x;
            }
    ASSERT_GE(first, 0) << "the row is drawn";
    EXPECT_GE(first, 2);
    // The text must end inside the 648 pixels of the screen, which begin 2 pixels from the left
    // edge of the form. With the next check, last has to lie from 631 to 649.
    EXPECT_LT(last, 2 + 648);
    EXPECT_GT(last, 2 + 648 - 20);   // and the 80th column really is at the right edge
}

}  // namespace
