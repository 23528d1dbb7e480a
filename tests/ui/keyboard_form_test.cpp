// The on-screen keyboard window, offscreen: its layout, mouse clicks on the
// keys, the lamps, the auto-repeat timer, the popup menu and dragging.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include "machine/machine.h"
#include "ui/app.h"
#include "ui/dump_files.h"
#include "ui/host_keyboard.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"
#include "ui/main_form.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

namespace {

using Codes = std::vector<uint8_t>;

// Builds a machine and the whole application around it for each test, then stops the run loop's
// timers. Nothing moves the machine or refreshes the windows from there, so a test that changes
// the model directly must call the update itself.
class KeyboardFormTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> M;
    // Built on a reference to *M, so it must go before M does. The plain pointers below are taken
    // from it and are dead once it is reset.
    std::unique_ptr<TApp> App;
    TKeyboardForm* K = nullptr;
    TTerminalForm* T = nullptr;
    TMainForm* Main = nullptr;

    void SetUp() override
    {
        M = std::make_unique<CMachine>();
        App = std::make_unique<TApp>(*M, std::string(ZORVAN_SOURCE_DIR) + "/bin");
        Main = App->MainForm;
        App->RunLoop->CPUTimer->stop();   // no binding behind the test's back; the machine does not run
        App->RunLoop->SCTimer->stop();
        App->RunLoop->IdleTimer->stop();
        K = App->KeyboardForm;
        T = App->TerminalForm;
        // Clicks, grabs and positions below need the window really on the screen, so no test
        // starts before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(K));
    }
    // Destroys the windows while the machine they refer to still exists.
    void TearDown() override { App.reset(); }

    QWidget* Key(int n) { return K->SpeedButton(n); }
    void Click(int n) { QTest::mouseClick(Key(n), Qt::LeftButton); }
    // Takes the codes out in the order they were put in and leaves the ring empty, so a later call
    // returns only what came after this one.
    Codes Drain()
    {
        Codes out;
        while (!M->Keyboard.BufferEmpty()) out.push_back(M->Keyboard.GetKey());
        return out;
    }
    QPoint TerminalCorner() const
    {
        // Top plus height is the first row below the frame; QRect::bottom() would be one less.
        // With top 100 and height 50 the corner is at 150, not 149.
        const QRect t = T->frameGeometry();
        return {t.left(), t.top() + t.height()};
    }
    // Presses on `grip`, moves the mouse by each step in turn, releases.
    void Drag(QWidget* grip, const std::vector<QPoint>& steps)
    {
        // Close enough to the edge to lie inside even the smallest grip, a lamp of 10 by 10
        // pixels.
        const QPoint start(3, 3);
        QTest::mousePress(grip, Qt::LeftButton, {}, start);
        for (const QPoint& d : steps) {
            // The grip moves with the window: aim from where the mouse is now, in its coordinates.
            const QPoint cursor = K->Drag.Cursor + d;
            QTest::mouseMove(grip, grip->mapFromGlobal(cursor));
            // Lets the window finish its move before the next step maps the cursor into the grip's
            // coordinates.
            QCoreApplication::processEvents();
        }
        // Released where the drag last saw the cursor, so the release adds no movement of its own.
        QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(K->Drag.Cursor));
    }
    QImage Look(int n) { return Key(n)->grab().toImage(); }
};

// ---- Layout ----

TEST_F(KeyboardFormTest, WindowAsLaidOut)
{
    EXPECT_EQ(K->windowTitle(), QStringLiteral("Зорван - Клавиатура"));
    EXPECT_EQ(K->size(), QSize(652, 225));
    EXPECT_TRUE(K->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(K->isVisible());
    // At start the keyboard hangs from the lower left corner of the terminal's frame.
    EXPECT_EQ(K->frameGeometry().topLeft(), TerminalCorner());
    EXPECT_EQ(K->Face->geometry(), QRect(0, 0, 652, 225));
    EXPECT_EQ(K->LampCaption->geometry(), QRect(84, 18, 181, 21));
    EXPECT_EQ(K->Nameplate->geometry(), QRect(542, 6, 104, 12));
    const std::pair<TKeyboardLamp*, int> lamps[] = {{K->LRus, 90}, {K->LLat, 114}, {K->LAr, 146}, {K->LKr, 170},
                                                    {K->LPd, 194},  {K->LFf, 226},  {K->LSv, 250}};
    for (auto [lamp, x] : lamps) EXPECT_EQ(lamp->geometry(), QRect(x, 39, 10, 10)) << x;
    for (const KeyTable::TKey& key : KeyTable::All()) {
        QWidget* b = Key(key.Number);
        ASSERT_NE(b, nullptr);
        // The key table counts from the window's corner, so the button's place is mapped into the
        // window before comparing.
        const QRect inWindow(b->mapTo(K, QPoint(0, 0)), b->size());
        EXPECT_EQ(inWindow, QRect(key.Left, key.Top, key.Width, 28)) << "SpeedButton" << int(key.Number);
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        // A click must not take the keyboard focus, since host keys are typed into the same
        // window.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
    // The numbers just outside the key range have no button, and the lookup answers null.
    EXPECT_EQ(K->SpeedButton(0), nullptr);
    EXPECT_EQ(K->SpeedButton(88), nullptr);
}

TEST_F(KeyboardFormTest, EveryKeyIsDrawnAndLooksPressedWhenDown)
{
    for (const KeyTable::TKey& key : KeyTable::All()) {
        const int n = key.Number;
        const QImage up = Look(n);
        // Something is drawn on the face: a label or a picture (the space bar has a plain face).
        std::set<QRgb> colours;
        // The outer six pixels are left out so that the border and its shading do not count as a
        // label.
        for (int y = 6; y < up.height() - 6; ++y)
            for (int x = 6; x < up.width() - 6; ++x) colours.insert(up.pixel(x, y));
        // Key 67 is the space bar, the one key allowed to have nothing drawn on it.
        if (n != 67) {
            EXPECT_GT(colours.size(), 2u) << "SpeedButton" << n;
        }
        M->Keyboard.KeyDown[n] = true;        // as the host mapping shows it
        const QImage down = Look(n);
        M->Keyboard.KeyDown[n] = false;
        EXPECT_NE(up, down) << "SpeedButton" << n;
        // The picture must depend on the present state alone: once the key is up again it matches
        // the first one exactly.
        EXPECT_EQ(Look(n), up) << "SpeedButton" << n;
    }
    // Keys with different labels look different.
    EXPECT_NE(Look(39), Look(36));
    EXPECT_NE(Look(71), Look(75));
    EXPECT_NE(Look(68), Look(69));
}

// ---- Clicks ----

TEST_F(KeyboardFormTest, ClicksPutTheirCodesInTheKeyRing)
{
    // РУС turns 41h into 61h, УС keeps the low five bits (41h gives 01h), and СПС turns 31h into
    // 21h. The same digit differs by place: УС with the block's 5 sends three codes, with the
    // top-row 5 just 35h. БЛ and СЛ ИНД send nothing.
    struct Case { const char* what; std::vector<int> clicks; Codes codes; };
    const Case cases[] = {
        {"А in ЛАТ", {39}, {0x41}},
        {"А in РУС", {35, 39}, {0x61}},
        {"УС + block 5", {34, 77}, {0x1B, 0x23, 0x35}},
        {"УС + top-row 5", {34, 7}, {0x35}},
        {"УС + А", {34, 39}, {0x01}},
        {"left СПС + 1", {52, 3}, {0x21}},
        {"right СПС + 0", {65, 12}, {0x20}},
        {"СПС + block 7", {52, 72}, {0x27}},
        {"СБР", {17}, {0x1B, 0x45}},
        {"СБР in РУС", {35, 17}, {0x1B, 0x45}},
        {"ЗБ/_ in РУС", {35, 64}, {0x5F}},
        {"ЗБ", {48}, {0x7F}},
        {"БЛ, СЛ ИНД", {15, 16}, {}},
        {"cursor left in РУС", {35, 83}, {0x1B, 0x44}},
        {"space", {67}, {0x20}},
    };
    for (const Case& c : cases) {
        // УС, СПС and РУС outlast the click that set them, so each case starts from a reset
        // keyboard.
        M->Keyboard.ResetKeyboard();
        for (int n : c.clicks) Click(n);
        EXPECT_EQ(Drain(), c.codes) << c.what;
    }
}

TEST_F(KeyboardFormTest, OtherButtonsNeitherClickNorDrag)
{
    const QPoint before = K->pos();
    QTest::mouseClick(Key(39), Qt::RightButton);
    QTest::mouseClick(Key(39), Qt::MiddleButton);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(K->Drag.Dragging);
    // A left press on a key does not drag the window either.
    QTest::mousePress(Key(39), Qt::LeftButton);
    QTest::mouseMove(Key(39), QPoint(20, 20));
    // The release is still inside the key, so despite the movement this counts as one click and
    // sends 41h.
    QTest::mouseRelease(Key(39), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(K->Drag.Dragging);
    EXPECT_EQ(K->pos(), before);
    EXPECT_EQ(Drain(), Codes{0x41});
}

TEST_F(KeyboardFormTest, LatchedKeysStayDownAndShiftKeysReleaseEachOther)
{
    const QImage ctrlUp = Look(34);
    Click(34);
    EXPECT_TRUE(K->KeyShownDown(34));
    EXPECT_NE(Look(34), ctrlUp);
    // Keys 52 and 65 are the left and right СПС: pressing the second lets the first one up. Key 87
    // latches on its own and disturbs neither.
    Click(52);
    Click(65);
    EXPECT_FALSE(K->KeyShownDown(52));
    EXPECT_TRUE(K->KeyShownDown(65));
    Click(87);
    EXPECT_TRUE(K->KeyShownDown(87));
    // Springing keys do not stay down.
    Click(31);
    // РУС springs back although its mode stays on, so the mode is checked apart from the key after
    // the reset below.
    Click(35);
    EXPECT_FALSE(K->KeyShownDown(31));
    EXPECT_FALSE(K->KeyShownDown(35));

    K->InitialStateAction->trigger();                     // "Исходное состояние клавиатуры"
    for (int n : {34, 35, 52, 65, 87}) EXPECT_FALSE(K->KeyShownDown(n)) << n;
    EXPECT_EQ(Look(34), ctrlUp);
    // Key 87 had started the repeat, so the reset has to stop the timer as well as let the key up.
    EXPECT_FALSE(K->RepeatTimer->isActive());
    EXPECT_FALSE(M->Keyboard.RusMode);
}

TEST_F(KeyboardFormTest, HostKeysShowTheirOnScreenKeyWhileHeld)
{
    // A host key shows its on-screen key just as long as it is held, and sends its codes at the
    // press, not at the release.
    QTest::keyPress(K, Qt::Key_Left);
    EXPECT_TRUE(K->KeyShownDown(83));
    EXPECT_EQ(Drain(), (Codes{0x1B, 0x44}));
    QTest::keyRelease(K, Qt::Key_Left);
    EXPECT_FALSE(K->KeyShownDown(83));

    const QImage up = Look(52);
    // The host Shift appears as the left СПС. Unlike a mouse click it does not latch: the key
    // comes up with the release.
    QTest::keyPress(K, Qt::Key_Shift);
    EXPECT_TRUE(K->KeyShownDown(52));
    EXPECT_NE(Look(52), up);
    Click(3);                             // the on-screen "1" is shifted by the host Shift
    EXPECT_EQ(Drain(), Codes{0x21});
    QTest::keyRelease(K, Qt::Key_Shift);
    EXPECT_FALSE(K->KeyShownDown(52));
    EXPECT_EQ(Look(52), up);
}

// ---- Lamps ----

TEST_F(KeyboardFormTest, LampsFollowModesRegisterAndTerminalFlags)
{
    const QColor lit = TKeyboardForm::LampLit, dark = TKeyboardForm::LampDark;
    EXPECT_EQ(lit, QColor(255, 64, 64));
    EXPECT_EQ(dark, QColor(96, 0, 0));
    // One argument drives both LRus and LLat, since exactly one of the two must be lit. The other
    // lamps each have their own.
    auto expect = [&](bool rus, bool ar, bool kr, bool pd, bool ff, bool sv, const char* when) {
        EXPECT_EQ(K->LRus->Color(), rus ? lit : dark) << when;
        EXPECT_EQ(K->LLat->Color(), rus ? dark : lit) << when;
        EXPECT_EQ(K->LAr->Color(), ar ? lit : dark) << when;
        EXPECT_EQ(K->LKr->Color(), kr ? lit : dark) << when;
        EXPECT_EQ(K->LPd->Color(), pd ? lit : dark) << when;
        EXPECT_EQ(K->LFf->Color(), ff ? lit : dark) << when;
        EXPECT_EQ(K->LSv->Color(), sv ? lit : dark) << when;
    };
    expect(false, false, true, false, false, true, "at creation");
    // АР, КР and ПД exclude each other: choosing АР puts КР out, and ПД then puts АР out. РУС and
    // СВ change without touching them.
    Click(50);
    expect(false, true, false, false, false, true, "АР");
    Click(33);
    expect(false, false, false, true, false, true, "ПД");
    Click(35);
    expect(true, false, false, true, false, true, "РУС");
    Click(51);
    expect(true, false, false, true, false, false, "СВ");
    M->Terminal.FixedFormat = true;
    // The flag was set in the terminal behind the window's back and no key was clicked, so the
    // lamps are refreshed by hand.
    K->UpdateKeyboardLamps();
    expect(true, false, false, true, true, false, "ФФ");
    Main->ResetKeyboardAction->trigger();                 // "Инициализация клавиатуры": ФФ and СВ stay
    expect(false, false, true, false, true, false, "after the keyboard reset");
}

// ---- Auto-repeat ----

TEST_F(KeyboardFormTest, RepeatTimerSendsTheLastKeyUntilReleased)
{
    EXPECT_FALSE(K->RepeatTimer->isActive());
    EXPECT_EQ(K->RepeatTimer->interval(), 100);
    // Latching key 87 starts the timer even before there is a key to repeat.
    Click(87);
    EXPECT_TRUE(K->RepeatTimer->isActive());
    Click(31);                            // "ПС": at once, then at every tick
    EXPECT_EQ(M->Keyboard.WriteIndex, 1);
    // Ticks are called directly so that the count does not depend on real time. One code from the
    // click and three from the ticks make four, but the ring holds three, and the last is dropped.
    for (int i = 0; i < 3; ++i) K->RepeatKey();
    EXPECT_EQ(Drain(), (Codes{0x0A, 0x0A, 0x0A}));   // the fourth found the ring full
    // With the ring drained there is room again: a full ring loses a code but does not end the
    // repeat.
    K->RepeatKey();
    EXPECT_EQ(Drain(), Codes{0x0A});
    K->hide();                            // the repeat runs while hidden
    EXPECT_TRUE(K->RepeatTimer->isActive());
    K->show();
    // The second click lets key 87 up, stops the timer and forgets the last key, so a later repeat
    // cannot start with an old one.
    Click(87);
    EXPECT_FALSE(K->RepeatTimer->isActive());
    EXPECT_EQ(M->KeyComposer.LastKey, 0);

    // The same end is reached another way: the repeat is running again with a key to send when the
    // reset comes.
    Click(87);
    Click(39);
    Main->ResetKeyboardAction->trigger();                 // the keyboard reset stops the repeat
    EXPECT_FALSE(K->RepeatTimer->isActive());
    EXPECT_FALSE(K->KeyShownDown(87));
    EXPECT_EQ(M->KeyComposer.LastKey, 0);
}

// ---- Popup menu and closing ----

TEST_F(KeyboardFormTest, PopupMenuResetsAndHides)
{
    EXPECT_EQ(K->InitialStateAction->text(), QStringLiteral("Исходное состояние клавиатуры"));
    EXPECT_EQ(K->HideKeyboardAction->text(), QStringLiteral("Скрыть клавиатуру"));
    EXPECT_FALSE(K->InitialStateAction->icon().isNull());
    EXPECT_FALSE(K->HideKeyboardAction->icon().isNull());
    const QList<QAction*> items = K->KeyboardMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], K->InitialStateAction);
    EXPECT_EQ(items[1], K->HideKeyboardAction);

    // These clicks leave the keyboard away from its initial state in mode and language, so the
    // checks after the reset have something to prove.
    Click(50);
    Click(39);                            // in АР: shown on the screen, not buffered
    Click(49);
    Click(44);
    Click(35);
    K->InitialStateAction->trigger();
    EXPECT_TRUE(M->Keyboard.ModeKR);
    EXPECT_FALSE(M->Keyboard.RusMode);
    EXPECT_TRUE(M->Keyboard.BufferEmpty());

    ASSERT_TRUE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());
    K->HideKeyboardAction->trigger();
    EXPECT_FALSE(K->isVisible());
    // The menu item of the main window must follow, or its next use would try to hide a window
    // already hidden.
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());
    // Hidden, the keyboard model goes on working.
    M->Keyboard.PutKey('Z');
    EXPECT_EQ(Drain(), Codes{'Z'});
}

TEST_F(KeyboardFormTest, EveryPartCarriesThePopupMenu)
{
    QWidget* parts[] = {Key(39), Key(67), Key(87), K->LampCaption, K->Nameplate, K->LKr, K->Face, K};
    for (QWidget* w : parts) {
        // The menu must be closed before each part is tried, or one left open by the part before
        // would pass for this one's.
        ASSERT_FALSE(K->KeyboardMenu->isVisible());
        // Set by hand, as if a drag were under way: asking for the menu has to end it.
        K->Drag.Dragging = true;
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
        EXPECT_TRUE(K->KeyboardMenu->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(K->Drag.Dragging) << w->objectName().toStdString();
        K->KeyboardMenu->hide();
    }
}

TEST_F(KeyboardFormTest, PrintKeySavesTheTerminalScreenshot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString here = QDir::currentPath();
    // The screenshot goes to a fixed name in the current folder, so the test works in a temporary
    // one.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    M->Terminal.PutChar('Z');
    M->Terminal.PutChar(0x0A);
    // The file holds the mark as shown when it was written: keep the blink
    // still, or the comparison below may see the other phase.
    T->CursorTimer->stop();
    // The success box is modal: answer it as soon as it is up.
    QString said;
    // The click on "ПЧ" does not return until the box is closed, so the answer has to come from a
    // timer that runs inside the box's own event loop. Each tick does nothing until a message box
    // is up.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
        }
    });
    answer.start();
    Click(66);                            // "ПЧ"
    answer.stop();
    QFile file(QStringLiteral("TerminalDump.txt"));
    const bool opened = file.open(QIODevice::ReadOnly);
    // The contents are read and the old folder restored before any ASSERT, because a failed one
    // returns at once and would leave later tests in the temporary folder.
    const QByteArray bytes = file.readAll();
    QDir::setCurrent(here);
    ASSERT_TRUE(opened);
    EXPECT_EQ(bytes.toStdString(), T->ScreenshotText());
    // Lines of the file end in CR and LF, although the terminal was given 0Ah alone.
    EXPECT_NE(bytes.indexOf("Z\r\n"), -1);
    EXPECT_EQ(said, QStringLiteral("Копия экрана ВТА сохранена в файле TerminalDump.txt"));
    // "ПЧ" acts on the host side and puts no code in the ring.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(KeyboardFormTest, ClosingHidesAndUnticksTheShowItem)
{
    // Closing only hides the window: the form stays alive, so its pointers can still be used.
    K->close();
    EXPECT_FALSE(K->isVisible());
    EXPECT_FALSE(Main->ShowAction(TUiState::TWindow::Keyboard)->isChecked());
    EXPECT_NE(App->KeyboardForm, nullptr);
}

// ---- Dragging ----

TEST_F(KeyboardFormTest, DragAwayUnbindsAndDragBackSnaps)
{
    const QPoint corner = TerminalCorner();
    ASSERT_TRUE(Main->BindKeyboardAction->isChecked());
    ASSERT_TRUE(Main->BindStateAction->isChecked());

    // The steps add up to (100, 50), far from the corner. Dragging away drops both bindings, the
    // state window's too.
    Drag(K->Face, {{40, 20}, {60, 30}});
    EXPECT_EQ(K->pos(), corner + QPoint(100, 50));
    EXPECT_FALSE(Main->BindKeyboardAction->isChecked());
    EXPECT_FALSE(Main->BindStateAction->isChecked());
    EXPECT_FALSE(K->Drag.Dragging);

    // From (100, 50) this step leads to (13, 13), near enough to snap. Snapping restores the
    // keyboard's binding but not the state window's.
    Drag(K->LRus, {{-87, -37}});          // within 13 pixels of the corner: snaps exactly
    EXPECT_EQ(K->pos(), corner);
    EXPECT_TRUE(Main->BindKeyboardAction->isChecked());
    EXPECT_FALSE(Main->BindStateAction->isChecked());
}

TEST_F(KeyboardFormTest, SnapsOnlyCloserThanFourteenPixels)
{
    const QPoint corner = TerminalCorner();
    struct Case { QPoint offset; bool snaps; };
    // Both distances must be under 14, whatever their sign: (13, 13) would snap, (13, 14) does not
    // because of its second number alone.
    const Case cases[] = {
        {{13, 0}, true},   {{0, 13}, true},   {{-13, -13}, true}, {{13, -13}, true},
        {{14, 0}, false},  {{0, -14}, false}, {{13, 14}, false},  {{-14, 13}, false},
    };
    QWidget* grips[] = {K->Face, K->LampCaption, K->Nameplate, K->LSv};
    int i = 0;
    for (const Case& c : cases) {
        // The grips take turns, so the rule is tried on the face, the caption, the nameplate and a
        // lamp.
        QWidget* grip = grips[i++ % 4];
        K->move(corner + QPoint(200, 100));
        // Cleared first, so that a tick found afterwards can come only from the snap.
        Main->BindKeyboardAction->setChecked(false);
        // Two steps: far away first, then to the offset from the corner.
        Drag(grip, {{-150, -60}, c.offset - QPoint(50, 40)});
        EXPECT_EQ(K->pos(), c.snaps ? corner : corner + c.offset) << c.offset.x() << "," << c.offset.y();
        EXPECT_EQ(Main->BindKeyboardAction->isChecked(), c.snaps) << c.offset.x() << "," << c.offset.y();
    }
}

TEST_F(KeyboardFormTest, NeverSnapsWhileTheTerminalIsHidden)
{
    // Measured while the terminal is still shown, as the place the keyboard would otherwise snap
    // to.
    const QPoint corner = TerminalCorner();
    T->hide();
    // The drag ends 5 pixels from the corner on both axes, well within reach, yet the window stays
    // there and the bindings are dropped.
    Drag(K->Face, {{30, 30}, {-25, -25}});
    EXPECT_EQ(K->pos(), corner + QPoint(5, 5));
    EXPECT_FALSE(Main->BindKeyboardAction->isChecked());
    EXPECT_FALSE(Main->BindStateAction->isChecked());
}

}  // namespace
