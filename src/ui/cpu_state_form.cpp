/*
 * Lays out the processor state window and rewrites its texts as the CPU and bus change. The
 * constructor builds the labels and check boxes once, at fixed pixel positions inside two disabled
 * group boxes, and leaves the fields blank. ShowState then reads the processor and passes the
 * values to SetByte or SetWord, which touch a label only when its value differs from the one last
 * shown. The enum ties these together: its entries index both the labels and the remembered
 * values, so a new field needs an entry there and room in both arrays.
 */
#include "ui/cpu_state_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include "core/hex.h"
#include "ui/fonts.h"

namespace {

// Field order of the fill: A B C D E H L, PC SP, F CR, BC DE HL, then the bus.
enum { FA, FB, FC, FD, FE, FH, FL, FPC, FSP, FF, FCR, FBC, FDE, FHL, FABus, FDBus };

// A field's frame, and the white kept between it and the text on each side.
constexpr int FieldBorder = 1;
constexpr int FieldIndent = 1;

QFont FieldFont(int width)
{
    // A fixed-pitch font, as large as 11 pixels, small enough that the widest
    // word fits inside the frame and padding.
    QFont f = FixedFont(11);
    // Tries 11, 10, 9 and 8 pixels in turn. A width of 64 leaves 60 for the text, as border and
    // indent are taken off on both sides. If even 8 is too wide, the loop ends with 8 still set.
    for (int px = 11; px > 7; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(QStringLiteral("FFFFh 65535")) <= width - 2 * (FieldBorder + FieldIndent))
            break;
    }
    return f;
}


// Colours that stay as they are in the disabled group boxes.
void SetColor(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = w->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, role, c);
    w->setPalette(p);
}

// The position is relative to the parent, which also owns the label. The label is returned so that
// a caller can change its font.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int w, int h, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align);
    SetColor(l, QPalette::WindowText, Qt::black);
    return l;
}

// A read-only text field: a framed white line whose text has the whole
// inside (a line edit keeps margins of its own and scrolls a text that
// fills it, cutting its first character).
QLabel* Field(QWidget* parent, const QFont& font, int x, int y, int w)
{
    auto* e = new QLabel(parent);
    e->setGeometry(x, y, w, 15);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFont(font);
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The same indent that FieldFont subtracts; were they to differ, the widest word could be cut
    // off.
    e->setIndent(FieldIndent);
    e->setStyleSheet(QStringLiteral("QLabel { border: %1px solid #808080; padding: 0px;"
                                    " background: white; color: black; }")
                         .arg(FieldBorder));
    return e;
}

QFrame* Line(QWidget* parent, int x, int y, int w)
{
    auto* f = new QFrame(parent);
    f->setGeometry(x, y, w, 2);
    f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return f;
}

}  // namespace

QString TCPUStateForm::ByteText(uint8_t value)
{
    // QString::number takes the byte as an integer, so 65 gives the digits 65 and not a letter.
    return QString::fromStdString(HexByte(value)) + QLatin1Char(' ') + QString::number(value);
}

QString TCPUStateForm::WordText(uint16_t value)
{
    return QString::fromStdString(HexWord(value)) + QLatin1Char(' ') + QString::number(unsigned(value));
}

TCPUStateForm::TCPUStateForm(const CCPU& cpu, const BusRecord& bus, QWidget* parent)
    : TMachineForm(nullptr, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), CPU(cpu), Bus(bus)
{
    setWindowTitle(QStringLiteral("Состояние микропроцессора"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(SansFont(11));
    // No register or flag value equals -1, so the first ShowState on a visible window writes every
    // text, zeros included.
    Shown.fill(-1);
    ShownFlags.fill(-1);

    // Registers.
    RegistersBox = new QGroupBox(QStringLiteral(" Регистры "), this);
    RegistersBox->setGeometry(2, 1, 144, 169);
    // Sized for the 64-pixel word fields; the 46-pixel byte fields share it, their text being
    // shorter.
    const QFont wordFont = FieldFont(64);
    // Each row holds the address of a named member, so one loop can set both that member and the
    // matching entry of Fields.
    struct TRow { const char* name; QLabel** edit; int field; };
    const TRow left[] = {{"A", &EditA, FA}, {"B", &EditB, FB}, {"C", &EditC, FC}, {"D", &EditD, FD},
                         {"E", &EditE, FE}, {"H", &EditH, FH}, {"L", &EditL, FL}};
    const TRow right[] = {{"F", &EditF, FF}, {"CR", &EditCR, FCR}, {"PC", &EditPC, FPC}, {"SP", &EditSP, FSP},
                          {"BC", &EditBC, FBC}, {"DE", &EditDE, FDE}, {"HL", &EditHL, FHL}};
    for (int r = 0; r < 7; ++r) {
        // Rows are as high as a field, so they touch: the seventh starts at 105 and ends at 120,
        // just above the dividing line at 122.
        const int y = 15 + 15 * r;
        Caption(RegistersBox, QString::fromUtf8(left[r].name), 3, y, 9, 15);
        *left[r].edit = Fields[left[r].field] = Field(RegistersBox, wordFont, 12, y, 46);
        Caption(RegistersBox, QString::fromUtf8(right[r].name), 59, y, 17, 15, Qt::AlignCenter);
        *right[r].edit = Fields[right[r].field] = Field(RegistersBox, wordFont, 76, y, 64);
    }
    Line(RegistersBox, 4, 122, 136);
    Caption(RegistersBox, QStringLiteral("Регистр"), 4, 126, 46, 14);
    Caption(RegistersBox, QStringLiteral("флагов"), 4, 140, 46, 14);
    // Names, boxes and the flags array in ShowState share one order, S first and CY last; changing
    // one means changing all three.
    const char* const flagNames[8] = {"S", "Z", ".", "AC", ".", "P", ".", "CY"};
    QLabel** boxes[8] = {&StaticSf, &StaticZf, &Static5f, &StaticACf, &Static3f, &StaticPf, &Static1f, &StaticCYf};
    const QFont small = SansFont(9);
    for (int i = 0; i < 8; ++i) {
        // The eighth box starts at 129 and ends at 140, level with the end of the dividing line.
        // The captions are 15 wide and start 2 to the left, which centres them over the 11-wide
        // boxes.
        const int x = 52 + 11 * i;
        Caption(RegistersBox, QString::fromUtf8(flagNames[i]), x - 2, 126, 15, 12, Qt::AlignCenter)->setFont(small);
        auto* box = new QLabel(QStringLiteral("0"), RegistersBox);
        box->setGeometry(x, 139, 11, 15);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(SansFont(11));
        SetColor(box, QPalette::WindowText, Qt::black);
        *boxes[i] = FlagBoxes[i] = box;
    }

    // Signals.
    SignalsBox = new QGroupBox(QStringLiteral(" Сигналы "), this);
    SignalsBox->setGeometry(148, 1, 152, 169);
    // Needs SignalsBox to exist already, as it becomes the parent. The width of 80 is provisional;
    // the loops after the calls set the final one for each column.
    auto check = [this](const char* caption, int x, int y, const QColor& color) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), SignalsBox);
        c->setGeometry(x, y, 80, 14);
        c->setFocusPolicy(Qt::NoFocus);
        c->setFont(SansFont(10));
        SetColor(c, QPalette::WindowText, color);
        return c;
    };
    const QColor maroon(128, 0, 0), navy(0, 0, 128), black(Qt::black);
    CheckRESET = check("(вх) RESET", 4, 14, maroon);
    CheckINTRQ = check("(вх) INTRQ", 4, 27, maroon);
    CheckBUSRQ = check("(вх) BUSRQ", 4, 40, maroon);
    CheckWAIT = check("(вх) WAIT", 4, 53, maroon);
    CheckSTACK = check("STACK", 12, 66, black);
    CheckBUSAK = check("BUSAK", 12, 79, black);
    CheckINTE = check("INTE", 12, 92, black);
    CheckRD = check("RD", 86, 14, navy);
    CheckWR = check("WR", 86, 27, navy);
    CheckMEMRQ = check("MEMRQ", 86, 40, navy);
    CheckIORQ = check("IORQ", 86, 53, navy);
    CheckM1 = check("M1", 86, 66, navy);
    CheckIFF = check("IFF", 86, 79, navy);
    CheckHALT = check("HALT", 86, 92, navy);
    for (QCheckBox* c : {CheckRESET, CheckINTRQ, CheckBUSRQ, CheckWAIT, CheckSTACK, CheckBUSAK, CheckINTE})
        c->setFixedWidth(82);
    // The right column starts at 86, so 64 takes it to 150, inside the 152-pixel group box.
    for (QCheckBox* c : {CheckRD, CheckWR, CheckMEMRQ, CheckIORQ, CheckM1, CheckIFF, CheckHALT}) c->setFixedWidth(64);
    Line(SignalsBox, 4, 110, 144);
    const QFont busFont = FieldFont(74);
    Caption(SignalsBox, QStringLiteral("Шина адреса:"), 4, 118, 70, 15)->setFont(SansFont(10));
    EditABus = Fields[FABus] = Field(SignalsBox, busFont, 74, 118, 74);
    Caption(SignalsBox, QStringLiteral("Шина данных:"), 4, 140, 70, 15)->setFont(SansFont(10));
    EditDBus = Fields[FDBus] = Field(SignalsBox, busFont, 74, 140, 74);

    // Disabled, so nothing in them takes the focus; the captions stay legible.
    for (QGroupBox* g : {RegistersBox, SignalsBox}) {
        QPalette p = g->palette();
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(80, 80, 80));
        g->setPalette(p);
        // Disabling the group also disables the check boxes in it, so the user can't click them,
        // while setChecked still works from ShowState.
        g->setEnabled(false);
    }
}

void TCPUStateForm::SetByte(int field, uint8_t value)
{
    // Skips the costlier setText and repaint when nothing changed, since this runs on every
    // refresh. TextSets therefore counts real text changes, not calls.
    if (Shown[field] == value) return;
    Shown[field] = value;
    ++TextSets;
    Fields[field]->setText(ByteText(value));
}

void TCPUStateForm::SetWord(int field, uint16_t value)
{
    if (Shown[field] == value) return;
    Shown[field] = value;
    ++TextSets;
    Fields[field]->setText(WordText(value));
}

void TCPUStateForm::ShowState()
{
    // A hidden window is left as it was, remembered values included; the next call while it is
    // visible compares against those and catches up.
    if (!isVisible()) return;
    const CCPU& c = CPU;
    // The first register is the high byte: B of 12 hex and C of 34 hex give 1234 hex.
    BC = uint16_t(c.B << 8 | c.C);
    DE = uint16_t(c.D << 8 | c.E);
    HL = uint16_t(c.H << 8 | c.L);
    SetByte(FA, c.A);
    SetByte(FB, c.B);
    SetByte(FC, c.C);
    SetByte(FD, c.D);
    SetByte(FE, c.E);
    SetByte(FH, c.H);
    SetByte(FL, c.L);
    SetWord(FPC, c.PC);
    SetWord(FSP, c.SP);
    SetByte(FF, c.F);
    SetByte(FCR, c.CR);
    SetWord(FBC, BC);
    SetWord(FDE, DE);
    SetWord(FHL, HL);
    // Taken from the separate flag members, not by splitting F, which has its own field above.
    const uint8_t flags[8] = {c.FlagS, c.FlagZ, c.Flag5, c.FlagAC, c.Flag3, c.FlagP, c.Flag1, c.FlagCY};
    for (int i = 0; i < 8; ++i) {
        // Any nonzero flag becomes 1, so a flag held as 128 and one held as 1 look alike and cause
        // no needless rewrite.
        const int8_t bit = flags[i] != 0;
        if (ShownFlags[i] == bit) continue;
        ShownFlags[i] = bit;
        ++TextSets;
        FlagBoxes[i]->setText(bit ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // These need no remembered values: Qt's setChecked does nothing when the state is already the
    // same.
    CheckRESET->setChecked(c.RESET);
    CheckINTRQ->setChecked(c.INTRQ);
    CheckBUSRQ->setChecked(c.BUSRQ);
    CheckWAIT->setChecked(c.WAIT);
    CheckSTACK->setChecked(c.STACK);
    CheckBUSAK->setChecked(c.BUSAK);
    CheckINTE->setChecked(c.INTE);
    CheckM1->setChecked(c.M1);
    CheckIFF->setChecked(c.IFF);
    CheckHALT->setChecked(c.HALT);
    // RD and WR are derived from one direction value, and MEMRQ and IORQ from one space value, so
    // neither pair can be ticked together.
    CheckRD->setChecked(c.BusDir == bus::Read);
    CheckWR->setChecked(c.BusDir == bus::Write);
    CheckMEMRQ->setChecked(c.BusSpace == bus::Memory);
    CheckIORQ->setChecked(c.BusSpace == bus::IO);
    SetWord(FABus, Bus.Address);
    SetByte(FDBus, Bus.Data);
}

