/*
 * Shows an 88-byte window onto memory as a table of addresses and bytes. The scroll bar's value is
 * the number of the top row, eight bytes to a row, and both fill methods start from it, so
 * scrolling and going to an address end in the same refill. HexMode decides how numbers are
 * written, and the shadow button's checked state decides which memory ViewByte reads. ShownBytes
 * remembers what each cell displays, which lets FillCells skip cells that are already right.
 * Memory changes appear when FillCells is next called.
 */
#include "ui/dump_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "machine/data_folder.h"
#include "core/hex.h"
#include "ui/address_dialog.h"
#include "ui/fonts.h"

namespace {

// A fixed-pitch font, at most 11 pixels, small enough that "65528" fits the address column.
QFont GridFont()
{
    QFont f = FixedFont(11);
    // Tries 11 down to 7 pixels and stops at the first size where both texts fit. If none does, 7
    // stays. The limits lie a little under the 29-pixel address column and the 19-pixel byte
    // columns.
    for (int px = 11; px > 6; --px) {
        f.setPixelSize(px);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(QStringLiteral("65528")) <= 27 && fm.horizontalAdvance(QStringLiteral("FFh")) <= 17)
            break;
    }
    return f;
}

QFont ButtonFont()
{
    return SansFont(10);
}

// Cells drawn edge to edge, the text centred, without the style's margins.
class TCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Cells without a brush of their own take the table's base colour; the address column has
        // one set in the constructor.
        const QVariant back = index.data(Qt::BackgroundRole);
        p->fillRect(option.rect, back.isValid() ? back.value<QBrush>() : option.palette.base());
        p->setFont(option.font);
        p->setPen(Qt::black);
        p->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    }
};

// The button's own face when no picture file is at hand.
QPixmap DefaultShadowFace()
{
    QPixmap pm(81, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = ButtonFont();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Теневая память"));
    return pm;
}

}  // namespace

// The form keeps references to both memories, so they must outlive it.
TDumpForm::TDumpForm(const CMemory& memory, const CShadowMemory& shadow, const std::string& dataFolder,
                     QWidget* parent)
    : TMachineForm(nullptr, parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      Memory(memory), ShadowMemory(shadow), DataFolder(dataFolder)
{
    setWindowTitle(QStringLiteral("Дамп памяти"));
    setFixedSize(199, 172);
    move(434, 231);

    DumpBar = new QScrollBar(Qt::Vertical, this);
    DumpBar->setGeometry(0, 3, 16, 169);
    DumpBar->setRange(0, MaxRow);
    DumpBar->setSingleStep(1);
    // A page is 32 rows, or 256 bytes, more than the 11 rows in view. Paging therefore passes over
    // rows without showing them.
    DumpBar->setPageStep(32);
    connect(DumpBar, &QScrollBar::valueChanged, this, &TDumpForm::DumpBarChange);

    AddrGrid = new QLabel(QStringLiteral("Addr."), this);
    AddrGrid->setGeometry(16, 3, 30, 15);
    AddrGrid->setAlignment(Qt::AlignCenter);
    AddrGrid->setFrameStyle(QFrame::Box | QFrame::Plain);
    AddrGrid->setFont(ButtonFont());
    AddrGrid->setAutoFillBackground(true);
    QPalette face = AddrGrid->palette();
    // The label is disabled further down, so the Disabled group needs the same colours, or its
    // text would turn grey.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        face.setColor(g, QPalette::Window, face.color(QPalette::Active, QPalette::Button));
        face.setColor(g, QPalette::WindowText, Qt::black);
    }
    AddrGrid->setPalette(face);
    AddrGrid->setEnabled(false);

    HexButton = new QPushButton(QStringLiteral("Hex"), this);
    HexButton->setGeometry(47, 3, 28, 15);
    DecButton = new QPushButton(QStringLiteral("Dec"), this);
    DecButton->setGeometry(75, 3, 28, 15);
    for (QPushButton* b : {HexButton, DecButton}) {
        b->setFont(ButtonFont());
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(HexButton, &QPushButton::clicked, this, &TDumpForm::HexButtonClick);
    connect(DecButton, &QPushButton::clicked, this, &TDumpForm::DecButtonClick);

    SMButton = new QToolButton(this);
    SMButton->setGeometry(103, 3, 95, 15);
    SMButton->setCheckable(true);
    SMButton->setFocusPolicy(Qt::NoFocus);
    SMButton->setCursor(Qt::PointingHandCursor);
    SMButton->setIconSize(QSize(81, 10));
    SMButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QPixmap off = DefaultShadowFace();
    const std::string offPath = FindDataFile(DataFolder, "ShadowMemoryOff.zvb");
    // The picture is read as BMP whatever its extension. When it is not found or cannot be read,
    // the drawn face stays.
    if (QImage img; !offPath.empty() && img.load(QString::fromStdString(offPath), "BMP")) off = QPixmap::fromImage(img);
    SMButton->setIcon(off);
    connect(SMButton, &QToolButton::clicked, this, &TDumpForm::SMButtonClick);

    DumpGrid = new QTableWidget(Rows, 9, this);
    DumpGrid->setGeometry(16, 17, 182, 155);
    DumpGrid->setFrameShape(QFrame::NoFrame);
    DumpGrid->horizontalHeader()->hide();
    DumpGrid->verticalHeader()->hide();
    DumpGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DumpGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DumpGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DumpGrid->setSelectionMode(QAbstractItemView::NoSelection);
    DumpGrid->setFocusPolicy(Qt::NoFocus);
    DumpGrid->setFont(GridFont());
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted.
    DumpGrid->setItemDelegate(new TCellDelegate(DumpGrid));
    // The minimum is lowered first, so that 19-pixel columns and 14-pixel rows are allowed
    // whatever the style's own minimum.
    DumpGrid->horizontalHeader()->setMinimumSectionSize(1);
    DumpGrid->verticalHeader()->setMinimumSectionSize(1);
    DumpGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DumpGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DumpGrid->setColumnWidth(0, 29);                 // 28 and the grid line
    for (int c = 1; c <= 8; ++c) DumpGrid->setColumnWidth(c, 19);
    for (int r = 0; r < Rows; ++r) DumpGrid->setRowHeight(r, 14);
    const QBrush fixed = palette().button();
    // The fill methods call item() and use the result without a null check, so each cell needs its
    // item before the first fill. The table owns the items.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c <= 8; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            if (c == 0) item->setBackground(fixed);
            DumpGrid->setItem(r, c, item);
        }

    // Going to an address, beside the window's own layout.
    GoToAction = new QAction(QStringLiteral("Перейти к адресу..."), this);
    GoToAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    GoToAction->setShortcutContext(Qt::WindowShortcut);
    connect(GoToAction, &QAction::triggered, this, &TDumpForm::GoToClick);
    // Adding the action to the window makes its shortcut work there and also puts it in the
    // context menu, which the policy below builds from the window's actions.
    addAction(GoToAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    HexMode = true;
    FillAddresses();
    // Must be a full fill: ShownBytes starts as zeros, so a zero byte would look already shown and
    // its cell would stay blank.
    FillCells(true);
}

void TDumpForm::GoToClick()
{
    const auto a = TAddressDialog::AskAddress(this, QStringLiteral("Перейти к адресу"),
                                              QStringLiteral("Адрес памяти (0000-FFFF):"), uint16_t(DumpBar->value() * 8));
    if (a) ShowAddress(*a);
}

// Rounds down to the row holding the address: 1234h is 4660, row 582, which starts at 1230h. FFFFh
// gives row 8191, cut to 8181, so the view starts at FFA8h. Setting the bar refills the table
// through DumpBarChange, and does nothing if that row is already on top.
void TDumpForm::ShowAddress(uint16_t address) { DumpBar->setValue(std::min(address / 8, MaxRow)); }

QString TDumpForm::ByteCell(uint8_t value) const
{
    return HexMode ? QString::fromStdString(HexByte(value)) : QString::number(value);
}

// With the shadow button down, addresses below End come from the shadow memory object; those from
// End up still come from main memory.
uint8_t TDumpForm::ViewByte(uint16_t address) const
{
    if (SMButton->isChecked() && address < CShadowMemory::End) return ShadowMemory.Peek(address);
    return Memory.Peek(address);
}

void TDumpForm::FillAddresses()
{
    for (int r = 0; r < Rows; ++r) {
        // The largest value is (8181 + 10) * 8 = 65528, so the cast to 16 bits loses nothing.
        const unsigned a = unsigned(DumpBar->value() + r) * 8;
        DumpGrid->item(r, 0)->setText(HexMode ? QString::fromStdString(HexWord(uint16_t(a))) : QString::number(a));
    }
}

void TDumpForm::FillCells(bool all)
{
    const int first = DumpBar->value();
    for (int r = 0; r < Rows; ++r)
        for (int c = 1; c <= 8; ++c) {
            const uint8_t v = ViewByte(uint16_t((first + r) * 8 + c - 1));
            // Indexed by place in the view, not by address: row 2, column 3 is entry 18. After a
            // scroll the comparison is still with what the cell displays, so equal bytes need no
            // new text.
            uint8_t& shown = ShownBytes[r * 8 + c - 1];
            if (!all && v == shown) continue;
            shown = v;
            ++CellSets;
            DumpGrid->item(r, c)->setText(ByteCell(v));
        }
}

void TDumpForm::DumpBarChange()
{
    FillAddresses();
    FillCells(false);
}

void TDumpForm::HexButtonClick()
{
    // The bytes stay the same while their text changes form, so the fill must be a full one;
    // comparing with ShownBytes would leave the old notation standing.
    HexMode = true;
    FillAddresses();
    FillCells(true);
}

void TDumpForm::DecButtonClick()
{
    HexMode = false;
    FillAddresses();
    FillCells(true);
}

void TDumpForm::SMButtonClick()
{
    // The cells follow at the next refresh.
    const std::string path = FindDataFile(DataFolder, SMButton->isChecked() ? "ShadowMemoryOn.zvb" : "ShadowMemoryOff.zvb");
    // With no picture file the button keeps its present face, without a warning; a file that is
    // found but cannot be read is logged.
    if (path.empty()) return;
    QImage img;
    if (img.load(QString::fromStdString(path), "BMP")) SMButton->setIcon(QPixmap::fromImage(img));
    else qWarning("Shadow memory picture %s cannot be read; the button keeps its picture", path.c_str());
}

