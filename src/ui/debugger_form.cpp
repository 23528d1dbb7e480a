/*
 * Builds the debugger window and keeps it in step with the machine it refers to. Refresh is the
 * hub: while the window is visible it decides where the listing starts, then refills the listing,
 * the note, the registers and the trace, each from the machine's present state. User actions go
 * the other way, changing the machine through its debugger or its inputs and then refilling the
 * views they touch. Remembered values such as ShownCurrent, ShownRegs and ShownCycles let
 * unchanged parts be skipped, and setting them to an impossible value forces a redraw. Runs and
 * pauses are asked for by signals.
 */
#include "ui/debugger_form.h"

#include "ui/application_key.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>
#include <span>

#include "core/hex.h"
#include "core/hex_parse.h"
#include "machine/file_io.h"
#include "machine/peek.h"
#include "ui/file_messages.h"
#include "ui/fonts.h"
#include "ui/label_field.h"
#include "ui/line_assembler.h"
#include "ui/trace_text.h"
#include "ui/ui_state.h"

namespace {

QString Hex(unsigned value, int digits) { return QString::fromStdString(HexDigits(value, digits)); }
// An empty result means the text was refused, either as no hex number or as one above max; callers
// must test it before use.
std::optional<unsigned> HexField(const QString& text, unsigned max) { return ParseHexNumber(text.toStdString(), max); }

constexpr int HexFieldLength = 8;   // "0x0000 " and the like

}  // namespace

// The same words serve the kind selector and the watch list. There is no default case, so a
// compiler can warn when a kind is added without a text.
QString TDebuggerForm::WatchKindText(TWatchKind kind)
{
    switch (kind) {
    case TWatchKind::MemoryRead: return QStringLiteral("чтение памяти");
    case TWatchKind::MemoryWrite: return QStringLiteral("запись в память");
    case TWatchKind::PortIn: return QStringLiteral("ввод из порта");
    case TWatchKind::PortOut: return QStringLiteral("вывод в порт");
    }
    return {};
}

// Turns a stop into a line for the user. A port number is the low byte of the address, so address
// 1234h is shown as port 34. No stop gives an empty text.
QString TDebuggerForm::StopText(const TStopReason& r)
{
    const QString a = Hex(r.Address, 4), d = Hex(r.Data, 2), port = Hex(r.Address & 0xFF, 2);
    switch (r.Kind) {
    case TStopKind::None: return {};
    case TStopKind::Breakpoint: return QStringLiteral("точка останова ") + a;
    case TStopKind::InstructionStep: return QStringLiteral("шаг по командам");
    case TStopKind::StepOver: return QStringLiteral("шаг с обходом подпрограммы");
    case TStopKind::RunTo: return QStringLiteral("выполнено до ") + a;
    case TStopKind::InstructionEnd: return QStringLiteral("команда завершена");
    // A watchpoint leaves this switch so that the one below can choose the words by the kind of
    // access.
    case TStopKind::Watchpoint: break;
    }
    switch (r.Watch) {
    case TWatchKind::MemoryRead: return QStringLiteral("чтение %1 из %2").arg(d, a);
    case TWatchKind::MemoryWrite: return QStringLiteral("запись %1 в %2").arg(d, a);
    case TWatchKind::PortIn: return QStringLiteral("ввод %1 из порта %2").arg(d, port);
    case TWatchKind::PortOut: return QStringLiteral("вывод %1 в порт %2").arg(d, port);
    }
    return {};
}

// ---- Building the window ----

QPushButton* TDebuggerForm::Button(const QString& caption, const QString& tip, void (TDebuggerForm::*handler)())
{
    // The window is only the first parent: adding the button to a layout moves it to the widget
    // that layout serves.
    auto* b = new QPushButton(caption, this);
    b->setToolTip(tip);
    // A click does not take the keyboard focus, so pressing a button while a register is being
    // typed does not by itself end that edit.
    b->setFocusPolicy(Qt::TabFocus);
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
}

QAction* TDebuggerForm::KeyAction(QKeySequence keys, void (TDebuggerForm::*handler)())
{
    return ApplicationKey(this, keys, handler);
}

TDebuggerForm::TDebuggerForm(CMachine& machine, TUiState& state, QWidget* parent)
    : TMachineForm(nullptr, parent, Qt::Dialog), M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Отладчик"));
    setFont(SansFont(11));
    // Register values lie in 0 to FFFFh, so -1 equals none of them and the first FillRegisters
    // writes every field.
    ShownRegs.fill(-1);
    StepAction = KeyAction(QKeySequence(Qt::SHIFT | Qt::Key_F7), &TDebuggerForm::StepClick);
    OverAction = KeyAction(QKeySequence(Qt::SHIFT | Qt::Key_F8), &TDebuggerForm::OverClick);
    RunToAction = KeyAction(QKeySequence(Qt::SHIFT | Qt::Key_F4), &TDebuggerForm::RunToClick);
    FinishAction = KeyAction(QKeySequence(Qt::SHIFT | Qt::Key_F11), &TDebuggerForm::FinishClick);

    Message = new QLabel(this);
    Message->setWordWrap(true);
    QPalette red = Message->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Message->setPalette(red);

    // Side by side, so that the window is wide and low and the trace keeps
    // its lines: the listing, the steps, the registers, the two lists.
    auto* registers = new QVBoxLayout;
    registers->addWidget(BuildRegisters());
    registers->addWidget(Message, 1);
    auto* upper = new QWidget(this);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // This call must come before the step row and the note are laid out below: BuildListing also
    // creates InstructionNote and the six step and run buttons, which would otherwise still be
    // unset pointers.
    top->addWidget(BuildListing(), 1);
    top->addLayout(registers);
    // The breakpoints beside the watchpoints, a tab each: the window stays within 800 pixels.
    PointTabs = new QTabWidget(upper);
    PointTabs->addTab(BuildBreakpoints(), QStringLiteral("Точки останова"));
    PointTabs->addTab(BuildWatchpoints(), QStringLiteral("Точки наблюдения"));
    PointTabs->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);   // the listing takes the room
    top->addWidget(PointTabs);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(4);
    for (QPushButton* b : {StepButton, OverButton, RunToButton, FinishButton, StopButton, ContinueButton})
        steps->addWidget(b);
    steps->addStretch(1);
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(4);
    upperColumn->addWidget(InstructionNote);
    upperColumn->addLayout(top, 1);
    upperColumn->addLayout(steps);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(upper);
    Splitter->addWidget(BuildTrace());
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addWidget(Splitter);

    // Comes last because it connects the listing, its scroll bar and the follow box, which must
    // all exist by then.
    ConnectListing();
    resize(sizeHint());
}

// Makes more than it lays out: the returned box holds the address row, the line assembler and the
// listing, while the note and the step buttons are left for the constructor to place across the
// whole upper part.
QWidget* TDebuggerForm::BuildListing()
{
    auto* box = new QWidget(this);
    ListingView = new TLineView(box);
    ListingView->Columns = 26;
    ListingView->Rows = 14;
    ListingView->setMinimumSize(ListingView->sizeHint().width(), 6 * ListingView->LineHeight());
    ListingBar = new QScrollBar(Qt::Vertical, box);
    // The bar's value is the address of the top line, not a line number, since instructions differ
    // in length.
    ListingBar->setRange(0, 0xFFFF);
    GoEdit = new QLineEdit(box);
    GoEdit->setFont(FixedFont(12));
    GoEdit->setMaxLength(LabelFieldLength);
    GoEdit->setPlaceholderText(QStringLiteral("адрес"));
    GoEdit->setFixedWidth(QFontMetrics(GoEdit->font()).horizontalAdvance(QStringLiteral("PRINT+10")) + 12);
    GoButton = Button(QStringLiteral("Перейти"), QStringLiteral("Показать команды с этого адреса (hex или метка)"),
                      &TDebuggerForm::GoClick);
    connect(GoEdit, &QLineEdit::returnPressed, this, &TDebuggerForm::GoClick);
    FollowCheck = new QCheckBox(QStringLiteral("следить за PC"), box);
    // Ticked before ConnectListing hooks up the toggled signal, so no refresh starts from here.
    FollowCheck->setChecked(true);
    FollowCheck->setFocusPolicy(Qt::TabFocus);
    FollowCheck->setToolTip(QStringLiteral("Листинг показывает текущую команду, пока машина работает"));
    auto* goRow = new QHBoxLayout;
    goRow->addWidget(new QLabel(QStringLiteral("Адрес:"), box));
    goRow->addWidget(GoEdit);
    goRow->addWidget(GoButton);
    goRow->addStretch(1);
    goRow->addWidget(FollowCheck);
    InstructionNote = new QLabel(box);
    InstructionNote->setWordWrap(false);
    // The ignored width keeps a long note from widening the window, and the fixed height below
    // keeps the listing from jumping when the note comes and goes.
    InstructionNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    InstructionNote->setFixedHeight(QFontMetrics(InstructionNote->font()).height() + 2);
    QPalette note = InstructionNote->palette();
    note.setColor(QPalette::WindowText, QColor(150, 60, 0));
    InstructionNote->setPalette(note);
    auto* listingRow = new QHBoxLayout;
    listingRow->setSpacing(0);
    listingRow->addWidget(ListingView, 1);
    listingRow->addWidget(ListingBar);

    StepButton = Button(QStringLiteral("Команда [Shift+F7]"), QStringLiteral("Выполнить одну команду"),
                        &TDebuggerForm::StepClick);
    OverButton = Button(QStringLiteral("Обход [Shift+F8]"),
                        QStringLiteral("Выполнить команду, CALL, Ccc и RST — вместе с подпрограммой"),
                        &TDebuggerForm::OverClick);
    RunToButton = Button(QStringLiteral("До строки [Shift+F4]"), QStringLiteral("Выполнять до отмеченной строки"),
                         &TDebuggerForm::RunToClick);
    FinishButton = Button(QStringLiteral("До конца [Shift+F11]"),
                          QStringLiteral("Выполнить циклы шины до конца начатой команды"), &TDebuggerForm::FinishClick);
    StopButton = Button(QStringLiteral("Стоп [F10]"), QStringLiteral("Приостановить работу"), &TDebuggerForm::StopClick);
    ContinueButton = Button(QStringLiteral("Пуск [F12]"), QStringLiteral("Продолжить работу"),
                            &TDebuggerForm::ContinueClick);

    auto* left = new QVBoxLayout(box);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addLayout(goRow);
    left->addWidget(BuildLineAssembler());
    left->addLayout(listingRow, 1);
    return box;
}

QGroupBox* TDebuggerForm::BuildRegisters()
{
    auto* regBox = new QGroupBox(QStringLiteral(" Регистры "), this);
    auto* regGrid = new QGridLayout(regBox);
    regGrid->setVerticalSpacing(2);
    // The order is shared: FillRegisters lists its values in it, and RegisterEdited passes the
    // same index to the machine as the register number. Change one and all must follow.
    const char* const names[RegCount] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP", "PC"};
    const QFont fixed = FixedFont(12);
    const int byteWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00h")) + 10;
    const int wordWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0000h")) + 10;
    for (int r = 0; r < RegCount; ++r) {
        auto* e = new QLineEdit(regBox);
        e->setFont(fixed);
        e->setFixedWidth(r >= RSP ? wordWidth : byteWidth);
        e->setMaxLength(HexFieldLength);
        // Qt sends this on Enter and again when the field loses focus; RegisterEdited uses the
        // modified flag to act once.
        connect(e, &QLineEdit::editingFinished, this, [this, r] { RegisterEdited(r); });
        RegEdits[size_t(r)] = e;
        // A B C D / E H L F / SP PC: four to a row.
        const int row = r < RSP ? r / 4 : 2;
        // Each byte register takes two columns, a label and a field: F, index 7, gets row 1 and
        // column 6. SP and PC take four columns each, so PC's label is at column 4 and its field
        // spans columns 5 to 7.
        const int col = r < RSP ? (r % 4) * 2 : (r - RSP) * 4;
        regGrid->addWidget(new QLabel(QString::fromUtf8(names[r]), regBox), row, col, Qt::AlignRight);
        regGrid->addWidget(e, row, col + 1, 1, r < RSP ? 1 : 3, Qt::AlignLeft);
    }
    EditPalette = RegEdits[0]->palette();
    // Read-only fields take the window's colour as their background; FillRegisters swaps the two
    // palettes as the machine starts and stops.
    ReadOnlyPalette = EditPalette;
    ReadOnlyPalette.setColor(QPalette::Base, EditPalette.color(QPalette::Window));
    auto* flagRow = new QHBoxLayout;
    const char* const flagNames[5] = {"S", "Z", "AC", "P", "CY"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(flagNames[i]), regBox);
        c->setFocusPolicy(Qt::TabFocus);
        // The signal is clicked, not toggled, because setChecked does not send it: FillRegisters
        // can update the boxes without each change being written back to the machine as an edit.
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) { FlagClicked(i, on); });
        FlagChecks[size_t(i)] = c;
        flagRow->addWidget(c);
    }
    flagRow->addStretch(1);
    regGrid->addLayout(flagRow, 3, 0, 1, 8);
    return regBox;
}

QWidget* TDebuggerForm::BuildBreakpoints()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    BreakList = new QListWidget(box);
    BreakList->setFont(FixedFont(11));
    BreakList->setMinimumHeight(3 * QFontMetrics(BreakList->font()).height() + 8);
    BreakList->setToolTip(QStringLiteral("Точку ставит и снимает щелчок по полю слева от строки листинга"));
    RemoveBreakButton = Button(QStringLiteral("Удалить"), QStringLiteral("Удалить выбранную точку останова"),
                               &TDebuggerForm::RemoveBreakClick);
    RemoveAllBreaksButton = Button(QStringLiteral("Удалить все"), QStringLiteral("Удалить все точки останова"),
                                   &TDebuggerForm::RemoveAllBreaksClick);
    // The address comes from the item's data, stored by FillBreakList, so the visible text can
    // change its form freely.
    connect(BreakList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ShowAddress(uint16_t(item->data(Qt::UserRole).toUInt())); });
    BreakEdit = new QLineEdit(box);
    BreakEdit->setFont(FixedFont(12));
    BreakEdit->setMaxLength(LabelFieldLength);
    BreakEdit->setPlaceholderText(QStringLiteral("адрес или метка"));
    BreakEdit->setToolTip(QStringLiteral("Адрес точки останова: шестнадцатеричное число или метка программы [Enter]"));
    AddBreakButton = Button(QStringLiteral("Добавить"), QStringLiteral("Поставить точку останова по адресу или метке"),
                            &TDebuggerForm::AddBreakClick);
    connect(BreakEdit, &QLineEdit::returnPressed, this, &TDebuggerForm::AddBreakClick);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(BreakEdit, 0, 0);
    grid->addWidget(AddBreakButton, 0, 1);
    grid->addWidget(BreakList, 1, 0, 3, 1);
    grid->addWidget(RemoveBreakButton, 1, 1);
    grid->addWidget(RemoveAllBreaksButton, 2, 1);
    return box;
}

QWidget* TDebuggerForm::BuildWatchpoints()
{
    auto* watchBox = new QWidget(this);
    auto* watchGrid = new QGridLayout(watchBox);
    const QFont fixed = FixedFont(12);
    const int wordWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("BUF+100")) + 10;
    WatchKindBox = new QComboBox(watchBox);
    // The order must match the values of TWatchKind: the default below and AddWatchClick convert
    // between the index and the kind by a plain cast.
    for (TWatchKind k : {TWatchKind::MemoryRead, TWatchKind::MemoryWrite, TWatchKind::PortIn, TWatchKind::PortOut})
        WatchKindBox->addItem(WatchKindText(k));
    WatchKindBox->setCurrentIndex(int(TWatchKind::MemoryWrite));
    WatchFirst = new QLineEdit(watchBox);
    WatchLast = new QLineEdit(watchBox);
    for (QLineEdit* e : {WatchFirst, WatchLast}) {
        e->setFont(fixed);
        e->setMaxLength(LabelFieldLength);
        e->setFixedWidth(wordWidth);
        e->setToolTip(QStringLiteral("Шестнадцатеричное число или метка программы"));
    }
    WatchFirst->setPlaceholderText(QStringLiteral("от"));
    WatchLast->setPlaceholderText(QStringLiteral("до"));
    AddWatchButton = Button(QStringLiteral("Добавить"), QStringLiteral("Добавить точку наблюдения"),
                            &TDebuggerForm::AddWatchClick);
    RemoveWatchButton = Button(QStringLiteral("Удалить"), QStringLiteral("Удалить выбранную точку наблюдения"),
                               &TDebuggerForm::RemoveWatchClick);
    RemoveAllWatchesButton = Button(QStringLiteral("Удалить все"), QStringLiteral("Удалить все точки наблюдения"),
                                    &TDebuggerForm::RemoveAllWatchesClick);
    WatchList = new QListWidget(watchBox);
    WatchList->setFont(SansFont(11));
    WatchList->setFixedHeight(3 * QFontMetrics(WatchList->font()).height() + 8);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(WatchFirst);
    rangeRow->addWidget(new QLabel(QStringLiteral("–"), watchBox));
    rangeRow->addWidget(WatchLast);
    rangeRow->addStretch(1);
    watchGrid->setContentsMargins(4, 4, 4, 4);
    watchGrid->setVerticalSpacing(2);
    watchGrid->addWidget(WatchKindBox, 0, 0);
    watchGrid->addLayout(rangeRow, 1, 0);
    watchGrid->addWidget(AddWatchButton, 0, 1);
    watchGrid->addWidget(WatchList, 2, 0, 3, 1);
    watchGrid->addWidget(RemoveWatchButton, 2, 1);
    watchGrid->addWidget(RemoveAllWatchesButton, 3, 1);
    return watchBox;
}

QWidget* TDebuggerForm::BuildTrace()
{
    // No frame's title over the lines: the caption stands beside them, over the buttons.
    auto* traceBox = new QWidget(this);
    TraceView = new TLineView(traceBox);
    TraceView->Columns = 86;
    TraceView->Rows = 8;
    TraceView->setMinimumHeight(8 * TraceView->LineHeight());
    TraceBar = new QScrollBar(Qt::Vertical, traceBox);
    TraceSideBar = new QScrollBar(Qt::Horizontal, traceBox);
    CopyTraceButton = Button(QStringLiteral("Копировать"), QStringLiteral("Скопировать циклы шины в буфер обмена [Ctrl+C]"),
                             &TDebuggerForm::CopyTraceClick);
    SaveTraceButton = Button(QStringLiteral("Сохранить..."), QStringLiteral("Сохранить циклы шины в текстовый файл"),
                             &TDebuggerForm::SaveTraceClick);
    auto* copy = new QAction(QStringLiteral("Копировать"), TraceView);
    copy->setShortcut(QKeySequence::Copy);
    // The copy key works only while the trace has the focus, so Ctrl+C in a text field still
    // copies that field's selection.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TDebuggerForm::CopyTraceClick);
    auto* save = new QAction(QStringLiteral("Сохранить в файл..."), TraceView);
    connect(save, &QAction::triggered, this, &TDebuggerForm::SaveTraceClick);
    TraceView->addAction(copy);
    TraceView->addAction(save);
    TraceView->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* grid = new QGridLayout(traceBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(TraceView, 0, 0);
    grid->addWidget(TraceBar, 0, 1);
    grid->addWidget(TraceSideBar, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(new QLabel(QStringLiteral("Последние циклы шины"), traceBox));
    buttons->addWidget(CopyTraceButton);
    buttons->addWidget(SaveTraceButton);
    buttons->addStretch(1);
    grid->addItem(new QSpacerItem(6, 1), 0, 2);
    grid->addLayout(buttons, 0, 3, 2, 1);
    grid->setRowStretch(0, 1);

    connect(TraceView, &TLineView::Scrolled, this, [this](int lines) { TraceBar->setValue(TraceBar->value() + lines); });
    connect(TraceView, &TLineView::ScrolledSideways, this, &TDebuggerForm::ScrollTraceSideways);
    connect(TraceView, &TLineView::Resized, this, [this] { ShownCycles = UINT64_MAX; FillTrace(); });
    connect(TraceBar, &QScrollBar::valueChanged, this, [this] { ShownCycles = UINT64_MAX; FillTrace(); });
    // The side bar is the one owner of the horizontal position: wheel or key scrolling changes the
    // bar, and the bar moves the view.
    connect(TraceSideBar, &QScrollBar::valueChanged, TraceView, &TLineView::SetFirstColumn);
    return traceBox;
}

void TDebuggerForm::ConnectListing()
{
    // A click acts on the line as it is painted under the cursor, and the
    // listing stays where it is from then on.
    connect(ListingView, &TLineView::MarginClicked, this, [this](int row) {
        // The row on screen is not an index into Listed, because labels take rows of their own;
        // EntryAt translates it and gives -1 below the last line.
        const int line = EntryAt(row);
        if (line < 0) return;
        // Unticking the box runs no refresh, so Listed still holds the lines that were on screen
        // at the click when the address is read from it.
        StopFollowing();
        const uint16_t a = Listed[size_t(line)].Address;
        M.Debug.SetBreakpoint(a, !M.Debug.IsBreakpoint(a));
        FillListing();
        FillBreakList();
    });
    connect(ListingView, &TLineView::LineClicked, this, [this](int row) {
        const int line = EntryAt(row);
        if (line < 0) return;
        StopFollowing();
        const int a = Listed[size_t(line)].Address;
        // A second click on the marked line clears the mark. Marked is kept as an address, with -1
        // for none, so it stays on its instruction when the listing scrolls.
        Marked = Marked == a ? -1 : a;
        FillListing();
    });
    connect(ListingView, &TLineView::LineDoubleClicked, this, [this](int row) {
        const int line = EntryAt(row);
        if (line < 0) return;
        // The line assembler gets the instruction as source: it reads it back unchanged.
        const uint16_t a = Listed[size_t(line)].Address;
        const TListingLine l = DisassembleAt(a, [this](uint16_t x) { return Peek(x); }, M.Symbols.Style(EDisasmForm::Source));
        LineAssembler->Fill(a, QString::fromStdString(l.Text));
    });
    connect(ListingView, &TLineView::Scrolled, this, &TDebuggerForm::ScrollListing);
    connect(ListingView, &TLineView::Resized, this, &TDebuggerForm::FillListing);
    // Adding 1 to an address could land inside an instruction, so bar steps are turned into whole
    // instructions. A page is one less than the visible lines: with 14 lines it moves 13
    // instructions.
    connect(ListingBar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollListing(1); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollListing(-1); break;
        case QAbstractSlider::SliderPageStepAdd: ScrollListing(ListingView->VisibleLines() - 1); break;
        case QAbstractSlider::SliderPageStepSub: ScrollListing(-(ListingView->VisibleLines() - 1)); break;
        default: break;
        }
    });
    // A drag picks an address directly, and the listing starts decoding right there even if it
    // falls in the middle of an instruction.
    connect(ListingBar, &QScrollBar::sliderMoved, this, [this](int value) { ShowAddress(uint16_t(value)); });
    // Ticking the box forgets the last shown address, so Refresh checks whether the current
    // instruction is in view even if it has not changed. Unticking leaves the listing where it
    // stands.
    connect(FollowCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        ShownCurrent = -1;
        Refresh();
    });
}

// ---- Showing the machine ----

uint8_t TDebuggerForm::Peek(uint16_t address) const { return PeekAsProcessor(M, address); }

// Within an unfinished instruction PC may already point past its first byte, so the instruction's
// own start is used; the same goes for a halted processor. Otherwise PC is the address of the next
// instruction.
uint16_t TDebuggerForm::CurrentAddress() const
{
    const TInstructionState s = CurrentInstruction(M.CPU);
    return s.Inside || s.Halted ? s.Start : M.CPU.PC;
}

// Gives an empty text between instructions, which FillNote shows as a blank note. Halt is tested
// first because it has its own explanation and no cycle count to report.
QString TDebuggerForm::InstructionNoteText() const
{
    const TInstructionState s = CurrentInstruction(M.CPU);
    if (s.Halted) return QStringLiteral("процессор остановлен командой HLT: его выводят прерывание, сброс или новый PC");
    if (!s.Inside) return {};
    // An RST taken from the bus has no bytes in memory.
    const QString name = Peek(s.Start) == s.Opcode
                             ? QString::fromStdString(
                                   DisassembleAt(s.Start, [this](uint16_t a) { return Peek(a); }, M.Symbols.Style()).Text)
                             : QString::fromStdString(OpcodeName(s.Opcode));
    // With one cycle done out of three, the note ends in "M1 из 3".
    return QStringLiteral("команда %1 не завершена: выполнен цикл M%2 из %3").arg(name).arg(s.Done).arg(s.Total);
}

void TDebuggerForm::StopFollowing() { FollowCheck->setChecked(false); }

// The common way for the user to move the listing: the address field, scrolling, dragging and the
// breakpoint list all end here. Following is switched off first, or the next Refresh could pull
// Top back to the current instruction.
void TDebuggerForm::ShowAddress(uint16_t address)
{
    StopFollowing();
    Top = address;
    FillListing();
}

// Counts instructions, not bytes or rows, down for a positive number and up for a negative one. It
// works from memory as it is now, then shows the address it reached.
void TDebuggerForm::ScrollListing(int lines)
{
    uint16_t a = Top;
    if (lines > 0) {
        for (int i = 0; i < lines; ++i) {
            const int len = InstructionLength(Peek(a));
            // The sum is an int and cannot wrap: a two-byte instruction at FFFEh gives 10000h, so
            // scrolling stops there instead of jumping to address 0.
            if (a + len > 0xFFFF) break;
            a = uint16_t(a + len);
        }
    } else {
        for (int i = 0; i < -lines && a > 0; ++i) {
            // If no earlier start is found the address goes back one byte, so every pass makes
            // progress; the loop's test for zero keeps it from wrapping to FFFFh.
            const uint16_t before = StartBefore(a, 1, [this](uint16_t x) { return Peek(x); });
            a = before == a ? uint16_t(a - 1) : before;
        }
    }
    ShowAddress(a);
}

// Fills three things together: Listed has one entry per instruction, lines has one per row on
// screen, and RowEntries maps each row to its entry in Listed, with -1 for a label row. EntryAt
// and ListingRow depend on RowEntries matching the painted rows.
void TDebuggerForm::FillListing()
{
    const int n = ListingView->VisibleLines();
    const uint16_t current = CurrentAddress();
    const TDisasmStyle style = M.Symbols.Style();
    Listed.clear();
    RowEntries.clear();
    std::vector<TLineView::TLine> lines;
    // Wider than an address on purpose: after the instruction at FFFFh it becomes at least 10000h
    // and ends the loop, where 16 bits would wrap to 0 and list on from there.
    uint32_t a = Top;
    while (int(lines.size()) < n && a <= 0xFFFF) {
        // A label on a row of its own over its instruction, never alone on the last row.
        if (const TSymbol* label = style.Symbols ? style.Symbols->At(uint16_t(a)) : nullptr) {
            // With 14 rows and 13 filled, a label would take the last one without its instruction,
            // so the listing stops and leaves that row empty.
            if (int(lines.size()) + 1 >= n) break;
            lines.push_back({QString::fromStdString(label->Name) + QLatin1Char(':')});
            RowEntries.push_back(-1);
        }
        const TListingLine& l = Listed.emplace_back(DisassembleAt(uint16_t(a), [this](uint16_t x) { return Peek(x); }, style));
        // The three flags after the text are the breakpoint, the current instruction and the
        // user's mark. With no mark Marked is -1, which equals no address.
        lines.push_back({QString::fromStdString(FormatListingLine(l)), M.Debug.IsBreakpoint(l.Address),
                         l.Address == current, l.Address == Marked});
        RowEntries.push_back(int(Listed.size()) - 1);
        a += uint32_t(l.Length);
    }
    ListingView->SetLines(std::move(lines));
    if (ListingBar->value() != Top) {
        // Blocked so that writing Top into the bar cannot come back as a drag by the user and
        // refill the listing again.
        const QSignalBlocker quiet(ListingBar);
        ListingBar->setValue(Top);
    }
}

void TDebuggerForm::FillNote()
{
    // Only a machine that stands is inside an instruction for long enough to read it.
    const QString text = M.Run.Running ? QString() : InstructionNoteText();
    if (InstructionNote->text() != text) InstructionNote->setText(text);
}

// Writes only what differs from the last shown state, so it is cheap to call on every refresh.
void TDebuggerForm::FillRegisters()
{
    const CCPU& c = M.CPU;
    const uint16_t values[RegCount] = {c.A, c.B, c.C, c.D, c.E, c.H, c.L, c.F, c.SP, c.PC};
    for (int r = 0; r < RegCount; ++r) {
        QLineEdit* e = RegEdits[size_t(r)];
        // A field the user is typing in is left alone. Its remembered value stays old too, so a
        // changed register is written into it on a later pass, once the edit has ended.
        if (ShownRegs[size_t(r)] == values[r] || (e->hasFocus() && e->isModified())) continue;
        ShownRegs[size_t(r)] = values[r];
        e->setText(Hex(values[r], r >= RSP ? 4 : 2));
        e->setModified(false);
    }
    const uint8_t flags[5] = {c.FlagS, c.FlagZ, c.FlagAC, c.FlagP, c.FlagCY};
    for (int i = 0; i < 5; ++i)
        if (FlagChecks[size_t(i)]->isChecked() != (flags[i] != 0)) FlagChecks[size_t(i)]->setChecked(flags[i] != 0);
    const int8_t running = M.Run.Running ? 1 : 0;
    // The run state is applied only when it changes. Refresh compares the old ShownRunning with
    // the machine to notice a stop, so it must make that test before calling this method.
    if (running != ShownRunning) {
        ShownRunning = running;
        for (QLineEdit* e : RegEdits) {
            // Read-only rather than disabled, so a register's text can still be selected and
            // copied during a run.
            e->setReadOnly(running);
            e->setPalette(running ? ReadOnlyPalette : EditPalette);
        }
        for (QCheckBox* f : FlagChecks) f->setEnabled(!running);
        StopButton->setEnabled(running);
        ContinueButton->setEnabled(!running);
    }
}

void TDebuggerForm::FillTrace()
{
    const CDebugger& d = M.Debug;
    const size_t size = d.TraceSize();
    // Both the cycle count and the length must be unchanged to skip the work. Setting ShownCycles
    // to UINT64_MAX forces a refill, as Refresh does when symbols change.
    if (d.Cycles() == ShownCycles && size == ShownTraceSize) return;
    const int n = TraceView->VisibleLines();
    const bool atEnd = TraceBar->value() >= TraceBar->maximum();
    {
        // The bar's valueChanged calls this method, so without the block changing the range or
        // value here would enter it again.
        const QSignalBlocker quiet(TraceBar);
        // The bar's value is the index of the first cycle shown: 100 cycles in 8 rows give a range
        // of 0 to 92, and 5 cycles give 0 to 0.
        TraceBar->setRange(0, std::max(0, int(size) - n));
        TraceBar->setPageStep(n);
        if (atEnd || d.Cycles() != ShownCycles) TraceBar->setValue(TraceBar->maximum());
    }
    ShownCycles = d.Cycles();
    ShownTraceSize = size;
    std::vector<TLineView::TLine> lines;
    int longest = 0;
    for (size_t i = size_t(TraceBar->value()); i < size && int(lines.size()) < n; ++i) {
        lines.push_back({TraceLineText(d.TraceAt(i), &M.Symbols)});
        longest = std::max(longest, int(lines.back().Text.size()));
    }
    TraceView->SetLines(std::move(lines));
    const int columns = TraceView->VisibleColumns();
    // The present position is kept within the range, so the view does not jump left when the lines
    // now visible are shorter. At position 10, lines that fit entirely still leave a range of 0 to
    // 10.
    TraceSideBar->setRange(0, std::max({0, longest - columns, TraceSideBar->value()}));
    TraceSideBar->setPageStep(columns);
}

// The bar clamps the sum to its range, so no check is needed here.
void TDebuggerForm::ScrollTraceSideways(int columns) { TraceSideBar->setValue(TraceSideBar->value() + columns); }

// Rebuilds the list from the debugger, which holds the real breakpoints; the items are only a view
// with the address kept in their data.
void TDebuggerForm::FillBreakList()
{
    const std::vector<uint16_t> list = M.Debug.BreakpointAddresses();
    // Read before clear, which loses the selection.
    const int row = BreakList->currentRow();
    BreakList->clear();
    const TDisasmStyle style = M.Symbols.Style();
    for (uint16_t a : list) {
        const TListingLine l = DisassembleAt(a, [this](uint16_t x) { return Peek(x); }, style);
        const std::string place = M.Symbols.Describe(a);
        const QString name = place.empty() ? QString() : QString::fromStdString(place) + QStringLiteral(": ");
        // Constructed with the list as its parent, the item adds itself and belongs to the list;
        // clear deletes it.
        auto* item = new QListWidgetItem(Hex(a, 4) + QStringLiteral("  ") + name + QString::fromStdString(l.Text), BreakList);
        item->setData(Qt::UserRole, unsigned(a));
    }
    // The selection is kept by row, not by address: after a removal the next point moves into it.
    // Removing the last of three leaves row 2 out of range, and nothing is selected again.
    if (row >= 0 && row < BreakList->count()) BreakList->setCurrentRow(row);
    // Refresh compares only this count, so code that changes the points should call FillBreakList
    // itself, as the handlers here do.
    ShownBreakpoints = list.size();
}

// The order matters: following is settled first, then Top, and only then are the views filled,
// since FillListing starts from Top and FillRegisters updates ShownRunning.
void TDebuggerForm::Refresh()
{
    // A hidden window costs nothing; showEvent refreshes it when it appears again.
    if (!isVisible()) return;
    // If the box was unticked, this runs a nested Refresh through its toggled handler. That goes
    // one level deep, because inside it the box is already ticked and sends no signal.
    if (ShownRunning == 1 && !M.Run.Running) FollowCheck->setChecked(true);   // any stop shows where it stopped
    const uint16_t current = CurrentAddress();
    if (FollowCheck->isChecked() && current != ShownCurrent) {
        ShownCurrent = current;
        // The current instruction stays in view: when it leaves, the listing
        // starts a few instructions before it.
        const size_t keep = Listed.size() > 4 ? Listed.size() - 2 : Listed.size();
        // Listed still describes the listing as last painted. Of 14 instructions only the first 12
        // count as in view, so a step onto the last two moves the listing and leaves some lines
        // ahead; with four or fewer all count.
        bool inView = false;
        for (size_t i = 0; i < keep; ++i)
            if (Listed[i].Address == current) inView = true;
        if (!inView) Top = StartBefore(current, 3, [this](uint16_t x) { return Peek(x); });
    }
    // Compared before the version is stored on the next line; the result is needed again at the
    // end, because the breakpoint list shows names as well.
    const bool namesChanged = M.Symbols.Version() != ShownSymbols;
    ShownSymbols = M.Symbols.Version();
    if (namesChanged) ShownCycles = UINT64_MAX;     // the trace is named anew
    FillListing();
    FillNote();
    FillRegisters();
    FillTrace();
    LineAssembler->Refresh();
    if (namesChanged || M.Debug.BreakpointCount() != ShownBreakpoints) FillBreakList();
}

void TDebuggerForm::showEvent(QShowEvent* event)
{
    TMachineForm::showEvent(event);
    // Tracing is on only while the window is shown, so the recorder does no work for a hidden
    // window, and cycles run in the meantime do not appear in the trace.
    M.Debug.SetTracing(true);
    ShownCurrent = -1;
    Refresh();
}

void TDebuggerForm::hideEvent(QHideEvent* event)
{
    M.Debug.SetTracing(false);
    TMachineForm::hideEvent(event);
}

// Called with the reason when a run has stopped; it puts the text into the shared state and brings
// the listing back to the current instruction.
void TDebuggerForm::ShowStop(const TStopReason& reason)
{
    UiState.SetDebugStop(StopText(reason));
    FollowCheck->setChecked(true);
    // Needed when the box was already ticked: setChecked then sends no signal, and a second stop
    // at the same address would not check that the line is in view.
    ShownCurrent = -1;
    Refresh();
}

void TDebuggerForm::FollowCurrent()
{
    FollowCheck->setChecked(true);
    ShownCurrent = -1;
    Refresh();
}

// The tab widget becomes the owner of the page.
void TDebuggerForm::AddCommandTab(QWidget* page, const QString& title) { PointTabs->addTab(page, title); }

// An empty text clears the message; the handlers do this when an action succeeds, so an old
// refusal does not linger.
void TDebuggerForm::Say(const QString& text) { Message->setText(text); }

// ---- Steps and the run ----

void TDebuggerForm::Step(const std::function<void()>& arm)
{
    Say({});
    // The goal is set before the Continue input, so the machine cannot be let go without something
    // to stop it.
    arm();
    M.Input(TInput::Of(TInputKind::Continue));
    UiState.SetRunState(TUiState::TRunState::Running);
    emit RunAsked();
}

void TDebuggerForm::StepClick()
{
    Step([this] { M.Debug.StepInstruction(); });
}

void TDebuggerForm::OverClick()
{
    Step([this] { M.Debug.StepOver(M.CPU, Peek(M.CPU.PC)); });
}

void TDebuggerForm::RunToClick()
{
    // The mark is an address, so it remains a valid target after its line has scrolled out of
    // view.
    if (Marked < 0) {
        Say(QStringLiteral("Отметьте строку листинга щелчком по ней."));
        return;
    }
    Step([this] { M.Debug.RunTo(uint16_t(Marked)); });
}

// Finishing makes sense only inside a started instruction. A halted processor and one standing
// between instructions each get their own explanation, and the machine is not started.
void TDebuggerForm::FinishClick()
{
    const TInstructionState s = CurrentInstruction(M.CPU);
    if (s.Halted) {
        Say(QStringLiteral("Команду HLT завершают только прерывание или сброс; можно задать новый PC."));
        return;
    }
    if (!s.Inside) {
        Say(QStringLiteral("Команда уже завершена: процессор стоит перед выборкой следующей."));
        return;
    }
    Step([this] { M.Debug.FinishInstruction(); });
}

void TDebuggerForm::StopClick()
{
    // Drops the goal of an unfinished step; left armed, it could stop a later run unexpectedly.
    M.Debug.CancelStep();
    emit PauseAsked();
    Refresh();
}

void TDebuggerForm::ContinueClick()
{
    // A goal left from an earlier step must not cut this run short.
    M.Debug.CancelStep();
    emit ContinueAsked();
    Refresh();
}

void TDebuggerForm::GoClick()
{
    const auto a = LabelFieldValue(M.Symbols, GoEdit->text());
    // On a refusal the listing, the follow box and the typed text all stay as they were, so the
    // user can correct the entry.
    if (!a) {
        Say(LabelFieldRefusal(QStringLiteral("Адрес"), GoEdit->text()));
        return;
    }
    Say({});
    ShowAddress(uint16_t(*a));
}

// ---- Registers and flags ----

void TDebuggerForm::StateEdited()
{
    M.CPU.Events.StateChanged();
    // Makes Refresh check the view again even when the current address is the same as before the
    // edit.
    ShownCurrent = -1;
    Refresh();
}

// Takes a typed value from the field to the machine: check, parse, send as an input, then show the
// result. A refusal at any stage puts the register's real value back into the field.
void TDebuggerForm::RegisterEdited(int reg)
{
    QLineEdit* e = RegEdits[size_t(reg)];
    if (!e->isModified()) return;
    // Cleared before anything else, so the second editingFinished for the same edit returns at
    // once and a refusal is not reported twice. It also lets FillRegisters overwrite the field
    // while it still has the focus.
    e->setModified(false);
    const unsigned max = reg >= RSP ? 0xFFFF : 0xFF;
    const auto v = M.Run.Running ? std::nullopt : HexField(e->text(), max);
    const auto refuse = [&](const QString& why) {
        Say(why);
        // The remembered value usually equals the register, which would make FillRegisters skip
        // the field and leave the refused text standing.
        ShownRegs[size_t(reg)] = -1;
        FillRegisters();
    };
    // The machine may have started while the field was being edited; the text is replaced with the
    // register's value and no message is given.
    if (M.Run.Running) return refuse({});
    if (!v) {
        return refuse(QStringLiteral("Значение регистра — шестнадцатеричное число от 0 до %1: «%2».")
                          .arg(Hex(max, reg >= RSP ? 4 : 2), e->text()));
    }
    TInput edit = TInput::Of(TInputKind::SetRegister, unsigned(reg));   // A..L, F, SP, PC in the edits' order
    edit.Word = uint16_t(*v);
    // A false result is reported as a PC change within an unfinished instruction, with the cycle
    // counts that explain the refusal.
    if (!M.Input(edit)) {
        const TInstructionState s = CurrentInstruction(M.CPU);
        return refuse(QStringLiteral("PC не изменён: команда с адреса %1 выполнена не до конца (цикл M%2 из %3), "
                                     "и остальные её байты читались бы с нового адреса. Сначала завершите её: "
                                     "«До конца команды» [Shift+F11].")
                          .arg(Hex(s.Start, 4))
                          .arg(s.Done)
                          .arg(s.Total));
    }
    Say({});
    // Forces the field to be rewritten even if the number is unchanged, so that a typed "5"
    // becomes the usual two digits.
    ShownRegs[size_t(reg)] = -1;
    StateEdited();
}

// Qt has already switched the box when this is called, so on holds the new state, and refusing the
// click means setting the opposite.
void TDebuggerForm::FlagClicked(int flag, bool on)
{
    const CCPU& c = M.CPU;
    if (M.Run.Running) {
        FlagChecks[size_t(flag)]->setChecked(!on);
        return;
    }
    // Masks in the order of the boxes: S, Z, AC, P, CY.
    static constexpr uint8_t Bits[5] = {0x80, 0x40, 0x10, 0x04, 0x01};
    TInput edit = TInput::Of(TInputKind::SetRegister, unsigned(TInputRegister::F));
    // The whole F register is sent with one bit changed. With F at 46h, clearing Z gives 46h and
    // not 40h, that is 06h; the cast drops the high bits that the complement sets in an int.
    edit.Word = uint8_t(on ? c.F | Bits[flag] : c.F & ~Bits[flag]);
    M.Input(edit);
    StateEdited();
}

// ---- Breakpoints and watchpoints ----

void TDebuggerForm::RemoveBreakClick()
{
    QListWidgetItem* item = BreakList->currentItem();
    if (!item) {
        Say(QStringLiteral("Выберите точку останова в списке."));
        return;
    }
    Say({});
    M.Debug.SetBreakpoint(uint16_t(item->data(Qt::UserRole).toUInt()), false);
    // Both views show breakpoints, the list by its rows and the listing by its margin marks, so
    // both are refilled.
    FillBreakList();
    FillListing();
}

void TDebuggerForm::RemoveAllBreaksClick()
{
    Say({});
    M.Debug.ClearBreakpoints();
    FillBreakList();
    FillListing();
}

void TDebuggerForm::AddBreakClick()
{
    const auto a = LabelFieldValue(M.Symbols, BreakEdit->text());
    if (!a) {
        Say(LabelFieldRefusal(QStringLiteral("Адрес точки останова"), BreakEdit->text()));
        return;
    }
    Say({});
    M.Debug.SetBreakpoint(*a, true);
    BreakEdit->clear();
    FillBreakList();
    // The new point is found by its address, since its place in the list depends on the order the
    // debugger returns.
    for (int i = 0; i < BreakList->count(); ++i)
        if (BreakList->item(i)->data(Qt::UserRole).toUInt() == *a) BreakList->setCurrentRow(i);
    FillListing();
}

// Rows follow the order of the debugger's watchpoints exactly; RemoveWatchClick uses the row
// number as an index and relies on this.
void TDebuggerForm::FillWatchList()
{
    WatchList->clear();
    for (const TWatchpoint& w : M.Debug.Watchpoints()) {
        const bool port = w.Kind == TWatchKind::PortIn || w.Kind == TWatchKind::PortOut;
        // Ports are shown with two digits and memory with four; a range of one address is shown as
        // a single number.
        const int digits = port ? 2 : 4;
        QString range = Hex(w.First, digits);
        if (w.Last != w.First) range += QStringLiteral("–") + Hex(w.Last, digits);
        WatchList->addItem(WatchKindText(w.Kind) + QLatin1Char(' ') + range);
    }
}

void TDebuggerForm::AddWatchClick()
{
    const auto kind = TWatchKind(WatchKindBox->currentIndex());
    const bool port = kind == TWatchKind::PortIn || kind == TWatchKind::PortOut;
    // The limit is given to the field parser, so for a port a value above FFh is refused instead
    // of being cut to a byte.
    const unsigned max = port ? 0xFF : 0xFFFF;
    const auto first = LabelFieldValue(M.Symbols, WatchFirst->text(), max);
    if (!first) {
        Say(LabelFieldRefusal(QStringLiteral("Начало диапазона"), WatchFirst->text(), max));
        return;
    }
    // An empty end field means a single address: the range then runs from first to first. Equal
    // bounds are therefore valid, and only an end below the start is refused.
    const bool single = WatchLast->text().trimmed().isEmpty();
    const auto last = single ? first : LabelFieldValue(M.Symbols, WatchLast->text(), max);
    if (!last) {
        Say(LabelFieldRefusal(QStringLiteral("Конец диапазона"), WatchLast->text(), max));
        return;
    }
    if (*last < *first) {
        Say(QStringLiteral("Конец диапазона меньше его начала."));
        return;
    }
    Say({});
    M.Debug.AddWatchpoint({kind, uint16_t(*first), uint16_t(*last)});
    FillWatchList();
}

void TDebuggerForm::RemoveWatchClick()
{
    const int row = WatchList->currentRow();
    if (row < 0) {
        Say(QStringLiteral("Выберите точку наблюдения в списке."));
        return;
    }
    Say({});
    // One point is removed by taking a copy without it, clearing the debugger and adding the rest
    // again in their order. The copy is needed because the clearing empties the source.
    std::vector<TWatchpoint> keep = M.Debug.Watchpoints();
    keep.erase(keep.begin() + row);
    M.Debug.ClearWatchpoints();
    for (const TWatchpoint& w : keep) M.Debug.AddWatchpoint(w);
    FillWatchList();
}

void TDebuggerForm::RemoveAllWatchesClick()
{
    Say({});
    M.Debug.ClearWatchpoints();
    FillWatchList();
}

// ---- The trace as text ----

QString TDebuggerForm::TraceText() const
{
    QString text;
    // Covers the whole recorded trace, not just the visible rows, with a newline after each cycle;
    // an empty trace gives an empty text.
    for (size_t i = 0; i < M.Debug.TraceSize(); ++i) text += TraceLineText(M.Debug.TraceAt(i), &M.Symbols) + QLatin1Char('\n');
    return text;
}

void TDebuggerForm::CopyTraceClick() { QGuiApplication::clipboard()->setText(TraceText()); }

// Returns false and shows the reason if writing fails. It is apart from the dialog, so a trace can
// be saved to a known path without asking.
bool TDebuggerForm::SaveTrace(const QString& path)
{
    // Held in a variable because the span below only points into it; the bytes must live until the
    // write returns.
    const QByteArray bytes = TraceText().toUtf8();
    const TFileStatus st = WriteFileSafely(
        path.toStdString(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    if (!st.Ok()) {
        Say(QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, FileReasonText(st)));
        return false;
    }
    Say({});
    return true;
}

void TDebuggerForm::SaveTraceClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранение циклов шины"),
                                                      QStringLiteral("trace.txt"),
                                                      QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    // An empty path means the dialog was cancelled, which is not an error and leaves the message
    // as it is.
    if (!path.isEmpty()) SaveTrace(path);
}

// ---- Labels in the listing and the line assembler ----

QWidget* TDebuggerForm::BuildLineAssembler()
{
    LineAssembler = new TLineAssembler(M, this);
    // Writing an instruction changes memory under both views: the listing is decoded again, and so
    // is the breakpoint list, whose rows show the instruction at each point.
    connect(LineAssembler, &TLineAssembler::Written, this, [this] {
        Say({});
        FillListing();
        FillBreakList();
        emit MemoryWritten();
    });
    return LineAssembler;
}

// Maps a row on screen to an index in Listed, counting a label as part of the instruction below
// it. With RowEntries of -1, 0, 1, rows 0 and 1 both give 0, row 2 gives 1 and row 3 gives -1.
int TDebuggerForm::EntryAt(int row) const
{
    if (row < 0 || row >= int(RowEntries.size())) return -1;
    if (RowEntries[size_t(row)] < 0 && row + 1 < int(RowEntries.size())) return RowEntries[size_t(row) + 1];
    return RowEntries[size_t(row)];
}

// The reverse of EntryAt: finds the row of the instruction itself, not of its label. An address
// that is off screen or inside an instruction gives -1.
int TDebuggerForm::ListingRow(uint16_t address) const
{
    for (size_t row = 0; row < RowEntries.size(); ++row)
        if (RowEntries[row] >= 0 && Listed[size_t(RowEntries[row])].Address == address) return int(row);
    return -1;
}
