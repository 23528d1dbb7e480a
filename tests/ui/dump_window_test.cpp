/*
 * Drives the memory dump window through clicks, keys and its scroll bar, then compares the
 * displayed cells with the bytes of the live machine. The fixture first fills RAM with a pattern,
 * so a wrong address shows up as a wrong byte. The scroll bar value counts rows of eight bytes,
 * and the expected contents are computed from it. Some actions redraw at once, while others wait
 * for a pass of the run loop; Run(0) gives the tests such a pass without a program having to be
 * loaded.
 */
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include "core/hex.h"
#include "ui/address_dialog.h"
#include "ui_fixture.h"

namespace {

// Starts its tests with the window open, in hexadecimal, at address 0 and over patterned RAM.
class DumpWindowTest : public UiTest {
protected:
    TDumpForm* D = nullptr;
    // The RAM is filled before the window opens, and Run(0) comes last so that the cells already
    // hold the pattern when a test body begins.
    void SetUp() override
    {
        UiTest::SetUp();
        D = App->DumpForm;
        ASSERT_FALSE(D->isVisible());
        // Multiplying by the odd 7 gives 256 different bytes within a page, and adding the page
        // number shifts the next page by one: 0000h holds 00h, 0100h holds 01h. A view that is off
        // by a row or a page therefore cannot match.
        for (int a = 0; a < 65536; ++a) M->Memory.Ram[a] = uint8_t(a * 7 + (a >> 8));
        App->MainForm->ShowClick(TUiState::TWindow::Dump);                  // "Дамп памяти"
        ASSERT_TRUE(D->isVisible());
        Run(0);                                      // the loop's refresh
    }
    // Column 0 is the row's address; columns 1 to 8 are its bytes.
    std::string Cell(int row, int col) const { return D->DumpGrid->item(row, col)->text().toStdString(); }
    // Every row address and byte of the view, against the machine.
    void ExpectView(bool hex, bool shadow)
    {
        const int first = D->DumpBar->value();
        for (int r = 0; r < TDumpForm::Rows; ++r) {
            const unsigned a = unsigned(first + r) * 8;
            ASSERT_EQ(Cell(r, 0), hex ? HexWord(uint16_t(a)) : std::to_string(a)) << "row " << r;
            for (int c = 1; c <= 8; ++c) {
                const uint16_t at = uint16_t(a + c - 1);
                // The shadow view replaces only addresses below 0C00h; from there up the bytes
                // come from main memory in both modes.
                const uint8_t v = shadow && at < 0x0C00 ? M->ShadowMemory.Peek(at) : M->Memory.Peek(at);
                ASSERT_EQ(Cell(r, c), hex ? HexByte(v) : std::to_string(v)) << "address " << at;
            }
        }
    }
};

// "Перейти к адресу..." in the window's context menu and under Ctrl+G: the
// row of the typed address comes to the top (the last view for the last
// rows), the window keeps its layout, and no key reaches the machine.
TEST_F(DumpWindowTest, GoToAnAddressFromTheContextMenuOrCtrlG)
{
    EXPECT_EQ(D->GoToAction->text(), QStringLiteral("Перейти к адресу..."));
    // A right click on the cells shows the item.
    bool listed = false;
    // Queued before the event is sent, because the result is checked right after sendEvent: the
    // timer has to fire while the menu is still open. With no popup, listed stays false and the
    // test fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            listed = menu->actions().contains(D->GoToAction);
            menu->close();
        }
    });
    QWidget* cells = D->DumpGrid->viewport();
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(40, 40), cells->mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(cells, &right);
    EXPECT_TRUE(listed);

    struct TCase { bool CtrlG; const char* Typed; int Top; const char* Offered; };
    // Order matters: the address offered is the top left by the case before. 2100h / 8 gives row
    // 420h, and 2107h falls in the same row. FFFFh would be row 8191 but is held at MaxRow, 8181,
    // so the last case is offered 8181 * 8 = FFA8h.
    const TCase cases[] = {
        {false, "2100", 0x420, "0000"}, {true, "2107h", 0x420, "2100"}, {true, "0xFFFF", TDumpForm::MaxRow, "2100"},
        {false, "0", 0, "FFA8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TModalWatch watch;
        QString offered;
        watch.Answer = [&](QWidget* w) {
            auto* d = qobject_cast<TAddressDialog*>(w);
            ASSERT_NE(d, nullptr);
            offered = d->Edit->text();
            // The offered address is selected first so that typing replaces it instead of adding
            // to it.
            d->Edit->selectAll();
            QTest::keyClicks(d->Edit, QString::fromUtf8(c.Typed));
            d->OkButton->click();
        };
        // Ctrl+G is a shortcut, which Qt delivers only in the active window.
        Activate(D);
        watch.Run([&] {
            if (c.CtrlG) QTest::keyClick(D, Qt::Key_G, Qt::ControlModifier);
            else D->GoToAction->trigger();
        });
        EXPECT_EQ(offered, QString::fromUtf8(c.Offered));   // the view's first address
        EXPECT_EQ(D->DumpBar->value(), c.Top);
        ExpectView(true, false);
    }
    // Cancelled: the view stays.
    TModalWatch watch;
    watch.Run([&] { QTest::keyClick(D, Qt::Key_G, Qt::ControlModifier); });
    EXPECT_EQ(D->DumpBar->value(), 0);
    EXPECT_TRUE(M->Keyboard.BufferEmpty());
    EXPECT_EQ(D->size(), QSize(199, 172));
}

TEST_F(DumpWindowTest, FirstAndLastScrollPositions)
{
    EXPECT_EQ(D->DumpBar->minimum(), 0);
    // 65536 / 8 = 8192 rows, less the 11 visible ones, so the last view ends exactly at FFFFh.
    EXPECT_EQ(D->DumpBar->maximum(), 8181);
    EXPECT_EQ(D->DumpBar->singleStep(), 1);
    // A page step is larger than the 11 visible rows, so it passes over 21 rows unseen.
    EXPECT_EQ(D->DumpBar->pageStep(), 32);
    EXPECT_EQ(Cell(0, 0), "0000h");
    EXPECT_EQ(Cell(10, 0), "0050h");
    ExpectView(true, false);

    QTest::keyClick(D->DumpBar, Qt::Key_End);
    EXPECT_EQ(D->DumpBar->value(), 8181);
    EXPECT_EQ(Cell(0, 0), "FFA8h");
    EXPECT_EQ(Cell(10, 0), "FFF8h");
    EXPECT_EQ(Cell(10, 8), HexByte(M->Memory.Peek(0xFFFF)));   // the last byte, bottom right
    ExpectView(true, false);

    QTest::mouseClick(D->DecButton, Qt::LeftButton);
    EXPECT_FALSE(D->HexMode);
    EXPECT_EQ(Cell(0, 0), "65448");
    EXPECT_EQ(Cell(10, 0), "65528");
    // No Run is needed here: a mode button redraws the cells itself, unlike the shadow memory
    // button.
    ExpectView(false, false);
    QTest::keyClick(D->DumpBar, Qt::Key_Home);
    EXPECT_EQ(Cell(0, 0), "0");
    EXPECT_EQ(Cell(1, 0), "8");
    ExpectView(false, false);
    QTest::mouseClick(D->HexButton, Qt::LeftButton);
    EXPECT_TRUE(D->HexMode);
    ExpectView(true, false);
}

TEST_F(DumpWindowTest, StepsOfTheScrollBar)
{
    QTest::keyClick(D->DumpBar, Qt::Key_PageDown);   // 32 rows, 256 bytes
    EXPECT_EQ(Cell(0, 0), "0100h");
    ExpectView(true, false);
    QTest::keyClick(D->DumpBar, Qt::Key_Down);
    EXPECT_EQ(Cell(0, 0), "0108h");
    ExpectView(true, false);
    QTest::keyClick(D->DumpBar, Qt::Key_Up);
    QTest::keyClick(D->DumpBar, Qt::Key_PageUp);
    EXPECT_EQ(Cell(0, 0), "0000h");
}

TEST_F(DumpWindowTest, ShadowMemoryViewCoversTheFirst3K)
{
    // If both memories held the same byte at 0, the checks below could not tell which one is
    // shown.
    ASSERT_NE(M->ShadowMemory.Peek(0), M->Memory.Peek(0));      // the ROM differs from the pattern
    const QImage offPicture = Rgb(D->SMButton->icon().pixmap(81, 10));
    EXPECT_EQ(offPicture, PictureFile("ShadowMemoryOff.zvb"));
    QTest::mouseClick(D->SMButton, Qt::LeftButton);
    EXPECT_TRUE(D->SMButton->isChecked());
    EXPECT_EQ(Rgb(D->SMButton->icon().pixmap(81, 10)), PictureFile("ShadowMemoryOn.zvb"));
    EXPECT_EQ(Cell(0, 1), HexByte(M->Memory.Peek(0)));          // not refreshed by the button itself
    D->FillCells(false);
    EXPECT_EQ(Cell(0, 1), HexByte(M->ShadowMemory.Peek(0)));
    ExpectView(true, true);

    // 0C00h / 8 = 384, so the top is row 379: grid row 4 ends at 0BFFh and grid row 5 starts at
    // 0C00h.
    D->DumpBar->setValue(0x0C00 / 8 - 5);            // the rows around 0C00h: the view changes source there
    EXPECT_EQ(Cell(5, 0), "0C00h");
    ExpectView(true, true);
    EXPECT_EQ(Cell(4, 8), HexByte(M->ShadowMemory.Peek(0x0BFF)));
    EXPECT_EQ(Cell(5, 1), HexByte(M->Memory.Peek(0x0C00)));

    QTest::mouseClick(D->SMButton, Qt::LeftButton);
    EXPECT_FALSE(D->SMButton->isChecked());
    EXPECT_EQ(Rgb(D->SMButton->icon().pixmap(81, 10)), offPicture);
    Run(0);
    ExpectView(true, false);
}

TEST_F(DumpWindowTest, MissingPictureLeavesTheButtonFaceButToggles)
{
    QTemporaryDir empty;
    // Set after the button already has its picture, so the click finds no replacement and the old
    // face must remain while the view still switches.
    D->DataFolder = empty.path().toStdString();
    const QImage before = Rgb(D->SMButton->icon().pixmap(81, 10));
    QTest::mouseClick(D->SMButton, Qt::LeftButton);
    EXPECT_TRUE(D->SMButton->isChecked());
    EXPECT_EQ(Rgb(D->SMButton->icon().pixmap(81, 10)), before);
    Run(0);
    ExpectView(true, true);
}

TEST_F(DumpWindowTest, OnlyChangedCellsAreRewritten)
{
    // A marker in the cell for 001Ah (row 3 * 8 + 2). It survives a refresh only if the window
    // decides by the byte and not by the text in the cell.
    D->DumpGrid->item(3, 3)->setText(QStringLiteral("--"));    // its byte does not change
    M->Memory.Ram[0x0010] = uint8_t(M->Memory.Ram[0x0010] + 1);
    Run(0);
    EXPECT_EQ(Cell(3, 3), "--");
    EXPECT_EQ(Cell(2, 1), HexByte(M->Memory.Peek(0x0010)));
    QTest::mouseClick(D->HexButton, Qt::LeftButton);           // a mode button rewrites every cell
    EXPECT_EQ(Cell(3, 3), HexByte(M->Memory.Peek(0x001A)));
}

TEST_F(DumpWindowTest, RunningProgramShowsAfterTheNextBatch)
{
    StartLoop();                                     // stores 5Ah at 3000h
    // Cleared after the loop is started, so a 5Ah seen later can only come from a new store.
    M->Memory.Ram[0x3000] = 0;
    D->DumpBar->setValue(0x3000 / 8);
    // Moving the bar fills the cells at once, before a batch has run.
    EXPECT_EQ(Cell(0, 1), "00h");
    M->Run.CyclesPerUpdate = 100;
    App->RunLoop->RunLoneBatch();
    EXPECT_EQ(Cell(0, 1), "5Ah");
}

TEST_F(DumpWindowTest, WindowLayoutAndClosing)
{
    EXPECT_EQ(D->windowTitle(), QStringLiteral("Дамп памяти"));
    EXPECT_EQ(D->size(), QSize(199, 172));
    EXPECT_TRUE(D->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(D->HexButton->text(), QStringLiteral("Hex"));
    EXPECT_EQ(D->DecButton->text(), QStringLiteral("Dec"));
    EXPECT_EQ(D->AddrGrid->text(), QStringLiteral("Addr."));
    EXPECT_EQ(D->DumpGrid->rowCount(), 11);
    EXPECT_EQ(D->DumpGrid->columnCount(), 9);
    EXPECT_EQ(D->DumpGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The widest texts fit their columns.
    const QFontMetrics fm(D->DumpGrid->font());
    // 65528 is the largest row address in decimal; one pixel of the column is left free.
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("65528")), D->DumpGrid->columnWidth(0) - 1);
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("FFh")), D->DumpGrid->columnWidth(1) - 1);
    EXPECT_LE(fm.height(), D->DumpGrid->rowHeight(0));
    const QRect grid = D->DumpGrid->geometry();
    EXPECT_TRUE(D->rect().contains(grid));
    // The bottom right cell lying inside the viewport means the whole grid is visible without
    // scrolling.
    const QRect last = D->DumpGrid->visualItemRect(D->DumpGrid->item(10, 8));
    EXPECT_TRUE(D->DumpGrid->viewport()->rect().contains(last));

    D->close();
    EXPECT_FALSE(D->isVisible());
    EXPECT_FALSE(App->MainForm->ShowAction(TUiState::TWindow::Dump)->isChecked());
    // Showing it again keeps the mode and the scroll position.
    QTest::mouseClick(D->DecButton, Qt::LeftButton);
    // Mode and position are changed while the window is closed, so opening it must not reset them.
    D->DumpBar->setValue(100);
    App->MainForm->ShowClick(TUiState::TWindow::Dump);
    EXPECT_FALSE(D->HexMode);
    EXPECT_EQ(D->DumpBar->value(), 100);
}

}  // namespace
