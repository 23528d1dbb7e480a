/*
 * A one-line assembler: an address field, a text field and a button that puts the line's bytes
 * into memory. Fill loads a line for editing, and Write takes it through a chain of checks,
 * assembles it and hands the bytes to the machine as an input. A refusal at any step shows its
 * reason under the fields and leaves their text as it was. After a success the address moves past
 * the written bytes, so successive lines can be typed one after another. Refresh locks the fields
 * while the machine runs.
 */
#include "ui/line_assembler.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "asm/assembler.h"
#include "core/hex.h"
#include "machine/peek.h"
#include "ui/fonts.h"
#include "ui/label_field.h"

TLineAssembler::TLineAssembler(CMachine& machine, QWidget* parent) : QWidget(parent), M(machine)
{
    const QFont fixed = FixedFont(12);
    AddressEdit = new QLineEdit(this);
    AddressEdit->setFont(fixed);
    AddressEdit->setMaxLength(LabelFieldLength);
    AddressEdit->setPlaceholderText(QStringLiteral("адрес"));
    AddressEdit->setFixedWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("LOOP+10")) + 12);
    AddressEdit->setToolTip(QStringLiteral("Адрес строки: шестнадцатеричное число или метка программы"));
    TextEdit = new QLineEdit(this);
    TextEdit->setFont(fixed);
    TextEdit->setMaxLength(200);
    TextEdit->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("LXI SP,STACK+100h")) + 12);
    TextEdit->setPlaceholderText(QStringLiteral("команда"));
    TextEdit->setToolTip(QStringLiteral("Команда, DB или DW (MVI A,0FFh); двойной щелчок по строке листинга подставляет её"));
    WriteButton = new QPushButton(QStringLiteral("Записать"), this);
    // The button takes focus by Tab but not by a click, so after a click the cursor stays in the
    // field being edited.
    WriteButton->setFocusPolicy(Qt::TabFocus);
    WriteButton->setToolTip(QStringLiteral("Ассемблировать строку и записать её байты в память [Enter]"));
    Error = new QLabel(this);
    Error->setWordWrap(true);
    QPalette red = Error->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Error->setPalette(red);
    Error->hide();
    EditPalette = TextEdit->palette();
    // The read-only look differs only in its base colour, taken from the window's ground; Refresh
    // switches between the two palettes.
    ReadOnlyPalette = EditPalette;
    ReadOnlyPalette.setColor(QPalette::Base, EditPalette.color(QPalette::Window));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    grid->addWidget(AddressEdit, 0, 0);
    grid->addWidget(TextEdit, 0, 1);
    grid->addWidget(WriteButton, 0, 2);
    grid->addWidget(Error, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(WriteButton, &QPushButton::clicked, this, [this] { Write(); });
    connect(TextEdit, &QLineEdit::returnPressed, this, [this] { Write(); });
    connect(AddressEdit, &QLineEdit::returnPressed, this, [this] { Write(); });
}

void TLineAssembler::Fill(uint16_t address, const QString& text)
{
    // The last character of what HexDigits returns is cut off before the address goes into the
    // field, here and in Write.
    AddressEdit->setText(QString::fromStdString(HexDigits(address, 4)).chopped(1));
    TextEdit->setText(text);
    Error->hide();
    Error->clear();
    // The fields are filled even while they are read-only, but the focus is then left where it
    // was. Otherwise the whole text is selected, so typing replaces it.
    if (!TextEdit->isReadOnly()) {
        TextEdit->setFocus();
        TextEdit->selectAll();
    }
}

void TLineAssembler::Refuse(const QString& why)
{
    Error->setText(why);
    Error->show();
}

bool TLineAssembler::Write()
{
    // This test is needed although the button is disabled during a run: Enter in a read-only field
    // still arrives here.
    if (M.Run.Running) {
        Refuse(QStringLiteral("Машина работает: строку записывают, когда она остановлена (F10)."));
        return false;
    }
    const auto at = LabelFieldValue(M.Symbols, AddressEdit->text());
    if (!at) {
        Refuse(LabelFieldRefusal(QStringLiteral("Адрес"), AddressEdit->text()));
        return false;
    }
    // The line is assembled for its own address, with the loaded program's symbols available to
    // its operands.
    const TLineAssembly r = AssembleLine(TextEdit->text().toStdString(), *at, M.Symbols.Symbols());
    if (r.Error) {
        Refuse(QStringLiteral("позиция %1: %2")
                   .arg(r.Error->Column)
                   .arg(QString::fromUtf8(AsmErrorWords(r.Error->Code).Russian)));
        return false;
    }
    // A line can assemble without error and still yield no bytes.
    if (r.Bytes.empty()) {
        Refuse(QStringLiteral("В строке нет команды: записывать нечего."));
        return false;
    }
    // Every byte's address is tested before anything is written, so a line refused here leaves
    // memory unchanged.
    for (size_t i = 0; i < r.Bytes.size(); ++i) {
        if (IsOverlaid(M, uint16_t(*at + i))) {
            Refuse(QStringLiteral("Адреса 0000–0BFF заняты ПЗУ и теневой памятью, пока они включены: "
                                  "процессор не прочёл бы там записанного."));
            return false;
        }
    }
    TInput in = TInput::Of(TInputKind::WriteMemory, *at);
    // The bytes are copied, not moved, because their count is still needed after the input has
    // been given away.
    in.Bytes = r.Bytes;
    if (!M.Input(std::move(in))) {
        Refuse(QStringLiteral("Строка не помещается в память: она выходит за адрес FFFFh."));
        return false;
    }
    Error->hide();
    Error->clear();
    // Two bytes at 2100 make the next address 2102. The cast wraps at the end of memory: one byte
    // at FFFF leads to 0000.
    const uint16_t next = uint16_t(*at + r.Bytes.size());
    AddressEdit->setText(QString::fromStdString(HexDigits(next, 4)).chopped(1));
    TextEdit->clear();
    // The signal comes last, when the fields already stand ready for the next line.
    emit Written(*at, int(r.Bytes.size()));
    return true;
}

void TLineAssembler::Refresh()
{
    const int running = M.Run.Running ? 1 : 0;
    // Nothing is touched unless the running state has changed, so this can be called often at
    // little cost.
    if (running == ShownRunning) return;
    ShownRunning = running;
    // Read-only on the window's ground, as the register fields are; Enter says why.
    for (QLineEdit* e : {AddressEdit, TextEdit}) {
        e->setReadOnly(running);
        e->setPalette(running ? ReadOnlyPalette : EditPalette);
    }
    WriteButton->setEnabled(!running);
    setToolTip(running ? QStringLiteral("Машина работает: строку записывают, когда она остановлена (F10)") : QString());
}
